// SPDX-License-Identifier: GPL-3.0-or-later
// The image comparison dialog on the headless host with its own template, over photos that
// ImageMagick writes at test time and the filters' image panes: the thumbnails fill the list's
// width in 4:3 and the photos the panes; a chosen thumbnail shows in the active pane; removing
// thumbnails one by one takes each out of the panes and closes the dialog with the last; a
// burst of size changes draws fast until a second after its first change, and the size is
// kept for the next opening; the options hand the information template and wheel option to
// the preview, and their default button gives back the exact default.
#include "klu/dialogs/compare_images/compare_images_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "klu/filters/image_preview.h"
#include "klu/tests/language_module.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using Dlg = CCompareImagesDlg;
using Options = CCompareImagesOptionsDlg;

// Each test runs the real dialog modally over three generated photos and drives it by steps that
// click, resize and move the host's clock from inside the modal loop. Run owns the dialog and
// publishes it through dialog_, which the helper methods read, so they work only within a step.
// Settings go through a registry root of the tests' own, emptied at the start of each test. What
// must be checked after a window has closed is first copied into locals of the test.
constexpr wchar_t kKey[] = L"Dialogs\\CompareImages";
constexpr const char* kColours[] = {"xc:#C83232", "xc:#32A050", "xc:#3250C8"};

// Takes a rectangle in client coordinates. For 0, 0, 100, 50 the centre is 50, 25, which is then
// moved by the window's place on the screen.
POINT CentreOnScreen(HWND window, const RECT& rect) {
  POINT at{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  ::ClientToScreen(window, &at);
  return at;
}

std::wstring ItemText(HWND window, int id) {
  wchar_t text[512] = {};
  ::GetDlgItemTextW(window, id, text, 512);
  return text;
}

class CompareImagesDialog : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KdaInit();
    KbaSetRegRoot("Software\\KelvoCompareImagesDialogTest");
    // Sizes and options saved by an earlier test would change how the dialog opens, so they are
    // removed, but only after the root has been switched to the tests' own.
    KbaDeleteRegKeyRecursiveW(L"Dialogs", 0);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    context_ = KdaContextCreate_V6W(0, 0);
    SetAppMediaContext(context_);
    for (size_t i = 0; i < std::size(kColours); ++i) {
      const fs::path path = dir_ / ("photo" + std::to_string(i) + ".png");
      const auto made = kelvo::test::RunProgram("/usr/bin/convert", {"-size", "320x240", kColours[i], path.string()});
      ASSERT_EQ(made.exit_code, 0) << made.err;
      files_.push_back(kp::Utf8ToWide(path.string()));
    }
  }
  void TearDown() override {
    // The application lets go of the context before it is closed, and the two libraries are then
    // shut down in the reverse order of their start.
    SetAppMediaContext(nullptr);
    if (context_) KdaContextClose(context_);
    KdaDone();
    KbaDone();
  }

  // Runs the dialog over the photos, the steps on its idle moments, then OK unless the steps
  // close it; its result.
  INT_PTR Run(std::vector<std::function<void()>> steps, bool closeAfter = true) {
    // The dialog keeps a reference to files_, not a copy; as a fixture member the list outlives
    // it.
    Dlg dialog(nullptr, files_);
    dialog_ = &dialog;
    if (closeAfter) steps.push_back([] { ClickInActive(IDOK); });
    Steps(steps);
    const INT_PTR result = dialog.DoModal();
    dialog_ = nullptr;
    return result;
  }
  // The cast is valid because the dialog gives its preview a factory that makes CImagePreview2
  // panes.
  CImagePreview2& Pane(int index) { return static_cast<CImagePreview2&>(dialog_->Preview().Pane(index)); }
  // The panes that show the photo, by index.
  std::vector<int> PanesShowing(size_t photo) {
    std::vector<int> shown;
    for (int i = 0; i < dialog_->Preview().GetVisiblePanes(); ++i) {
      const wchar_t* path = Pane(i).GetPath();
      // A matching path is not enough: the pane must also hold an image. Paths are compared by
      // their text, and panes without a path are skipped.
      if (path && files_[photo] == path && Pane(i).HasImage()) shown.push_back(i);
    }
    return shown;
  }
  void ClickThumbnail(int index) {
    CCompareImagesList& list = dialog_->List();
    // The item's rectangle is relative to the list, so the list's own window is used for the
    // conversion. Pumping afterwards lets the selection notification reach the dialog before the
    // next check.
    null_host::Click(CentreOnScreen(list.m_hWnd, list.GetItemRect(index)));
    null_host::PumpMessages();
  }
  void ClickButton(HWND window, int id) {
    RECT rect{};
    ::GetClientRect(::GetDlgItem(window, id), &rect);
    null_host::Click(CentreOnScreen(::GetDlgItem(window, id), rect));
    null_host::PumpMessages();
  }
  void Resize(int width, int height) {
    dialog_->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    null_host::PumpMessages();
  }
  // Looks at all panes, hidden ones included; a single pane at full quality makes the answer
  // false.
  bool PanesDrawFast() {
    for (int i = 0; i < kComparePanes; ++i) {
      if (!Pane(i).IsFastDraw()) return false;
    }
    return true;
  }

  // Declared first, so the host is in place before the other members and is taken down after them.
  null_host::Scope host_;
  const KluLanguageModule texts_;
  const fs::path dir_ = kelvo::test::MakeTempDir("compare_images");
  std::vector<std::wstring> files_;
  tagKdaContext* context_ = nullptr;
  Dlg* dialog_ = nullptr;
};

}  // namespace

