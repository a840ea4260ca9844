// TovinUpd as an operator runs it from a shell: the command line, --info, --check,
// --result-json, --yes, the log, and a stop by SIGTERM, on installations made by
// tovin-mkinstall.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "platform/fs.h"
#include "status_assert.h"
#include "table_damage.h"

namespace tovin {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The first line of text wider than columns that could have been broken: beyond its indent
// and label it has a blank between words ("" when none).
std::string WideLine(const std::string& text, size_t columns) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.size() <= columns) continue;
    size_t from = line.find_first_not_of(' ');
    const size_t colon = line.find(": ");
    if (from == 0 && colon != std::string::npos && colon < 20) from = colon + 2;
    const std::string rest = line.substr(line.find_first_not_of(' ', from));
    if (rest.find(' ') != std::string::npos) return line;
  }
  return "";
}

size_t Lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

struct Result {
  int code = -1;
  std::string out, err;
};

// Runs TovinUpd (or program) with args under registry (a registry file, "" for one that is not
// there) and input on standard input, without a display unless display names one.
Result Upd(const std::string& registry, const std::string& args, const std::string& input = "",
           const std::string& program = TOVIN_UPD, const std::string& display = "") {
  static int n = 0;
  const std::string base = ::testing::TempDir() + "tovinupd_cli_" + std::to_string(::getpid()) +
                           "_" + std::to_string(++n);
  { std::ofstream(base + ".in") << input; }
  const std::string command =
      "env " + (display.empty() ? "-u DISPLAY" : "DISPLAY=" + display) + " TOVIN_REGISTRY='" +
      (registry.empty() ? ::testing::TempDir() + "no-such-registry.reg" : registry) + "' " +
      program + " " + args + " < " + base + ".in > " + base + ".out 2> " + base + ".err";
  Result r;
  const int status = std::system(command.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(base + ".out");
  r.err = Slurp(base + ".err");
  std::remove((base + ".in").c_str());
  std::remove((base + ".out").c_str());
  std::remove((base + ".err").c_str());
  return r;
}

// A previous-release installation made by tovin-mkinstall (in a folder named suffix below
// the temporary folder, when given), removed at the end.
struct Install {
  std::string dir, top;
  Install(int folders, int records, const std::string& suffix = "") {
    static int n = 0;
    top = dir = ::testing::TempDir() + "tovinupd_cli_inst_" + std::to_string(::getpid()) + "_" +
                std::to_string(++n);
    if (!suffix.empty()) {
      dir = top + "/" + suffix;
      const std::string parent = dir.substr(0, dir.rfind('/'));
      EXPECT_EQ(0, std::system(("mkdir -p '" + parent + "'").c_str()));
    }
    const std::string command = std::string(TOVIN_MKINSTALL) + " " + dir + " --folders " +
                                std::to_string(folders) + " --records " + std::to_string(records) +
                                " --seed 7 > /dev/null";
    EXPECT_EQ(0, std::system(command.c_str()));
  }
  ~Install() { std::system(("rm -rf '" + top + "'").c_str()); }
  std::string Registry() const { return dir + "/registry.reg"; }
  std::string Log() const { return dir + "/TovinUpd.log"; }
};

TEST(TovinUpdCli, CommandLines) {
  static const struct {
    const char* args;
    int code;
    const char* out;  // in standard output ("" : anything)
    const char* err;  // in standard error ("" : must be empty)
  } cases[] = {
      {"--help", 0, "Usage: TovinUpd [--console | --gui]", ""},
      {"--help --bogus", 0, "TovinUpd.log in the installation's data path", ""},
      {"--version", 0, "TovinUpd 7.04 (build 06 November 2014)\n", ""},
      {"--bogus", 2, "", "TovinUpd: unknown option '--bogus'"},
      {"-x", 2, "", "unknown option '-x'"},
      {"--result-json", 2, "", "option '--result-json' needs a value"},
      {"--result-json /no/such/folder/r.json AUTO", 2, "",
       "the folder of '/no/such/folder/r.json'"},
      {"--json", 2, "", "--json goes with --info or --check"},
      {"--info --check", 2, "", "cannot be given together"},
      {"--console --gui", 2, "", "choose one of --console and --gui"},
      {"--info AUTO", 2, "", "takes no other option"},
      {"--gui AUTO", 1, "", "TovinUpd: cannot open the window: "},
      {"--info", 1, "", "The Kelvora Tovin data path has not been set up in Registry"},
      {"--info --json", 1, "\"server_type\": null", ""},
      {"--check", 1,
       "Data path:     (not set up in the registry)\n"
       "Registry file: ",
       "The Kelvora Tovin data path has not been set up in Registry."},
      {"--check", 1, "Server type:   unknown (not read: the registry names no data path)\n",
       "TovinUpd --check: "},
      {"--check --json", 1, "\"server_type\": null", ""},
      {"--console AUTO", 1, "Press Enter", "| Update cancelled!\n|\n| The Kelvora Tovin data path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    Result r = Upd("", c.args, "q\n");
    EXPECT_EQ(c.code, r.code) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, c.out)) << r.out;
    if (*c.err) EXPECT_TRUE(Has(r.err, c.err)) << r.err;
    else EXPECT_EQ("", r.err);
  }
}

