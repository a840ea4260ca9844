/*
 * Each box, question, result list and override-code prompt is written to the run's log and then
 * passed on to the wrapped face. A Yes/No answer is logged after the inner face returns it. The
 * override check is wrapped so that each OK is logged as accepted or refused without the code's
 * text, and a Cancel is noted once the dialog closes.
 */
#include "update/ui/logging_view.h"

#include "update/run_log.h"

namespace tovin {

void LoggingView::InfoBox(const std::string& title, const std::string& text) {
  log_.Line("Message [" + title + "]: " + text);
  static const std::string kCancelled = "Update cancelled!\n\n";
  // A text such as "Update cancelled!\n\nDisk full." leaves "Disk full." for LastRefusal; a text
  // without that prefix keeps the earlier refusal.
  if (text.compare(0, kCancelled.size(), kCancelled) == 0)
    refusal_ = text.substr(kCancelled.size());
  inner_.InfoBox(title, text);
}

bool LoggingView::YesNoBox(const std::string& title, const std::string& text) {
  log_.Line("Question [" + title + "]: " + text);
  const bool yes = inner_.YesNoBox(title, text);
  log_.Line(std::string("Answer: ") + (yes ? "Yes" : "No"));
  return yes;
}

void LoggingView::ErrorBox(const std::string& title, const std::string& text) {
  log_.Line("Error [" + title + "]: " + text);
  inner_.ErrorBox(title, text);
}

void LoggingView::ShowResultList(const ResultListModel& list) {
  // The warning ends with its own full stop.
  log_.Line("Result list shown: " + std::to_string(list.rows.size()) + " folder(s)" +
            (list.warning_shown ? "; " + list.warning : "."));
  inner_.ShowResultList(list);
}

bool LoggingView::AskOverrideCode(const std::string& caption, const std::string& description,
                                  std::string& code, const OverrideCodeCheck& ok) {
  log_.Line("Override code asked [" + caption + "] for: " + description);
  // The code itself is support's to give out; the log says only what the user did.
  const bool accepted =
      inner_.AskOverrideCode(caption, description, code, [this, &ok](const std::string& entered) {
        const bool right = ok(entered);
        log_.Line(right ? "Answer: a code was entered and accepted (OK)"
                        : "Answer: a code was entered and refused (OK)");
        return right;
      });
  // The inner face returns false only on Cancel, so this line never follows an accepted code.
  if (!accepted) log_.Line("Answer: Cancel");
  return accepted;
}

bool AnswerYesView::YesNoBox(const std::string& title, const std::string& text) {
  (void)title, (void)text;
  // No inner face is asked, so no box is shown; a null log only skips the note.
  if (log_) log_->Line("Answered Yes by --yes.");
  return true;
}

}  // namespace tovin
