// SPDX-License-Identifier: GPL-3.0-or-later
// The photo strip in a real dialog over real photos (made by ImageMagick, listed as the folder
// model's items): its own window class and texts, no current photo until one is chosen, the
// owner's consent (only 1 allows a change), thumbnails loaded when needed away from the
// application's thread, and the last photo's removal cancelling the dialog.
#include "kbadlgs/properties/strip_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/kim.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

namespace {

// The dialog around the strip; it records the strip's messages and answers the question
// before a change with `consent`.
class PropertiesDialog : public CDialog {
 public:
  // Codes are kept in the order of arrival, so a test can check that the question came before the
  // announcement; tests clear the list to look at one step alone.
  std::vector<WPARAM> codes;
  // Starts at 1, the one answer that lets a change through, so a test sets it just where the
  // answer matters.
  LRESULT consent = 1;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kBitmapViewMessage) {
      // Recorded before the answer is chosen, so a refused question shows up in the list as well.
      codes.push_back(wParam);
      if (wParam == kBitmapViewMayChange) return consent;
      return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }
};

// SetUp builds the surrounding dialog, but the strip's window comes with List, so a test can also
// look at the strip before it has one. Input goes straight to the windows and is handled before
// the call returns, which lets a test check the outcome on the next line.
class StripWindowTest : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    theThemeManager.Initialize(0, 0, 100, 0);
    resources_ = LoadLibraryW((kelvo::test::BinDir() / "KBARes.res").wstring().c_str());
    ASSERT_TRUE(resources_);
    // The resource handle is shared by the whole process, so the old one is kept here for TearDown
    // to put back.
    previous_ = AfxGetResourceHandle();
    AfxSetResourceHandle(resources_);
    kp::ui::DialogSpec spec;
    spec.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
    spec.cx = 240;
    spec.cy = 200;
    spec.title = L"Properties";
    // The bytes live in a member because CreateIndirect gets a bare pointer into them.
    template_ = kp::ui::DialogTemplateBytes(spec);
    ASSERT_TRUE(dialog_.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(template_.data())));
  }
  void TearDown() override {
    // The strip's window goes before the dialog that is its parent, while the strip object still
    // exists to handle its last messages.
    strip_.DestroyWindow();
    // From here on `strip_` refers to a deleted object and must not be used.
    stripObject_.reset();
    // There may be no dialog window here: TearDown also runs when an assertion stopped SetUp
    // early.
    if (dialog_.m_hWnd) dialog_.DestroyWindow();
    items_.clear();
    // Put back before the library is freed, or the application would still look for its resources
    // in an unloaded module.
    AfxSetResourceHandle(previous_);
    FreeLibrary(resources_);
    theThemeManager.Release();
    StartedMedia::TearDown();
    fs::remove_all(dir_);
  }
  // Photos by ImageMagick (a broken file where the colour is empty), listed in the strip.
  void List(const std::vector<std::string>& colours, int height = 300) {
    // These pointers own nothing; `items_` holds the references that keep the items alive, also
    // when that vector grows and moves its entries.
    std::vector<IKdaItem*> pointers;
    for (size_t i = 0; i < colours.size(); ++i) {
      const fs::path path = dir_ / ("photo" + std::to_string(i) + ".jpg");
      if (colours[i].empty()) {
        kelvo::test::WriteFileBytes(path, "not a photo");
      } else {
        const auto made = kelvo::test::RunProgram("/usr/local/bin/convert",
                                                  {"-size", "120x90", "xc:" + colours[i], path.string()});
        ASSERT_EQ(made.exit_code, 0) << made.err;
      }
      kp::ComPtr<IKdaItem> item;
      // Attach takes over the reference that the call returns, without adding another.
      item.Attach(KdaCreateShellItem(context_, kp::Utf8ToWide(path.string()).c_str(), 0));
      ASSERT_TRUE(item);
      pointers.push_back(item.Get());
      items_.push_back(item);
    }
    ASSERT_TRUE(strip_.Create(&dialog_, RECT{0, 0, 140, height}));
    view().SetOwnerWnd(&dialog_);
    // Asking is switched on for every test that lists photos, so `consent` decides from the first
    // change on.
    view().SetAskBeforeChange(TRUE);
    ASSERT_EQ(view().SetItems(context_, pointers.data(), static_cast<int>(pointers.size())), S_OK);
  }
  CExtBitmapView& view() { return strip_.GetView(); }
  BOOL Key(UINT vk) {
    // The message is handed to the view directly instead of going through a queue. The result
    // tells whether the view used the key up; FALSE leaves it for the dialog.
    MSG msg{view().m_hWnd, WM_KEYDOWN, vk, 0, 0, {}};
    return view().PreTranslateMessage(&msg);
  }
  void Click(int index) {
    // The middle of the item's rectangle is used, so the click hits the item whatever its size.
    const RECT r = view().GetItemRect(index);
    view().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    view().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  void Remove() {
    // Sends the strip the same WM_COMMAND that a real click on the button would cause.
    strip_.SendMessage(WM_COMMAND, MAKEWPARAM(kMassFileRemoveId, BN_CLICKED),
                       reinterpret_cast<LPARAM>(strip_.GetRemoveButton().m_hWnd));
  }

  // Declared before the dialog and the strip, so it is constructed before them and destroyed after
  // them.
  null_host::Scope host_;
  HMODULE resources_ = nullptr;
  HINSTANCE previous_ = nullptr;
  const fs::path dir_ = kelvo::test::MakeTempDir("strip_window");
  std::vector<std::byte> template_;
  PropertiesDialog dialog_;
  // The strip holds its photos' items and the thumbnails it loaded until it is deleted; it goes
  // in TearDown, before the media services and the library stop.
  std::optional<CKbaDlgsMassFileWnd> stripObject_;
  // Must stay below `stripObject_`: members are initialized in the order of their declaration, and
  // emplace needs the finished optional.
  CKbaDlgsMassFileWnd& strip_ = stripObject_.emplace();
  std::vector<kp::ComPtr<IKdaItem>> items_;
};