// TovinUpd loads no window toolkit; with a display named it becomes its window program,
// which falls back to the console when the display cannot be opened. Without that program
// the console is the face, and "--gui" names what is missing.
TEST(TovinUpdCli, TheWindowIsASeparateProgram) {
  FILE* ldd = popen("ldd " TOVIN_UPD " 2>&1", "r");
  ASSERT_TRUE(ldd);
  std::string libraries;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, ldd)) > 0;) libraries.append(buffer, n);
  ASSERT_EQ(0, pclose(ldd)) << libraries;
  for (const char* toolkit : {"libwx_", "libgtk", "libgdk", "libX11"})
    EXPECT_FALSE(Has(libraries, toolkit)) << toolkit << " in\n" << libraries;

  // A display that cannot be opened: the window program runs the update in the console,
  // once (one start in the log), with its result.
  const char kNoDisplay[] = ":9876";
  {
    Install inst(1, 300);
    const std::string result = inst.dir + "/result.json";
    const Result run =
        Upd(inst.Registry(), "--result-json " + result + " AUTO", "", TOVIN_UPD, kNoDisplay);
    EXPECT_EQ(0, run.code) << run.out << run.err;
    EXPECT_EQ("", run.err);
    EXPECT_TRUE(Has(run.out, "Kelvora Tovin (CCMS) Data Update\n")) << run.out;
    const std::string log = Slurp(inst.Log());
    EXPECT_EQ(log.find(" started. "), log.rfind(" started. ")) << log;
    EXPECT_EQ(0, nlohmann::json::parse(Slurp(result))["exit_code"].get<int>());
  }

  // TovinUpd alone in a folder.
  const std::string alone = ::testing::TempDir() + "tovinupd_alone_" + std::to_string(::getpid());
  ASSERT_EQ(0,
            std::system(("mkdir -p '" + alone + "' && cp " TOVIN_UPD " '" + alone + "/'").c_str()));
  const std::string program = alone + "/TovinUpd";
  const std::string missing =
      "the window program is missing (looked for " + alone + "/TovinUpdWindow and " + alone + "/";
  static const struct {
    const char* args;
    const char* display;  // "" : unset
    const char* out;      // in standard output
    const char* err;      // before missing in standard error ("" : no word of a window)
  } cases[] = {
      {"--gui AUTO", ":9876", "", "TovinUpd: cannot open the window: "},
      {"--gui AUTO", "", "", "TovinUpd: cannot open the window: "},
      {"AUTO", ":9876", "Kelvora Tovin (CCMS) Data Update\n", "TovinUpd: no window: "},
      {"AUTO", "", "Kelvora Tovin (CCMS) Data Update\n", ""},
      {"--console AUTO", ":9876", "Kelvora Tovin (CCMS) Data Update\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.args) + " DISPLAY=" + c.display);
    const Result r = Upd("", c.args, "q\n", program, c.display);
    EXPECT_EQ(1, r.code);  // no installation: the console cancels
    EXPECT_TRUE(Has(r.out, c.out)) << r.out;
    if (*c.err) {
      EXPECT_EQ(0u, r.err.find(c.err + missing)) << r.err;
    } else {
      EXPECT_FALSE(Has(r.err, "window")) << r.err;
    }
  }
  std::system(("rm -rf '" + alone + "'").c_str());
}

