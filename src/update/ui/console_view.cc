#include "update/ui/console_view.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <vector>

#include "platform/console.h"
#include "platform/stop_signals.h"
#include "platform/threads.h"
#include "shared/json_text.h"

namespace tovin {

namespace {

// Ctrl-C on a terminal is the close box: noted here (CtrlCCatcher) for the pump or a waiting
// read to act on. Without a terminal nobody catches it: SIGINT is then a stop request
// (stop_signals.h).
std::atomic<bool> g_interrupted{false};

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

// text broken at blanks (and at its own line feeds) into lines of at most width, every line
// after the first behind indent; a word longer than a line is cut.
std::string Wrap(const std::string& text, size_t width, const std::string& first,
                 const std::string& indent) {
  std::string out, line = first;
  size_t room = width > first.size() ? width - first.size() : 1;
  auto flush = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
    line = indent;
    room = width > indent.size() ? width - indent.size() : 1;
  };
  bool fresh = true;  // nothing of the text on this line yet
  for (size_t pos = 0; pos <= text.size();) {
    size_t end = text.find_first_of(" \n", pos);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(pos, end - pos);
    while (word.size() > room) {
      if (fresh) {
        line += word.substr(0, room);
        word = word.substr(room);
      }
      flush();
      fresh = true;
    }
    if (word.empty() && !fresh && end < text.size() && text[end] == ' ' && room > 1) {
      line += ' ';  // a run of blanks inside a line stays as written
      --room;
    } else if (!word.empty()) {
      if (!fresh && word.size() + 1 > room) {
        flush();
        fresh = true;
      }
      line += (fresh ? "" : " ") + word;
      room -= word.size() + (fresh ? 0 : 1);
      fresh = false;
    }
    if (end < text.size() && text[end] == '\n') {
      flush();
      fresh = true;
    }
    pos = end + 1;
  }
  if (!fresh || line.size() > indent.size() || out.empty()) out += line + "\n";
  return out;
}

std::string Pad(const std::string& s, size_t width, bool centre = false) {
  if (s.size() >= width) return s;
  size_t gap = width - s.size();
  if (!centre) return s + std::string(gap, ' ');
  return std::string(gap / 2, ' ') + s + std::string(gap - gap / 2, ' ');
}

}  // namespace

ConsoleView::ConsoleView(FILE* in, FILE* out, int tty, FILE* err)
    : in_(in), out_(out), err_(err ? err : out), tty_(tty < 0 ? IsTerminal(out) != 0 : tty != 0) {}

std::string ConsoleView::FitMiddle(const std::string& text, size_t width) {
  if (text.size() <= width) return text;
  if (width <= 3) return text.substr(0, width);
  const size_t head = (width - 3 + 1) / 2, tail = width - 3 - head;
  return text.substr(0, head) + "..." + text.substr(text.size() - tail);
}

