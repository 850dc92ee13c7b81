// SPDX-License-Identifier: GPL-3.0-or-later
// The sort wizard on the headless host, over a real folder of photos dated by exiftool: the
// own structure with a blank text disables Next, the first run checks only the raster-image
// types, Next on the type page scans and counts, the folder page shows the counts and Finish
// copies into the dated folders and reports the result; Back from the type page scans again;
// a source of more than 100 folders scans and counts behind a progress window that cancels.
#include "klu/wizards/sort/sort_wizard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/media_context.h"
#include "kba/media_formats.h"
#include "kba/registry.h"
#include "klu/dialogs/progress/browse_progress.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "tests/support/photo_tools.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;
constexpr wchar_t kKey[] = L"Dialogs\\SortWizard";

// The buffer starts zeroed, so a control that is missing or empty gives an empty string; longer
// texts are cut at 511 characters.
std::wstring ItemText(HWND window, int id) {
  wchar_t text[512] = {};
  ::GetDlgItemTextW(window, id, text, 512);
  return text;
}

// Types the text into a combo's edit part, as the user would.
void TypeInto(CWnd& combo, const std::wstring& text) {
  // Index -1 drops the list selection and empties the edit part, so this has to come before the
  // text is written.
  combo.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  ::SetWindowTextW(::GetWindow(combo.m_hWnd, GW_CHILD), text.c_str());
}

// A missing button also counts as disabled, because IsWindowEnabled returns FALSE for a null
// handle.
bool Enabled(HWND sheet, int id) { return ::IsWindowEnabled(::GetDlgItem(sheet, id)) != FALSE; }

