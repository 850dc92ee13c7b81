// SPDX-License-Identifier: GPL-3.0-or-later
// The curves page in a real sheet on the headless host with the application's templates: the
// curves it loads (straight without blocks or when fitting, whole points of a block), the
// automatic contrast over a narrow histogram, levels picked in the preview, a selected point
// moved by typing, the view settings that change nothing in the element and come back on the
// next page; then a curve set through the page reaches the file as ImageMagick's colour
// lookup of the same table. The registry makes both tone pages.
#include "klu/filters/pages/curves_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "klu/controls/dialogs/modeless_property_sheet.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/filter_registry.h"
#include "klu/filters/levels_filter_page.h"
#include "klu/filters/tests/filter_dialog_support.h"
#include "klu/filters/tests/tone_page_support.h"

namespace {

using filters_test::MakePhoto;
using filters_test::Wide;
using Page = CCurvesFilterPage;
namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

using Levels = std::vector<std::pair<long, long>>;
const Levels kStraight = {{0, 0}, {255, 255}};

// A curve's points as pairs of levels, which compare.
Levels Pairs(const CCurvePoints& curve) {
  Levels levels;
  for (const POINT& p : curve) levels.emplace_back(p.x, p.y);
  return levels;
}

using CountedPage = tone_pages_test::Counted<CCurvesFilterPage>;
using tone_pages_test::Command;
using tone_pages_test::Type;

std::vector<BYTE> Block(const CCurvePoints& curve, int extraBytes = 0) {
  std::vector<BYTE> block(curve.size() * 8 + extraBytes, 0xEE);
  for (size_t i = 0; i < curve.size(); ++i) {
    const int32_t xy[2] = {static_cast<int32_t>(curve[i].x), static_cast<int32_t>(curve[i].y)};
    std::memcpy(block.data() + 8 * i, xy, 8);
  }
  return block;
}

CCurvePoints StoredCurve(CFilterQueue& queue, const wchar_t* key) {
  void* data = nullptr;
  int length = 0;
  queue.GetBinaryParam(0, key, &data, &length, 0);
  CCurvePoints curve(data ? static_cast<size_t>(length / 8) : 0);
  for (size_t i = 0; i < curve.size(); ++i) {
    int32_t xy[2];
    std::memcpy(xy, static_cast<const BYTE*>(data) + 8 * i, 8);
    curve[i] = POINT{xy[0], xy[1]};
  }
  return curve;
}

bool Enabled(HWND page, int id) { return ::IsWindowEnabled(::GetDlgItem(page, id)) != FALSE; }

class CurvesPageTest : public filters_test::FilterDialogFixture {
 protected:
  void TearDown() override {
    sheet_.reset();
    FilterDialogFixture::TearDown();
  }
  // The page in a sheet inside the owner window, loaded from the first element of the chain.
  HWND Show(CCurvesFilterPage& page, const std::wstring& chain = L"Curves", int fit = 0) {
    if (queue_.GetCount() == 0) EXPECT_TRUE(LoadChainText(queue_, chain));
    sheet_ = std::make_unique<CModelessPropertySheet>();
    sheet_->AddPage(&page);
    EXPECT_TRUE(CreatePropertySheetEx(sheet_.get(), Owner(), WS_CHILD | WS_VISIBLE, WS_EX_CONTROLPARENT));
    page.LoadFromElement(&queue_, 0, 0, fit);
    return page.m_hWnd;
  }
  void StoreCurve(const wchar_t* key, const std::vector<BYTE>& block) {
    queue_.SetBinaryParam(0, key, block.data(), static_cast<int>(block.size()));
  }

  CFilterQueue queue_;
  std::unique_ptr<CModelessPropertySheet> sheet_;
};

}  // namespace