TEST(TovinUpdCli, InfoCheckUpdateAndAnUnattendedRepeat) {
  Install inst(2, 300);
  const std::string reg = inst.Registry();
  // Looking changes nothing: no log, no access file, no temporary folder.
  EXPECT_EQ(0, Upd(reg, "--help").code);
  Result info = Upd(reg, "--info");
  ASSERT_EQ(0, info.code) << info.err;
  EXPECT_TRUE(Has(info.out, "Data path:      " + inst.dir + "\n")) << info.out;
  EXPECT_TRUE(Has(info.out, "Registry file:  " + reg)) << info.out;
  EXPECT_TRUE(Has(info.out, "System version: 6.50")) << info.out;
  EXPECT_TRUE(Has(info.out, "Server type:    Local Database Server\n")) << info.out;
  EXPECT_TRUE(Has(info.out, "records: System=1 Address=")) << info.out;
  // Counted as the run walks the folder table: the deleted record apart.
  EXPECT_TRUE(Has(info.out, "Folders:        2 data folders to update (of 3 records: 1 deleted)\n"))
      << info.out;
  EXPECT_TRUE(Has(info.out,
                  "\nDeleted from the folder table (a run skips them):\n"
                  "  Closed Scheme  " +
                      inst.dir + "/Dat/Closed\n"))
      << info.out;
  EXPECT_FALSE(Has(info.out, "Update running")) << info.out;
  Result check = Upd(reg, "--check");
  EXPECT_EQ(0, check.code) << check.out << check.err;
  EXPECT_TRUE(Has(check.out, "A run would go ahead.")) << check.out;
  EXPECT_TRUE(Has(check.out, "Folders: 2 data folders to update (records skipped: 1 deleted)"))
      << check.out;
  // Each table once, though the address table is rebuilt twice.
  const size_t at = check.out.find("tables to convert:");
  ASSERT_NE(std::string::npos, at) << check.out;
  const std::string listed = check.out.substr(at, check.out.find("Folder ", at) - at);
  EXPECT_EQ(listed.find("Address="), listed.rfind("Address=")) << listed;
  EXPECT_TRUE(Has(listed, "CldBoTs=")) << listed;
  EXPECT_TRUE(Has(check.out, "Estimated time of the update: ")) << check.out;
  FileSystem& fs = *FileSystem::Default();
  EXPECT_FALSE(fs.Exists(inst.Log()));
  EXPECT_FALSE(fs.Exists(inst.dir + "/Dat/System/Access.Dat"));

  auto json = nlohmann::json::parse(Upd(reg, "--info --json").out);
  ASSERT_EQ(2u, json["folders"].size());  // two data folders; the deleted record apart
  ASSERT_EQ(1u, json["deleted_folders"].size());
  EXPECT_EQ("Closed Scheme", json["deleted_folders"][0]["name"]);
  EXPECT_EQ(2, json["data_folders"].get<int>());
  EXPECT_FALSE(json["update_running"].get<bool>());
  EXPECT_EQ("Local Database Server", json["server_type"]);
  EXPECT_EQ("6.50", json["system_version"]);
  EXPECT_TRUE(json["folders"][0]["data_folder"].get<bool>());
  EXPECT_EQ(300, json["folders"][0]["records"]["ActualTs.adt"].get<int>());
  auto cj = nlohmann::json::parse(Upd(reg, "--check --json").out);
  EXPECT_TRUE(cj["would_run"].get<bool>());
  EXPECT_FALSE(cj["needs_yes"].get<bool>());
  EXPECT_EQ(7u, cj["folders"][0]["tables"].size());
  EXPECT_GT(cj["folders"][0]["disk_space"]["required"].get<double>(), 100000);
  EXPECT_GT(cj["estimated_seconds"].get<double>(), 0);

  // The update, with its result as JSON and its log.
  const std::string result = inst.dir + "/result.json";
  Result run = Upd(reg, "--console --result-json " + result + " AUTO");
  ASSERT_EQ(0, run.code) << run.out << run.err;
  EXPECT_TRUE(Has(run.out, "The log of this run: " + inst.Log())) << run.out;
  auto rj = nlohmann::json::parse(Slurp(result));
  EXPECT_EQ(0, rj["exit_code"].get<int>());
  ASSERT_EQ(2u, rj["folders"].size());
  EXPECT_TRUE(rj["folders"][1]["updated"].get<bool>());
  EXPECT_EQ("Data successfully updated.", rj["folders"][1]["comment"]);
  EXPECT_EQ(inst.dir + "/Dat/Scheme02", rj["folders"][1]["path"]);
  const std::string log = Slurp(inst.Log());
  for (const char* part :
       {"started. Registry file: ", "Check SystemAccessLock: passed",
        "  UpdateActualTimesheetFile: 300 records, ", "Result: ", "Exit code 0."})
    EXPECT_TRUE(Has(log, part)) << part << "\n" << log;

  // Now at 7.04: the check lists the question; unattended, end of input answers No, --yes Yes.
  check = Upd(reg, "--check");
  EXPECT_EQ(0, check.code);
  EXPECT_TRUE(Has(check.out, "A run would ask:\n  Version 7.04 has already been installed."))
      << check.out;
  EXPECT_TRUE(Has(check.out,
                  "A run would go ahead once its question is answered Yes (unattended: "
                  "give --yes, or the run ends with exit code 1).\n"))
      << check.out;
  EXPECT_TRUE(nlohmann::json::parse(Upd(reg, "--check --json").out)["needs_yes"].get<bool>());
  Result no = Upd(reg, "--console --result-json " + result + " AUTO");
  EXPECT_EQ(1, no.code);
  EXPECT_TRUE(Has(no.err, "Version 7.04 has already been installed.")) << no.err;
  rj = nlohmann::json::parse(Slurp(result));
  EXPECT_EQ(1, rj["exit_code"].get<int>());
  EXPECT_EQ("Version 7.04 has already been installed.", rj["message"]);
  Result yes = Upd(reg, "--console --yes AUTO");
  EXPECT_EQ(0, yes.code) << yes.out << yes.err;
  // A reader that goes away does not kill the run.
  const std::string piped = "bash -c \"TOVIN_REGISTRY='" + reg + "' " + TOVIN_UPD +
                            " --console --yes AUTO < /dev/null 2>/dev/null | head -c 1 "
                            ">/dev/null; exit \\${PIPESTATUS[0]}\"";
  const int status = std::system(piped.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(Has(Slurp(inst.Log()), "Answered Yes by --yes."));

  // Another program holding "Access.Dat": the check says so and refuses.
  std::unique_ptr<File> held;
  ASSERT_TRUE(
      Ok(fs.Open(inst.dir + "/Dat/System/Access.Dat", OpenMode::kRead, Share::kExclusive, held)));
  check = Upd(reg, "--check");
  EXPECT_EQ(1, check.code);
  EXPECT_TRUE(Has(check.err, "The update program cannot gain exclusive access")) << check.err;
  // An exclusive hold is what a running update does: both commands say so.
  EXPECT_TRUE(Has(check.out, "An update is running now: another TovinUpd holds Access.Dat."))
      << check.out;
  EXPECT_TRUE(Has(Upd(reg, "--info").out,
                  "Update running: yes, now: another TovinUpd holds "
                  "Access.Dat."))
      << check.out;
  EXPECT_EQ(0, Upd(reg, "--info").code);  // a look beside a holder still works
  // Tables held the way a running update holds them: the look reads them all the same.
  const Result unheld = Upd(reg, "--info --json");
  std::vector<std::unique_ptr<File>> tables;
  for (const char* name : {"/Dat/System/Folder.adt", "/Dat/Scheme01/Carer.adt",
                           "/Dat/Scheme01/ActualTs.adt", "/Dat/Scheme01/ActualTs.adm"}) {
    tables.emplace_back();
    ASSERT_TRUE(
        Ok(fs.Open(inst.dir + name, OpenMode::kReadWrite, Share::kExclusive, tables.back())))
        << name;
  }
  const Result while_held = Upd(reg, "--info --json");
  EXPECT_EQ(0, while_held.code) << while_held.err;
  EXPECT_EQ(unheld.out, while_held.out);
  EXPECT_TRUE(Has(while_held.out, "\"ActualTs.adt\": 300")) << while_held.out;
  tables.clear();
  held.reset();

  // What an interrupted pass left is shown per folder.
  { std::ofstream(inst.dir + "/Dat/Scheme02/ZzTmpNew.adt") << "partial"; }
  Result left = Upd(reg, "--info");
  EXPECT_TRUE(Has(left.out, "  leftovers of an interrupted run: ZzTmpNew.adt\n")) << left.out;
  auto lj = nlohmann::json::parse(Upd(reg, "--info --json").out);
  EXPECT_EQ(nlohmann::json::array({"ZzTmpNew.adt"}), lj["folders"][1]["leftovers"]);
  EXPECT_EQ(nlohmann::json::array(), lj["folders"][0]["leftovers"]);
}

// Runs TovinUpd with args on a terminal columns wide under registry; what the terminal got
// (both streams), with its line ends as "\n".
Result OnTerminal(const std::string& registry, const std::string& args, int columns) {
  winsize ws{};
  ws.ws_row = 50;
  ws.ws_col = static_cast<unsigned short>(columns);
  int master = -1;
  const std::string command =
      "exec env -u DISPLAY TOVIN_REGISTRY='" + registry + "' " + TOVIN_UPD + " " + args;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Result r;
  if (pid < 0) return r;
  char buffer[4096];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) r.out.append(buffer, size_t(n));
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  for (size_t at; (at = r.out.find("\r\n")) != std::string::npos;) r.out.replace(at, 2, "\n");
  return r;
}

