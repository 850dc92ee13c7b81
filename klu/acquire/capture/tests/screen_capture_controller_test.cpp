// SPDX-License-Identifier: GPL-3.0-or-later
// The screen capture controller on the headless host over a scene of windows of one colour:
// what PrintScreen and Alt+PrintScreen take in each mode, the drop shadow and the background,
// the names of the files, the questions on an existing file and a failed save, asked names,
// the timer, the editor, and the numbering that goes on from one run to the next. ImageMagick
// draws the expected desktop and compares the files written with it.
#include "klu/acquire/capture/tests/capture_test_support.h"

#include "klu/acquire/capture/screen_capture_background.h"
#include "klu/acquire/capture/screen_capture_name_dialog.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/hot_keys.h"
#include "platform/ui/keys.h"
#include "platform/win/format.h"

namespace capture_test {
namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
// The window is 300 x 200 pixels: right and bottom lie just outside it, as in every Win32 RECT. It
// is a popup without a frame, so its client area begins at the same corner and child coordinates
// can simply be added to it.
constexpr RECT kWindow{100, 80, 400, 280};
constexpr RECT kChild{20, 30, 120, 80};  // in the window's client area
constexpr SIZE kDesktop{1920, 1080};

// The scene on the desktop: the red window with its blue child, as ImageMagick fills it.
std::vector<Fill> SceneFills(POINT origin) {
  // ImageMagick paints the right and bottom edges too, so a 300 x 200 window ends 299 and 199 past
  // its origin. With the origin (100, 80) this gives columns 100 to 399 and rows 80 to 279.
  const RECT window{origin.x, origin.y, origin.x + 299, origin.y + 199};
  // The child's offsets count from the window's corner. With the origin (100, 80) the child covers
  // columns 120 to 219 and rows 110 to 159, which is 100 x 50 pixels.
  const RECT child{window.left + kChild.left, window.top + kChild.top, window.left + kChild.right - 1,
                   window.top + kChild.bottom - 1};
  // The order matters: fills are painted one after another, so the child must follow the window or
  // the red would cover it.
  return {{window, kRed}, {child, kBlue}};
}

class ScreenCaptureController : public CaptureTest {
 protected:
  // The base set-up goes first because it prepares the registry root, the control classes and the
  // main window before the scene opens. The base TearDown destroys the red window, and the blue
  // child goes with its parent.
  void SetUp() override {
    CaptureTest::SetUp();
    MakeScene(kWindow, kChild);
  }
  // Alt goes down before PrintScreen and up after it, so it counts as held at the moment of the
  // press. Releasing it keeps it from changing the next press in the same test.
  static void PressPrintScreen(bool alt) {
    if (alt) null_host::KeyDown(VK_MENU);
    null_host::PressKey(VK_SNAPSHOT);
    if (alt) null_host::KeyUp(VK_MENU);
  }
  fs::path File(const std::string& name) const { return dir_ / name; }
};

// Two presses use the numbers 7 and 8, padded to three digits. The folder is listed before the
// expected picture is drawn, since that picture goes into the same folder and would show up among
// the names.
TEST_F(ScreenCaptureController, PrintScreenSavesTheWholeDesktopUnderCounterNames) {
  CScreenCaptureController& controller = StartRun(kCaptureDesktop, FileSettings(dir_, L"shot", 7, 1, 3));
  EXPECT_TRUE(::IsIconic(shell_.main)) << "the main window is minimised during a run";
  PressPrintScreen(false);
  PressPrintScreen(false);
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"shot007.png", "shot008.png"}));
  EXPECT_EQ(controller.SavedFileCount(), 2);
  // The expected desktop is black apart from the scene. The grey main window is not in it, so the
  // comparison also proves that the minimised window stays out of the picture.
  EXPECT_EQ(DifferingPixels(File("shot007.png"), Expected(dir_ / "expected.png", kDesktop, SceneFills({100, 80}))),
            0);
  EXPECT_EQ(PictureSize(File("shot008.png")), "1920x1080");
}

