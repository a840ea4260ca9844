#include "update/ui/console_view.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

namespace tovin {

namespace {

std::atomic<bool> g_interrupted{false};

void OnSigint(int) { g_interrupted = true; }

// Ctrl-C is the close box: note it and let the pump (or a waiting read) act on it. No
// SA_RESTART, so a read that waits for the user returns at once.
struct SigintGuard {
  struct sigaction previous {};
  SigintGuard() {
    struct sigaction sa {};
    sa.sa_handler = OnSigint;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, &previous);
  }
  ~SigintGuard() { sigaction(SIGINT, &previous, nullptr); }
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  for (;;) {
    size_t end = text.find('\n', pos);
    lines.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return lines;
}

std::string Pad(const std::string& s, size_t width, bool centre = false) {
  if (s.size() >= width) return s;
  size_t gap = width - s.size();
  if (!centre) return s + std::string(gap, ' ');
  return std::string(gap / 2, ' ') + s + std::string(gap - gap / 2, ' ');
}

}  // namespace

ConsoleView::ConsoleView(FILE* in, FILE* out, int tty)
    : in_(in), out_(out), tty_(tty < 0 ? isatty(fileno(out)) != 0 : tty != 0) {}

ConsoleView::~ConsoleView() = default;

std::string ConsoleView::Text(int id) const {
  auto it = texts_.find(id);
  return it == texts_.end() ? std::string() : it->second;
}

bool ConsoleView::Shown(int id) const {
  auto it = shown_.find(id);
  return it != shown_.end() && it->second;
}

void ConsoleView::Write(const std::string& s) {
  std::fputs(s.c_str(), out_);
  std::fflush(out_);
}

void ConsoleView::SetText(int id, const std::string& text) {
  std::string& slot = texts_[id];
  if (slot == text) return;
  slot = text;
  dirty_ = true;
}

void ConsoleView::SetBarRange(int id, int minimum, int maximum) {
  bars_[id].minimum = minimum;
  bars_[id].maximum = maximum;
  dirty_ = true;
}

void ConsoleView::SetBarPosition(int id, int position) {
  if (bars_[id].position == position) return;
  bars_[id].position = position;
  dirty_ = true;
}

void ConsoleView::ShowControl(int id, bool show) {
  shown_[id] = show;
  dirty_ = true;
}

std::string ConsoleView::BarText(int id, int width) const {
  auto it = bars_.find(id);
  Bar bar = it == bars_.end() ? Bar() : it->second;
  int span = std::max(1, bar.maximum - std::min(bar.minimum, 0));
  int filled = std::clamp(bar.position * width / span, 0, width);
  return "[" + std::string(filled, '#') + std::string(width - filled, '.') + "]";
}

void ConsoleView::ClearProgress() {
  if (!tty_ || drawn_lines_ == 0) return;
  std::fprintf(out_, "\033[%dA\r\033[J", drawn_lines_);
  drawn_lines_ = 0;
}

void ConsoleView::Redraw(bool force) {
  bool folder = Shown(kIdFolderName), file = Shown(kIdFileText);
  if (!folder && !file) return;
  auto now = std::chrono::steady_clock::now();
  if (tty_) {
    // A terminal is redrawn at most ten times a second, so the conversion keeps its speed.
    if (!force && (!dirty_ || now - last_draw_ < std::chrono::milliseconds(100))) return;
    ClearProgress();
    std::string block;
    int lines = 0;
    if (folder) {
      block += "Folder: " + Text(kIdFolderName) + "\n";
      block += "  " + BarText(kIdFolderBar, 40) + "  " + Text(kIdFolderStart) + "  " +
               Text(kIdFolderElapsed) + "\n";
      lines += 2;
    }
    if (file) {
      block += "File:   " + Text(kIdFileText) + "\n";
      block += "  " + BarText(kIdFileBar, 40) + "  " + Text(kIdFileStart) + "  " +
               Text(kIdFileElapsed) + "  " + Text(kIdFileRemaining) + "\n";
      lines += 2;
    }
    Write(block);
    drawn_lines_ = lines;
  } else {
    // Plain lines for logs: a new folder at once, otherwise every few seconds.
    if (Text(kIdFolderName).empty()) return;  // the system folder's tables: no folder yet
    bool new_folder = Text(kIdFolderName) != last_folder_;
    if (!force && !new_folder && now - last_draw_ < std::chrono::seconds(5)) return;
    std::string line = "Folder: " + Text(kIdFolderName);
    // A new folder's line stands alone: the file texts still belong to the last folder.
    if (!new_folder) {
      line += "  " + Text(kIdFolderElapsed);
      if (!Text(kIdFileText).empty()) line += "  |  File: " + Text(kIdFileText);
      if (!Text(kIdFileRemaining).empty()) line += "  " + Text(kIdFileRemaining);
    }
    if (line == last_plain_) return;
    last_plain_ = line;
    last_folder_ = Text(kIdFolderName);
    Write(line + "\n");
  }
  last_draw_ = now;
  dirty_ = false;
}

bool ConsoleView::ReadLine(std::string& line) {
  line.clear();
  for (;;) {
    if (g_interrupted) return false;
    int c = std::fgetc(in_);
    if (c == EOF) {
      if (ferror(in_) && errno == EINTR) {
        clearerr(in_);
        if (g_interrupted) return false;
        continue;
      }
      return !line.empty();
    }
    if (c == '\n') return true;
    if (c != '\r') line += static_cast<char>(c);
  }
}

int ConsoleView::RunModal(UpdateEvents& events) {
  SigintGuard guard;
  g_interrupted = false;
  events_ = &events;
  ended_ = false;
  Write(caption_ + "\n" + std::string(caption_.size(), '=') + "\n" +
        "Version: " + Text(kIdVersionText) + "    Update Program Build: " + Text(kIdBuildText) +
        "\nPath: " + Text(kIdPathText) + "\n\n");
  events.OnShowWindow();
  if (timer_) {
    timer_ = false;
    events.OnTimer();
  }
  while (!ended_) {
    Write("Press Enter to start \"Update Data\", or q and Enter to \"Cancel\": ");
    std::string line;
    bool got = ReadLine(line);
    if (g_interrupted) {
      g_interrupted = false;
      Write("\n");
      events.OnCloseBox();
      continue;
    }
    if (!got || line == "q" || line == "Q") {
      if (!got) Write("\n");
      events.OnCancelButton();
      continue;
    }
    events.OnUpdateButton();
  }
  events_ = nullptr;
  return result_;
}

void ConsoleView::EndModal(int result) {
  ended_ = true;
  result_ = result;
}

void ConsoleView::Pump() {
  if (g_interrupted && events_) {
    g_interrupted = false;
    ClearProgress();
    Write("\n");
    events_->OnCloseBox();
  }
  Redraw(false);
}

std::string ConsoleView::FormatBox(const std::string& title, const std::string& text) {
  std::string out = "+-- " + title + " " + std::string(title.size() < 60 ? 60 - title.size() : 4, '-') + "\n";
  for (const std::string& line : Lines(text)) out += line.empty() ? "|\n" : "| " + line + "\n";
  out += "+" + std::string(out.find('\n') - 1, '-') + "\n";
  return out;
}

void ConsoleView::InfoBox(const std::string& title, const std::string& text) {
  ClearProgress();
  Write("\n" + FormatBox(title, text));
  dirty_ = true;
}

bool ConsoleView::YesNoBox(const std::string& title, const std::string& text) {
  ClearProgress();
  Write("\n" + FormatBox(title, text) + "[y/N] ");
  std::string line;
  bool got = ReadLine(line);
  if (g_interrupted) g_interrupted = false;  // Ctrl-C at a question means No
  if (!got) Write("\n");
  dirty_ = true;
  return got && (line == "y" || line == "Y" || line == "yes" || line == "Yes" || line == "YES");
}

std::string ConsoleView::FormatResultList(const ResultListModel& list) {
  std::vector<size_t> widths;
  for (const ListColumn& c : list.columns) widths.push_back(c.caption.size());
  for (const auto& row : list.rows)
    for (size_t i = 0; i < row.size() && i < widths.size(); ++i)
      widths[i] = std::max(widths[i], row[i].size());
  auto line = [&](const std::vector<std::string>& cells) {
    std::string s;
    for (size_t i = 0; i < widths.size(); ++i) {
      bool centre = list.columns[i].align == ListColumn::Align::kCentre;
      s += (i ? " | " : "") + Pad(i < cells.size() ? cells[i] : "", widths[i], centre);
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s + "\n";
  };
  std::vector<std::string> header;
  for (const ListColumn& c : list.columns) header.push_back(c.caption);
  std::string out = list.caption + "\n\n" + line(header);
  std::string rule;
  for (size_t i = 0; i < widths.size(); ++i) rule += (i ? "-+-" : "") + std::string(widths[i], '-');
  out += rule + "\n";
  for (const auto& row : list.rows) out += line(row);
  if (list.warning_shown) out += "\n" + list.warning + "\n" + list.hint + "\n";
  return out;
}

void ConsoleView::ShowResultList(const ResultListModel& list) {
  ClearProgress();
  Write("\n" + FormatResultList(list));
  if (isatty(fileno(in_))) {
    Write("\nPress Enter for OK: ");
    std::string ignored;
    ReadLine(ignored);
    g_interrupted = false;
  }
  dirty_ = true;
}

bool ConsoleView::AskOverrideCode(const std::string& caption, const std::string& description,
                                  std::string& code, const OverrideCodeCheck& ok) {
  // The prompt is asked again after each code ok refuses.
  for (;;) {
    std::string entered = code;
    if (!AskOverrideCodeOnce(caption, description, entered)) return false;
    code = entered;
    if (ok(code)) return true;
  }
}

bool ConsoleView::AskOverrideCodeOnce(const std::string& caption,
                                      const std::string& description, std::string& code) {
  ClearProgress();
  std::string prompt = "Override Code";
  if (!code.empty()) prompt += " [" + code + "]";
  Write("\n" + FormatBox(caption, "Option: " + description) +
        prompt + " (Enter for OK, end of input to Cancel): ");
  std::string line;
  bool got = ReadLine(line);
  if (g_interrupted) {
    g_interrupted = false;
    got = false;
  }
  if (!got) {
    Write("\n");
    return false;
  }
  if (!line.empty()) code = line;
  dirty_ = true;
  return true;
}

}  // namespace tovin