TEST_F(CompareImagesDialog, OpensOnThePhotosAndShowsAChosenThumbnailInTheActivePane) {
  Run({[&] {
         CCompareImagesList& list = dialog_->List();
         // A failed assertion leaves only this step, not the test, so the later steps still run
         // and the dialog still closes.
         ASSERT_EQ(list.GetItemCount(), 3);
         EXPECT_EQ(list.GetCurSel(), 0);
         const RECT area = list.GetListRect();
         const int width = area.right - area.left - ::GetSystemMetrics(SM_CXVSCROLL);
         EXPECT_EQ(list.GetItemSize().cx, width);
         EXPECT_EQ(list.GetItemSize().cy, static_cast<int>(std::lround(width * 3.0 / 4.0)));
         for (size_t photo = 0; photo < files_.size(); ++photo) {
           EXPECT_EQ(PanesShowing(photo), std::vector<int>{static_cast<int>(photo)}) << photo;
         }
         EXPECT_EQ(dialog_->Preview().GetActivePane(), 0);
         ClickThumbnail(2);
       },
       [&] {
         EXPECT_EQ(dialog_->List().GetCurSel(), 2);
         // Pane 2 keeps its photo and the active pane 0 now shows it as well, which pushes photo 0
         // out of view.
         EXPECT_EQ(PanesShowing(2), (std::vector<int>{0, 2}));
         EXPECT_TRUE(PanesShowing(0).empty());
       }});
}