TEST_F(StripWindowTest, TheStripHasItsOwnClassAndTextsAndStartsWithoutACurrentPhoto) {
  // The array itself is valid, but its one entry is null.
  IKdaItem* missing[] = {nullptr};
  EXPECT_EQ(view().SetItems(context_, missing, 1), E_POINTER) << "before the window exists, nothing is listed";
  EXPECT_EQ(view().GetItemCount(), 0);
  List({"red", "green", "blue"});
  wchar_t name[64] = {};
  GetClassNameW(strip_.m_hWnd, name, 64);
  EXPECT_STREQ(name, L"KBADLGS_WND_MASSFILE");
  wchar_t caption[64] = {};
  ::GetWindowTextW(strip_.GetRemoveButton().m_hWnd, caption, 64);
  EXPECT_STREQ(caption, L"Remove from list");
  EXPECT_EQ(view().GetItemCount(), 3);
  EXPECT_EQ(view().GetCurSel(), -1);
  EXPECT_EQ(std::wstring(view().GetItemText(1).GetString()), L"photo1.jpg");
  EXPECT_FALSE(view().GetToolTip().m_hWnd) << "the strip shows no item tooltips";
  // With FALSE the change goes through unasked: the list below holds the announcement alone,
  // although List switched the question on.
  ASSERT_TRUE(view().SelectItem(0, FALSE));
  EXPECT_EQ(dialog_.codes, std::vector<WPARAM>{kBitmapViewMediaCurrent});
  EXPECT_EQ(view().SendMessage(kBitmapViewMessage, kBitmapViewApplyDeferred, 0), 0);
  EXPECT_EQ(view().GetCurSel(), 0) << "code 2 has no effect on the strip";
}

