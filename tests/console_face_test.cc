// The console face over in-memory streams: a whole run typed by a user, the prompts'
// defaults at end of input, and the result list as a table.
#include "update/ui/console_view.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "install_fixture.h"
#include "platform/stop_signals.h"
#include "platform/threads.h"
#include "update/run_log.h"
#include "update/window/app.h"

namespace tovin {
namespace {

// Runs the program's main sequence with input typed in and returns what it printed.
struct Session {
  // Fixture with an in-memory file system and a fake clock; tests add folders and set versions on
  // it before calling Run.
  testing_fixture::Installation inst;
  // What CM_App::Start returned; it stays -1 until Run has been called.
  int exit_code = -1;
  int tty = 0;
  // When set, the view gets a callback that returns it, and the output after the result list then
  // names the log.
  std::string log_path;
  std::string log;  // what the run logged
  // Runs CM_App over in-memory streams and returns everything written to out; exit_code and log
  // are filled in for the test to check.
  std::string Run(const std::string& input, const std::string& command_line = "") {
    // For empty input, size 1 is passed and that single byte is read away at once, so the view
    // starts on a stream already at end of input.
    FILE* in = fmemopen(const_cast<char*>(input.data()), input.size() ? input.size() : 1, "r");
    if (input.empty()) std::fgetc(in);  // an empty stream
    char* buf = nullptr;
    size_t len = 0;
    FILE* out = open_memstream(&buf, &len);
    {
      // This scope ends the view, run log and app before the log file is read and the streams are
      // closed.
      ConsoleView view(in, out, tty);
      if (!log_path.empty()) view.SetLogPath([this] { return log_path; });
      // The run log writes through the fixture's file system and clock, and it is read back below
      // from data_path/TovinUpd.log.
      RunLog run_log(&inst.fs, &inst.clock, nullptr);
      UpdateEnv env = inst.Env();
      env.command_line = command_line;
      env.log = &run_log;
      CM_App app(view, env);
      exit_code = app.Start();
    }
    log = inst.fs.Contents(inst.data_path + "/TovinUpd.log");
    // open_memstream sets buf and len when the stream is flushed or closed, so the text is built
    // only after fclose, and buf must then be freed.
    std::fclose(out);
    std::fclose(in);
    std::string text(buf, len);
    std::free(buf);
    return text;
  }
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ConsoleFace, EnterRunsTheUpdateAndPrintsTheList) {
  Session s;
  s.inst.AddFolder("Scheme A", "A");
  // The third argument gives Scheme B version 9.99, which the table reports as invalid, so the
  // warning about data not updated follows.
  s.inst.AddFolder("Scheme B", "B", "9.99");
  // A lone Enter at the start prompt starts the update.
  std::string out = s.Run("\n");
  EXPECT_EQ(0, s.exit_code);
  EXPECT_TRUE(Has(out, "Kelvora Tovin (CCMS) Data Update\n")) << out;
  EXPECT_TRUE(
      Has(out, "Version: 7.04  Update    Update Program Build: 06 November 2014\nPath: /inst"));
  EXPECT_TRUE(Has(out, "Folder: Scheme A")) << out;
  EXPECT_TRUE(Has(out, "Folder   | Updated | Comment                              | Location"))
      << out;
  EXPECT_TRUE(Has(out, "Scheme B |   No    | Invalid version data version: (9.99) |")) << out;
  EXPECT_TRUE(Has(out, "WARNING:  Not all the data was updated.\n(Please check the Comment"));
}

// Table text is code page 1252; the terminal gets UTF-8, also for text that would pass as
// UTF-8 as it stands ("\xc3\xa9" is "Ã©" in the code page), and columns still line up.
TEST(ConsoleFace, TableTextReachesTheTerminalAsUtf8) {
  Session s;
  s.inst.AddFolder("M\xfcller", "A");
  s.inst.AddFolder("\xc3\xa9", "B");
  const std::string out = s.Run("\n");
  EXPECT_EQ(0, s.exit_code);
  EXPECT_TRUE(Has(out, "Folder: M\xc3\xbcller\n")) << out;
  EXPECT_TRUE(Has(out, "Folder: \xc3\x83\xc2\xa9\n")) << out;
  EXPECT_TRUE(Has(out, "\nM\xc3\xbcller |   Yes   |")) << out;
  // The second name is padded by the two table characters it holds, not its four output bytes, to
  // the width of the six-character first name, so the bars line up.
  EXPECT_TRUE(Has(out, "\n\xc3\x83\xc2\xa9     |   Yes   |")) << out;
}

TEST(ConsoleFace, EndOfInputAnswersTheDefaults) {
  static const struct {
    const char* label;
    const char* version;
    const char* input;
    int exit;
    std::string shown;
  } cases[] = {
      {"idle: end of input is Cancel", "6.50", "", 1, "or q and Enter to \"Cancel\""},
      {"q cancels", "6.50", "q\n", 1, "\"Cancel\": "},
      {"question: end of input is No", "7.04", "\n", 1,
       "| Update cancelled!\n|\n| Version 7.04 has already been installed."},
      {"question answered y", "7.04", "\ny\n", 0, "[y/N] "},
      {"a refused run offers the start again", "7.04", "\nn\n\ny\n", 0,
       "has already been installed.\n+" + std::string(64, '-') + "\nPress Enter to start"},
      {"override: end of input is Cancel", "7.10", "\n", 1,
       "| Update cancelled!\n|\n| Version: 7.10, which is a later update, has already been "
       "installed."},
      {"override: wrong code", "7.10", "\nnope\n", 1, "| Invalid override code."},
  };
  // The system version picks the path. At 6.50 only the start prompt is asked; at 7.04 a yes/no
  // question follows Enter; at 7.10 an override code is asked for. A question left unanswered
  // takes the default and ends with exit code 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Session s;
    s.inst.SetSystemVersion(c.version);
    s.inst.AddFolder("A", "A");
    std::string out = s.Run(c.input);
    EXPECT_EQ(c.exit, s.exit_code);
    EXPECT_TRUE(Has(out, c.shown)) << out;
  }
}

// A refused run keeps the console open at its prompt, as the window stays open; leaving it
// is logged in the console's words.
TEST(ConsoleFace, LeavingThePromptIsLoggedInTheConsolesWords) {
  static const struct {
    const char* label;
    const char* input;
    const char* command_line;
    const char* note;
  } cases[] = {
      {"q", "q\n", "", "Console closed: Cancel at the prompt.\n"},
      {"end of input", "", "", "Console closed: end of input at the prompt (Cancel).\n"},
      {"AUTO refused, then end of input", "", "AUTO",
       "Console closed: end of input at the prompt (Cancel).\n"},
  };
  // Every case ends with exit code 1 and a log note saying how the prompt was left; no note may
  // mention the window.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Session s;
    s.inst.SetSystemVersion("7.04");
    s.inst.AddFolder("A", "A");
    const std::string out = s.Run(c.input, c.command_line);
    EXPECT_EQ(1, s.exit_code);
    EXPECT_TRUE(Has(s.log, c.note)) << s.log;
    EXPECT_FALSE(Has(s.log, "Window")) << s.log;
    // On end of input the prompt line is finished with a note of the default taken, so the
    // terminal output does not stop in the middle of a line.
    if (c.input[0] == '\0') {
      EXPECT_TRUE(Has(out, "to \"Cancel\": (end of input: Cancel)\n")) << out;
    }
  }
}

