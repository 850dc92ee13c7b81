// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the command line: switches only when a token equals one or continues it with a colon,
// every other token a path made absolute, later tokens overriding earlier ones, the notice flags
// of each start mode and the preferred shell viewer for bare paths.
#include "klu/shell/app/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kba/registry.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// Runs the command line through tables of cases: ParseCommandLine fills a fresh KluStartFields for
// each one, and the fields are compared with the expected mode, paths and notices. The parser
// tests share a fixture that resets the viewer preference, since a bare path's mode depends on it.
// The start mode tests need no registry: they check the predicates of each mode, then run parsed
// fields through RunOneShotTask with recording wizards. The current folder, read here, is the base
// expected for relative paths.
std::wstring CurrentFolder() {
  char folder[4096];
  return kp::Utf8ToWide(getcwd(folder, sizeof(folder)));
}

class CommandLineTest : public testing::Test {
 protected:
  // Runs before each test of the fixture, so the value 1 that one test stores can't leak into the
  // next: with 0 a bare path opens in the viewer.
  void SetUp() override {
    KbaSetRegRoot("Software\\KelvoCommandLineTest");
    KbaSaveRegIntW(L"Preferences\\FileTypes", L"ShellViewerType", 0, 0);
  }
};

TEST_F(CommandLineTest, ReadsEachTokenAsASwitchOrAPath) {
  // The slash is added here so that an expected path is plain concatenation: "photos/b.jpg"
  // becomes the folder, "/" and "photos/b.jpg".
  const std::wstring here = CurrentFolder() + L"/";
  struct Case {
    std::vector<std::wstring> arguments;
    int mode;
    std::wstring start;
    std::wstring output;
    // In the order of the checks below: update check, database driver, colour depth.
    BOOL notices[3];
  };
  // The notices depend on how a path arrives, not only on the mode: "/B:/home/me/Photos" keeps {1,
  // 1, 1}, while "/b" followed by the path as its own token gives {1, 0, 0}. In
  // "/E:C:/Photos/a.jpg" only the first colon ends the switch; the remaining "C:/Photos/a.jpg" has
  // no leading slash and so counts as relative.
  const Case cases[] = {
      {{}, kStartNormal, L"", L"", {1, 1, 1}},
      {{L"/home/me/a photo.jpg"}, kStartViewer, L"/home/me/a photo.jpg", L"", {1, 0, 0}},
      {{L"\"/home/me/quoted.jpg\""}, kStartViewer, L"/home/me/quoted.jpg", L"", {1, 0, 0}},
      // Paths that begin with a switch's letters stay paths.
      {{L"/boot/x.jpg"}, kStartViewer, L"/boot/x.jpg", L"", {1, 0, 0}},
      {{L"/etc/photos/y.png"}, kStartViewer, L"/etc/photos/y.png", L"", {1, 0, 0}},
      {{L"/var/z.tif"}, kStartViewer, L"/var/z.tif", L"", {1, 0, 0}},
      {{L"/ea.jpg"}, kStartViewer, L"/ea.jpg", L"", {1, 0, 0}},
      {{L"/anaglyph.jpg"}, kStartViewer, L"/anaglyph.jpg", L"", {1, 0, 0}},
      {{L"/output"}, kStartViewer, L"/output", L"", {1, 0, 0}},
      // A relative path becomes absolute; slashes stay.
      {{L"photos/b.jpg"}, kStartViewer, here + L"photos/b.jpg", L"", {1, 0, 0}},
      {{L"/E:C:/Photos/a.jpg"}, kStartEditor, here + L"C:/Photos/a.jpg", L"", {1, 0, 0}},
      {{L"/v:/home/me/c.jpg"}, kStartViewer, L"/home/me/c.jpg", L"", {1, 0, 0}},
      {{L"/e"}, kStartEditor, L"", L"", {1, 0, 0}},
      {{L"/e", L"/home/me/d.jpg"}, kStartEditor, L"/home/me/d.jpg", L"", {1, 0, 0}},
      {{L"/v", L"/home/me/first.jpg", L"/home/me/second.jpg"}, kStartViewer, L"/home/me/second.jpg", L"", {1, 0, 0}},
      {{L"/b"}, kStartBrowser, L"", L"", {1, 1, 1}},
      {{L"/B:/home/me/Photos"}, kStartBrowser, L"/home/me/Photos", L"", {1, 1, 1}},
      {{L"/b", L"/home/me/Photos"}, kStartBrowser, L"/home/me/Photos", L"", {1, 0, 0}},
      {{L"/anaglyph"}, kStartAnaglyph, L"", L"", {0, 0, 0}},
      {{L"/a"}, kStartAcquire, L"", L"", {0, 0, 0}},
      {{L"/a:/media/card"}, kStartAcquire, L"/media/card", L"", {0, 0, 0}},
      {{L"/STIDEVICE"}, kStartAcquire, L"", L"", {0, 0, 0}},
      {{L"/StiEvent"}, kStartAcquire, L"", L"", {0, 0, 0}},
      {{L"/panorama"}, kStartPanorama, L"", L"", {0, 0, 0}},
      {{L"/publish"}, kStartPublish, L"", L"", {0, 0, 0}},
      {{L"/publish:/tmp/list.txt", L"/output:/tmp/a.pdf"}, kStartPublish, L"/tmp/list.txt", L"/tmp/a.pdf", {0, 0, 0}},
      {{L"/htmlpublish:site"}, kStartHtmlPublish, here + L"site", L"", {0, 0, 0}},
      {{L"/output:out.pdf"}, kStartNormal, L"", here + L"out.pdf", {1, 1, 1}},
      {{L"/cco"}, kStartNormal, L"", L"", {1, 1, 1}},
  };
  for (const Case& c : cases) {
    std::wstring line;
    // Brackets around each token keep its spaces and the token boundaries visible in a failure
    // message.
    for (const std::wstring& argument : c.arguments) line += L"[" + argument + L"] ";
    KluStartFields fields;
    ParseCommandLine(c.arguments, fields);
    EXPECT_EQ(c.mode, fields.m_nStartMode) << line;
    EXPECT_EQ(c.start, fields.m_strStartPath) << line;
    EXPECT_EQ(c.output, fields.m_strOutputPath) << line;
    EXPECT_EQ(c.notices[0], fields.m_bNoticeUpdateCheck) << line;
    EXPECT_EQ(c.notices[1], fields.m_bNoticeDatabaseDriver) << line;
    EXPECT_EQ(c.notices[2], fields.m_bNoticeColorDepth) << line;
  }
}

