// SPDX-License-Identifier: GPL-3.0-or-later
// The film strip on the headless host over DNGs of the library's writer: its thumbnail box,
// progress bar and fade; the context menu's target (the selection or the photo alone) and its
// greyed entries; develops queued for the selection, a waiting one cancelled, the selection's
// put first in the queue, and photos removed while one of them develops; the open photo's
// settings and the defaults written into the selected photos (read back with exiftool) with
// their marks, the defaults clearing a stored history too; and a clipboard of the tone curve
// alone pasted over a photo's own settings.
#include "kdrk/panels/raw_list_ctrl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/runtime.h"
#include "kba/registry.h"
#include "kdrk/develop/architect.h"
#include "kdrk/develop/photo_settings.h"
#include "kdrk/settings/develop_history.h"
#include "kdrk/settings/param_lib.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/language_module.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/menu.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace kdrk {
namespace {

namespace fs = std::filesystem;

TEST(FilmStripGeometry, TheThumbnailIsAThreeByTwoBoxWithItsBarBelow) {
  struct Case {
    RECT cell;
    int size;
    RECT thumbnail;
  };
  const Case cases[] = {
      {{0, 0, 124, 93}, 124, {0, 3, 124, 87}},     // the strip's own cells: 124 x 88, trimmed by 4
      {{10, 20, 134, 113}, 124, {10, 23, 134, 107}},
      {{0, 0, 130, 100}, 124, {3, 6, 127, 90}},    // centred, halves rounded up
      {{0, 0, 100, 80}, 100, {0, 4, 100, 72}},     // 2 x 100 / 3 = 66.7 rounds to 67
  };
  for (const Case& c : cases) {
    const RECT got = FilmStripThumbnailRect(c.cell, c.size);
    EXPECT_TRUE(EqualRect(&got, &c.thumbnail)) << c.cell.right << ": " << got.left << "," << got.top << "," << got.right
                                               << "," << got.bottom;
  }
  const RECT bar = FilmStripProgressBar(RECT{0, 3, 124, 87});
  EXPECT_EQ(bar.top, 89);
  EXPECT_EQ(bar.bottom, 91);
  const std::vector<std::pair<int, int>> fills{{1, 1}, {2, 2}, {50, 62}, {99, 123}, {100, 124}};
  for (const auto& [progress, right] : fills) {
    EXPECT_EQ(FilmStripProgressFill(bar, progress).right, right) << progress;
  }
}

TEST(FilmStripGeometry, TheChangedMarkFadesFromFullInThirtyOneTicks) {
  int highlight = 255, ticks = 0;
  while (highlight > 0) {
    highlight = FadeHighlight(highlight);
    ++ticks;
  }
  EXPECT_EQ(ticks, 31);
  EXPECT_EQ(FadeHighlight(205), 200);
  EXPECT_EQ(FadeHighlight(200), 190);
  EXPECT_EQ(FadeHighlight(4), 0);
}

// The main window as the film strip sees it.
class FakeOwner : public CRawListOwner {
 public:
  void SaveSettingsToPhoto() override { ++saves; }
  std::wstring OpenPhotoPath() const override { return open; }
  void ResetToDefaults() override { ++resets; }
  int saves = 0, resets = 0;
  std::wstring open;
};

class FilmStrip : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = kelvo::test::MakeTempDir("kdrk-film-strip");
    setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    KbaInit();
    KbaSetRegRoot("Software\\KelvoKdrkFilmStripTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(3, 0, 100, 0);
    const fs::path made = folder_ / "made.dng";
    ASSERT_EQ(kelvo::test::RunProgram(std::string(KELVO_TEST_DIR) + "/kba_dng_maker", {made.string()}).exit_code, 0);
    for (const char* name : {"a.dng", "b.dng", "c.dng"}) {
      fs::copy_file(made, folder_ / name);
      paths_.push_back(kp::Utf8ToWide((folder_ / name).string()));
    }
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 600, nullptr, nullptr));
    ::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 150, 400, parent_.m_hWnd,
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kStripId)), nullptr, nullptr);
    ASSERT_TRUE(architect_.Create(parent_.m_hWnd));
    history_.SetClipboardFolder(kp::Utf8ToWide(folder_.string()) + L"/");
    strip_.CreateFilmStrip(&parent_, kStripId);
    strip_.SetOwners(&architect_, &params_, &history_, &owner_);
    strip_.AddPhotos(paths_);
  }
  void TearDown() override {
    strip_.DestroyWindow();
    architect_.CloseAll();
    parent_.DestroyWindow();
    theThemeManager.Release();
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
    fs::remove_all(folder_);
  }

  void SelectOnly(std::initializer_list<int> items) {
    strip_.SetCurSel(*items.begin(), FALSE, FALSE);
    for (const int i : items) strip_.SetItemSelected(i, TRUE);
  }
  POINT CentreOf(int index) const {
    const RECT r = strip_.GetItemRect(index);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Whether exiftool finds the develop settings (or the history) stored with the photo, in its
  // side file.
  bool HasStoredSettings(int index, const std::string& item = "DevelopSettings") const {
    const fs::path side = fs::path(kp::WideToUtf8(paths_[index])).replace_extension(".xmp");
    if (!fs::exists(side)) return false;
    return kelvo::test::RunProgram("/usr/bin/exiftool", {"-s", "-XMP:all", side.string()}).out.find(item) !=
           std::string::npos;
  }
  std::vector<int> Marks() {
    RedrawWnd(&strip_);
    std::vector<int> marks;
    for (int i = 0; i < strip_.GetItemCount(); ++i) marks.push_back(strip_.Info(i)->settings_mark);
    return marks;
  }

  static constexpr UINT kStripId = 22855;
  fs::path folder_;
  std::vector<std::wstring> paths_;
  kp::ui::null_host::Scope host_;
  const KluLanguageModule texts_;
  CWnd parent_;
  CArchitect architect_;
  CParamLib params_;
  CDevelopHistory history_;
  FakeOwner owner_;
  CRawListCtrl strip_;
};