TEST(ConsoleFace, AutoStartsWithoutInput) {
  Session s;
  s.inst.AddFolder("A", "A");
  // AUTO starts the update at once; with empty input the run would otherwise end at the prompt as
  // a Cancel.
  std::string out = s.Run("", "AUTO");
  EXPECT_EQ(0, s.exit_code);
  EXPECT_FALSE(Has(out, "Press Enter")) << out;
  EXPECT_TRUE(Has(out, "Kelvora Tovin Update Status")) << out;
}

TEST(ConsoleFace, BoxesAreTitledBlocks) {
  // A box is a 65-column top border carrying the title, each text line behind "| " (an empty line
  // is just "|"), and a 65-column bottom border.
  EXPECT_EQ("+-- T " + std::string(59, '-') + "\n| one\n|\n| two\n+" + std::string(64, '-') + "\n",
            ConsoleView::FormatBox("T", "one\n\ntwo"));
  // A line longer than a terminal is broken at blanks, every piece behind the box's border.
  const std::string text =
      "You must run the Kelvora Tovin Client installation program on this workstation before "
      "you can update the data.";
  // substr(66, 115) skips the top line and its newline and takes the two wrapped body lines, 69
  // plus 46 characters with their newlines.
  EXPECT_EQ(
      "| You must run the Kelvora Tovin Client installation program on this\n"
      "| workstation before you can update the data.\n",
      ConsoleView::FormatBox("T", text).substr(66, 115));
}

