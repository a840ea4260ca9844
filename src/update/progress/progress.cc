// The progress display of the update window: the folder group (one step per folder task)
// and the file group (one step per record, with the remaining-time estimate).
#include <cmath>

#include "shared/numbers.h"
#include "update/progress/progress_format.h"
#include "update/window/update_dialog.h"

namespace tovin {

namespace {

double R4(double v) { return KW_RoundFloat(v, 4); }

// 1234567 -> "1,234,567" (the picture "999,999,999" without its leading blanks).
std::string Count(int n) {
  // By hand: the file group asks for two counts with every record it reports.
  char buf[16];
  char* p = buf + sizeof buf;
  unsigned long long v = n < 0 ? -static_cast<long long>(n) : n;
  int digits = 0;
  do {
    if (digits && digits % 3 == 0) *--p = ',';
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
    ++digits;
  } while (v);
  if (n < 0) *--p = '-';
  return std::string(p, buf + sizeof buf - p);
}

}  // namespace

std::string UpdateDialog::TimeOfDay() { return HhMmSs(clock_->Now().SecondsOfDay()); }
int UpdateDialog::SecondsOfDay() { return clock_->Now().SecondsOfDay(); }

void UpdateDialog::ShowFolderStatusControls(bool show) {
  for (int id = kIdFolderName; id <= kIdFolderElapsed; ++id) view_.ShowControl(id, show);
}

void UpdateDialog::ShowFileStatusControls(bool show) {
  for (int id = kIdFileText; id <= kIdFileRemaining; ++id) view_.ShowControl(id, show);
}

void UpdateDialog::SetFolderStartTime() {
  folder_start_time_ = TimeOfDay();
  SetControlText(kIdFolderStart, "Start Time: " + FormatStartTime(folder_start_time_));
  SetControlText(kIdFolderElapsed, "");
}

void UpdateDialog::IncrementFolderTask(int& counter) {
  ++counter;
  SetBarPosition(kIdFolderBar, counter);
  EventPump();
  SetElapsedTime(folder_start_time_, kIdFolderElapsed);
}

void UpdateDialog::SetFileStartTime(const std::string& label) {
  file_start_time_ = TimeOfDay();
  SetBarPosition(kIdFileBar, 0);
  SetControlText(kIdFileText, label);
  SetControlText(kIdFileStart,
                 label.empty() ? "" : "Start Time: " + FormatStartTime(file_start_time_));
  SetControlText(kIdFileElapsed, "");
  SetControlText(kIdFileRemaining, "");
  EventPump();
}

void UpdateDialog::SetFileBarRange(int minimum, int maximum) {
  file_range_set_ = true;
  SetBarRange(kIdFileBar, minimum, maximum);
}

void UpdateDialog::IncrementFileTask(const std::string& label, int& counter) {
  const int maximum = BarMaximum(kIdFileBar);
  if (counter < maximum) ++counter;
  std::string text;
  text.reserve(label.size() + 48);
  text.append(label).append("  (Processing: ").append(Count(counter));
  text.append("  of  ").append(Count(maximum)).append(")");
  SetControlText(kIdFileText, text);
  SetBarPosition(kIdFileBar, counter);
  SetElapsedTime(folder_start_time_, kIdFolderElapsed);
  SetElapsedTime(file_start_time_, kIdFileElapsed);
  EventPump();
}

void UpdateDialog::SetElapsedTime(const std::string& start_time, int text_id) {
  // The system-folder phase converts a table before any folder has started: without a
  // start there is no elapsed time (it would read as the time since midnight).
  if (start_time.empty()) {
    SetControlText(text_id, "");
    return;
  }
  const int now = SecondsOfDay();
  ElapsedText* e = &elapsed_texts_[text_id == kIdFileElapsed ? 1 : 0];
  if (e->id != text_id || e->now != now || e->start != start_time) {
    e->id = text_id;
    e->now = now;
    e->start = start_time;
    e->text = "Elapsed: " + FormatElapsedTime(HhMmSs(ElapsedSeconds(start_time, HhMmSs(now))));
  }
  SetControlText(text_id, e->text);
}

void UpdateDialog::SetFileRemainingTime(RemainingEstimate& e, double now, int current_record,
                                        int last_record) {
  bool show = true, recompute = false;
  if (e.restart) {
    e.window_start = now;
    e.window_start_record = current_record;
    e.restart = false;
  }
  if (now > e.window_start + 30) {
    recompute = true;
  } else if (e.count > 0) {
    e.remaining -= 1;
    if (R4(e.remaining) <= 0) recompute = true;
  } else {
    show = false;
  }
  if (recompute) {
    ++e.count;
    double elapsed = now - e.window_start;
    double done = current_record - e.window_start_record + 1;
    double left = last_record - current_record;
    double rate = R4(elapsed) == 0 ? done : R4(done / elapsed);
    e.remaining = R4(rate) == 0 ? 0 : R4(left / rate);
    e.restart = true;
  }
  if (show) {
    long n = static_cast<long>(KW_RoundFloat(e.remaining, 0));
    if (n < 0) n = 0;
    // HhMmSs writes 100 hours or more with all their digits; the text then reads
    // "123 hrs 20 min".
    SetControlText(kIdFileRemaining, "(" + FormatElapsedTime(HhMmSs(n)) + " remaining)");
    EventPump();
  }
}

void UpdateDialog::ChangeDefaultPushButton(int button_id) {
  static const int kButtons[] = {kIdUpdateButton, kIdCancelButton};
  bool change = true;
  if (button_id) {
    change = false;
    for (int b : kButtons) change = change || b == button_id;
  }
  if (change && default_button_ == button_id) change = false;  // already the default
  if (change) {
    default_button_ = button_id;
    view_.SetDefaultButton(button_id);
  }
}

}  // namespace tovin