// To a pipe the text comes in whole lines, for grep and copy-paste; on a terminal it is
// folded to the terminal's width, a narrow or a wide one, and never inside a path.
TEST(TovinUpdCli, InfoAndCheckFitTheTerminalTheyWriteTo) {
  Install inst(2, 30, "a-rather-long-folder-name-for-the-kelvora-tovin-installation/data");
  const std::string reg = inst.Registry();
  const std::string folder = inst.dir + "/Dat/Scheme01";
  for (const char* args : {"--info", "--check"}) {
    SCOPED_TRACE(args);
    const Result piped = Upd(reg, args);
    EXPECT_TRUE(Has(piped.out, "  " + folder + "\n")) << piped.out;
    // The widest: wider than any line (the fields a timesheet conversion adds are named).
    for (int columns : {60, 100, 200, 1000}) {
      SCOPED_TRACE(columns);
      const Result shown = OnTerminal(reg, args, columns);
      EXPECT_EQ(piped.code, shown.code) << shown.out;
      EXPECT_EQ("", WideLine(shown.out, size_t(columns))) << shown.out;
      EXPECT_TRUE(Has(shown.out, folder + "\n")) << shown.out;  // paths whole
      if (columns == 1000) {
        EXPECT_EQ(Lines(piped.out), Lines(shown.out)) << shown.out;
      }
    }
  }
  // The records line of a folder is longer than 60 columns: folded there, whole at 100.
  auto records = [&](int columns) {
    const std::string out = OnTerminal(reg, "--info", columns).out;
    const size_t at = out.find("  records: ");
    return at == std::string::npos ? out : out.substr(at, out.find('\n', at) - at);
  };
  EXPECT_TRUE(Has(records(100), "CldBoTs=")) << records(100);
  EXPECT_FALSE(Has(records(60), "CldBoTs=")) << records(60);
}