TEST(ConsoleFace, OnlyEnterAloneOrUStartsTheUpdate) {
  static const struct {
    const char* input;
    bool runs;
    int prompts;  // how often the start prompt was shown
  } cases[] = {
      {"\n", true, 1},       {"u\n", true, 1},        {" U \n", true, 1},     {"q\n", false, 1},
      {"n\n", false, 1},     {"No\n", false, 1},      {"", false, 1},         {"yes\n", false, 2},
      {"help\n\n", true, 2}, {"x\ny\nq\n", false, 3}, {"update\n", false, 2},
  };
  // Input is trimmed and its case ignored, so " U " starts the run. q, n, No and end of input
  // cancel at once, and any other answer shows the prompt again: help followed by Enter starts on
  // the second prompt, and yes followed by end of input cancels on the second.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
    Session s;
    s.inst.AddFolder("A", "A");
    std::string out = s.Run(c.input);
    EXPECT_EQ(c.runs ? 0 : 1, s.exit_code);
    EXPECT_EQ(c.runs, Has(out, "Kelvora Tovin Update Status")) << out;
    // Folder A keeps 6.50 unless the update actually ran.
    EXPECT_EQ(c.runs ? "7.04" : "6.50", s.inst.FolderVersion("A"));
    size_t prompts = 0;
    // Counts each place where the end of the start prompt appears in the output.
    for (size_t at = 0; (at = out.find("to \"Cancel\": ", at)) != std::string::npos; ++at)
      ++prompts;
    EXPECT_EQ(size_t(c.prompts), prompts) << out;
  }
}

TEST(ConsoleFace, ProgressFitsEightyColumnsAndStopsAtTheResultList) {
  Session s;
  // With tty set and a log path given, the real run must still print the list and name the log;
  // the block below is then built by hand from the longest texts.
  s.tty = 1;
  s.log_path = "/inst/TovinUpd.log";
  const std::string long_name =
      "The Very Long Name Of A Family Day Care Scheme In The Western Region Of The State";
  s.inst.AddFolder(long_name, "A");
  std::string out = s.Run("\n");
  EXPECT_EQ(0, s.exit_code);
  // The block as a terminal of 80 columns gets it, with the longest texts the run shows.
  ConsoleView view(stdin, stdout, 1);
  // Shows every control from the folder name through the file's remaining time, which needs those
  // ids to be consecutive.
  for (int id = kIdFolderName; id <= kIdFileRemaining; ++id) view.ShowControl(id, true);
  view.SetText(kIdFolderName, long_name);
  view.SetText(kIdFolderStart, "Start Time: 13:45p");
  view.SetText(kIdFolderElapsed, "Elapsed: 10 hrs 00 min");
  view.SetText(kIdFileText,
               "Updating the Actual Timesheet File  (Processing: 1,000,000  of  1,000,000)");
  view.SetText(kIdFileStart, "Start Time: 13:45p");
  view.SetText(kIdFileElapsed, "Elapsed: 03 min 09 sec");
  view.SetText(kIdFileRemaining, "(123 hrs 20 min remaining)");
  const std::string block = view.ProgressBlock(79);
  size_t start = 0, lines = 0;
  while (start < block.size()) {
    size_t end = block.find('\n', start);
    EXPECT_LE(end - start, 79u) << block.substr(start, end - start);
    start = end + 1;
    ++lines;
  }
  EXPECT_EQ(5u, lines);
  // The 81-character name gets the 71 columns left after "Folder: ", keeping 30 characters before
  // the "..." and 38 after it.
  EXPECT_TRUE(Has(
      block, "Folder: The Very Long Name Of A Family...eme In The Western Region Of The State\n"))
      << block;
  // The file text is too long for one line, so its processing count moves to a line of its own,
  // indented by eight blanks.
  EXPECT_TRUE(Has(block, "\n        (Processing: 1,000,000  of  1,000,000)\n")) << block;
  EXPECT_TRUE(Has(block, "Elapsed: 10 hrs 00 min\n")) << block;
  EXPECT_TRUE(Has(block, "(123 hrs 20 min remaining)\n")) << block;
  // After the list: the log's place and nothing of the progress.
  const std::string after = out.substr(out.find("Kelvora Tovin Update Status"));
  EXPECT_TRUE(Has(after, "The log of this run: /inst/TovinUpd.log")) << after;
  EXPECT_FALSE(Has(after, "Folder: ")) << after;
  // No terminal escape sequence follows the list, so nothing redraws the progress after it.
  EXPECT_FALSE(Has(after, "\033[")) << after;
}