// Both tone elements open their own pages, with the registry's template and settings key.
TEST_F(CurvesPageTest, TheRegistryMakesThePagesOfTheToneElements) {
  const struct {
    const wchar_t* uid;
    UINT templateId;
    bool (*isPage)(CFilterPage2*);
  } cases[] = {
      {L"Curves", Page::kTemplate, [](CFilterPage2* p) { return dynamic_cast<CCurvesFilterPage*>(p) != nullptr; }},
      {L"Levels", CLevelsFilterPage::kTemplate,
       [](CFilterPage2* p) { return dynamic_cast<CLevelsFilterPage*>(p) != nullptr; }},
  };
  for (const auto& c : cases) {
    const sFilterRegistryEntry* row = nullptr;
    for (int i = 0; i < kFilterRegistryRows; ++i) {
      if (std::wstring(GetFilterRegistryEntry(i)->uid) == c.uid) row = GetFilterRegistryEntry(i);
    }
    ASSERT_NE(row, nullptr);
    std::unique_ptr<CFilterPage2> page(row->createPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(c.isPage(page.get()));
    EXPECT_EQ(page->GetPageId(), static_cast<int>(c.templateId));
    EXPECT_EQ(std::wstring(page->GetKey().GetString()), row->settingsKey);
  }
}

// A block gives its whole points, each level within 0 .. 255; no block, or less than the two
// ends of a curve, gives the straight curve, and so does every load that fits.
TEST_F(CurvesPageTest, LoadedCurvesAndTheirRoundTrip) {
  const CCurvePoints bent = {{0, 10}, {100, 140}, {255, 240}};
  ASSERT_TRUE(LoadChainText(queue_, L"Curves Linear=1 ClipShadows=1.5 ClipHighlights=2"));
  StoreCurve(L"R", Block(bent, 5));
  StoreCurve(L"G", Block({{-4, 300}, {255, 255}}));
  StoreCurve(L"B", Block({{30, 40}}));
  CountedPage page;
  const HWND p = Show(page);
  EXPECT_EQ(Pairs(page.Editor().Curve(0)), kStraight) << "no block";
  EXPECT_EQ(Pairs(page.Editor().Curve(1)), Pairs(bent)) << "a trailing partial point is left out";
  EXPECT_EQ(Pairs(page.Editor().Curve(2)), (Levels{{0, 255}, {255, 255}}));
  EXPECT_EQ(Pairs(page.Editor().Curve(3)), kStraight) << "one point is no curve";
  EXPECT_FALSE(Enabled(p, Page::kResetId)) << "the composite curve is straight";
  ::SendMessageW(::GetDlgItem(p, Page::kChannelListId), CB_SETCURSEL, 1, 0);
  Command(p, Page::kChannelListId, CBN_SELCHANGE);
  EXPECT_TRUE(Enabled(p, Page::kResetId)) << "the red curve is bent";
  page.SaveToElement(&queue_, 0);
  EXPECT_EQ(Pairs(StoredCurve(queue_, L"RGB")), kStraight);
  EXPECT_EQ(Pairs(StoredCurve(queue_, L"R")), Pairs(bent));
  int linear = -1;
  float clip = -1;
  queue_.GetIntParam(0, L"Linear", &linear, 0);
  queue_.GetFloatParam(0, L"ClipShadows", &clip, 0);
  EXPECT_EQ(linear, 1);
  EXPECT_FLOAT_EQ(clip, 1.5f);
  EXPECT_EQ(page.commits, 0);
  sheet_.reset();

  CountedPage fitted;
  const HWND f = Show(fitted, L"", 1);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(Pairs(fitted.Editor().Curve(c)), kStraight) << c;
  EXPECT_FALSE(Enabled(f, Page::kResetId));
  fitted.SaveToElement(&queue_, 0);
  queue_.GetIntParam(0, L"Linear", &linear, 0);
  queue_.GetFloatParam(0, L"ClipHighlights", &clip, 0);
  EXPECT_EQ(linear, 1) << "fitting keeps the linear option";
  EXPECT_FLOAT_EQ(clip, 2.0f) << "and the clips";
}

// Automatic contrast over the luminance: every level of the picture lies within 12 .. 240.
TEST_F(CurvesPageTest, AutomaticContrastStretchesTheColourCurvesToTheHistogram) {
  const HIMAGE source = KIMCreateImage(229, 4, 24);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 229; ++x) {
      BYTE* p = KIMGetBits(source) + y * KIMGetScanBytes(source) + 3 * x;
      p[0] = p[1] = p[2] = static_cast<BYTE>(12 + x);
    }
  }
  CountedPage page;
  const HWND p = Show(page);
  page.OnSourceImage(source, 0, 0, nullptr);
  Command(p, Page::kAutoContrastId, BN_CLICKED);
  EXPECT_EQ(page.commits, 1) << "the editor's change commits";
  EXPECT_EQ(Pairs(page.Editor().Curve(0)), kStraight);
  for (int c = 1; c <= 3; ++c) {
    const CCurvePoints& curve = page.Editor().Curve(c);
    ASSERT_EQ(curve.size(), 2u) << c;
    EXPECT_GE(curve[0].x, 12);
    EXPECT_EQ(curve[0].y, 0);
    EXPECT_LE(curve[1].x, 240);
    EXPECT_GT(curve[1].x, curve[0].x);
    EXPECT_EQ(curve[1].y, 255);
  }
  page.OnSourceImage(0, 0, 0, nullptr);
  KIMDeleteImage(source);
}