// --check runs the run's own checks: where it says a run fails, the run fails, in the same
// words. A relative data path is refused as relative, though the folder it names from here
// exists; a family table that is no table fails its folder; a family table that is a folder
// cannot be read.
TEST(TovinUpdCli, CheckAgreesWithTheRun) {
  {
    Install inst(1, 30, "installation/data");
    const std::string parent = inst.dir.substr(0, inst.dir.rfind('/'));
    ASSERT_EQ(0, std::system(("sed -i 's|\"DataPath\"=\"" + inst.dir +
                              "\"|\"DataPath\"=\"data\"|' '" + inst.Registry() + "'")
                                 .c_str()));
    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    ASSERT_EQ(0, chdir(parent.c_str()));
    const Result check = Upd(inst.Registry(), "--check");
    const Result run = Upd(inst.Registry(), "--console AUTO");
    ASSERT_EQ(0, chdir(here));
    EXPECT_TRUE(Has(check.out, "Data path:     data\n")) << check.out;
    EXPECT_EQ(1, check.code) << check.out;
    EXPECT_EQ(1, run.code) << run.out << run.err;
    const std::string refusal = "is relative: the data path must be absolute, for example";
    EXPECT_TRUE(Has(check.err, refusal)) << check.err;
    EXPECT_TRUE(Has(run.err, refusal)) << run.err;
  }
  Install inst(2, 30);
  const std::string family = inst.dir + "/Dat/Scheme01/Family.adt";
  { std::ofstream(family, std::ios::trunc) << "no table at all"; }
  const auto cj = nlohmann::json::parse(Upd(inst.Registry(), "--check --json").out);
  EXPECT_FALSE(cj["would_run"].get<bool>());
  ASSERT_EQ(1u, cj["reasons"].size()) << cj.dump(2);
  const std::string reason = cj["folders"][0]["reasons"][0];
  EXPECT_TRUE(Has(reason, family)) << reason;
  const std::string result = inst.dir + "/result.json";
  EXPECT_EQ(0, Upd(inst.Registry(), "--console --result-json " + result + " AUTO").code);
  const auto rj = nlohmann::json::parse(Slurp(result));
  const std::string comment = rj["folders"][0]["comment"];
  EXPECT_FALSE(rj["folders"][0]["updated"].get<bool>());
  EXPECT_EQ(comment.size() - reason.size(), comment.rfind(reason)) << comment << "\n" << reason;
  EXPECT_TRUE(rj["folders"][1]["updated"].get<bool>());

  ASSERT_EQ(0, std::system(("rm '" + family + "' && mkdir '" + family + "'").c_str()));
  const Result check = Upd(inst.Registry(), "--check");
  EXPECT_EQ(1, check.code);
  EXPECT_TRUE(Has(check.err, "TovinUpd --check: Parkes Scheme 1: Unable to read the data folder: " +
                                 family + " is a folder, not a file."))
      << check.err;
  const Result info = Upd(inst.Registry(), "--info");
  EXPECT_TRUE(
      Has(info.out, "cannot be read: a run fails it\n  Unable to read the data folder: " + family))
      << info.out;
  EXPECT_FALSE(Has(info.out, "not a data folder")) << info.out;
}