std::string ConsoleView::ProgressBlock(size_t width) const {
  // Each line stays within width and no word of ours is cut: a name is shortened in the
  // middle; the counts of a table go to a line of their own; the bars take what the texts
  // leave; a start time gives way first, and what still does not fit beside a bar goes to
  // the line under it.
  std::string block;
  auto group = [&](int bar, int start, std::initializer_list<int> others) {
    // The bars are sized for the longest start and elapsed texts, so that their right ends
    // stand still while "Elapsed: 09 seconds" grows into "Elapsed: 10 min 00 sec".
    struct Item {
      std::string text;
      size_t reserve;
    };
    std::vector<Item> items;
    if (!Text(start).empty())
      items.push_back({Text(start), std::max(Text(start).size(), sizeof "Start Time: 99:99a" - 1)});
    for (int id : others)
      if (!Text(id).empty())
        items.push_back(
            {Text(id), id == kIdFolderElapsed || id == kIdFileElapsed
                           ? std::max(Text(id).size(), sizeof "Elapsed: 99 min 99 sec" - 1)
                           : Text(id).size()});
    constexpr size_t kLeast = 10, kMost = 40;  // the bar's room, between its brackets
    auto reserve = [&](size_t count) {
      size_t n = 0;
      for (size_t i = 0; i < count; ++i) n += 2 + items[i].reserve;
      return n;
    };
    auto fits = [&](size_t count) { return 4 + kLeast + reserve(count) <= width; };
    if (!items.empty() && !Text(start).empty() && !fits(items.size())) items.erase(items.begin());
    size_t beside = items.size();
    while (beside > 0 && !fits(beside)) --beside;
    const size_t room =
        std::clamp(width > 4 + reserve(beside) ? width - 4 - reserve(beside) : 0, kLeast, kMost);
    std::string line = "  " + BarText(bar, int(room));
    for (size_t i = 0; i < beside; ++i) line += "  " + items[i].text;
    block += FitMiddle(line, width) + "\n";
    line.clear();
    for (size_t i = beside; i < items.size(); ++i) {
      if (!line.empty() && line.size() + 2 + items[i].text.size() > width) {
        block += line + "\n";
        line.clear();
      }
      line += (line.empty() ? "    " : "  ") + items[i].text;
      line = FitMiddle(line, width);
    }
    if (!line.empty()) block += line + "\n";
  };
  if (Shown(kIdFolderName)) {
    block += FitMiddle("Folder: " + Text(kIdFolderName), width) + "\n";
    group(kIdFolderBar, kIdFolderStart, {kIdFolderElapsed});
  }
  if (Shown(kIdFileText)) {
    const std::string text = "File:   " + Text(kIdFileText);
    const size_t counts = text.rfind("  (");
    if (text.size() <= width || counts == std::string::npos) {
      block += FitMiddle(text, width) + "\n";
    } else {
      // "label  (Processing: n  of  m)": the counts under the label, never cut.
      block += FitMiddle(text.substr(0, counts), width) + "\n";
      const std::string tail = text.substr(counts + 2);
      block +=
          FitMiddle((tail.size() + 8 <= width ? std::string(8, ' ') : "") + tail, width) + "\n";
    }
    group(kIdFileBar, kIdFileStart, {kIdFileElapsed, kIdFileRemaining});
  }
  return block;
}

std::string ConsoleView::Header(const std::string& caption, const std::string& version,
                                const std::string& build, const std::string& path, size_t width) {
  const std::string title = FitMiddle(caption, width);
  std::string out = title + "\n" + std::string(title.size(), '=') + "\n";
  const std::string v = "Version: " + version, b = "Update Program Build: " + build;
  if (v.size() + 4 + b.size() <= width) out += v + "    " + b + "\n";
  else out += FitMiddle(v, width) + "\n" + FitMiddle(b, width) + "\n";
  // The whole path: the user may need every part of it.
  return out + Wrap(path, width, "Path: ", "      ");
}

std::string ConsoleView::FitPrompt(const std::string& text, size_t width) {
  std::string lines = Wrap(text, width, "", "");
  lines.pop_back();  // the answer is typed on the last line
  return lines + " ";
}

ConsoleView::~ConsoleView() = default;

std::string ConsoleView::Text(int id) const {
  auto it = texts_.find(id);
  return it == texts_.end() ? std::string() : it->second;
}

bool ConsoleView::Shown(int id) const {
  auto it = shown_.find(id);
  return it != shown_.end() && it->second;
}

void ConsoleView::Write(const std::string& s) { Put(out_, s); }

void ConsoleView::Put(FILE* stream, const std::string& s) {
  // The one place the view's code page 1252 becomes the terminal's UTF-8: everything is laid
  // out before, where one byte is one column.
  std::fputs(TableTextToUtf8(s).c_str(), stream);
  std::fflush(stream);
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
  EraseLastLines(out_, drawn_lines_);
  drawn_lines_ = 0;
}