TEST_F(FilmStrip, TheMenuActsOnTheSelectionOrThePhotoAloneAndGreysWhatCannotApply) {
  SelectOnly({0, 1});
  EXPECT_EQ(strip_.MenuTarget(CentreOf(1)), -1) << "a selected photo: the whole selection";
  EXPECT_EQ(strip_.MenuTarget(CentreOf(2)), 2) << "an unselected photo: that one alone";
  const RECT last = strip_.GetItemRect(2);
  EXPECT_EQ(strip_.MenuTarget(POINT{5, last.bottom + 40}), -2) << "below the photos there is no menu";

  const HMENU bar = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kFilmStripMenu));
  ASSERT_NE(bar, nullptr);
  const HMENU menu = GetSubMenu(bar, 0);
  const auto greyed = [menu](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
  strip_.PrepareMenu(menu, -1);
  EXPECT_TRUE(greyed(kStripCancelDevelop));
  EXPECT_TRUE(greyed(kStripDevelopFirst));
  EXPECT_TRUE(greyed(kStripPasteSettings)) << "no clipboard file yet";

  strip_.OnMenuCommand(kStripDevelop, -1);
  EXPECT_EQ(owner_.saves, 1) << "the open photo's settings are stored before its develop is queued";
  EXPECT_EQ(architect_.GetQueueLength(), 2);
  EXPECT_NE(strip_.Info(0)->job, 0);
  EXPECT_NE(strip_.Info(1)->job, strip_.Info(0)->job);
  EXPECT_EQ(strip_.Info(2)->job, 0);
  ASSERT_TRUE(history_.CopyToClipboard(params_, kAllGroups));
  strip_.PrepareMenu(menu, -1);
  EXPECT_FALSE(greyed(kStripCancelDevelop));
  EXPECT_FALSE(greyed(kStripDevelopFirst));
  EXPECT_FALSE(greyed(kStripPasteSettings));
  strip_.PrepareMenu(menu, 2);
  EXPECT_TRUE(greyed(kStripCancelDevelop)) << "the photo alone has no job";
  // A develop that started can no longer be cancelled.
  strip_.SetProgress(paths_[0].c_str(), 30);
  strip_.PrepareMenu(menu, 0);
  EXPECT_TRUE(greyed(kStripCancelDevelop));
  strip_.SetProgress(paths_[0].c_str(), kProgressDone);
  EXPECT_EQ(strip_.Info(0)->job, 0) << "a finished develop ends the job";
  DestroyMenu(bar);
}

TEST_F(FilmStrip, CancellingTakesOnlyWaitingJobsAndRemovingKeepsTheOneDeveloping) {
  strip_.OnMenuCommand(kStripDevelopAll, -1);
  ASSERT_EQ(architect_.GetQueueLength(), 3);
  SelectOnly({1});
  strip_.OnMenuCommand(kStripCancelDevelop, -1);
  EXPECT_EQ(architect_.GetQueueLength(), 2);
  EXPECT_EQ(strip_.Info(1)->job, 0);
  EXPECT_TRUE(strip_.Info(2)->Waiting());

  // The first photo develops: removing it and the third leaves its job, cancels the third's.
  strip_.SetProgress(paths_[0].c_str(), 40);
  SelectOnly({0, 2});
  strip_.OnMenuCommand(kStripRemove, -1);
  ASSERT_EQ(strip_.GetItemCount(), 1);
  EXPECT_EQ(std::wstring(strip_.GetItemText(0)), paths_[1]);
  EXPECT_EQ(architect_.GetQueueLength(), 1);
  EXPECT_EQ(strip_.GetCurSel(), 0);
  // The photo under the pointer alone, unselected, goes the same way.
  strip_.OnMenuCommand(kStripRemove, 0);
  EXPECT_EQ(strip_.GetItemCount(), 0);
}

TEST_F(FilmStrip, DevelopingFirstPutsTheSelectedWaitingJobsAtTheHeadInListOrder) {
  strip_.OnMenuCommand(kStripDevelopAll, -1);
  SelectOnly({1, 2});
  strip_.OnMenuCommand(kStripDevelopFirst, -1);
  EXPECT_EQ(architect_.GetQueueLength(), 3);
  // The queue starts its head in the first free slot, the next one in the other.
  architect_.RunQueue(TRUE);
  architect_.StartNextQueued();
  EXPECT_EQ(architect_.GetSourcePath(0), paths_[1]);
  EXPECT_EQ(architect_.GetSourcePath(1), paths_[2]);
  EXPECT_EQ(architect_.GetQueueLength(), 1);
}