// A damaged record count, as a failing disk leaves it, on an installation as made: the run,
// --check and --info each name the table as damaged, never as a lack of disk space, and the
// run leaves the table as it was.
TEST(TovinUpdCli, ADamagedRecordCountIsNamedWhereverItIsMet) {
  for (const uint32_t count : {2147483647u, 4294967295u}) {
    SCOPED_TRACE(count);
    Install inst(1, 200);
    const std::string table = inst.dir + "/Dat/Scheme01/ActualTs.adt";
    ASSERT_TRUE(testing_damage::SetRecordCount(*FileSystem::Default(), table, count));
    const std::string before = Slurp(table);
    const std::string damaged = "Unable to obtain exclusive access to the file " + table +
                                ": The table file is damaged: its size does not agree with its "
                                "record count.";
    const Result check = Upd(inst.Registry(), "--check");
    EXPECT_EQ(1, check.code);
    EXPECT_TRUE(Has(check.err, damaged)) << check.err;
    EXPECT_FALSE(Has(check.err + check.out, "Insufficient disk space")) << check.err;
    const Result info = Upd(inst.Registry(), "--info");
    EXPECT_TRUE(Has(info.out, "  a run fails it: " + damaged)) << info.out;
    const std::string result = inst.dir + "/result.json";
    EXPECT_EQ(0, Upd(inst.Registry(), "--console --result-json " + result + " AUTO").code);
    const auto rj = nlohmann::json::parse(Slurp(result));
    const std::string comment = rj["folders"][0]["comment"];
    EXPECT_EQ(0u, comment.find(damaged)) << comment;
    EXPECT_EQ(before, Slurp(table));
  }
}