void ConsoleView::Redraw(bool force) {
  if (list_shown_) return;
  bool folder = Shown(kIdFolderName), file = Shown(kIdFileText);
  if (!folder && !file) return;
  auto now = std::chrono::steady_clock::now();
  if (tty_) {
    // A terminal is redrawn at most ten times a second, so the conversion keeps its speed.
    if (!force && (!dirty_ || now - last_draw_ < std::chrono::milliseconds(100))) return;
    ClearProgress();
    // One column short of the edge, so no terminal wraps the line by itself.
    std::string block = ProgressBlock(Width());
    int lines = 0;
    for (char c : block) lines += c == '\n';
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
  auto stopped = [] { return g_interrupted || StopSignal(); };
  const int fd = fileno(in_);
  if (fd < 0) {
    // A stream in memory: nothing to wait for.
    for (int c; !stopped() && (c = std::fgetc(in_)) != EOF;) {
      if (c == '\n') return true;
      if (c != '\r') line += static_cast<char>(c);
    }
    return !stopped() && !line.empty();
  }
  // The stop signals end the wait (platform/threads.h), also one that came just before it.
  // Bytes come one at a time past the stream's buffer: what a buffer held, the wait would
  // not see, and what follows the line stays for the next read.
  for (;;) {
    if (!WaitForInput(fd, stopped)) return false;
    char c;
    const InputRead r = ReadInputByte(fd, c);
    if (r == InputRead::kAgain) continue;
    if (r == InputRead::kEnd) return !line.empty();
    if (c == '\n') return true;
    if (c != '\r') line += c;
  }
}

int ConsoleView::RunModal(UpdateEvents& events) {
  CtrlCCatcher ctrl_c(IsTerminal(in_) ? &g_interrupted : nullptr);
  g_interrupted = false;
  events_ = &events;
  ended_ = false;
  Write(Header(caption_, Text(kIdVersionText), Text(kIdBuildText), Text(kIdPathText), Width()) +
        "\n");
  events.OnShowWindow();
  if (timer_) {
    timer_ = false;
    events.OnTimer();
  }
  bool asked = false;
  while (!ended_) {
    // The update cannot be undone: only Enter alone (or "u") starts it; "q", "n", "no" and
    // the end of the input cancel; anything else asks again.
    Write(FitPrompt(asked ? "Please press Enter alone to start \"Update Data\", or q and Enter "
                            "to \"Cancel\":"
                          : "Press Enter to start \"Update Data\", or q and Enter to \"Cancel\":",
                    Width()));
    asked = true;
    std::string line;
    bool got = ReadLine(line);
    if (g_interrupted) {
      g_interrupted = false;
      Write("\n");
      closed_note_ = "Console closed: Ctrl-C at the prompt.";
      events.OnCloseBox();
      continue;
    }
    std::string word;
    for (char c : line)
      if (c != ' ' && c != '\t')
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!got || word == "q" || word == "n" || word == "no" || word == "quit") {
      if (!got) Write("(end of input: Cancel)\n");
      closed_note_ = got ? "Console closed: Cancel at the prompt."
                         : "Console closed: end of input at the prompt (Cancel).";
      events.OnCancelButton();
      continue;
    }
    if (word.empty() || word == "u") {
      asked = false;
      events.OnUpdateButton();
    }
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
    closed_note_ = "Console closed: Ctrl-C.";
    events_->OnCloseBox();
  }
  Redraw(false);
}

std::string ConsoleView::FormatBox(const std::string& title, const std::string& text,
                                   size_t width) {
  // The frame is 65 columns or the width, whichever is less; long lines (messages run to 110
  // characters) are broken at blanks to fit the width.
  const size_t frame = std::min<size_t>(65, width);
  const std::string head = "+-- " + FitMiddle(title, frame > 6 ? frame - 6 : 0) + " ";
  std::string out = head + std::string(head.size() < frame ? frame - head.size() : 0, '-') + "\n";
  for (const std::string& line : Lines(text))
    out += line.empty() ? "|\n" : Wrap(line, width, "| ", "| ");
  out += "+" + std::string(out.find('\n') - 1, '-') + "\n";
  return out;
}