// The digits are a least width, not a limit: 7 with three digits becomes 007, while 12345 with two
// digits keeps all five. The names are compared in sorted text order, which is why p103 stands
// before p98 although 98 is saved first.
TEST_F(ScreenCaptureController, CounterNamesFollowPrefixStartStepAndDigits) {
  struct Case {
    const wchar_t* prefix;
    int start, step, digits;
    std::vector<std::string> names;
  } const cases[] = {
      {L"shot", 7, 1, 3, {"shot007.png", "shot008.png"}},
      {L"p", 98, 5, 1, {"p103.png", "p98.png"}},
      {L"", 0, 1, 3, {"000.png", "001.png"}},
      {L"wide", 12345, 10, 2, {"wide12345.png", "wide12355.png"}},
  };
  for (const Case& c : cases) {
    // Each case has a different start number, so naming the folder after it keeps the files of one
    // case out of the listing of the next.
    const fs::path folder = dir_ / std::to_string(c.start);
    fs::create_directories(folder);
    SCOPED_TRACE(folder.string());
    // The same controller serves every case. StartRun hands it the new settings and restarts its
    // counter, so a case begins at its own start number and not where the last one ended.
    CScreenCaptureController& controller = StartRun(kCaptureActiveWindow, FileSettings(folder, c.prefix, c.start, c.step, c.digits));
    ::SetForegroundWindow(window_);
    EXPECT_EQ(controller.Capture(nullptr, nullptr, FALSE), CScreenCaptureController::kDelivered);
    EXPECT_EQ(controller.Capture(nullptr, nullptr, FALSE), CScreenCaptureController::kDelivered);
    controller.Stop();
    EXPECT_EQ(Names(folder), c.names);
  }
}

// Alt swaps the two modes for a single press: in desktop mode it yields the 300 x 200 window, in
// window mode the 1920 x 1080 desktop.
TEST_F(ScreenCaptureController, AltPrintScreenTakesTheOtherOfDesktopAndActiveWindow) {
  struct Case {
    int mode;
    bool alt;
    const char* size;
  } const cases[] = {
      {kCaptureDesktop, false, "1920x1080"},
      {kCaptureDesktop, true, "300x200"},
      {kCaptureActiveWindow, false, "300x200"},
      {kCaptureActiveWindow, true, "1920x1080"},
  };
  // The number is both the start of the counter and the index of the case, so the four runs write
  // c0 to c3 side by side in one folder and a file name tells its case.
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.alt ? " with Alt" : ""));
    CScreenCaptureController& controller = StartRun(c.mode, FileSettings(dir_, L"c", number, 1, 1));
    ::SetForegroundWindow(window_);
    PressPrintScreen(c.alt);
    controller.Stop();
    EXPECT_EQ(PictureSize(File("c" + std::to_string(number) + ".png")), c.size);
    ++number;
  }
  // c1 is the desktop mode with Alt. The picture holds the window alone, so the scene is drawn
  // from (0, 0) and not from its place on the desktop.
  EXPECT_EQ(DifferingPixels(File("c1.png"), Expected(dir_ / "window.png", {300, 200}, SceneFills({0, 0}))), 0);
}

// The shadow option adds a margin of 14 pixels on each side: 300 + 2 * 14 = 328 wide and 200 + 2 *
// 14 = 228 high. Nothing but the background colour is expected in that margin.
TEST_F(ScreenCaptureController, TheShadowGrowsATopLevelWindowAndTheBackgroundFillsIt) {
  CScreenCaptureController& controller = Controller();
  // The options are set before the run starts. StartRun works on this same controller and does not
  // touch them, so they hold for the capture.
  controller.SetWindowOptions(TRUE, kMagenta, TRUE);
  StartRun(kCaptureActiveWindow, FileSettings(dir_, L"s", 1, 1, 1));
  ::SetForegroundWindow(window_);
  ASSERT_EQ(controller.Capture(nullptr, nullptr, FALSE), CScreenCaptureController::kDelivered);
  std::vector<Fill> fills = SceneFills({14, 14});
  // The magenta goes in front of the other fills so that the window and its child are painted over
  // it. Its inclusive corner (327, 227) covers the full 328 x 228 picture.
  fills.insert(fills.begin(), Fill{{0, 0, 327, 227}, kMagenta});
  EXPECT_EQ(DifferingPixels(File("s1.png"), Expected(dir_ / "shadow.png", {328, 228}, fills)), 0);
  EXPECT_EQ(::FindWindowW(nullptr, CScreenCaptureBackgroundWnd::kTitle), nullptr) << "the background is gone";
}

