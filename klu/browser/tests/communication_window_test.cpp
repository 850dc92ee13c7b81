// SPDX-License-Identifier: GPL-3.0-or-later
// The communication window on the headless host: the file hand-over's answers (not a file,
// a modal dialog open, a busy editor, the modes), the main window restored and brought forward
// before the file opens, the message-centre reloads and the close request with its question;
// then later starts in other processes handing their files over, alone and at the same time.
#include "klu/browser/communication_window.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// Checks the window through which a later start gives its file to the running instance. The
// fixture builds that window from five callbacks that answer from its own fields or record into
// them, so a test sets a state, hands a path over and reads back opened_, reloads_ or the main
// window's message log. An Opened entry is filled inside the callback and so shows the main window
// as it was at the moment of opening. The last two tests fork real starter processes, whose
// messages are answered while ExitCodes pumps.
struct Opened {
  std::string module;
  std::wstring path;
  bool mainRestored;
  bool mainInFront;
};

class CommunicationWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    KbaSetRegRoot("Software\\KelvoCommWindowTest");
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    main_ = CreateWindowExW(0, log_.ClassName().c_str(), L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 640,
                            480, nullptr, nullptr, nullptr, nullptr);
    folder_ = kelvo::test::MakeTempDir("comm");
    photo_ = folder_ / "photo.jpg";
    // The callbacks only record the path and never read these bytes, but the file has to exist:
    // handing over a missing one opens nothing.
    kelvo::test::WriteFileBytes(photo_, "\xFF\xD8\xFF\xD9");
    // Creating the window already calls the reload callback once, so reloads_ stands at 1 when a
    // test begins.
    window_ = std::make_unique<CKLUCommWindow>(Actions());
    ASSERT_TRUE(window_->Create());
  }
  void TearDown() override {
    window_->DestroyWindow();
    DestroyWindow(main_);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
  }

  CommWindowActions Actions() {
    auto open = [this](const char* module) {
      return [this, module](const std::wstring& path) {
        opened_.push_back({module, path, !IsIconic(main_), GetForegroundWindow() == main_});
      };
    };
    return {[this] { return main_; }, [this] { return canAccept_; }, open("editor"), open("viewer"),
            [this] { ++reloads_; }};
  }
  // A hand-over as a sender of this process makes it: the path in the window's text.
  LRESULT HandOver(const fs::path& path, WPARAM mode) {
    // The message carries only the mode, 2 for the editor or 3 for the viewer, so the path must be
    // in the window's text before it is sent.
    SetWindowTextW(window_->m_hWnd, kp::Utf8ToWide(path.string()).c_str());
    return SendMessageW(window_->m_hWnd, WM_KLU_OPENFILE, mode, 0);
  }
  std::wstring Text(UINT id) const {
    wchar_t text[512] = {};
    LoadStringW(module_, id, text, 512);
    return text;
  }

  // Members are destroyed in reverse order, so the host outlives the log and the window declared
  // after it.
  null_host::Scope host_;
  null_host::MessageLog log_{L"CommTestMain"};
  HMODULE module_ = nullptr;
  HWND main_ = nullptr;
  fs::path folder_, photo_;
  bool canAccept_ = true;
  int reloads_ = 0;
  std::vector<Opened> opened_;
  std::unique_ptr<CKLUCommWindow> window_;
};

TEST_F(CommunicationWindowTest, IsAHiddenPopupOfItsOwnClassThatReloadsTheMessagesWhenMade) {
  wchar_t name[64] = {};
  GetClassNameW(window_->m_hWnd, name, 64);
  EXPECT_STREQ(kCommWindowClass, name);
  // Masking with both bits and expecting WS_POPUP alone proves the popup bit set and the visible
  // bit clear, whatever other styles the window has.
  EXPECT_EQ(WS_POPUP, static_cast<DWORD>(GetWindowLongPtrW(window_->m_hWnd, GWL_STYLE)) & (WS_POPUP | WS_VISIBLE));
  EXPECT_EQ(1, reloads_);
  EXPECT_EQ(0, SendMessageW(window_->m_hWnd, WM_KLU_RELOADMESSAGES, 0, 0));
  EXPECT_EQ(2, reloads_);
}