void ConsoleView::InfoBox(const std::string& title, const std::string& text) {
  ClearProgress();
  // The message of a refused run goes where errors go, so scripts and logs see it.
  if (err_ != out_ && text.rfind("Update cancelled!", 0) == 0) {
    Put(err_, "\n" + FormatBox(title, text, Width()));
  } else {
    Write("\n" + FormatBox(title, text, Width()));
  }
  dirty_ = true;
}

void ConsoleView::ErrorBox(const std::string& title, const std::string& text) {
  ClearProgress();
  Put(err_, "\n" + FormatBox(title, text, Width()));
  dirty_ = true;
}

bool ConsoleView::YesNoBox(const std::string& title, const std::string& text) {
  ClearProgress();
  Write("\n" + FormatBox(title, text, Width()) + "[y/N] ");
  std::string line;
  bool got = ReadLine(line);
  if (g_interrupted) g_interrupted = false;  // Ctrl-C at a question means No
  if (!got) Write("\n");
  dirty_ = true;
  return got && (line == "y" || line == "Y" || line == "yes" || line == "Yes" || line == "YES");
}

size_t ConsoleView::Columns() const {
  size_t width = 80;
  const size_t columns = TerminalColumns(out_);
  if (columns > 0 && columns < width) width = columns;
  return width;
}

std::string ConsoleView::FormatResultList(const ResultListModel& list, size_t width) {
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
  size_t table_width = 0;
  for (size_t w : widths) table_width += w + 3;
  if (width != std::string::npos && table_width > width + 3) {
    // Too wide for the terminal: each folder as a block, its first two columns as a title.
    std::string out = list.caption + "\n";
    size_t label = 0;
    for (size_t i = 1; i < header.size(); ++i) label = std::max(label, header[i].size());
    for (const auto& row : list.rows) {
      out += "\n";
      for (size_t i = 0; i < row.size() && i < header.size(); ++i) {
        const std::string head = "  " + Pad(header[i] + ":", label + 1) + " ";
        if (i == 0) {
          // Name and "Updated: No" on one line where they fit; the name alone may be cut.
          const std::string both =
              row[0] + (row.size() > 1 ? "  " + header[1] + ": " + row[1] : "");
          out += (both.size() <= width ? both : FitMiddle(row[0], width)) + "\n";
          if (both.size() <= width) ++i;
          continue;
        }
        out += Wrap(row[i], width, head, std::string(head.size(), ' '));
      }
    }
    if (list.warning_shown)
      out += "\n" + Wrap(list.warning, width, "", "") + Wrap(list.hint, width, "", "");
    return out;
  }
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
  list_shown_ = true;
  std::string log = log_path_ ? log_path_() : std::string();
  Write("\n" + FormatResultList(list, tty_ ? Width() : std::string::npos) +
        (log.empty() ? "" : "\n" + Wrap("The log of this run: " + log, Width(), "", "  ")));
  if (IsTerminal(in_)) {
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

bool ConsoleView::AskOverrideCodeOnce(const std::string& caption, const std::string& description,
                                      std::string& code) {
  ClearProgress();
  std::string prompt = "Override Code";
  if (!code.empty()) prompt += " [" + code + "]";
  Write("\n" + FormatBox(caption, "Option: " + description, Width()) +
        FitPrompt(prompt + " (Enter for OK, end of input to Cancel):", Width()));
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
  // Typed in the terminal's UTF-8; a character the code page lacks makes no valid code.
  std::string bytes, ignored;
  if (!line.empty()) code = Utf8ToTableText(line, bytes, ignored) ? bytes : "?";
  dirty_ = true;
  return true;
}

}  // namespace tovin
