// SPDX-License-Identifier: GPL-3.0-or-later
// The update dialog's state machine on the headless host's virtual clock against the real
// HTTPS server of the tests: automatic, forced and message runs, the offer and the question on
// closing it, a failed check, a check whose thread cannot start, a popup message that comes
// with an offer, the uninstall address the check hands on, and the download that starts only
// the installer the publisher signed. Each run is a row of stages: when a stage's
// condition holds on an idle moment of the dialog, its action runs.
#include "helpers/autoupdate/update_dialog.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "helpers/autoupdate/installer_download.h"
#include "helpers/autoupdate/update_check.h"
#include "helpers/autoupdate/tests/update_server.h"
#include "klu/tests/language_module.h"
#include "klu/utils/message_centre.h"
#include "klu/utils/reg_values.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/thread_refusal.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

constexpr int kProduct = 21;
constexpr int kDownload = 22831, kStop = 22832, kClose = 22833, kProgress = 22838;

std::wstring Text(UINT id) {
  wchar_t text[2048] = {};
  ::LoadStringW(AfxGetResourceHandle(), id, text, 2048);
  return text;
}

struct Stage {
  std::function<bool(CKluAutoupdateDlg&)> reached;
  std::function<void(CKluAutoupdateDlg&)> action;
};

// Which of the four controls under the page are shown, as "progress download stop close" bits.
std::string ShownControls(HWND dialog) {
  std::string shown;
  for (int id : {kProgress, kDownload, kStop, kClose}) shown += ::IsWindowVisible(::GetDlgItem(dialog, id)) ? '1' : '0';
  return shown;
}

int StateOf(CKluAutoupdateDlg& dialog) {
  std::lock_guard<std::recursive_mutex> held(dialog.Context().lock);
  return dialog.Context().state;
}

Stage AtState(int state, std::function<void(CKluAutoupdateDlg&)> action) {
  return {[state](CKluAutoupdateDlg& d) { return StateOf(d) == state; }, std::move(action)};
}

class UpdateDialogTest : public UpdateServerTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    RegDeleteTreeW(HKEY_CURRENT_USER, UpdaterProductKey(kProduct).c_str());
    fs::remove_all(kp::WideToUtf8(ProductDataFolder(kProduct)));
    SetServer(base_);
    WriteRegString(HKEY_LOCAL_MACHINE, kMachineKey, L"CAFile", kp::Utf8ToWide((dir_ / "ca.pem").string()).c_str());
    WriteRegString(HKEY_LOCAL_MACHINE, kMachineKey, L"PublisherCertificate",
                   kp::Utf8ToWide((dir_ / "publisher.pem").string()).c_str());
  }
  static void SetServer(const std::string& server) {
    WriteRegString(HKEY_LOCAL_MACHINE, kMachineKey, L"Server", kp::Utf8ToWide(server).c_str());
  }
  static void Reply(const std::string& xml) { WriteFileBytes(dir_ / "www" / "reply.xml", xml); }
  static CCmdParams Params(const wchar_t* reason, const wchar_t* message = L"") {
    CCmdParams params;
    params.Parse({L"/reason", reason, L"/kluplatform", L"x64", L"/currentbuild", L"5", L"/productid",
                  std::to_wstring(kProduct), L"/customizationid", L"1", L"/language", L"ENU", L"/messageid", message});
    return params;
  }
  int Dword(const wchar_t* name) { return ReadRegDword(HKEY_CURRENT_USER, UpdaterProductKey(kProduct), name, -99); }

  // Runs the dialog modally through the stages; its result. A stage not reached fails the test.
  // The next stage is looked at on the first idle moment after each 50 ms of the virtual clock
  // (a timer of the test's own), so the dialog's own timer steps run between the looks; the
  // workers run in real time meanwhile.
  INT_PTR Run(CKluAutoupdateDlg& dialog, std::vector<Stage> stages,
              std::function<void(CKluAutoupdateDlg&)> observe = nullptr) {
    size_t next = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::function<void()> look = [&] {
      // A run that never reaches its next stage ends instead of waiting for ever.
      if (std::chrono::steady_clock::now() > deadline && dialog.GetSafeHwnd()) return dialog.EndDialog(IDABORT);
      if (observe && dialog.GetSafeHwnd()) observe(dialog);
      if (next < stages.size() && dialog.GetSafeHwnd() && stages[next].reached(dialog)) {
        ++next;
        stages[next - 1].action(dialog);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ::SetTimer(nullptr, kLookTimer, 50, &LookAgain);
    };
    nextLook_ = &look;
    LookAgain(nullptr, 0, 0, 0);
    const INT_PTR result = dialog.DoModal();
    ::KillTimer(nullptr, kLookTimer);
    nextLook_ = nullptr;
    EXPECT_EQ(next, stages.size()) << "the run stopped before stage " << next;
    return result;
  }
  static void LookAgain(HWND, UINT, UINT_PTR id, DWORD) {
    if (id) ::KillTimer(nullptr, id);
    // Through the pointer: a look still queued when the run has ended does nothing.
    null_host::WhenIdle([] {
      if (nextLook_) (*nextLook_)();
    });
  }
  static constexpr UINT_PTR kLookTimer = 77;
  static inline std::function<void()>* nextLook_ = nullptr;

  null_host::Scope host_;
  const KluLanguageModule texts_;
};