TEST_F(FilmStrip, TheOpenPhotosSettingsAndTheDefaultsGoIntoTheSelectedPhotosWithTheirMarks) {
  EXPECT_EQ(Marks(), (std::vector<int>{kMarkNoOwnSettings, kMarkNoOwnSettings, kMarkNoOwnSettings}));
  params_.SetFloat(kParamExpComp, 0.5f, 0);
  SelectOnly({0, 1});
  strip_.OnMenuCommand(kStripCopyCurrentSettings, -1);
  EXPECT_TRUE(HasStoredSettings(0));
  EXPECT_TRUE(HasStoredSettings(1));
  EXPECT_FALSE(HasStoredSettings(2));
  EXPECT_EQ(strip_.Info(0)->highlight, 255);
  EXPECT_EQ(strip_.Info(2)->highlight, 0);
  EXPECT_EQ(Marks(), (std::vector<int>{kMarkOwnSettings, kMarkOwnSettings, kMarkNoOwnSettings}));
  CParamLib stored;
  ASSERT_TRUE(stored.LoadFromPhoto(paths_[1].c_str()));
  EXPECT_FLOAT_EQ(stored.GetValue(kParamExpComp), 0.5f);
  // The fade's timer ticks every 50 ms: the marks are nearly gone after 30 ticks, gone after 31.
  const auto ticks = [](int count) {
    for (int tick = 0; tick < count; ++tick) {
      kp::ui::null_host::AdvanceClock(kHighlightTickMs);
      MSG msg{};
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
  };
  ticks(30);
  EXPECT_EQ(strip_.Info(0)->highlight, 10);
  ticks(1);
  EXPECT_EQ(strip_.Info(0)->highlight, 0);
  EXPECT_EQ(strip_.Info(1)->highlight, 0);
  EXPECT_FALSE(strip_.FadeHighlights());

  // Resetting the photo under the pointer clears its own settings and its history; the open
  // photo among the selection is reset by the window too.
  const fs::path settings = folder_ / "settings.kdv";
  ASSERT_TRUE(params_.SaveToFile(kp::Utf8ToWide(settings.string()).c_str(), kAllGroups));
  const BYTE history[] = {1, 0, 0, 0, 7, 7, 7, 7};
  StoreSettingsInPhoto(paths_[0].c_str(), kp::Utf8ToWide(settings.string()).c_str(), history, sizeof history);
  ASSERT_TRUE(HasStoredSettings(0, "DevelopHistory"));
  strip_.OnMenuCommand(kStripResetToDefaults, 0);
  EXPECT_FALSE(HasStoredSettings(0));
  EXPECT_FALSE(HasStoredSettings(0, "DevelopHistory"));
  EXPECT_EQ(Marks(), (std::vector<int>{kMarkNoOwnSettings, kMarkOwnSettings, kMarkNoOwnSettings}));
  EXPECT_EQ(owner_.resets, 0);
  owner_.open = paths_[1];
  strip_.OnMenuCommand(kStripResetToDefaults, -1);
  EXPECT_FALSE(HasStoredSettings(1));
  EXPECT_EQ(owner_.resets, 1);
}

TEST_F(FilmStrip, AClipboardOfTheToneCurveAloneChangesOnlyThePhotosToneCurve) {
  params_.SetFloat(kParamExpComp, 0.5f, 0);
  strip_.OnMenuCommand(kStripCopyCurrentSettings, 0);
  CParamLib curve;
  ToneCurveBlock block{sizeof(ToneCurveBlock), 3, {{0, 0}, {128, 160}, {255, 255}}};
  ASSERT_TRUE(curve.SetBlock(kParamToneCurve, &block, 0));
  ASSERT_TRUE(history_.CopyToClipboard(curve, kGroupToneCurve));
  owner_.open = paths_[0];
  strip_.OnMenuCommand(kStripPasteSettings, 0);
  CParamLib stored;
  ASSERT_TRUE(stored.LoadFromPhoto(paths_[0].c_str()));
  EXPECT_FLOAT_EQ(stored.GetValue(kParamExpComp), 0.5f) << "the photo keeps its exposure";
  const auto* pasted = static_cast<const ToneCurveBlock*>(stored.GetBlock(kParamToneCurve));
  ASSERT_NE(pasted, nullptr);
  ASSERT_EQ(pasted->count, 3u);
  EXPECT_EQ(pasted->points[1][1], 160);
  // The open photo's own record takes the curve as well, over its other settings.
  const auto* open = static_cast<const ToneCurveBlock*>(params_.GetBlock(kParamToneCurve));
  ASSERT_EQ(open->count, 3u);
  EXPECT_FLOAT_EQ(params_.GetValue(kParamExpComp), 0.5f);
}

}  // namespace
}  // namespace kdrk