// The picked level is the luminance on the composite channel and the channel's own value on
// a colour channel; the output is that level through the curve. Nothing is committed.
TEST_F(CurvesPageTest, PickedColoursShowTheirLevels) {
  ASSERT_TRUE(LoadChainText(queue_, L"Curves"));
  StoreCurve(L"R", Block({{0, 0}, {200, 100}, {255, 255}}));
  const struct {
    int channel;
    COLORREF colour;
    int input;
  } cases[] = {
      {0, RGB(200, 100, 50), (200 * 9798 + 100 * 19234 + 50 * 3736) / 32768},
      {0, RGB(255, 255, 255), 255},
      {1, RGB(200, 100, 50), 200},
      {3, RGB(200, 100, 50), 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channel);
    CountedPage page;
    const HWND p = Show(page);
    ::SendMessageW(::GetDlgItem(p, Page::kChannelListId), CB_SETCURSEL, c.channel, 0);
    Command(p, Page::kChannelListId, CBN_SELCHANGE);
    ::SendMessageW(p, CFilterPage2::kPickedColourMessage, c.colour, 0);
    EXPECT_EQ(page.GetInput(), c.input);
    if (c.channel == 1) {
      EXPECT_EQ(page.GetOutput(), 100);
    } else {
      EXPECT_EQ(page.GetOutput(), c.input);
    }
    EXPECT_EQ(page.commits, 0);
    sheet_.reset();
  }
}

// A typed level moves the selected point; without a selected point the fields go back.
TEST_F(CurvesPageTest, TypedLevelsMoveOnlyASelectedPoint) {
  ASSERT_TRUE(LoadChainText(queue_, L"Curves"));
  StoreCurve(L"RGB", Block({{0, 0}, {128, 128}, {255, 255}}));
  CountedPage page;
  const HWND p = Show(page);
  null_host::PumpMessages();
  EXPECT_FALSE(page.Editor().HasSelectedPoint());
  Type(p, Page::kInputId, L"90");
  EXPECT_EQ(page.GetInput(), Page::kNoPoint) << "no point is selected";
  EXPECT_EQ(page.commits, 0);
  // Select the middle point with the mouse.
  POINT at = page.Editor().CurveToScreen(POINT{128, 128});
  ::ClientToScreen(page.Editor().m_hWnd, &at);
  null_host::Click(at);
  null_host::PumpMessages();
  ASSERT_TRUE(page.Editor().HasSelectedPoint());
  ASSERT_EQ(page.GetInput(), 128);
  Type(p, Page::kOutputId, L"170");
  null_host::PumpMessages();
  EXPECT_EQ(Pairs(page.Editor().Curve(0)), (Levels{{0, 0}, {128, 170}, {255, 255}}));
  EXPECT_GE(page.commits, 1);
}