TEST_F(UpdateDialogTest, AnAutomaticRunWithNothingNewerEndsUnseenAndNotesTheDay) {
  Reply("<autoupdate communicationhash=\"t1\"><patch build=\"5\" url=\"https://h/x\"/></autoupdate>");
  CKluAutoupdateDlg dialog(Params(L"auto"));
  bool everShown = false;
  // The hidden mode before the first step has no size; after it the window is hidden.
  const auto watchVisibility = [&](CKluAutoupdateDlg& d) {
    everShown |= StateOf(d) != StateStart && ::IsWindowVisible(d.GetSafeHwnd());
  };
  EXPECT_EQ(Run(dialog, {}, watchVisibility), IDOK);
  EXPECT_FALSE(everShown);
  const std::time_t now = std::time(nullptr);
  const std::tm today = *std::gmtime(&now);
  EXPECT_EQ(Dword(L"LastCheckYear"), today.tm_year + 1900);
  EXPECT_EQ(Dword(L"LastCheckMonth"), today.tm_mon + 1);
  EXPECT_EQ(Dword(L"LastCheckDay"), today.tm_mday);
  EXPECT_EQ(Dword(L"RemindOnStartup"), 0);
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, UpdaterProductKey(kProduct), L"CommunicationHash", L""), L"t1");
  EXPECT_NE(ReadFileBytes(dir_ / "www" / "last_query").find("productid=21&customizationid=1&language=ENU"),
            std::string::npos);
}