TEST_F(ScreenCaptureController, TheWindowUnderThePointerIsAChildControlThatTheShadowNeverGrows) {
  CScreenCaptureController& controller = Controller();
  controller.SetWindowOptions(FALSE, kMagenta, TRUE);
  StartRun(kCaptureUnderPointer, FileSettings(dir_, L"u", 1, 1, 1));
  // The point (60, 50) of the window lies inside the child, which spans 20 to 119 across and 30 to
  // 79 down. The capture must therefore pick the child and not the red window around it.
  null_host::MoveMouse(POINT{kWindow.left + 60, kWindow.top + 50});
  ASSERT_EQ(controller.Capture(nullptr, nullptr, FALSE), CScreenCaptureController::kDelivered);
  EXPECT_EQ(PictureSize(File("u1.png")), "100x50");
  // The shadow option is on here too, yet the picture keeps the child's bare 100 x 50 pixels, all
  // blue: no margin is added and no red shows at the edges.
  EXPECT_EQ(DifferingPixels(File("u1.png"), Expected(dir_ / "child.png", {100, 50}, {{{0, 0, 99, 49}, kBlue}})), 0);
}

// A green 16 x 16 cursor with its hot spot at (4, 4).
HCURSOR GreenCursor() {
  // Each pixel is a 32-bit value with alpha in the top byte, then red, green and blue, so this is
  // a fully opaque green.
  std::vector<DWORD> green(16 * 16, 0xFF00FF00u);
  // The mask has one bit per pixel, two bytes for each of the 16 rows. A zero bit means the pixel
  // is taken from the colour bitmap, so the whole square is drawn.
  std::vector<BYTE> opaque(16 * 2, 0);
  ICONINFO info{};
  // FALSE makes this a cursor. For an icon the hot spot fields would be ignored and the centre
  // used instead.
  info.fIcon = FALSE;
  info.xHotspot = 4;
  info.yHotspot = 4;
  info.hbmMask = ::CreateBitmap(16, 16, 1, 1, opaque.data());
  info.hbmColor = ::CreateBitmap(16, 16, 1, 32, green.data());
  // CreateIconIndirect copies both bitmaps, so they still belong to this function and are deleted
  // right after. The caller owns the returned cursor and destroys it.
  const HCURSOR cursor = ::CreateIconIndirect(&info);
  ::DeleteObject(info.hbmMask);
  ::DeleteObject(info.hbmColor);
  return cursor;
}

TEST_F(ScreenCaptureController, TheCursorIsDrawnAtThePointerOnlyWhenAsked) {
  const HCURSOR cursor = GreenCursor();
  ASSERT_NE(cursor, nullptr);
  for (const int withCursor : {0, 1}) {
    // The pointer is placed before the cursor is set, as a window may answer a pointer move by
    // setting a cursor of its own.
    null_host::MoveMouse(POINT{kWindow.left + 200, kWindow.top + 120});  // over the red, off the child
    ::SetCursor(cursor);
    ScreenCaptureSettings settings = FileSettings(dir_, withCursor ? L"with" : L"without", 1, 1, 1);
    settings.includeCursor = withCursor;
    CScreenCaptureController& controller = StartRun(kCaptureActiveWindow, settings);
    ::SetForegroundWindow(window_);
    ASSERT_EQ(controller.Capture(nullptr, nullptr, FALSE), CScreenCaptureController::kDelivered);
    controller.Stop();
  }
  std::vector<Fill> fills = SceneFills({0, 0});
  EXPECT_EQ(DifferingPixels(dir_ / "without1.png", Expected(dir_ / "plain.png", {300, 200}, fills)), 0);
  // The pointer is at (200, 120) in the window. Less the hot spot of (4, 4) the cursor's corner is
  // (196, 116), and 16 pixels from there end at (211, 131) inclusive. The fill comes last because
  // the cursor lies on top of the window.
  fills.push_back({{196, 116, 211, 131}, RGB(0, 255, 0)});
  EXPECT_EQ(DifferingPixels(dir_ / "with1.png", Expected(dir_ / "cursor.png", {300, 200}, fills)), 0)
      << "the cursor's cell from the pointer less its hot spot";
  ::DestroyCursor(cursor);
}