TEST_F(StripWindowTest, OnlyTheAnswerOneLetsTheCurrentPhotoChange) {
  List({"red", "green", "blue"});
  ASSERT_TRUE(view().SelectItem(0, TRUE));
  // The refusals come first on purpose. They leave photo 0 current, so the accepted click still
  // has a change to make; with 1 in front, photo 2 would already be current for the other two.
  const struct {
    LRESULT answer;
    int expected;
  } cases[] = {{0, 0}, {2, 0}, {1, 2}};
  for (const auto& c : cases) {
    dialog_.consent = c.answer;
    dialog_.codes.clear();
    Click(2);
    EXPECT_EQ(view().GetCurSel(), c.expected) << "answer " << c.answer;
    const std::vector<WPARAM> asked{kBitmapViewMayChange};
    const std::vector<WPARAM> changed{kBitmapViewMayChange, kBitmapViewMediaCurrent};
    EXPECT_EQ(dialog_.codes, c.answer == 1 ? changed : asked) << "answer " << c.answer;
  }
  // Photo 2 is current after the loop, so an accepted Up key would have had room to move.
  dialog_.consent = 0;
  Key(VK_UP);
  EXPECT_EQ(view().GetCurSel(), 2) << "a refused key changes nothing";
  dialog_.consent = 1;
  EXPECT_TRUE(Key(VK_HOME));
  EXPECT_EQ(view().GetCurSel(), 0);
  EXPECT_FALSE(Key(VK_ESCAPE)) << "Escape goes on to the dialog";
}

TEST_F(StripWindowTest, AwayFromTheApplicationsThreadThumbnailsAreLoadedWhenTheStripNeedsThem) {
  List({"orange", ""});
  // The broken photo is current in between, so its thumbnail is needed too, and the good one is
  // current at the end.
  ASSERT_TRUE(view().SelectItem(0, TRUE));
  ASSERT_TRUE(view().SelectItem(1, TRUE));
  ASSERT_TRUE(view().SelectItem(0, TRUE));
  view().UpdateWindow();
  const CExtBitmapView::MediaItem* good = view().GetMediaItem(0);
  ASSERT_TRUE(good->preview) << "the first photo's thumbnail was loaded at once";
  // The photo is 120 pixels wide, so a thumbnail is not enlarged beyond it.
  EXPECT_LE(KIMWidth(good->preview), 120);
  EXPECT_FALSE(good->pendingRequest);
  // A second painting gives the strip another occasion to ask for the missing thumbnail.
  view().Invalidate();
  view().UpdateWindow();
  const CExtBitmapView::MediaItem* broken = view().GetMediaItem(1);
  EXPECT_FALSE(broken->preview);
  EXPECT_FALSE(broken->previewExpected) << "a photo without a thumbnail is not asked again";
  MSG msg{};
  bool arrived = false;
  // This notice waits in the dialog's queue, so it is looked for there and not in `codes`. The
  // loop empties the queue of these messages, as others may stand before the one wanted.
  while (PeekMessageW(&msg, dialog_.m_hWnd, kBitmapViewMessage, kBitmapViewMessage, PM_REMOVE))
    arrived = arrived || msg.wParam == kBitmapViewPreviewArrived;
  EXPECT_TRUE(arrived) << "the owner hears that the current photo's thumbnail is there";
}

TEST_F(StripWindowTest, RemovingPhotosMovesTheCurrentOneAndTheLastCancelsTheDialog) {
  List({"red", "green", "blue"});
  // Starting on the last photo makes its index 2 invalid after the removal, so the strip has to
  // move to index 1.
  ASSERT_TRUE(view().SelectItem(2, TRUE));
  dialog_.consent = 0;
  Remove();
  EXPECT_EQ(view().GetItemCount(), 3) << "a refusal keeps the photo";
  dialog_.consent = 1;
  dialog_.codes.clear();
  Remove();
  EXPECT_EQ(view().GetItemCount(), 2);
  EXPECT_EQ(view().GetCurSel(), 1) << "the new last photo becomes current";
  EXPECT_EQ(dialog_.codes, (std::vector<WPARAM>{kBitmapViewMayChange, kBitmapViewMediaCurrent}));
  // Takes the second of the three photos away; the list of codes is cleared after it, so that it
  // holds the last removal alone.
  Remove();
  dialog_.codes.clear();
  Remove();
  EXPECT_EQ(view().GetItemCount(), 0);
  EXPECT_EQ(view().GetCurSel(), -1);
  EXPECT_EQ(dialog_.codes, std::vector<WPARAM>{kBitmapViewMayChange}) << "no photo left: nothing announced";
  // The dialog was created with WS_VISIBLE, so being hidden now shows that it has ended.
  EXPECT_FALSE(IsWindowVisible(dialog_.m_hWnd)) << "the dialog ends with Cancel with its last photo";
}

}  // namespace