TEST_F(UpdateDialogTest, AnOfferShowsItsPageAndClosingItAsksWhetherToRemindOrSkip) {
  Reply("<autoupdate><patch build=\"6\" url=\"" + base_ + "/file/body\"><![CDATA[<h3>Build 6</h3>]]></patch></autoupdate>");
  struct Case {
    int answer;  // in the later dialog: Escape's IDCANCEL, or the skip button
    int remind, skip;
  };
  for (const Case c : {Case{IDCANCEL, 1, -99}, Case{22836, 0, 6}}) {
    RegDeleteTreeW(HKEY_CURRENT_USER, UpdaterProductKey(kProduct).c_str());
    CKluAutoupdateDlg dialog(Params(L"auto"));
    std::string controls;
    RECT page{};
    const Stage laterDialog{[](CKluAutoupdateDlg& d) {
                              const HWND active = ::GetActiveWindow();
                              return active != d.GetSafeHwnd() && ::GetDlgItem(active, 22836) != nullptr;
                            },
                            [c](CKluAutoupdateDlg&) { Press(::GetActiveWindow(), c.answer); }};
    const INT_PTR result = Run(dialog, {AtState(StateOfferShown,
                                                [&](CKluAutoupdateDlg& d) {
                                                  EXPECT_TRUE(::IsWindowVisible(d.GetSafeHwnd()));
                                                  EXPECT_EQ(d.ShownPage(), L"<h3>Build 6</h3>");
                                                  EXPECT_EQ(ItemText(d.GetSafeHwnd(), kDownload), Text(31825));
                                                  EXPECT_EQ(::GetFocus(), ::GetDlgItem(d.GetSafeHwnd(), kDownload));
                                                  controls = ShownControls(d.GetSafeHwnd());
                                                  ::GetWindowRect(::GetDlgItem(d.GetSafeHwnd(), 22839), &page);
                                                  Press(d.GetSafeHwnd(), IDCANCEL);  // Escape during the offer: Close
                                                }),
                                        laterDialog});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(controls, "0101") << "Download and Close";
    EXPECT_EQ(page.right - page.left, 485);
    EXPECT_EQ(page.bottom - page.top, 270);
    EXPECT_EQ(Dword(L"RemindOnStartup"), c.remind) << c.answer;
    EXPECT_EQ(Dword(L"SkipBuild"), c.skip) << c.answer;
  }
  // A skipped build is not offered again by an automatic run, but a forced run offers it.
  CKluAutoupdateDlg automatic(Params(L"auto"));
  EXPECT_EQ(Run(automatic, {}), IDOK);
  CKluAutoupdateDlg forced(Params(L"forced"));
  Run(forced, {AtState(StateOfferShown, [](CKluAutoupdateDlg& d) { d.EndDialog(IDCANCEL); })});
  EXPECT_EQ(Dword(L"SkipBuild"), 0);
}

TEST_F(UpdateDialogTest, AFailedCheckEndsAnAutomaticRunAndStaysInAForcedOne) {
  SetServer(base_ + "/nowhere");
  CKluAutoupdateDlg automatic(Params(L"auto"));
  EXPECT_EQ(Run(automatic, {}), IDCANCEL);
  EXPECT_EQ(Dword(L"LastCheckYear"), -99) << "the next start checks again";

  CKluAutoupdateDlg forced(Params(L"forced"));
  std::string busy;
  const INT_PTR result = Run(forced, {AtState(StateChecking, [&](CKluAutoupdateDlg& d) {
                                        busy = ShownControls(d.GetSafeHwnd());
                                        EXPECT_TRUE(::IsWindowVisible(d.GetSafeHwnd()));
                                      }),
                                      AtState(StateDone, [](CKluAutoupdateDlg& d) {
                                        EXPECT_EQ(d.ShownPage(), Text(31835));
                                        EXPECT_EQ(ShownControls(d.GetSafeHwnd()), "0001");
                                        Press(d.GetSafeHwnd(), kClose);
                                      })});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(busy, "1010") << "the progress bar and Stop while checking";
}

// In a process of its own, where no thread can start: the check fails at once; a forced run
// says so and waits for Close, an automatic one ends unseen.
TEST_F(UpdateDialogTest, ACheckWhoseThreadCannotStartFailsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        kelvo::test::RefuseNewThreads();
        CKluAutoupdateDlg forced(Params(L"forced"));
        bool failedPage = false;
        const INT_PTR closed = Run(forced, {AtState(StateDone, [&](CKluAutoupdateDlg& d) {
                                     failedPage = d.ShownPage() == Text(31835) && ShownControls(d.GetSafeHwnd()) == "0001";
                                     Press(d.GetSafeHwnd(), kClose);
                                   })});
        CKluAutoupdateDlg automatic(Params(L"auto"));
        const INT_PTR ended = Run(automatic, {});
        std::fprintf(stderr, "page=%d forced=%d automatic=%d year=%d\n", failedPage, static_cast<int>(closed),
                     static_cast<int>(ended), Dword(L"LastCheckYear"));
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "page=1 forced=2 automatic=2 year=-99");
}