// SIGTERM is a confirmed cancel: the folder in progress finishes, the later ones are listed
// as cancelled, exit code 1, nothing left behind.
TEST(TovinUpdCli, SigtermStopsAfterTheCurrentFolder) {
  Install inst(3, 60000);
  const std::string result = inst.dir + "/result.json";
  const std::string command = "exec env -u DISPLAY TOVIN_REGISTRY='" + inst.Registry() + "' " +
                              TOVIN_UPD + " --console --result-json " + result +
                              " AUTO < /dev/null > /dev/null 2>&1";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Wait until the first data folder has started, then stop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!Has(Slurp(inst.Log()), "Folder ") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(1, WEXITSTATUS(status));
  auto rj = nlohmann::json::parse(Slurp(result));
  ASSERT_EQ(3u, rj["folders"].size());
  EXPECT_TRUE(rj["folders"][0]["updated"].get<bool>()) << rj.dump(2);
  EXPECT_EQ("Update cancelled by user.", rj["folders"][2]["comment"]) << rj.dump(2);
  EXPECT_TRUE(Has(Slurp(inst.Log()), "Stop requested (SIGTERM)"));
  for (const char* f : {"Scheme01", "Scheme02", "Scheme03"})
    for (const DirEntry& e :
         FileSystem::Default()->List(inst.dir + "/Dat/" + f, "ZzTmp*", ListOptions()))
      ADD_FAILURE() << f << "/" << e.name << " left behind";
}