TEST_F(CommunicationWindowTest, AnswersAHandOverAsTheSenderRelies) {
  fs::create_directory(folder_ / "Photos");
  struct Case {
    const char* what;
    fs::path path;
    WPARAM mode;
    bool mainEnabled, canAccept;
    LRESULT answer;
    const char* opened;  // null: nothing
  };
  // Answer 1 means the hand-over was taken, even where there is nothing to open; 0 leaves the file
  // to the sender. Modes 1 and 4 lie just outside the two accepted ones.
  const Case cases[] = {
      {"editor", photo_, 2, true, true, 1, "editor"},
      {"viewer", photo_, 3, true, true, 1, "viewer"},
      {"a folder is taken and opens nothing", folder_ / "Photos", 3, true, true, 1, nullptr},
      {"a missing file likewise", folder_ / "missing.jpg", 2, true, true, 1, nullptr},
      {"an empty path likewise", fs::path(), 3, true, true, 1, nullptr},
      {"a modal dialog is open", photo_, 3, false, true, 0, nullptr},
      {"an editor is busy", photo_, 2, true, false, 0, nullptr},
      {"another mode", photo_, 1, true, true, 0, nullptr},
      {"another mode", photo_, 4, true, true, 0, nullptr},
  };
  for (const Case& c : cases) {
    opened_.clear();
    // A modal dialog disables its owner, so disabling the main window gives the state an open
    // dialog leaves.
    EnableWindow(main_, c.mainEnabled);
    canAccept_ = c.canAccept;
    EXPECT_EQ(c.answer, HandOver(c.path, c.mode)) << c.what;
    ASSERT_EQ(c.opened ? 1u : 0u, opened_.size()) << c.what;
    if (c.opened) {
      EXPECT_EQ(c.opened, opened_[0].module) << c.what;
      EXPECT_EQ(kp::Utf8ToWide(c.path.string()), opened_[0].path) << c.what;
    }
  }
}

TEST_F(CommunicationWindowTest, RestoresAndRaisesAMinimizedMainWindowBeforeTheFileOpens) {
  ShowWindow(main_, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(main_));
  EXPECT_EQ(1, HandOver(photo_, 3));
  ASSERT_EQ(1u, opened_.size());
  // Both flags were taken inside the viewer callback; looking at main_ now would not show that it
  // was restored before the file opened.
  EXPECT_TRUE(opened_[0].mainRestored);
  EXPECT_TRUE(opened_[0].mainInFront);
}

TEST_F(CommunicationWindowTest, ClosesTheApplicationForAnUpdateOnlyWhenTheUserSaysYes) {
  for (const int button : {IDNO, IDYES}) {
    log_.Clear();
    std::wstring asked;
    // The SendMessageW below does not return until the question is answered, so the click is
    // queued beforehand and runs while the box is open. Control 0xFFFF holds the question's text.
    null_host::WhenIdle([&, button] {
      const HWND box = GetActiveWindow();
      wchar_t text[512] = {};
      GetDlgItemTextW(box, 0xFFFF, text, 512);
      asked = text;
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    });
    EXPECT_EQ(0, SendMessageW(window_->m_hWnd, WM_KLU_CLOSEFORUPDATE, 0, 0));
    EXPECT_EQ(Text(31405), asked);
    EXPECT_EQ(button == IDYES ? 1u : 0u, log_.MessagesOf(main_, {WM_CLOSE}).size()) << button;
  }
}

