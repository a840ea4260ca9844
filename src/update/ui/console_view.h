// The console face: a header with the caption, version, build and data path; the two
// progress groups redrawn in place on a terminal (plain lines at a modest rate otherwise);
// boxes as text blocks; Yes/No as a [y/N] prompt; Ctrl-C as the close box.
#pragma once

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "update/ui/view.h"

namespace tovin {

class ConsoleView : public UpdateView {
 public:
  // in / out are not owned. tty: -1 asks isatty(out).
  ConsoleView(FILE* in, FILE* out, int tty = -1);
  ~ConsoleView() override;

  void SetCaption(const std::string& caption) override { caption_ = caption; }
  void SetText(int id, const std::string& text) override;
  void SetBarRange(int id, int minimum, int maximum) override;
  void SetBarPosition(int id, int position) override;
  void ShowControl(int id, bool show) override;
  void EnableControl(int id, bool enable) override { enabled_[id] = enable; }
  void SetFocus(int) override {}
  void SetDefaultButton(int) override {}
  void SetWaitPointer(bool) override {}
  void StartTimer(int millis) override { timer_ = millis > 0; }
  int RunModal(UpdateEvents& events) override;
  void EndModal(int result) override;
  void Pump() override;
  void InfoBox(const std::string& title, const std::string& text) override;
  bool YesNoBox(const std::string& title, const std::string& text) override;
  void ShowResultList(const ResultListModel& list) override;
  bool AskOverrideCode(const std::string& caption, const std::string& description,
                       std::string& code, const OverrideCodeCheck& ok) override;

  // The table of a result list as this face prints it (also for tests).
  static std::string FormatResultList(const ResultListModel& list);
  // A box as this face prints it.
  static std::string FormatBox(const std::string& title, const std::string& text);

 private:
  struct Bar { int minimum = 0, maximum = 100, position = 0; };
  std::string Text(int id) const;
  bool Shown(int id) const;
  void Redraw(bool force);
  void ClearProgress();
  void Write(const std::string& s);
  // Reads a line; false at end of input or on Ctrl-C.
  bool ReadLine(std::string& line);
  std::string BarText(int id, int width) const;
  bool AskOverrideCodeOnce(const std::string& caption, const std::string& description,
                           std::string& code);

  FILE* in_;
  FILE* out_;
  bool tty_;
  std::string caption_;
  std::map<int, std::string> texts_;
  std::map<int, Bar> bars_;
  std::map<int, bool> shown_, enabled_;
  bool timer_ = false;
  bool ended_ = false;
  int result_ = 0;
  UpdateEvents* events_ = nullptr;
  int drawn_lines_ = 0;
  bool dirty_ = false;
  std::string last_plain_;
  std::string last_folder_;
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace tovin
