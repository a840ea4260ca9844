// The console face: a header with the caption, version, build and data path; the two
// progress groups redrawn in place on a terminal (plain lines at a modest rate otherwise);
// boxes as text blocks; Yes/No as a [y/N] prompt; Ctrl-C on a terminal as the close box.
// Nothing is redrawn once the result list is printed. Every text is laid out within the
// terminal's width (at most 80 columns, any width from 40 up without cutting our words) and
// written in UTF-8.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "update/ui/view.h"

namespace tovin {

class ConsoleView : public UpdateView {
 public:
  // in / out / err are not owned. tty: -1 asks IsTerminal(out). err: where the message of a
  // refused run goes (null: out).
  ConsoleView(FILE* in, FILE* out, int tty = -1, FILE* err = nullptr);
  // Where the run's log is, printed under the result list.
  void SetLogPath(std::function<std::string()> log_path) { log_path_ = std::move(log_path); }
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
  std::string ClosedNote() const override { return closed_note_; }
  void Pump() override;
  void InfoBox(const std::string& title, const std::string& text) override;
  bool YesNoBox(const std::string& title, const std::string& text) override;
  void ErrorBox(const std::string& title, const std::string& text) override;
  void ShowResultList(const ResultListModel& list) override;
  bool AskOverrideCode(const std::string& caption, const std::string& description,
                       std::string& code, const OverrideCodeCheck& ok) override;

  // The table of a result list as this face prints it (also for tests). A table wider than
  // width becomes one block of lines per folder, so nothing wraps.
  static std::string FormatResultList(const ResultListModel& list,
                                      size_t width = std::string::npos);
  // A box as this face prints it, each line within width columns.
  static std::string FormatBox(const std::string& title, const std::string& text,
                               size_t width = 79);
  // The lines above the prompt: caption, release and build, data path, within width.
  static std::string Header(const std::string& caption, const std::string& version,
                            const std::string& build, const std::string& path, size_t width);
  // A prompt broken at blanks within width, ending in a blank where the answer is typed.
  static std::string FitPrompt(const std::string& text, size_t width);
  // text in at most width characters, shortened in the middle ("abc...xyz").
  static std::string FitMiddle(const std::string& text, size_t width);
  // The progress block as a terminal shows it, each line within width columns.
  std::string ProgressBlock(size_t width) const;

 private:
  struct Bar {
    int minimum = 0, maximum = 100, position = 0;
  };
  std::string Text(int id) const;
  bool Shown(int id) const;
  void Redraw(bool force);
  void ClearProgress();
  void Write(const std::string& s);
  static void Put(FILE* stream, const std::string& s);
  // Reads a line; false at end of input or on Ctrl-C.
  bool ReadLine(std::string& line);
  std::string BarText(int id, int width) const;
  // The terminal's columns, at most 80 (80 when out is not a terminal).
  size_t Columns() const;
  // How wide a line may be: one column short of the edge, so no terminal wraps by itself.
  size_t Width() const { return Columns() - 1; }
  bool AskOverrideCodeOnce(const std::string& caption, const std::string& description,
                           std::string& code);

  FILE* in_;
  FILE* out_;
  FILE* err_;
  std::function<std::string()> log_path_;
  bool list_shown_ = false;  // the result list is out: no progress block any more
  bool tty_;
  std::string caption_;
  std::map<int, std::string> texts_;
  std::map<int, Bar> bars_;
  std::map<int, bool> shown_, enabled_;
  bool timer_ = false;
  bool ended_ = false;
  int result_ = 0;
  std::string closed_note_ = "Console closed.";  // how the user left, for the log
  UpdateEvents* events_ = nullptr;
  int drawn_lines_ = 0;
  bool dirty_ = false;
  std::string last_plain_;
  std::string last_folder_;
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace tovin