// Answers the next message box with OK once it is the active window, noting its text.
void AnswerMessageBox(std::wstring* text) {
  // Until the active window has the control 0xFFFF, the callback queues itself again, without a
  // limit on the turns. The string behind the pointer is written later, so it must outlive the
  // wizard's loop.
  host::WhenIdle([text] {
    const HWND box = ::GetActiveWindow();
    if (::GetDlgItem(box, 0xFFFF) == nullptr) {
      AnswerMessageBox(text);
      return;
    }
    *text = ItemText(box, 0xFFFF);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
}

// Whether the page is the active one; a test on another page fails and closes the wizard.
bool OnPage(CSortWizard& wizard, CPropertyPage* page) {
  if (wizard.GetActivePage() == page) return true;
  ADD_FAILURE() << "the wizard is on page " << wizard.GetActiveIndex();
  // Cancel is posted, not sent, so the calling idle callback can return first; without it DoModal
  // would wait for input that nobody gives.
  wizard.PostMessage(WM_COMMAND, IDCANCEL, 0);
  return false;
}

class SortWizardTest : public ShellDialogTest {
 protected:
  SortWizardTest() : ShellDialogTest("Software\\KelvoSortWizardTest") {}
  void SetUp() override {
    // A fatal failure inside the base SetUp only returns from that function; the macro makes this
    // one stop as well.
    ASSERT_NO_FATAL_FAILURE(ShellDialogTest::SetUp());
    ASSERT_EQ(KdaInit(), 1);
    root_ = kelvo::test::MakeTempDir("sort_wizard");
    source_ = root_ / "photos";
    target_ = root_ / "sorted";
    // This creates the source along with its subfolder. The target is left uncreated, which lets a
    // test check that a cancelled wizard made nothing there.
    fs::create_directories(source_ / "trip");
    // The two photos differ in year and in depth below the source, so each needs a dated folder of
    // its own; the text file is there to be passed over.
    MakeTaggedPhoto(source_ / "IMG_0001.JPG", {"-DateTimeOriginal=2010:07:14 10:00:00"});
    MakeTaggedPhoto(source_ / "trip" / "IMG_0002.JPG", {"-DateTimeOriginal=2011:01:02 08:00:00"});
    kelvo::test::WriteFileBytes(source_ / "notes.txt", "no photo");
    // The photos are small: the size limit is off.
    KbaSaveRegBOOL("Dialogs\\SortImages\\Filter", "IsSizeLimited", FALSE, 0);
  }

  void TearDown() override {
    KdaDone();
    ShellDialogTest::TearDown();
  }

  fs::path root_, source_, target_;
};

// DoModal blocks, so the steps run as nested idle callbacks: each presses a button and queues the
// next, which then finds the new page up. They store what they see in locals, captured by
// reference and still alive while DoModal runs, and the checks follow once it has returned.
TEST_F(SortWizardTest, SortsAFolderIntoDatedFoldersAtFinish) {
  CSortWizard wizard(nullptr, 0, kKey, kp::Utf8ToWide(source_.string()).c_str());
  bool blankDisablesNext = false, rasterOnly = false;
  std::wstring files, folders, message;
  bool finishEnabled = false;
  host::WhenIdle([&] {
    CSortFormatPg& format = wizard.formatPage;
    if (!OnPage(wizard, &format)) return;
    // CheckRadioButton sends no click notification, so UpdateControls has to be called by hand
    // before the state of Next is read.
    format.CheckRadioButton(CSortFormatPg::kFirstChoiceId, CSortFormatPg::kLastChoiceId, 22604);
    TypeInto(format.custom, L"   ");
    format.UpdateControls();
    blankDisablesNext = !Enabled(wizard.m_hWnd, ID_WIZNEXT);
    // Another choice is needed to go on, as the blank own structure keeps Next disabled. It is
    // also the one whose stored value is expected to be 1 at the end.
    format.CheckRadioButton(CSortFormatPg::kFirstChoiceId, CSortFormatPg::kLastChoiceId, 22602);
    format.UpdateControls();
    TypeInto(format.target, kp::Utf8ToWide(target_.string()));
    wizard.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      CSortFilterPg& filter = wizard.filterPage;
      if (!OnPage(wizard, &filter)) return;
      // The result starts from kind 1 being fully checked in a list that is not empty; a single
      // checked entry of kinds 2 to 4 then turns it to false.
      rasterOnly = filter.formats.GetCount() > 0 && filter.AreAllOfKindChecked(1);
      for (DWORD kind = 2; kind <= 4; ++kind) {
        for (int item = 0; item < filter.formats.GetCount(); ++item) {
          const auto* entry = static_cast<const SFormatEntry*>(filter.formats.GetItemDataPtr(item));
          if (entry->kind == kind && filter.formats.GetCheck(item) == 1) rasterOnly = false;
        }
      }
      wizard.PressButton(PSBTN_NEXT);
      host::WhenIdle([&] {
        if (!OnPage(wizard, &wizard.foldersPage)) return;
        files = ItemText(wizard.foldersPage.m_hWnd, CSortFoldersTreePg::kFilesId);
        folders = ItemText(wizard.foldersPage.m_hWnd, CSortFoldersTreePg::kFoldersId);
        finishEnabled = Enabled(wizard.m_hWnd, ID_WIZFINISH);
        // Queued before the press, so that the answer is already waiting when the message box runs
        // its own loop.
        AnswerMessageBox(&message);
        wizard.PressButton(PSBTN_FINISH);
      });
    });
  });
  // A result of -1 means the wizard did not run, and then the locals hold nothing worth checking.
  ASSERT_NE(-1, wizard.DoModal());
  EXPECT_TRUE(blankDisablesNext);
  EXPECT_TRUE(rasterOnly);
  // Both JPEG files are counted and notes.txt is not.
  EXPECT_EQ(files, L"2 / 2");
  EXPECT_EQ(folders, L"2 / 2");
  EXPECT_TRUE(finishEnabled);
  EXPECT_EQ(message, LoadText(31461));
  EXPECT_EQ(kelvo::test::ReadFileBytes(target_ / "2010" / "2010-07-14" / "IMG_0001.JPG"),
            kelvo::test::ReadFileBytes(source_ / "IMG_0001.JPG"));
  EXPECT_EQ(kelvo::test::ReadFileBytes(target_ / "2011" / "2011-01-02" / "IMG_0002.JPG"),
            kelvo::test::ReadFileBytes(source_ / "trip" / "IMG_0002.JPG"));
  EXPECT_FALSE(fs::exists(target_ / "2010" / "2010-07-14" / "notes.txt"));
  EXPECT_EQ(wizard.sortedTarget, kp::Utf8ToWide(target_.string()));
  // The fallback values passed here, TRUE and 0, differ from the expected ones, so a setting that
  // was never stored fails the check.
  EXPECT_EQ(KbaLoadRegBOOL("Dialogs\\SortImages\\Filter", "SetDefaultsOnInit", TRUE, 0), FALSE);
  EXPECT_EQ(KbaLoadRegInt("Dialogs\\SortImages\\LocationFormat", "SortImagesFormat", 0, 0, 3, 0), 1);
}

TEST_F(SortWizardTest, BackFromTheTypePageScansAgainAndNoTypeMeansNoFinish) {
  CSortWizard wizard(nullptr, 0, kKey, kp::Utf8ToWide(source_.string()).c_str());
  // Each flag starts at the opposite of its expected value, so a run that never reaches the step
  // that sets it fails.
  bool freedOnBack = false, finishEnabled = true;
  std::wstring files;
  host::WhenIdle([&] {
    TypeInto(wizard.formatPage.target, kp::Utf8ToWide(target_.string()));
    wizard.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      wizard.PressButton(PSBTN_NEXT);
      host::WhenIdle([&] {
        wizard.PressButton(PSBTN_BACK);
        host::WhenIdle([&] {
          wizard.PressButton(PSBTN_BACK);
          host::WhenIdle([&] {
            // Going back from the type page has to leave no tree; the next pass through that page
            // then builds a new one.
            freedOnBack = wizard.tree.root == nullptr;
            wizard.PressButton(PSBTN_NEXT);
            host::WhenIdle([&] {
              // With all four kinds unchecked no file qualifies, which gives "0 / 0" and leaves
              // Finish disabled.
              for (DWORD kind = 1; kind <= 4; ++kind) wizard.filterPage.CheckAllOfKind(kind, FALSE);
              wizard.PressButton(PSBTN_NEXT);
              host::WhenIdle([&] {
                files = ItemText(wizard.foldersPage.m_hWnd, CSortFoldersTreePg::kFilesId);
                finishEnabled = Enabled(wizard.m_hWnd, ID_WIZFINISH);
                wizard.PostMessage(WM_COMMAND, IDCANCEL, 0);
              });
            });
          });
        });
      });
    });
  });
  ASSERT_NE(-1, wizard.DoModal());
  EXPECT_TRUE(freedOnBack);
  EXPECT_EQ(files, L"0 / 0");
  EXPECT_FALSE(finishEnabled);
  EXPECT_FALSE(fs::exists(target_));
}

