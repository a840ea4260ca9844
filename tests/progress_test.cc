// The progress texts under an injected clock.
#include <gtest/gtest.h>

#include "install_fixture.h"
#include "update/progress/progress_format.h"
#include "update/ui/scripted_view.h"
#include "update/window/app.h"

namespace tovin {
namespace {

TEST(ProgressFormat, ElapsedAndStartTimes) {
  static const struct {
    const char* in;
    const char* elapsed;
    const char* start;
  } cases[] = {
      {"00:00:00", "00 seconds", "12:00a"},    {"00:00:01", "01 second", "12:00a"},
      {"00:00:59", "59 seconds", "12:00a"},    {"00:01:00", "01 min 00 sec", "00:01a"},
      {"00:03:09", "03 min 09 sec", "00:03a"}, {"01:05:00", "01 hrs 05 min", "01:05a"},
      {"09:05:00", "09 hrs 05 min", "09:05a"}, {"10:00:00", "10 hrs 00 min", "10:00a"},
      {"12:00:00", "12 hrs 00 min", "12:00p"}, {"12:30:00", "12 hrs 30 min", "12:30p"},
      {"13:45:10", "13 hrs 45 min", "13:45p"}, {"24:00:00", "24 hrs 00 min", "12:00a"},
      {"123:20:05", "123 hrs 20 min", ""},  // estimates of 100 hours or more
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.elapsed, FormatElapsedTime(c.in)) << c.in;
    if (std::string(c.in).size() == 8) {
      EXPECT_EQ(c.start, FormatStartTime(c.in)) << c.in;
    }
  }
}

TEST(ProgressFormat, ClockTexts) {
  static const struct {
    long seconds;
    const char* text;
  } cases[] = {{0, "00:00:00"},     {59, "00:00:59"},      {3661, "01:01:01"},
               {86399, "23:59:59"}, {360000, "100:00:00"}, {-5, "00:00:00"}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, HhMmSs(c.seconds)) << c.seconds;
    if (c.seconds >= 0) {
      EXPECT_EQ(c.seconds, SecondsOfHhMmSs(c.text)) << c.text;
    }
  }
}

TEST(ProgressFormat, ElapsedCountsAcrossMidnight) {
  static const struct {
    const char* start;
    const char* end;
    long seconds;
  } cases[] = {{"23:59:30", "00:00:10", 40},
               {"10:00:00", "10:00:00", 0},
               {"08:00:00", "09:01:02", 3662},
               {"00:00:01", "00:00:00", 86399}};
  for (const auto& c : cases)
    EXPECT_EQ(c.seconds, ElapsedSeconds(c.start, c.end)) << c.start << " " << c.end;
}

// A window with the scripted face, for calling the progress operations directly.
struct Window {
  testing_fixture::Installation inst;
  ScriptedView view;
  UpdateEnv env = inst.Env();
  CM_App app{view, env};
  UpdateDialog dialog{app, view, env};
  void At(int h, int m, int s) {
    LocalTime t = inst.clock.Now();
    t.hour = h, t.minute = m, t.second = s;
    inst.clock.Set(t);
  }
};

TEST(Progress, FolderAndFileTextsUnderTheClock) {
  Window w;
  int records = 0;
  w.dialog.IncrementFileTask("Version File", records);  // no folder has started yet
  EXPECT_EQ("", w.dialog.ControlText(kIdFolderElapsed));
  w.At(23, 59, 30);
  w.dialog.SetFolderStartTime();
  EXPECT_EQ("Start Time: 23:59p", w.dialog.ControlText(kIdFolderStart));
  EXPECT_EQ("", w.dialog.ControlText(kIdFolderElapsed));
  w.dialog.SetFileStartTime("");
  EXPECT_EQ("", w.dialog.ControlText(kIdFileStart));
  w.dialog.SetFileStartTime("Family File");
  EXPECT_EQ("Start Time: 23:59p", w.dialog.ControlText(kIdFileStart));
  w.dialog.SetFileBarRange(1, 1250);
  w.At(0, 0, 10);
  int counter = 0;
  for (int i = 0; i < 1300; ++i) w.dialog.IncrementFileTask("Family File", counter);
  EXPECT_EQ(1250, counter);
  EXPECT_EQ("Family File  (Processing: 1,250  of  1,250)", w.dialog.ControlText(kIdFileText));
  EXPECT_EQ("Elapsed: 40 seconds", w.dialog.ControlText(kIdFolderElapsed));
  EXPECT_EQ("Elapsed: 40 seconds", w.dialog.ControlText(kIdFileElapsed));
  int tasks = 0;
  w.At(1, 5, 40);
  w.dialog.IncrementFolderTask(tasks);
  EXPECT_EQ(1, tasks);
  EXPECT_EQ(1, w.dialog.BarPosition(kIdFolderBar));
  EXPECT_EQ("Elapsed: 01 hrs 06 min", w.dialog.ControlText(kIdFolderElapsed));
}

TEST(Progress, RemainingTimeEstimate) {
  Window w;
  RemainingEstimate e;
  // One record a second on a table of 1000: nothing shown for 30 seconds, then the measured
  // estimate, then a countdown.
  static const struct {
    double now;
    int record;
    const char* text;
  } steps[] = {
      {100, 1, ""},
      {110, 11, ""},
      {130, 31, ""},
      {131, 32, "(15 min 38 sec remaining)"},  // 32 records in 31 s, 968 left at 1.0323/s
      {132, 33, "(15 min 37 sec remaining)"},  // counted down in the new window
      {162, 63, "(15 min 36 sec remaining)"},  // the window is 30 s old: still counting
      {163, 64, "(15 min 07 sec remaining)"},  // 31 s old: measured again, 936 left
  };
  for (const auto& s : steps) {
    w.dialog.SetFileRemainingTime(e, s.now, s.record, 1000);
    EXPECT_EQ(s.text, w.dialog.ControlText(kIdFileRemaining)) << s.now;
  }
}

TEST(Progress, CountdownReachingZeroRightAfterANewWindow) {
  Window w;
  RemainingEstimate e;
  e.count = 1;
  e.remaining = 1;
  e.restart = true;
  // The countdown hits zero on the call that opens the window: done records over zero
  // seconds, so the records left count as seconds.
  w.dialog.SetFileRemainingTime(e, 500, 200, 320);
  EXPECT_EQ(2, e.count);
  EXPECT_DOUBLE_EQ(120, e.remaining);
  EXPECT_EQ("(02 min 00 sec remaining)", w.dialog.ControlText(kIdFileRemaining));
}

TEST(Progress, ChangeDefaultPushButton) {
  Window w;
  w.view.default_button = -1;
  w.dialog.ChangeDefaultPushButton(kIdUpdateButton);  // already the default: nothing changes
  EXPECT_EQ(-1, w.view.default_button);
  w.dialog.ChangeDefaultPushButton(999);  // not a button of the window
  EXPECT_EQ(-1, w.view.default_button);
  w.dialog.ChangeDefaultPushButton(kIdCancelButton);
  EXPECT_EQ(kIdCancelButton, w.view.default_button);
  w.dialog.ChangeDefaultPushButton(0);
  EXPECT_EQ(0, w.view.default_button);
  EXPECT_EQ(0, w.dialog.DefaultPushButton());
}

}  // namespace
}  // namespace tovin
