// Decorators of a face, for the operator's command line. ForwardingView passes every call to
// the face it wraps, unchanged; LoggingView writes every box shown and every answer given
// to the run's log; AnswerYesView answers the run's Yes/No questions with Yes ("--yes"),
// never the override code. The wrapped face is not owned.
#pragma once

#include "update/ui/view.h"

namespace tovin {

class RunLog;

class ForwardingView : public UpdateView {
 public:
  explicit ForwardingView(UpdateView& inner) : inner_(inner) {}
  void SetCaption(const std::string& caption) override { inner_.SetCaption(caption); }
  void SetText(int id, const std::string& text) override { inner_.SetText(id, text); }
  void SetBarRange(int id, int minimum, int maximum) override {
    inner_.SetBarRange(id, minimum, maximum);
  }
  void SetBarPosition(int id, int position) override { inner_.SetBarPosition(id, position); }
  void ShowControl(int id, bool show) override { inner_.ShowControl(id, show); }
  void EnableControl(int id, bool enable) override { inner_.EnableControl(id, enable); }
  void SetFocus(int id) override { inner_.SetFocus(id); }
  void SetDefaultButton(int id) override { inner_.SetDefaultButton(id); }
  void SetWaitPointer(bool wait) override { inner_.SetWaitPointer(wait); }
  void StartTimer(int millis) override { inner_.StartTimer(millis); }
  int RunModal(UpdateEvents& events) override { return inner_.RunModal(events); }
  void EndModal(int result) override { inner_.EndModal(result); }
  std::string ClosedNote() const override { return inner_.ClosedNote(); }
  void Pump() override { inner_.Pump(); }
  void InfoBox(const std::string& title, const std::string& text) override {
    inner_.InfoBox(title, text);
  }
  bool YesNoBox(const std::string& title, const std::string& text) override {
    return inner_.YesNoBox(title, text);
  }
  void ErrorBox(const std::string& title, const std::string& text) override {
    inner_.ErrorBox(title, text);
  }
  void ShowResultList(const ResultListModel& list) override { inner_.ShowResultList(list); }
  bool AskOverrideCode(const std::string& caption, const std::string& description,
                       std::string& code, const OverrideCodeCheck& ok) override {
    return inner_.AskOverrideCode(caption, description, code, ok);
  }

 protected:
  UpdateView& inner_;
};

class LoggingView : public ForwardingView {
 public:
  LoggingView(UpdateView& inner, RunLog& log) : ForwardingView(inner), log_(log) {}
  void InfoBox(const std::string& title, const std::string& text) override;
  bool YesNoBox(const std::string& title, const std::string& text) override;
  void ErrorBox(const std::string& title, const std::string& text) override;
  void ShowResultList(const ResultListModel& list) override;
  bool AskOverrideCode(const std::string& caption, const std::string& description,
                       std::string& code, const OverrideCodeCheck& ok) override;
  // The message of the last run that stopped before its data folders ("" when none).
  const std::string& LastRefusal() const { return refusal_; }

 private:
  RunLog& log_;
  std::string refusal_;
};

class AnswerYesView : public ForwardingView {
 public:
  // log: where the answer is noted (may be null).
  AnswerYesView(UpdateView& inner, RunLog* log) : ForwardingView(inner), log_(log) {}
  bool YesNoBox(const std::string& title, const std::string& text) override;

 private:
  RunLog* log_;
};

}  // namespace tovin