// No keeps the existing file and tries the next number within the same capture, Yes writes over
// the file, and Cancel ends the run. One capture can thus ask several times.
TEST_F(ScreenCaptureController, AnExistingFileIsReplacedSkippedOrEndsTheRun) {
  CScreenCaptureController& controller = StartRun(kCaptureActiveWindow, FileSettings(dir_, L"shot", 7, 1, 3));
  ::SetForegroundWindow(window_);
  // The files are made empty, so a size of zero later proves that a kept file was not written to.
  for (const char* name : {"shot007.png", "shot009.png", "shot010.png"}) std::fclose(std::fopen(File(name).c_str(), "w"));
  // The first capture asks about 7 and goes on to the free 8. The second asks about 9, then about
  // 10, where Yes lets it write: three questions for two pictures.
  answers_.acts = {Press(IDNO), Press(IDNO), Press(IDYES)};
  answers_.Arm();
  // shot007 and shot009 are kept, shot008 and shot010 written.
  EXPECT_EQ(controller.Capture(nullptr, nullptr, FALSE), CScreenCaptureController::kDelivered);
  EXPECT_EQ(controller.Capture(nullptr, nullptr, FALSE), CScreenCaptureController::kDelivered);
  ASSERT_EQ(answers_.texts.size(), 3u);
  EXPECT_EQ(answers_.texts[0], LoadTextFilled(31373, {File("shot007.png").wstring()}));
  EXPECT_EQ(fs::file_size(File("shot007.png")), 0u);
  EXPECT_EQ(fs::file_size(File("shot009.png")), 0u);
  EXPECT_EQ(PictureSize(File("shot008.png")), "300x200");
  EXPECT_EQ(PictureSize(File("shot010.png")), "300x200");

  std::fclose(std::fopen(File("shot011.png").c_str(), "w"));
  // The recorded texts must be cleared along with the answers, because the number of texts picks
  // the next answer. With the three old texts left in place the next box would look for a fourth
  // answer.
  answers_ = {};
  answers_.acts = {Press(IDCANCEL)};
  answers_.Arm();
  EXPECT_EQ(controller.Capture(nullptr, nullptr, FALSE), CScreenCaptureController::kRunStopped);
  EXPECT_FALSE(controller.IsRunning());
  // The stored start is 12: the number 11 counts as used although its file was not replaced.
  EXPECT_EQ(KbaLoadRegIntW(kScreenCaptureLastUsedKey, L"Start", -1, 0, 0, 0), 12);
}

// No to the question after a failed save drops the picture but leaves the run active. The counter
// returns to 7, so the series gets no gap.
TEST_F(ScreenCaptureController, AFailedSaveGivesItsNumberBack) {
  const fs::path missing = dir_ / "missing";
  CScreenCaptureController& controller = StartRun(kCaptureActiveWindow, FileSettings(missing, L"shot", 7, 1, 3));
  ::SetForegroundWindow(window_);
  answers_.acts = {Press(IDNO)};
  answers_.Arm();
  EXPECT_EQ(controller.Capture(nullptr, nullptr, FALSE), CScreenCaptureController::kNotDelivered);
  ASSERT_EQ(answers_.texts.size(), 1u);
  EXPECT_EQ(answers_.texts[0], LoadTextFilled(30542, {(missing / "shot007.png").wstring()}));
  EXPECT_EQ(controller.Counter(), 7);
  EXPECT_TRUE(controller.IsRunning());
  // Creating the folder is all that changes. The same run then saves under the number that failed
  // before, with no new start.
  fs::create_directories(missing);
  EXPECT_EQ(controller.Capture(nullptr, nullptr, FALSE), CScreenCaptureController::kDelivered);
  EXPECT_EQ(Names(missing), std::vector<std::string>{"shot007.png"});
}

