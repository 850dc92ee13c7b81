// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF slide show dialog on the headless host: stored pages against the photos given,
// shown rounded, a save that rewrites the key, the effect, duration and apply-to-all edits of
// the chosen pages, a dropped photo, the music controls and the refused music file.
#include "klu/acquire/pdf_slideshow_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/acquire/tests/dialog_test_fixture.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/language_module.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using D = CPDFSlideshowDlg;

constexpr wchar_t kLastUsed[] = L"Dialogs\\PDFSlideshow\\LastUsed";

// Durations are compared exactly, so a value has to come back from the registry as the very float
// that was stored.
struct Shown {
  int effect;
  float duration;
  bool operator==(const Shown&) const = default;
};

std::vector<std::wstring> Photos(int count) {
  std::vector<std::wstring> paths;
  for (int i = 0; i < count; ++i) paths.push_back(L"/photos/p" + std::to_wstring(i) + L".jpg");
  return paths;
}

std::vector<Shown> PagesOf(const D& dialog) {
  std::vector<Shown> shown;
  for (const D::Page& page : dialog.Pages()) shown.push_back({page.effect, page.duration});
  return shown;
}

// Writes the layout the dialog loads: a count beside one numbered subkey of Items per page,
// numbered from 0. An empty list still writes a count of 0.
void StoreItems(const std::vector<Shown>& items) {
  KbaSaveRegIntW(kLastUsed, L"count", static_cast<int>(items.size()), 0);
  for (size_t i = 0; i < items.size(); ++i) {
    const std::wstring key = std::wstring(kLastUsed) + L"\\Items\\" + std::to_wstring(i);
    KbaSaveRegIntW(key.c_str(), L"Effect", items[i].effect, 0);
    KbaSaveRegFloatW(key.c_str(), L"Duration", items[i].duration, 0);
  }
}

// Works only while the dialog is open, because the list object is looked up through its live
// window.
CPDFSlideshowList& ListOf(HWND dialog) {
  return *static_cast<CPDFSlideshowList*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog, D::kListId)));
}

// Clicks the page's row, with Ctrl held to add it to the chosen pages.
void ClickPage(HWND dialog, int index, bool add) {
  CPDFSlideshowList& list = ListOf(dialog);
  const RECT row = list.GetItemRect(index);
  POINT centre{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
  ::ClientToScreen(list.m_hWnd, &centre);
  if (add) null_host::KeyDown(VK_CONTROL);
  null_host::Click(centre);
  // Ctrl has to be released, or the next plain click would add to the chosen pages instead of
  // replacing them.
  if (add) null_host::KeyUp(VK_CONTROL);
}

// The spin edit's field lies in its placeholder.
HWND Field(HWND dialog, int id) { return ::GetWindow(::GetDlgItem(dialog, id), GW_CHILD); }

void TypeInto(HWND dialog, int id, const wchar_t* text) {
  const HWND field = Field(dialog, id);
  ::SetFocus(field);
  ::SendMessageW(field, EM_SETSEL, 0, -1);
  null_host::TypeText(text);
}

// CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE a user's choice would cause is
// sent by hand. Without it the dialog would not pass the effect on to the chosen pages.
void ChooseEffect(HWND dialog, int effect) {
  ::SendDlgItemMessageW(dialog, D::kEffectId, CB_SETCURSEL, effect, 0);
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(D::kEffectId, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, D::kEffectId)));
}

int ShownEffect(HWND dialog) {
  return static_cast<int>(::SendDlgItemMessageW(dialog, D::kEffectId, CB_GETCURSEL, 0, 0));
}

class PDFSlideshowDialog : public AcquireDialogTest {
 protected:
  PDFSlideshowDialog() : AcquireDialogTest("Software\\KelvoPDFSlideshowTest") {}
};