// Later starts in other processes, each in the folder: each hands its file over and ends with 0,
// or goes on as a further instance (1).
pid_t Spawn(const std::vector<std::string>& arguments, const fs::path& folder) {
  const pid_t child = fork();
  if (child == 0) {
    // Only the child changes folder, so a relative photo.jpg resolves there while the test's own
    // working folder stays as it was.
    if (chdir(folder.c_str()) != 0) _exit(126);
    const std::string program = (kelvo::test::TestBinDir() / "hand_off_starter").string();
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only if execv fails. _exit keeps the child from running the test program's exit
    // handlers or flushing output buffers copied from the parent; 126 and 127 stay apart from the
    // starter's 0 and 1.
    _exit(127);
  }
  return child;
}

// The exit codes of the starters, in their order; the running instance's messages are pumped
// meanwhile.
std::vector<int> ExitCodes(const std::vector<pid_t>& children) {
  std::vector<int> codes(children.size(), -1);
  for (size_t left = children.size(); left > 0;) {
    null_host::PumpMessages();
    for (size_t i = 0; i < children.size(); ++i) {
      int status = 0;
      // A starter waits for the running window's answer, which comes only while messages are
      // pumped here, so a blocking waitpid could hang both. A code of -1 marks a starter still
      // running.
      if (codes[i] != -1 || waitpid(children[i], &status, WNOHANG) != children[i]) continue;
      // A starter killed by signal 9 is reported as 137.
      codes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      --left;
    }
    usleep(2000);
  }
  return codes;
}

int StartLater(const std::vector<std::string>& arguments, const fs::path& folder) {
  return ExitCodes({Spawn(arguments, folder)})[0];
}

TEST_F(CommunicationWindowTest, TakesTheFileOfALaterStartInAnotherProcess) {
  const std::wstring absolute = kp::Utf8ToWide(photo_.string());
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    bool mainEnabled;
    int exitCode;
    const char* opened;
  };
  const Case cases[] = {
      {"a relative path, made absolute", {"/v", "photo.jpg"}, true, 0, "viewer"},
      {"the editor switch with its path", {"/E:" + photo_.string()}, true, 0, "editor"},
      {"a bare path", {photo_.string()}, true, 0, "viewer"},
      {"the viewer without a file", {"/v"}, true, 0, nullptr},
      {"a modal dialog in the running instance", {"/v", "photo.jpg"}, false, 1, nullptr},
      {"the browser is never handed off", {"/b", folder_.string()}, true, 1, nullptr},
  };
  for (const Case& c : cases) {
    opened_.clear();
    EnableWindow(main_, c.mainEnabled);
    EXPECT_EQ(c.exitCode, StartLater(c.arguments, folder_)) << c.what;
    ASSERT_EQ(c.opened ? 1u : 0u, opened_.size()) << c.what;
    if (c.opened) {
      EXPECT_EQ(c.opened, opened_[0].module) << c.what;
      EXPECT_EQ(absolute, opened_[0].path) << c.what;
    }
  }
}

// Each starter's path travels with its own message, so starters at the same time never open
// one another's file.
TEST_F(CommunicationWindowTest, StartersAtTheSameTimeEachHandOverTheirOwnFile) {
  std::vector<pid_t> starters;
  std::vector<std::wstring> expected;
  for (int i = 0; i < 4; ++i) {
    const fs::path photo = folder_ / ("photo" + std::to_string(i) + ".jpg");
    kelvo::test::WriteFileBytes(photo, "\xFF\xD8\xFF\xD9");
    expected.push_back(kp::Utf8ToWide(photo.string()));
    // Spawn does not wait, so the four processes can overlap, and they are answered by the pumping
    // in ExitCodes.
    starters.push_back(Spawn({"/v", photo.filename().string()}, folder_));
  }
  EXPECT_EQ(std::vector<int>(4, 0), ExitCodes(starters));
  std::vector<std::wstring> opened;
  for (const Opened& one : opened_) opened.push_back(one.path);
  // The order of arrival is not fixed. The expected list needs no sorting, as its names differ
  // only in the digit 0 to 3 and were added ascending.
  std::sort(opened.begin(), opened.end());
  EXPECT_EQ(expected, opened);
}

}  // namespace