// Without a terminal every stop signal ends the wait at the first prompt, on input that
// never ends: the program closes as by its close box.
TEST(TovinUpdCli, AStopSignalEndsTheWaitForInput) {
  Install inst(1, 10);
  static const struct {
    int signal;
    const char* name;
  } cases[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = inst.dir + "/prompt.out";
    std::remove(out.c_str());
    int fds[2];
    ASSERT_EQ(0, ::pipe(fds));
    const std::string command = "exec env -u DISPLAY TOVIN_REGISTRY='" + inst.Registry() + "' " +
                                TOVIN_UPD + " --console > " + out + " 2>&1";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::dup2(fds[0], STDIN_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(fds[0]);  // the writing end stays open: no end of input
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Has(Slurp(out), "Press Enter") && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ::kill(pid, c.signal);
    int status = 0;
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (waitpid(pid, &status, WNOHANG) == 0) {
      ADD_FAILURE() << "still waiting for input after the signal";
      ::kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    ::close(fds[1]);
    ASSERT_TRUE(WIFEXITED(status)) << Slurp(out);
    EXPECT_EQ(1, WEXITSTATUS(status));
    EXPECT_TRUE(Has(Slurp(inst.Log()), std::string("Stop requested (") + c.name + ")"))
        << Slurp(inst.Log());
  }
}

// A run of TovinUpd, stopped (SIGSTOP) while a pass in folder has its table moved aside as
// "ZzTmpOld.adt"; never left behind by a failed assertion.
struct CaughtRun {
  pid_t pid = -1;
  bool stopped = false;
  CaughtRun(const std::string& registry, const std::string& args, const std::string& folder) {
    const std::string command = "exec env -u DISPLAY TOVIN_REGISTRY='" + registry + "' " +
                                TOVIN_UPD + " " + args + " < /dev/null > /dev/null 2>&1";
    pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    FileSystem& fs = *FileSystem::Default();
    auto moved_aside = [&] {
      return fs.FileExists(folder + "/ZzTmpOld.adt") && fs.FileExists(folder + "/ZzTmpIntent");
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pid > 0 && !stopped && std::chrono::steady_clock::now() < deadline) {
      if (moved_aside()) {
        ::kill(pid, SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stopped = moved_aside();
        if (!stopped) ::kill(pid, SIGCONT);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
  // Lets the run go on (or kills it) and returns its wait status.
  int End(bool kill) {
    ::kill(pid, kill ? SIGKILL : SIGCONT);
    if (kill) ::kill(pid, SIGCONT);
    int status = -1;
    waitpid(pid, &status, 0);
    pid = -1;
    return status;
  }
  ~CaughtRun() {
    if (pid > 0) End(true);
  }
};

// --info and --check during a real run caught with a table moved aside: --info says an
// update is running and shows its files as work in progress with every table counted,
// --check refuses, neither waits nor disturbs the run, which then ends as usual. Killed
// there instead, the same files are an interrupted run's leftovers, which the next run puts
// right. The installation lies deep, and its paths come whole to a pipe.
TEST(TovinUpdCli, InfoAndCheckBesideARunningUpdate) {
  Install inst(2, 60000, "a-rather-long-folder-name-for-the-kelvora-tovin-installation/data");
  const std::string reg = inst.Registry();
  const std::string folder = inst.dir + "/Dat/Scheme01";
  CaughtRun run(reg, "--console AUTO", folder);
  ASSERT_TRUE(run.stopped) << "the run was never caught with a table moved aside";

  const Result info = Upd(reg, "--info");
  EXPECT_EQ(0, info.code) << info.err;
  EXPECT_TRUE(Has(info.out, "Update running: yes, now: another TovinUpd holds Access.Dat."))
      << info.out;
  EXPECT_TRUE(Has(info.out, "  work in progress of the running update: ZzTmpIntent")) << info.out;
  EXPECT_TRUE(Has(info.out, " (counted in ZzTmpOld.adt): moved aside by the running update"))
      << info.out;
  EXPECT_FALSE(Has(info.out, "interrupted")) << info.out;
  EXPECT_TRUE(Has(info.out, "Data path:      " + inst.dir + "\n")) << info.out;
  auto j = nlohmann::json::parse(Upd(reg, "--info --json").out);
  EXPECT_TRUE(j["update_running"].get<bool>());
  EXPECT_EQ(inst.dir + "/Dat/Scheme01", j["folders"][0]["path"]);  // JSON keeps paths whole
  EXPECT_EQ(nlohmann::json::array(), j["folders"][0]["leftovers"]);
  EXPECT_TRUE(Has(j["folders"][0]["in_progress"].dump(), "\"ZzTmpOld.adt\"")) << j.dump(2);
  EXPECT_TRUE(j["folders"][0]["data_folder"].get<bool>());
  ASSERT_TRUE(j["folders"][0]["moved_aside"].is_string()) << j.dump(2);
  for (auto& [table, records] : j["folders"][0]["records"].items())
    EXPECT_TRUE(records.is_number()) << table << " not counted: " << j.dump(2);
  EXPECT_EQ(60000, j["folders"][0]["records"]["ActualTs.adt"].get<int>());
  const Result check = Upd(reg, "--check");
  EXPECT_EQ(1, check.code);
  EXPECT_TRUE(Has(check.out, "An update is running now: another TovinUpd holds Access.Dat."))
      << check.out;
  EXPECT_TRUE(Has(check.out, "Data path:     " + inst.dir + "\n")) << check.out;

  int status = run.End(/*kill=*/false);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  Result after = Upd(reg, "--info");
  EXPECT_FALSE(Has(after.out, "Update running")) << after.out;
  EXPECT_FALSE(Has(after.out, "ZzTmp")) << after.out;

  // Killed with a table moved aside: leftovers of an interrupted run, the table still counted.
  CaughtRun killed(reg, "--console --yes AUTO", folder);
  ASSERT_TRUE(killed.stopped) << "the second run was never caught with a table moved aside";
  killed.End(/*kill=*/true);
  after = Upd(reg, "--info");
  EXPECT_FALSE(Has(after.out, "Update running")) << after.out;
  EXPECT_TRUE(Has(after.out, "  leftovers of an interrupted run: ZzTmpIntent")) << after.out;
  EXPECT_TRUE(Has(after.out, " (counted in ZzTmpOld.adt): moved aside by an interrupted run;"))
      << after.out;
  j = nlohmann::json::parse(Upd(reg, "--info --json").out);
  EXPECT_FALSE(j["update_running"].get<bool>());
  EXPECT_EQ(nlohmann::json::array(), j["folders"][0]["in_progress"]);
  for (auto& [table, records] : j["folders"][0]["records"].items())
    EXPECT_TRUE(records.is_number()) << table << " not counted: " << j.dump(2);
  const Result recheck = Upd(reg, "--check");
  EXPECT_EQ(0, recheck.code) << recheck.out << recheck.err;
  EXPECT_TRUE(Has(recheck.out, "  note    left by an interrupted run (a run recovers them first):"))
      << recheck.out;
  EXPECT_EQ(0, Upd(reg, "--console --yes AUTO").code);
  EXPECT_FALSE(Has(Upd(reg, "--info").out, "ZzTmp"));
}

}  // namespace
}  // namespace tovin