// Lines of text, each within width, and the words they hold ("| " of a box left out).
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Splits at whitespace and drops the box's "|" tokens, so wrapped text compares equal to its
// unwrapped source wherever the lines were broken.
std::string WordsOf(const std::string& text) {
  std::istringstream in(text);
  std::string words;
  for (std::string w; in >> w;)
    if (w != "|") words += (words.empty() ? "" : " ") + w;
  return words;
}

// From 40 columns up every text of the console fits, and none of our words is cut: only a
// name of the user's may be shortened in the middle, and a path longer than a line is
// broken, not shortened.
TEST(ConsoleFace, EveryTextFitsAnyWidthFromFortyUp) {
  const std::string caption = "Kelvora Tovin (CCMS) Data Update";
  const std::string path = "/srv/kelvora/installations/western-region/family-day-care/data";
  const std::string question =
      "The update program will stop as soon as the current Folder is completed.\n\nAre you "
      "sure you want to cancel the update?";
  const std::string prompt =
      "Please press Enter alone to start \"Update Data\", or q and Enter "
      "to \"Cancel\":";
  ResultListModel list;
  list.caption = "Kelvora Tovin Update Status";
  list.columns = {{"Folder"}, {"Updated"}, {"Comment"}, {"Location"}, {"Total Time"}};
  list.rows = {{"The Western Region Family Day Care Scheme", "No",
                "Invalid version data version: (9.99)", path, "Elapsed: 01 second"}};
  ConsoleView view(stdin, stdout, 1);
  for (int id = kIdFolderName; id <= kIdFileRemaining; ++id) view.ShowControl(id, true);
  view.SetText(kIdFolderName, "The Western Region Family Day Care Scheme");
  view.SetText(kIdFolderStart, "Start Time: 13:45p");
  view.SetText(kIdFolderElapsed, "Elapsed: 10 hrs 00 min");
  view.SetText(kIdFileText,
               "Updating the Actual Timesheet File  (Processing: 1,000,000  of  1,000,000)");
  view.SetText(kIdFileStart, "Start Time: 13:45p");
  view.SetText(kIdFileElapsed, "Elapsed: 03 min 09 sec");
  view.SetText(kIdFileRemaining, "(123 hrs 20 min remaining)");

  // Each width gets the same texts. Every line must fit, and the checks after that make sure no
  // words were lost or cut.
  for (size_t width : {40, 60, 80, 200}) {
    SCOPED_TRACE(width);
    const std::string header =
        ConsoleView::Header(caption, "7.04  Update", "06 November 2014", path, width);
    const std::string box = ConsoleView::FormatBox(caption, question, width);
    const std::string asked = ConsoleView::FitPrompt(prompt, width);
    const std::string progress = view.ProgressBlock(width);
    const std::string table = ConsoleView::FormatResultList(list, width);
    for (const std::string* text : {&header, &box, &asked, &progress, &table})
      for (const std::string& line : LinesOf(*text)) EXPECT_LE(line.size(), width) << line;

    EXPECT_TRUE(Has(header, "Version: 7.04  Update")) << header;
    EXPECT_TRUE(Has(header, "Update Program Build: 06 November 2014\n")) << header;
    std::string joined = "Path: ";
    // The path may be broken over indented lines; stripping each indent and joining the pieces
    // must give the path back exactly, so it was broken and not shortened.
    for (const std::string& line : LinesOf(header.substr(header.find("Path: ") + 6)))
      joined += line.substr(line.find_first_not_of(' '));
    EXPECT_EQ("Path: " + path, joined);
    std::string body;
    for (const std::string& line : LinesOf(box))
      if (line[0] == '|') body += line + "\n";
    EXPECT_EQ(WordsOf(question), WordsOf(body)) << box;
    EXPECT_EQ(WordsOf(prompt), WordsOf(asked)) << asked;
    // The fitted prompt ends in a blank, so typed input does not touch its colon.
    EXPECT_EQ(' ', asked.back());
    for (const char* whole : {"(Processing: 1,000,000  of  1,000,000)", "Elapsed: 10 hrs 00 min",
                              "Elapsed: 03 min 09 sec", "(123 hrs 20 min remaining)"})
      EXPECT_TRUE(Has(progress, whole)) << whole << "\n" << progress;
    EXPECT_TRUE(Has(table, "No")) << table;
    // The comment may wrap inside its cell, so its words are compared only after they are joined.
    EXPECT_TRUE(Has(WordsOf(table), "Invalid version data version: (9.99)")) << table;
  }
}