// Three captures open three name dialogs. OK saves under the typed name, Cancel skips that one
// picture and lets the run go on, and the stop button ends the run.
TEST_F(ScreenCaptureController, AskedNamesAreTakenSkippedOrEndTheRun) {
  ScreenCaptureSettings settings = FileSettings(dir_, L"", 0, 1, 3);
  settings.askName = 1;
  CScreenCaptureController& controller = StartRun(kCaptureActiveWindow, settings);
  ::SetForegroundWindow(window_);
  std::wstring shownFolder;
  answers_.acts = {
      [&](HWND dialog) {
        wchar_t folder[MAX_PATH] = {};
        ::GetDlgItemTextW(dialog, CScreenCaptureNameDlg::kFolderId, folder, MAX_PATH);
        shownFolder = folder;
        ::SendDlgItemMessageW(dialog, CScreenCaptureNameDlg::kNameId, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        ::SetDlgItemTextW(dialog, CScreenCaptureNameDlg::kNameId, L"first");
        // OK is pressed last since it closes the dialog, so the folder has to be read and the name
        // typed before it.
        Press(IDOK)(dialog);
      },
      Press(IDCANCEL), Press(CScreenCaptureNameDlg::kStopId)};
  answers_.Arm();
  EXPECT_EQ(controller.Capture(nullptr, nullptr, FALSE), CScreenCaptureController::kDelivered);
  EXPECT_EQ(shownFolder, dir_.wstring() + L"/");
  EXPECT_EQ(controller.Capture(nullptr, nullptr, FALSE), CScreenCaptureController::kNotDelivered);
  EXPECT_TRUE(controller.IsRunning());
  EXPECT_EQ(controller.Capture(nullptr, nullptr, FALSE), CScreenCaptureController::kRunStopped);
  EXPECT_FALSE(controller.IsRunning());
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"first.png"});
  // The last saved name is still the first one, so the skipped and the stopped capture did not
  // overwrite it. The loaded string belongs to the caller and is given back below.
  wchar_t* saved = KbaLoadRegStringW(kScreenCaptureKey, L"LastSavedName", L"", 0);
  EXPECT_STREQ(saved, L"first");
  KbaFreeLoadedStringW(saved);
}

// Start 3 and step 2 give n3 and n5, and ending the run stores 7 as the next start. The second run
// loads that value and writes n7.
TEST_F(ScreenCaptureController, ARunStartedAgainGoesOnWithTheNumbering) {
  CScreenCaptureController& controller = StartRun(kCaptureActiveWindow, FileSettings(dir_, L"n", 3, 2, 1));
  ::SetForegroundWindow(window_);
  controller.Capture(nullptr, nullptr, FALSE);
  controller.Capture(nullptr, nullptr, FALSE);
  controller.Stop();
  EXPECT_FALSE(::IsIconic(shell_.main)) << "the main window comes back";
  // The other settings are stored by hand, but "Start" is left out on purpose: it has to come from
  // the run that just stopped. "OpenEditor" and "NameAsk" are 1 here to get files with counter
  // names.
  KbaSaveRegStringW(kScreenCaptureLastUsedKey, L"Prefix", L"n", 0);
  KbaSaveRegIntW(kScreenCaptureLastUsedKey, L"OpenEditor", 1, 0);
  KbaSaveRegIntW(kScreenCaptureLastUsedKey, L"NameAsk", 1, 0);
  KbaSaveRegIntW(kScreenCaptureLastUsedKey, L"Step", 2, 0);
  KbaSaveRegIntW(kScreenCaptureLastUsedKey, L"Digits", 1, 0);
  KbaSaveRegStringW(kScreenCaptureLastUsedKey, L"UserFolder", dir_.wstring().c_str(), 0);
  // The folder passed in is a fallback. The stored "UserFolder" takes its place, so nothing is
  // written there.
  StartRun(kCaptureActiveWindow, LoadLastUsedScreenCaptureSettings(L"/nowhere/"));
  ::SetForegroundWindow(window_);
  controller.Capture(nullptr, nullptr, FALSE);
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"n3.png", "n5.png", "n7.png"}));
}