TEST_F(PDFSlideshowDialog, StoredPagesMeetTheGivenPhotosAndShowRounded) {
  struct Case {
    int photos;
    std::vector<Shown> stored;
    std::vector<Shown> expected;
  } const cases[] = {
      // More stored items than photos: the extra ones are ignored.
      {2, {{5, 2.6f}, {7, 9.0f}, {9, 4.0f}}, {{5, 2.6f}, {7, 9.0f}}},
      // Fewer: the remaining pages get the defaults.
      {3, {{12, 0.4f}}, {{12, 0.4f}, {1, 3.0f}, {1, 3.0f}}},
      {2, {}, {{1, 3.0f}, {1, 3.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.photos);
    // SetUp empties the root once per test, not once per case, so the items of the previous case
    // are removed here.
    KbaDeleteRegKeyW(nullptr, nullptr);
    StoreItems(c.stored);
    D dialog(nullptr, Photos(c.photos));
    Shown first{};
    float applied = -1;
    Run(dialog, [&](HWND w) {
      wchar_t text[32] = {};
      ::GetWindowTextW(Field(w, D::kDurationId), text, 32);
      // stof reads the leading number and ignores any text after it.
      first = {ShownEffect(w), std::stof(text)};
      Click(w, D::kApplyToAllId);
      // Page 1 exists in all cases, as each gives at least two photos. Its duration after the
      // click shows what the field really holds: with 2.6 stored for the first page, it receives
      // 3.
      ListOf(w).GetItemInfo(1, nullptr, &applied, nullptr);
      Click(w, IDCANCEL);
    });
    // Apply to all changed the list, but Cancel leaves Pages() as loaded, with the unrounded 2.6
    // and 0.4.
    EXPECT_EQ(PagesOf(dialog), c.expected);
    const float whole = std::round(c.expected[0].duration);
    EXPECT_EQ(first, (Shown{c.expected[0].effect, whole})) << "the first page is chosen, its time in whole seconds";
    EXPECT_EQ(applied, whole) << "the duration field holds the whole seconds it shows";
  }
}

// Four stored items meet two photos. After OK the count is 2, item 1 keeps its effect 3, and item
// 2 reads as -1 because its subkey is gone. EffectTime lies in the same key, so it survives only
// because the dialog writes it back.
TEST_F(PDFSlideshowDialog, OkRewritesTheKeySoThatOldItemsGo) {
  StoreItems({{2, 1.0f}, {3, 1.0f}, {4, 1.0f}, {5, 1.0f}});
  KbaSaveRegIntW(kLastUsed, L"EffectTime", 7, 0);
  D dialog(nullptr, Photos(2));
  ASSERT_EQ(Run(dialog, [](HWND w) { Click(w, IDOK); }), IDOK);
  EXPECT_EQ(KbaLoadRegIntW(kLastUsed, L"count", -1, 0, 0, 0), 2);
  EXPECT_EQ(KbaLoadRegIntW((std::wstring(kLastUsed) + L"\\Items\\1").c_str(), L"Effect", -1, 0, 0, 0), 3);
  EXPECT_EQ(KbaLoadRegIntW((std::wstring(kLastUsed) + L"\\Items\\2").c_str(), L"Effect", -1, 0, 0, 0), -1);
  EXPECT_EQ(KbaLoadRegIntW(kLastUsed, L"EffectTime", -1, 0, 0, 0), 7);
  EXPECT_EQ(dialog.EffectTime(), 7);
}

TEST_F(PDFSlideshowDialog, EditsReachTheChosenPagesAndApplyToAllReachesEvery) {
  D dialog(nullptr, Photos(3));
  std::vector<Shown> afterEdits;
  Run(dialog, [&](HWND w) {
    ClickPage(w, 0, false);
    // With Ctrl, page 2 joins page 0, so the next two edits must reach both and pass over page 1
    // between them.
    ClickPage(w, 2, true);
    ChooseEffect(w, 14);
    TypeInto(w, D::kDurationId, L"8");
    // Tab takes the focus out of the duration field, which ends the edit before another page is
    // chosen.
    null_host::PressKey(VK_TAB);
    ClickPage(w, 1, false);
    ChooseEffect(w, 2);
    for (int i = 0; i < 3; ++i) {
      int effect = -1;
      float duration = -1;
      ListOf(w).GetItemInfo(i, &effect, &duration, nullptr);
      afterEdits.push_back({effect, duration});
    }
    Click(w, D::kApplyToAllId);
    Click(w, IDOK);
  });
  // Page 1 got only a new effect, so it keeps the default duration of 3. Being the chosen page
  // when apply to all is clicked, it then gives its 2 and 3.0 to the other pages.
  EXPECT_EQ(afterEdits, (std::vector<Shown>{{14, 8.0f}, {2, 3.0f}, {14, 8.0f}}));
  EXPECT_EQ(PagesOf(dialog), (std::vector<Shown>(3, Shown{2, 3.0f})));
}

// The drop is imitated by sending the list's own notification with the path as its parameter. The
// new page takes the effect 20 and duration 5 set on the chosen page, not the defaults of 1 and 3.
TEST_F(PDFSlideshowDialog, ADroppedPhotoBecomesTheLastPageWithTheChosenValues) {
  D dialog(nullptr, Photos(1));
  const std::wstring dropped = L"/photos/dropped.jpg";
  Run(dialog, [&](HWND w) {
    ChooseEffect(w, 20);
    TypeInto(w, D::kDurationId, L"5");
    null_host::PressKey(VK_TAB);
    ::SendMessageW(w, WM_EXTLIST_NOTIFY, MAKEWPARAM(D::kListId, kExtListFileDropped),
                   reinterpret_cast<LPARAM>(dropped.c_str()));
    Click(w, IDOK);
  });
  ASSERT_EQ(dialog.Pages().size(), 2u);
  EXPECT_EQ(dialog.Pages()[1].path, dropped);
  EXPECT_EQ(PagesOf(dialog)[1], (Shown{20, 5.0f}));
}

TEST_F(PDFSlideshowDialog, MusicControlsFollowTheBoxAndAnUnreadableFileKeepsTheDialogOpen) {
  const fs::path folder = kelvo::test::MakeTempDir("pdf_slideshow_music");
  const fs::path music = folder / "song.mp3";
  kelvo::test::WriteFileBytes(music, "ID3");
  D dialog(nullptr, Photos(1));
  std::vector<bool> enabled;
  std::wstring refusal;
  bool stayed = false;
  const INT_PTR result = Run(dialog, [&](HWND w) {
    enabled.push_back(::IsWindowEnabled(::GetDlgItem(w, D::kMusicPathId)));
    Click(w, D::kMusicId);
    enabled.push_back(::IsWindowEnabled(::GetDlgItem(w, D::kMusicPathId)));
    enabled.push_back(::IsWindowEnabled(::GetDlgItem(w, D::kBrowseMusicId)));
    ::SetDlgItemTextW(w, D::kMusicPathId, (folder / "gone.mp3").wstring().c_str());
    // Both idle actions are queued before OK is pressed, and their order matters: the first
    // answers the message box, the second goes on with the dialog beneath it. If no box appears,
    // `refusal` stays empty and the comparison at the end fails.
    null_host::WhenIdle([&] {
      const HWND box = ActiveMessageBox();
      if (!box) return;
      refusal = BoxText(box);
      Click(box, IDOK);
    });
    // `w` is captured by value because it is a parameter of the enclosing action, which may have
    // returned by the time this runs; the other captures live in the test body.
    null_host::WhenIdle([&, w] {
      stayed = ::IsWindow(w) && ::IsWindowVisible(w);
      ::SetDlgItemTextW(w, D::kMusicPathId, music.wstring().c_str());
      // The second OK names a file that exists, so the dialog closes and DoModal returns IDOK.
      // Three bytes are enough for the file to be accepted.
      Click(w, IDOK);
    });
    Press(w, IDOK);
  });
  EXPECT_EQ(enabled, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(refusal, LoadText(D::kMusicMissingText));
  EXPECT_TRUE(stayed);
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(dialog.Music());
  EXPECT_EQ(dialog.MusicPath(), music.wstring());
  EXPECT_EQ(KbaLoadRegBOOLW(kLastUsed, L"Music", -1, 0), TRUE);
}

}  // namespace