// What the scan's progress window showed when it went; its Cancel pressed as soon as it has its
// bar when `cancel`.
struct ScanWindow {
  bool made = false, shown = false;
  int bar = 0;
  std::wstring status;
};
// A hook procedure takes no user data, so the request and the result pass through globals, which
// the test sets anew for each case.
ScanWindow g_scanWindow;
bool g_cancelScan = false;

LRESULT WatchScanWindow(int code, WPARAM wParam, LPARAM lParam) {
  const HWND window = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_CREATEWND) {
    const CREATESTRUCTW* made = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
    // For a child window hMenu holds the control's id, which is how the bar is recognised while it
    // is being created. The Cancel is posted to its parent and waits there until the scan handles
    // messages.
    if (g_cancelScan && reinterpret_cast<INT_PTR>(made->hMenu) == CBrowseProgress::kBarId && made->hwndParent) {
      ::PostMessageW(made->hwndParent, WM_COMMAND, IDCANCEL, 0);
    }
  } else if (code == HCBT_DESTROYWND && ::GetDlgItem(window, CBrowseProgress::kBarId) != nullptr &&
             ::GetParent(window) != nullptr) {
    // At this notification the window and its children still exist, so the bar and the status can
    // be read for the last time.
    g_scanWindow = {.made = true,
                    .shown = ::IsWindowVisible(window) != FALSE,
                    .bar = static_cast<int>(::SendDlgItemMessageW(window, CBrowseProgress::kBarId, PBM_GETPOS, 0, 0)),
                    .status = ItemText(window, CBrowseProgress::kStatusId)};
  }
  // The result must be passed on: a nonzero value from a CBT hook would prevent the window from
  // being created or destroyed.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(SortWizardTest, MoreThanAHundredFoldersScanBehindAProgressWindowThatCancels) {
  // The cases sit on both sides of the limit: 99 folders and the source make 100, and the window
  // stays hidden; 100 and the source make 101, and it shows.
  const struct {
    int folders;  // below the source, one photo each; the source itself counts as one more
    bool cancel;
    bool shown;
    bool onFolderPage;
  } cases[] = {{99, false, false, true}, {100, false, true, true}, {100, true, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.folders) + (c.cancel ? " cancelled" : ""));
    // Removing the source also drops the photos from SetUp and the previous case, so the folder
    // count is exact.
    fs::remove_all(source_);
    for (int k = 0; k < c.folders; ++k) {
      fs::create_directories(source_ / ("day" + std::to_string(k)));
      kelvo::test::WriteFileBytes(source_ / ("day" + std::to_string(k)) / "IMG.JPG", "jpeg");
    }
    g_scanWindow = {};
    g_cancelScan = c.cancel;
    CSortWizard wizard(nullptr, 0, kKey, kp::Utf8ToWide(source_.string()).c_str());
    bool onFolderPage = false;
    host::WhenIdle([&] {
      TypeInto(wizard.formatPage.target, kp::Utf8ToWide(target_.string()));
      wizard.PressButton(PSBTN_NEXT);
      host::WhenIdle([&] {
        // The hook goes in just before the scan starts and comes out in the next callback, so
        // other windows of the wizard are hardly seen by it.
        const HHOOK hook = SetWindowsHookExW(WH_CBT, WatchScanWindow, nullptr, GetCurrentThreadId());
        wizard.PressButton(PSBTN_NEXT);
        // The handle is captured by copy, because it is a local of a callback that has ended when
        // this one runs.
        host::WhenIdle([&, hook] {
          UnhookWindowsHookEx(hook);
          onFolderPage = wizard.GetActivePage() == &wizard.foldersPage;
          wizard.PostMessage(WM_COMMAND, IDCANCEL, 0);
        });
      });
    });
    ASSERT_NE(-1, wizard.DoModal());
    // The window is expected to be made in all cases, even for 100 folders, where it is never
    // visible.
    EXPECT_TRUE(g_scanWindow.made);
    EXPECT_EQ(g_scanWindow.shown, c.shown);
    EXPECT_EQ(onFolderPage, c.onFolderPage);
    // A cancelled scan can stop at any stage, so its status and bar have no fixed values to check.
    if (c.shown && !c.cancel) {
      EXPECT_EQ(g_scanWindow.status, LoadText(31456)) << "the count is the last stage";
      EXPECT_GT(g_scanWindow.bar, CMultiProgress::kBarUnits / 2) << "the scan's stage is done";
    }
  }
}

}  // namespace