// The bar widths must not depend on the length of the elapsed text, so the bars do not jump as the
// run goes on.
TEST(ConsoleFace, BarsKeepTheirWidthAsTheElapsedTextGrows) {
  ConsoleView view(stdin, stdout, 1);
  for (int id = kIdFolderName; id <= kIdFileRemaining; ++id) view.ShowControl(id, true);
  view.SetText(kIdFolderName, "Scheme");
  view.SetText(kIdFileText, "Actual Timesheet");
  view.SetText(kIdFolderStart, "Start Time: 13:45p");
  view.SetText(kIdFileStart, "Start Time: 13:45p");
  // Sets both elapsed texts and returns, for each bar in the 80-column block, the distance from
  // its "[" to its "]".
  auto bar_widths = [&](const std::string& elapsed) {
    view.SetText(kIdFolderElapsed, elapsed);
    view.SetText(kIdFileElapsed, elapsed);
    const std::string block = view.ProgressBlock(80);
    std::vector<size_t> widths;
    for (size_t at = 0; (at = block.find('[', at)) != std::string::npos; ++at)
      widths.push_back(block.find(']', at) - at);
    return widths;
  };
  const auto first = bar_widths("Elapsed: 01 second");
  ASSERT_EQ(2u, first.size());
  EXPECT_EQ(first[0], first[1]);
  for (const char* elapsed :
       {"Elapsed: 09 seconds", "Elapsed: 10 min 00 sec", "Elapsed: 10 hrs 00 min"})
    EXPECT_EQ(first, bar_widths(elapsed)) << elapsed;
  // A narrow terminal keeps the elapsed times whole and drops the start times.
  view.SetText(kIdFolderElapsed, "Elapsed: 03 seconds");
  const std::string narrow = view.ProgressBlock(50);
  EXPECT_FALSE(Has(narrow, "Start")) << narrow;
  EXPECT_TRUE(Has(narrow, "]  Elapsed: 10 hrs 00 min\n")) << narrow;
  EXPECT_TRUE(Has(narrow, "]  Elapsed: 03 seconds\n")) << narrow;
}