TEST_F(UpdateDialogTest, ANewPopupMessageIsShownInsteadOfTheOfferAndMarkedSeen) {
  Reply("<autoupdate><messages><item id=\"m1\" title=\"Old\" url=\"https://e.org/1\" flags=\"popup\"/>"
        "<item id=\"m2\" title=\"New\" url=\"" + base_ + "/file/body\" flags=\"news,popup\"/></messages>"
        "<patch build=\"6\" url=\"https://h/x\">six</patch></autoupdate>");
  WriteSkipMessages(UpdaterProductKey(kProduct), L";m1;");
  CKluAutoupdateDlg dialog(Params(L"auto"));
  RECT page{};
  const INT_PTR result = Run(dialog, {AtState(StateDone, [&](CKluAutoupdateDlg& d) {
                                       EXPECT_EQ(d.ShownPage(), kp::Utf8ToWide(base_ + "/file/body"));
                                       EXPECT_EQ(ShownControls(d.GetSafeHwnd()), "0001");
                                       ::GetWindowRect(::GetDlgItem(d.GetSafeHwnd(), 22839), &page);
                                       Press(d.GetSafeHwnd(), kClose);
                                     })});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(page.right - page.left, 660);
  EXPECT_EQ(page.bottom - page.top, 460);
  EXPECT_EQ(ReadSkipMessages(UpdaterProductKey(kProduct)), L";m1;m2;");
  EXPECT_EQ(Dword(L"LastCheckYear"), -99) << "the offer waits for the next start";
  // The stored document is the reply's element; a message run finds its entry there.
  const std::string stored = ReadFileBytes(kp::WideToUtf8(StoredMessagesPath(kProduct)));
  EXPECT_NE(stored.find("<item id=\"m2\""), std::string::npos);
  CKluAutoupdateDlg shown(Params(L"showmessage", L"m1"));
  EXPECT_EQ(Run(shown, {AtState(StateDone, [](CKluAutoupdateDlg& d) {
                   EXPECT_EQ(d.ShownPage(), L"https://e.org/1");
                   Press(d.GetSafeHwnd(), IDCANCEL);
                 })}),
            IDCANCEL);
  // A stored page address that is not https is not followed.
  ASSERT_EQ(StoreMessagesDocument(kProduct, L"<messages><item id=\"p\" url=\"http://e.org/p\"/></messages>"), 0);
  CKluAutoupdateDlg plain(Params(L"showmessage", L"p"));
  Run(plain, {AtState(StateDone, [](CKluAutoupdateDlg& d) {
        EXPECT_EQ(d.ShownPage(), L"");
        Press(d.GetSafeHwnd(), kClose);
      })});
  CKluAutoupdateDlg missing(Params(L"showmessage", L"m9"));
  EXPECT_EQ(Run(missing, {}), IDCANCEL);
}

// The reply's uninstall address goes to the uninstaller's key twice: under the installation
// folder (the folder above this program's) and as the key's default value. An empty or plain
// http address writes nothing.
TEST_F(UpdateDialogTest, TheCheckHandsAnHttpsUninstallAddressToTheUninstaller) {
  const std::wstring installation = kp::Utf8ToWide(kelvo::test::TestBinDir().parent_path().string());
  const struct {
    std::string address;
    std::wstring stored;
  } cases[] = {{"", L"-"}, {"http://e.org/remove", L"-"}, {"https://e.org/remove?id=7&amp;b=5", L"https://e.org/remove?id=7&b=5"}};
  for (const auto& c : cases) {
    RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
    Reply("<autoupdate><patch build=\"5\"/><uninstall url=\"" + c.address + "\"/></autoupdate>");
    SUpdateContext context(Params(L"auto"));
    EXPECT_EQ(CheckThreadProc(&context), 0u);
    EXPECT_EQ(context.checkResult, S_OK);
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kUninstallKey, installation.c_str(), L"-"), c.stored) << c.address;
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kUninstallKey, L"", L"-"), c.stored) << c.address;
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
}