// Both options are set, and the editor wins. Three seconds cover three intervals of one second
// without a capture, while each key press still delivers one picture.
TEST_F(ScreenCaptureController, CapturesForTheEditorNeverRunOnTheTimer) {
  ScreenCaptureSettings settings = FileSettings(dir_, L"e", 0, 1, 1);
  settings.toEditor = 1;
  settings.onTimer = 1;
  CScreenCaptureController& controller = StartRun(kCaptureDesktop, settings);
  EXPECT_FALSE(controller.IsTimerRunning());
  null_host::AdvanceClock(3000);
  EXPECT_TRUE(shell_.editorImages.empty());
  PressPrintScreen(false);
  PressPrintScreen(false);
  ASSERT_EQ(shell_.editorImages.size(), 2u);
  EXPECT_EQ(KIMWidth(shell_.editorImages[0]), 1920);
  EXPECT_EQ(KIMbpp(shell_.editorImages[0]), 24);
  EXPECT_TRUE(fs::is_empty(dir_));
}

// Escape stops the timer but not the run, which is why PrintScreen can start it again. The tray
// icon is animated just while the timer runs.
TEST_F(ScreenCaptureController, TheTimerCapturesUntilEscapeAndPrintScreenStartsItAgain) {
  ScreenCaptureSettings settings = FileSettings(dir_, L"t", 1, 1, 1);
  settings.onTimer = 1;
  settings.timerInterval = 2.0f;
  CScreenCaptureController& controller = StartRun(kCaptureActiveWindow, settings);
  ::SetForegroundWindow(window_);
  EXPECT_TRUE(controller.IsTimerRunning());
  EXPECT_TRUE(controller.Tray().IsAnimating());
  // The interval is 2000 ms: nothing may be saved one millisecond before it ends, and the next
  // millisecond brings the first file.
  null_host::AdvanceClock(1999);
  EXPECT_TRUE(fs::is_empty(dir_));
  null_host::AdvanceClock(1);
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"t1.png"});
  null_host::AdvanceClock(2000);
  EXPECT_EQ(Names(dir_).size(), 2u);
  null_host::PressKey(VK_ESCAPE);
  EXPECT_FALSE(controller.IsTimerRunning());
  EXPECT_FALSE(controller.Tray().IsAnimating());
  // Three whole intervals pass without a new file, which proves that the timer has really stopped.
  null_host::AdvanceClock(6000);
  EXPECT_EQ(Names(dir_).size(), 2u);
  PressPrintScreen(false);
  EXPECT_TRUE(controller.IsTimerRunning());
  EXPECT_EQ(Names(dir_).size(), 2u) << "in a timed series the key only starts the timer";
  null_host::AdvanceClock(2000);
  EXPECT_EQ(Names(dir_).size(), 3u);
}

// The run ends by itself when file 1001 has been saved, so the next start is 1002. The message
// names the limit of 1000. A window of 2 x 2 pixels keeps so many captures quick.
TEST_F(ScreenCaptureController, TheFileAfterTheThousandthEndsATimedSeries) {
  ScreenCaptureSettings settings = FileSettings(dir_, L"", 1, 1, 4);
  settings.onTimer = 1;
  settings.format = 40;  // BMP, quick to write
  CScreenCaptureController& controller = StartRun(kCaptureActiveWindow, settings);
  ::MoveWindow(window_, 0, 0, 2, 2, TRUE);
  ::SetForegroundWindow(window_);
  answers_.acts = {Press(IDOK)};
  // The answer is armed before the loop. It waits through the idle moments of the whole series
  // until the message box opens.
  answers_.Arm();
  for (int i = 0; i < 1001 && controller.IsRunning(); ++i) null_host::AdvanceClock(1000);
  EXPECT_FALSE(controller.IsRunning());
  EXPECT_EQ(controller.SavedFileCount(), 1001);
  ASSERT_EQ(answers_.texts.size(), 1u);
  EXPECT_EQ(answers_.texts[0], kp::FormatW(LoadText(31365).c_str(), 1000));
  EXPECT_EQ(KbaLoadRegIntW(kScreenCaptureLastUsedKey, L"Start", -1, 0, 0, 0), 1002);
}