TEST(ConsoleFace, FitMiddle) {
  EXPECT_EQ("abcdef", ConsoleView::FitMiddle("abcdef", 6));
  // Text that is too long keeps both of its ends around "...": seven characters in six keep two in
  // front and one behind, and the result is exactly the width even for 200 characters.
  EXPECT_EQ("ab...g", ConsoleView::FitMiddle("abcdefg", 6));
  EXPECT_EQ(10u, ConsoleView::FitMiddle(std::string(200, 'x'), 10).size());
}

TEST(ConsoleFace, ARefusedRunGoesToTheErrorStream) {
  testing_fixture::Installation inst;
  // An empty data path makes the run refuse to start; the refusal box must go to the fourth
  // stream, err, and none of it to out.
  inst.SetDataPath("");
  FILE* in = fmemopen(const_cast<char*>("\nq\n"), 3, "r");
  char *obuf = nullptr, *ebuf = nullptr;
  size_t olen = 0, elen = 0;
  FILE* out = open_memstream(&obuf, &olen);
  FILE* err = open_memstream(&ebuf, &elen);
  {
    ConsoleView view(in, out, 0, err);
    CM_App app(view, inst.Env());
    EXPECT_EQ(1, app.Start());
  }
  std::fclose(in);
  std::fclose(out);
  std::fclose(err);
  const std::string o(obuf, olen), e(ebuf, elen);
  std::free(obuf);
  std::free(ebuf);
  EXPECT_TRUE(Has(e, "| Update cancelled!\n|\n| The Kelvora Tovin data path has not been")) << e;
  EXPECT_FALSE(Has(o, "Update cancelled!")) << o;
}

TEST(ConsoleFace, AResultListWiderThanTheTerminalBecomesBlocks) {
  ResultListModel list;
  list.caption = "Kelvora Tovin Update Status";
  list.columns = {{"Folder"}, {"Updated"}, {"Comment"}, {"Location"}, {"Total Time"}};
  list.rows = {{"Dubbo", "No",
                "Insufficient disk space. Required: 528.21 Mb  Available: 97.66 Kb and some "
                "more words to pass the edge\n\nof the terminal",
                "/srv/kelvora/Dat/Scheme01", "Elapsed: 01 second"}};
  list.warning_shown = true;
  list.warning = "WARNING:  The data was not updated.";
  list.hint =
      "(Please check the Comment column above for the reason and contact the hotline "
      "if you require help.)";
  // At 79 columns the five columns do not fit, so each row becomes a block. The first column leads
  // with "Updated: No", and the other columns become labelled lines whose values wrap under a
  // 14-column indent, keeping the comment's blank line.
  const std::string text = ConsoleView::FormatResultList(list, 79);
  EXPECT_EQ(
      "Kelvora Tovin Update Status\n\n"
      "Dubbo  Updated: No\n"
      "  Comment:    Insufficient disk space. Required: 528.21 Mb  Available: 97.66 Kb\n"
      "              and some more words to pass the edge\n"
      "\n"
      "              of the terminal\n"
      "  Location:   /srv/kelvora/Dat/Scheme01\n"
      "  Total Time: Elapsed: 01 second\n\n"
      "WARNING:  The data was not updated.\n"
      "(Please check the Comment column above for the reason and contact the hotline\n"
      "if you require help.)\n",
      text);
  // Without a width argument the same list is not laid out as blocks.
  EXPECT_EQ(std::string::npos, ConsoleView::FormatResultList(list).find("Updated: No"));
}

// A console whose questions are read from a pipe that stays open: no end of input, so a
// question waits until a line or a stop comes. A wait that never ends would hang the test:
// after 10 s a line ends it, and Rescued() tells.
struct PipedConsole {
  // fds[0] is read through in; fds[1] is written by the tests and by the rescue thread.
  int fds[2] = {-1, -1};
  FILE* in = nullptr;
  char* buf = nullptr;
  size_t len = 0;
  FILE* out = nullptr;
  std::mutex mu;
  std::condition_variable cv;
  // done is set by Rescued and ends the rescuer's wait; rescued records that the timeout ran out
  // and the newline was written.
  bool done = false, rescued = false;
  std::thread rescue;