TEST_F(CompareImagesDialog, RemovingThumbnailsOneByOneClosesTheDialogWithTheLast) {
  std::vector<int> counts;
  std::vector<std::vector<int>> shownAfter;
  std::vector<std::function<void()>> steps;
  for (int removed = 0; removed < 3; ++removed) {
    // The counter is captured by value because the steps run after the loop has ended. It also
    // names the photo: the first thumbnail is removed each time, so round 0 takes photo 0 and
    // round 1 takes photo 1.
    steps.push_back([&, removed] {
      ClickThumbnail(0);
      ClickButton(dialog_->m_hWnd, Dlg::kRemoveId);
      counts.push_back(dialog_->List().GetItemCount());
      if (counts.back() > 0) {
        shownAfter.push_back(PanesShowing(static_cast<size_t>(removed)));
      } else if (::IsWindowVisible(dialog_->m_hWnd)) {
        // Without this way out a dialog that failed to close would keep the modal loop, and with
        // it the test, running for ever.
        ADD_FAILURE() << "the dialog stays open without photos";
        ::SendMessageW(dialog_->m_hWnd, WM_COMMAND, IDOK, 0);
      }
    });
  }
  // No closing step is added, so the result can only be IDCANCEL if the dialog ended itself.
  EXPECT_EQ(Run(steps, false), IDCANCEL);
  EXPECT_EQ(counts, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(shownAfter, (std::vector<std::vector<int>>{{}, {}})) << "a removed photo leaves every pane";
}

TEST_F(CompareImagesDialog, ASizeBurstDrawsFastUntilASecondAfterItsFirstChangeAndTheSizeIsKept) {
  RECT closedAt{}, openedAt{};
  Run({[&] {
    EXPECT_FALSE(PanesDrawFast());
    Resize(900, 600);
    EXPECT_TRUE(PanesDrawFast());
    // The first change is at 0 ms and the second at 600. At 900 drawing is still fast; at 1050 it
    // is back to full quality, though only 450 ms have passed since the second change. A delay
    // restarted by each change would last until 1600.
    null_host::AdvanceClock(600);
    null_host::PumpMessages();
    Resize(950, 650);
    null_host::AdvanceClock(300);
    null_host::PumpMessages();
    EXPECT_TRUE(PanesDrawFast()) << "900 ms after the first change";
    null_host::AdvanceClock(150);
    null_host::PumpMessages();
    EXPECT_FALSE(PanesDrawFast()) << "a second after the first change, not after the last";
    EXPECT_FALSE(dialog_->IsResizing());
    Resize(1000, 700);
    EXPECT_TRUE(PanesDrawFast()) << "the next burst";
    null_host::AdvanceClock(1000);
    null_host::PumpMessages();
    EXPECT_FALSE(PanesDrawFast());
    ::GetClientRect(dialog_->m_hWnd, &closedAt);
  }});
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"cx", 0, 0, 100000, 0), closedAt.right) << "under the dialog's own key";
  // A second dialog object is opened, so the size can only have come from the saved settings.
  Run({[&] { ::GetClientRect(dialog_->m_hWnd, &openedAt); }});
  EXPECT_EQ(openedAt.right, closedAt.right);
  EXPECT_EQ(openedAt.bottom, closedAt.bottom);
}

TEST_F(CompareImagesDialog, TheOptionsHandTheirValuesToThePreviewAndTheirDefaultIsExact) {
  // Both values are saved before the dialog opens and differ from the defaults, so the options
  // page proves that it shows the saved ones and that its default button really changes them.
  KbaSaveRegStringW(kKey, L"infoFS", L"{W#S}", 0);
  KbaSaveRegIntW(kKey, L"wheel", 1, 0);
  std::wstring shownTemplate, defaultTemplate;
  bool browsesShown = false, zoomsAfterDefault = false;
  Run({[&] { ClickButton(dialog_->m_hWnd, Dlg::kOptionsId); },
       [&] {
         // The options dialog runs a modal loop of its own, so this step finds it as the active
         // window while the comparison dialog waits underneath.
         const HWND options = ::GetActiveWindow();
         shownTemplate = ItemText(options, Options::kTemplateId);
         browsesShown = ::IsDlgButtonChecked(options, Options::kWheelId + 1) == BST_CHECKED;
         ClickButton(options, Options::kDefaultId);
         defaultTemplate = ItemText(options, Options::kTemplateId);
         // Both buttons are read, so a reset that left the old choice checked beside the new one
         // would fail.
         zoomsAfterDefault = ::IsDlgButtonChecked(options, Options::kWheelId) == BST_CHECKED &&
                             ::IsDlgButtonChecked(options, Options::kWheelId + 1) != BST_CHECKED;
         ClickInActive(IDOK);
       },
       [&] {
         EXPECT_EQ(std::wstring(dialog_->Preview().GetInfoTemplate().GetString()), kCompareDefaultInfoTemplate);
         EXPECT_EQ(dialog_->Preview().GetWheelMode(), 0);
       }});
  EXPECT_EQ(shownTemplate, L"{W#S}");
  EXPECT_TRUE(browsesShown);
  EXPECT_EQ(defaultTemplate, kCompareDefaultInfoTemplate);
  EXPECT_TRUE(zoomsAfterDefault);
}