// The test runs again in a mount namespace of its own (as the mapped superuser of a user
// namespace, so no rights are needed) whose folder is a tmpfs of 50 MiB.
TEST_F(ScreenCaptureController, LessThanHundredMebibytesFreeEndsATimedSeries) {
  // The variable is set just for the inner run. Without it the test starts its own program again
  // on the small volume and checks the outcome; with it the test does the real work.
  const char* small = getenv("KELVO_SMALL_VOLUME");
  if (!small) {
    const fs::path volume = dir_ / "small";
    fs::create_directories(volume);
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // The word "sh" fills $0 of the script, so the volume, the test program and the filter become
    // $1, $2 and $3. As exec replaces the shell, the exit code is that of the inner test program.
    const auto run = kelvo::test::RunProgram(
        "/usr/bin/unshare",
        {"--user", "--map-root-user", "--mount", "/bin/sh", "-c",
         "mount -t tmpfs -o size=50m tmpfs \"$1\" && KELVO_SMALL_VOLUME=\"$1\" exec \"$2\" --gtest_filter=\"$3\"", "sh",
         volume.string(), fs::read_symlink("/proc/self/exe").string(),
         std::string(test->test_suite_name()) + "." + test->name()});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    // The exit code is not enough, since a filter that matches no test also ends with 0. The
    // summary line proves that one test did run and pass.
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
    return;
  }
  ScreenCaptureSettings settings = FileSettings(small, L"", 1, 1, 4);
  settings.onTimer = 1;
  CScreenCaptureController& controller = StartRun(kCaptureActiveWindow, settings);
  ::SetForegroundWindow(window_);
  answers_.acts = {Press(IDOK)};
  answers_.Arm();
  // Three ticks leave room for more captures, so a count of one shows that the run stopped because
  // of the free space and not because the clock did.
  for (int i = 0; i < 3 && controller.IsRunning(); ++i) null_host::AdvanceClock(1000);
  EXPECT_FALSE(controller.IsRunning());
  EXPECT_EQ(controller.SavedFileCount(), 1) << "the first file is written, then the run stops";
  ASSERT_EQ(answers_.texts.size(), 1u);
  EXPECT_EQ(answers_.texts[0], LoadText(31367));
}

// SetUp has emptied the registry root, so the first load returns pure defaults, with the folder
// that was passed in.
TEST_F(ScreenCaptureController, TheStoredSettingsAreHandedOverWithTheirDefaults) {
  const ScreenCaptureSettings none = LoadLastUsedScreenCaptureSettings(L"/photos/browser/");
  EXPECT_STREQ(none.folder, L"/photos/browser/");
  EXPECT_EQ(none.format, 100);
  EXPECT_EQ(none.bitDepth, 24);
  EXPECT_EQ((std::vector<int>{none.start, none.step, none.digits}), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(none.timerInterval, 1.0f);
  EXPECT_EQ(none.toEditor, 1) << "\"OpenEditor\" 0 sends each capture to the editor";
  EXPECT_EQ(none.askName, 1) << "\"NameAsk\" 0 asks for each name";
  struct Case {
    int format;
    int bitDepth;
  } const depths[] = {{20, 8}, {50, 8}, {90, 24}};
  // The bit depth follows from the stored format: 20 and 50 load with 8 bits, 90 with 24.
  for (const Case& c : depths) {
    KbaSaveRegIntW(kScreenCaptureLastUsedKey, L"Format", c.format, 0);
    EXPECT_EQ(LoadLastUsedScreenCaptureSettings(L"").bitDepth, c.bitDepth) << c.format;
  }
  // The folder is stored without a closing slash and comes back with one, so a file name can be
  // appended directly.
  KbaSaveRegStringW(kScreenCaptureLastUsedKey, L"UserFolder", L"/photos/own", 0);
  KbaSaveRegIntW(kScreenCaptureLastUsedKey, L"OpenEditor", 1, 0);
  KbaSaveRegIntW(kScreenCaptureLastUsedKey, L"NameAsk", 1, 0);
  const ScreenCaptureSettings stored = LoadLastUsedScreenCaptureSettings(L"/photos/browser/");
  EXPECT_STREQ(stored.folder, L"/photos/own/");
  EXPECT_EQ(stored.toEditor, 0);
  EXPECT_EQ(stored.askName, 0);
}

}  // namespace
}  // namespace capture_test