// The preference is still 1 in the second half, so the viewer mode there can only come from "/v".
TEST_F(CommandLineTest, ABarePathOpensInThePreferredShellViewer) {
  KbaSaveRegIntW(L"Preferences\\FileTypes", L"ShellViewerType", 1, 0);
  KluStartFields fields;
  ParseCommandLine({L"/home/me/a.jpg"}, fields);
  EXPECT_EQ(kStartEditor, fields.m_nStartMode);
  KluStartFields viewed;
  ParseCommandLine({L"/v", L"/home/me/a.jpg"}, viewed);
  EXPECT_EQ(kStartViewer, viewed.m_nStartMode) << "a switch's mode stays";
}

TEST_F(CommandLineTest, TakesTheFocusWindowAndWritesTheCustomPagesOnlyWhenAsked) {
  struct Case {
    const wchar_t* token;
    // Leading decimal digits are read and the rest is dropped, so "77x" gives 77; without any
    // digits the handle stays null.
    intptr_t handle;
  };
  for (const Case& c : {Case{L"/focusreturn:1234", 1234}, Case{L"/FocusReturn:77x", 77}, Case{L"/focusreturn", 0},
                        Case{L"/focusreturn:", 0}, Case{L"/focusreturn:window", 0}}) {
    KluStartFields fields;
    ParseCommandLine({c.token}, fields);
    EXPECT_EQ(c.handle, reinterpret_cast<intptr_t>(fields.m_hFocusReturn)) << c.token;
    // Even a malformed focus token is consumed as a switch; taken as a path, it would have changed
    // the mode to the viewer.
    EXPECT_EQ(kStartNormal, fields.m_nStartMode) << c.token;
  }
  int written = 0;
  KluStartFields fields;
  // The callback runs once per matching token whatever its case, hence 2 for "/cco" and "/CCO".
  ParseCommandLine({L"/cco", L"/CCO"}, fields, {[&] { ++written; }});
  EXPECT_EQ(2, written);
  EXPECT_EQ(kStartNormal, fields.m_nStartMode);
}

}  // namespace