  PipedConsole() {
    // If pipe fails, in and out stay null, which each test checks before it uses the console.
    if (::pipe(fds) != 0) return;
    in = fdopen(fds[0], "r");
    out = open_memstream(&buf, &len);
    // Waits up to 10 s for done; if the time runs out, it writes a newline so a stuck read
    // returns, and it records that this happened.
    rescue = StartWorker([this] {
      std::unique_lock<std::mutex> lock(mu);
      if (!cv.wait_for(lock, std::chrono::seconds(10), [this] { return done; })) {
        rescued = true;
        (void)!::write(fds[1], "\n", 1);
      }
    });
  }
  // Can be called more than once, as the destructor does after a test: a later call finds the
  // thread already joined and returns the same answer.
  bool Rescued() {
    {
      std::lock_guard<std::mutex> lock(mu);
      done = true;
    }
    cv.notify_all();
    if (rescue.joinable()) rescue.join();
    return rescued;
  }
  ~PipedConsole() {
    // The rescuer is stopped before the pipe is closed, so its write never goes to a closed
    // descriptor.
    Rescued();
    if (in) std::fclose(in);
    ::close(fds[1]);
    if (out) std::fclose(out);
    std::free(buf);
  }
};

// A stop signal ends a question that waits for input, whichever thread it was sent to and
// also when it came just before the wait began.
TEST(ConsoleFace, AStopSignalEndsAWaitingQuestion) {
  // The stop flag is reset to 0 before each case and after the last one, so no other test sees the
  // SIGTERM sent here.
  InstallStopSignals(false);
  static const struct {
    const char* name;
    bool before_wait;
  } cases[] = {
      {"sent by a worker while the question waits", false},
      {"pending before the wait", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetStopSignalForTest(0);
    PipedConsole console;
    ASSERT_TRUE(console.in && console.out);
    sigset_t term, before;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    std::thread sender;
    if (c.before_wait) {
      // Held back from this thread, it stands for a signal that lands between the look at
      // the stop flag and the wait.
      pthread_sigmask(SIG_BLOCK, &term, &before);
      ::kill(::getpid(), SIGTERM);
    } else {
      // SIGTERM goes to the whole process 50 ms later, while YesNoBox waits on the pipe, so any
      // thread may receive it.
      sender = StartWorker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(::getpid(), SIGTERM);
      });
    }
    bool yes = true;
    {
      ConsoleView view(console.in, console.out, 0);
      yes = view.YesNoBox("Kelvora Tovin", "Go on?");
    }
    if (c.before_wait) pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (sender.joinable()) sender.join();
    // No rescue means the question ended because of the signal, not because of the newline written
    // after 10 s.
    EXPECT_FALSE(console.Rescued()) << "the question waited on after the signal";
    // A question ended by a stop answers no.
    EXPECT_FALSE(yes);
    EXPECT_EQ(SIGTERM, StopSignal());
  }
  SetStopSignalForTest(0);
}

// Each question takes its own line from the pipe: what follows stays for the next one.
TEST(ConsoleFace, QuestionsTakeOneLineEachFromAPipe) {
  PipedConsole console;
  ASSERT_TRUE(console.in && console.out);
  // Both lines are written before either question is asked: "\r\n" must count as one line end, and
  // the first question must not consume "no" meant for the second.
  ASSERT_EQ(6, ::write(console.fds[1], "y\r\nno\n", 6));
  ConsoleView view(console.in, console.out, 0);
  EXPECT_TRUE(view.YesNoBox("Kelvora Tovin", "First?"));
  EXPECT_FALSE(view.YesNoBox("Kelvora Tovin", "Second?"));
  // Had the second question found no line left, only the rescuer's newline would have ended its
  // wait.
  EXPECT_FALSE(console.Rescued()) << "the second line was not there for the second question";
}

}  // namespace
}  // namespace tovin