TEST_F(UpdateDialogTest, TheDownloadStartsOnlyTheInstallerThePublisherSigned) {
  const fs::path mark = dir_ / "installed";
  WriteFileBytes(dir_ / "setup", "#!/bin/sh\necho installed > '" + mark.string() + "'\n");
  Sign(dir_ / "setup", "publisher", dir_ / "www" / "good.p7");
  Sign(dir_ / "setup", "other", dir_ / "www" / "other.p7");
  std::string changed = ReadFileBytes(dir_ / "www" / "good.p7");
  changed[changed.find("installed")] ^= 1;
  WriteFileBytes(dir_ / "www" / "changed.p7", changed);
  struct Case {
    const char* file;
    INT_PTR result;
    UINT page;  // shown at the end
  };
  const Case cases[] = {{"good.p7", IDOK, 31832}, {"other.p7", IDCANCEL, 31833}, {"changed.p7", IDCANCEL, 31833}};
  int build = 6;
  for (const Case& c : cases) {
    fs::remove(mark);
    Reply("<autoupdate><patch build=\"" + std::to_string(++build) + "\" url=\"" + base_ + "/file/" + c.file +
          "\"/></autoupdate>");
    CKluAutoupdateDlg dialog(Params(L"forced"));
    std::vector<Stage> stages = {AtState(StateOfferShown, [](CKluAutoupdateDlg& d) { Press(d.GetSafeHwnd(), kDownload); })};
    if (c.result == IDCANCEL) {
      stages.push_back(AtState(StateDone, [](CKluAutoupdateDlg& d) { Press(d.GetSafeHwnd(), kClose); }));
    }
    EXPECT_EQ(Run(dialog, stages), c.result) << c.file;
    EXPECT_EQ(dialog.ShownPage(), Text(c.page)) << c.file;
    const std::string target = kp::WideToUtf8(dialog.Context().targetPath);
    EXPECT_EQ(fs::path(target).filename(), "KLU13_Update_Build0" + std::to_string(build) + ".exe");
    EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(dir_ / "www" / c.file)) << "the download is kept";
    if (c.result == IDOK) {
      int status = 0;
      ASSERT_EQ(waitpid(dialog.InstallerProcess(), &status, 0), dialog.InstallerProcess());
      EXPECT_EQ(ReadFileBytes(mark), "installed\n");
    }
    EXPECT_EQ(fs::exists(mark), c.result == IDOK) << c.file;
  }
}

TEST_F(UpdateDialogTest, AStoppedDownloadLeavesNothingAndSaysSo) {
  Reply("<autoupdate><patch build=\"6\" url=\"" + base_ + "/slow/trickle\"/></autoupdate>");
  CKluAutoupdateDlg dialog(Params(L"forced"));
  const INT_PTR result = Run(dialog, {AtState(StateOfferShown, [](CKluAutoupdateDlg& d) { Press(d.GetSafeHwnd(), kDownload); }),
                                      AtState(StateDownloading, [](CKluAutoupdateDlg& d) {
                                        EXPECT_EQ(ShownControls(d.GetSafeHwnd()), "1010");
                                        Press(d.GetSafeHwnd(), IDCANCEL);  // Escape: Stop
                                      }),
                                      AtState(StateDone, [](CKluAutoupdateDlg& d) {
                                        EXPECT_EQ(d.ShownPage(), Text(31830));
                                        Press(d.GetSafeHwnd(), kClose);
                                      })});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_FALSE(fs::exists(kp::WideToUtf8(dialog.Context().targetPath)));
}

}  // namespace