namespace {

TEST(StartModes, EachModeRunsItsChecksAndTheTasksEndTheStart) {
  struct Case {
    int mode;
    bool checks, scanner, task;
  };
  // Viewer mode skips the disk and browser checks but still starts the plug-in scanner. Acquire
  // has all three false: it runs neither, yet is no one-shot task, so the start goes on.
  const Case cases[] = {
      {kStartNormal, true, true, false},    {kStartBrowser, true, true, false},  {kStartEditor, true, true, false},
      {kStartViewer, false, true, false},   {kStartAcquire, false, false, false}, {kStartPublish, false, false, true},
      {kStartHtmlPublish, false, false, true}, {kStartPanorama, false, false, true}, {kStartAnaglyph, false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.checks, StartModeChecksDiskAndBrowser(c.mode)) << c.mode;
    EXPECT_EQ(c.scanner, StartModeStartsPluginScanner(c.mode)) << c.mode;
    EXPECT_EQ(c.task, IsOneShotTask(c.mode)) << c.mode;
  }
}

TEST(StartModes, AOneShotTaskRunsItsWizardAndGivesTheFocusBack) {
  kp::ui::null_host::Scope host;
  kp::ui::null_host::MessageLog log(L"FocusReturnWindow");
  const HWND caller = CreateWindowExW(0, log.ClassName().c_str(), L"Caller", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                      200, 100, nullptr, nullptr, nullptr, nullptr);
  const HWND other = CreateWindowExW(0, log.ClassName().c_str(), L"Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                     200, 100, nullptr, nullptr, nullptr, nullptr);
  std::vector<std::wstring> ran;
  // A null path is recorded as "(none)", which tells a missing argument apart from an empty
  // string.
  auto text = [](const wchar_t* path) { return path ? std::wstring(path) : L"(none)"; };
  const OneShotTaskWizards wizards{
      [&](const wchar_t* start, const wchar_t* output) { ran.push_back(L"publish " + text(start) + L" " + text(output)); },
      [&](const wchar_t* start) { ran.push_back(L"html " + text(start)); }, [&] { ran.push_back(L"anaglyph"); }};
  struct Case {
    std::vector<std::wstring> arguments;
    std::vector<std::wstring> ran;
  };
  // Panorama calls none of the wizards, yet must still return 0 and give the focus back like the
  // others.
  const Case cases[] = {
      {{L"/publish:/tmp/list.txt", L"/output:/tmp/a.pdf"}, {L"publish /tmp/list.txt /tmp/a.pdf"}},
      {{L"/publish"}, {L"publish (none) (none)"}},
      {{L"/htmlpublish:/tmp/site"}, {L"html /tmp/site"}},
      {{L"/anaglyph"}, {L"anaglyph"}},
      {{L"/panorama"}, {}},
  };
  for (const Case& c : cases) {
    ran.clear();
    // Puts another window in front before each run; otherwise the caller could still be in the
    // foreground from the previous case and the last check would prove nothing.
    SetForegroundWindow(other);
    KluStartFields fields;
    std::vector<std::wstring> arguments = c.arguments;
    // The handle travels as decimal text, the form the parser reads back into m_hFocusReturn.
    arguments.push_back(L"/focusreturn:" + std::to_wstring(reinterpret_cast<uintptr_t>(caller)));
    ParseCommandLine(arguments, fields);
    EXPECT_EQ(0, RunOneShotTask(fields, wizards));
    EXPECT_EQ(c.ran, ran) << c.arguments[0];
    EXPECT_EQ(caller, GetForegroundWindow()) << c.arguments[0];
  }
  DestroyWindow(caller);
  DestroyWindow(other);
}

}  // namespace