// The levels under the editor's cursor show in the fields; a position off the curve's range
// (the mouse left the editor) shows them empty.
TEST_F(CurvesPageTest, TheCursorsLevelsShowInTheFields) {
  CountedPage page;
  const HWND p = Show(page);
  const struct {
    int input, output;
    int shownInput, shownOutput;
  } cases[] = {{30, 40, 30, 40}, {0, 255, 0, 255}, {-1, -1, Page::kNoPoint, Page::kNoPoint},
               {256, 10, Page::kNoPoint, Page::kNoPoint}, {10, -3, Page::kNoPoint, Page::kNoPoint}};
  for (const auto& c : cases) {
    ::SendMessageW(p, WM_CURVES_POSITION, static_cast<WPARAM>(c.input), c.output);
    EXPECT_EQ(page.GetInput(), c.shownInput) << c.input << " " << c.output;
    EXPECT_EQ(page.GetOutput(), c.shownOutput) << c.input << " " << c.output;
  }
  EXPECT_EQ(page.commits, 0);
}

// The channel and the colour histograms are the page's own: choosing them commits nothing,
// and the next page shows them again.
TEST_F(CurvesPageTest, ViewSettingsChangeNothingAndComeBack) {
  {
    CountedPage page;
    const HWND p = Show(page);
    ::SendMessageW(::GetDlgItem(p, Page::kChannelListId), CB_SETCURSEL, 2, 0);
    Command(p, Page::kChannelListId, CBN_SELCHANGE);
    ::SendMessageW(::GetDlgItem(p, Page::kColorHistogramsId), BM_SETCHECK, BST_CHECKED, 0);
    Command(p, Page::kColorHistogramsId, BN_CLICKED);
    EXPECT_EQ(page.Editor().GetChannel(), 2);
    EXPECT_EQ(page.commits, 0);
    sheet_.reset();
  }
  CountedPage again;
  const HWND p = Show(again);
  EXPECT_EQ(::SendMessageW(::GetDlgItem(p, Page::kChannelListId), CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(::SendMessageW(::GetDlgItem(p, Page::kColorHistogramsId), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(again.Editor().GetChannel(), 2);
}

// The editor's histograms of the current file count each level of each channel as
// ImageMagick's histogram of the same file does.
TEST_F(CurvesPageTest, TheHistogramsCountTheFileAsImageMagickDoes) {
  const fs::path photo = MakePhoto(dir_ / "photo.png", "40x30", "plasma:", {"-depth", "8"});
  CountedPage page;
  Show(page);
  tone_pages_test::ExpectHistogramsOf(page, photo, [&page](int c) { return page.Editor().Table(c + 1); });
}

// A curve of straight segments set through the page, against ImageMagick's colour lookup
// through a table made here from the same points.
TEST_F(CurvesPageTest, ACurveSetThroughThePageAgreesWithImageMagicksLookup) {
  const fs::path photo = MakePhoto(dir_ / "photo.png", "96x64", "plasma:", {"-seed", "12", "-depth", "8"});
  const fs::path out = kelvo::test::MakeTempDir("out");
  const CCurvePoints points = {{0, 20}, {64, 110}, {180, 150}, {255, 235}};
  ASSERT_TRUE(LoadChainText(queue_, L"Curves | Path PPFolderR=1 PPFolder=" + Wide(out)));
  StoreCurve(L"RGB", Block(points));
  CountedPage page;
  const HWND p = Show(page);
  ::SendMessageW(::GetDlgItem(p, Page::kLinearId), BM_SETCHECK, BST_CHECKED, 0);
  Command(p, Page::kLinearId, BN_CLICKED);
  EXPECT_EQ(page.commits, 1);
  page.SaveToElement(&queue_, 0);
  sheet_.reset();
  ASSERT_EQ(RunChainOverFiles(queue_, {Wide(photo)}).saveResults, std::vector<int>{1});

  std::string clut = "P6\n256 1\n255\n";
  for (int level = 0; level < 256; ++level) {
    size_t i = 1;
    while (i + 1 < points.size() && points[i].x < level) ++i;
    const POINT a = points[i - 1], b = points[i];
    const double t = static_cast<double>(level - a.x) / (b.x - a.x);
    const int value = static_cast<int>(a.y + t * (b.y - a.y) + 0.5);
    clut.append(3, static_cast<char>(value));
  }
  kelvo::test::WriteFileBytes(dir_ / "clut.ppm", clut);
  const int difference =
      tone_pages_test::DifferenceFromMagick(out / "photo.png", photo, {(dir_ / "clut.ppm").string(), "-clut"}, dir_);
  EXPECT_GE(difference, 0);
  EXPECT_LE(difference, 1);
}
