// SPDX-License-Identifier: GPL-3.0-or-later
// The levels page in a real sheet on the headless host with the application's templates:
// black and white points picked in the preview, values typed against the sliders' order, the
// automatic correction turned on and off, the highlight colour, loads that fit, and which
// actions change the element at all; then one-element chains set through the page, whose
// files are compared with ImageMagick's levels and contrast stretch.
#include "klu/filters/levels_filter_page.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "klu/controls/dialogs/modeless_property_sheet.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/tests/filter_dialog_support.h"
#include "klu/filters/tests/tone_page_support.h"

namespace {

using filters_test::MakePhoto;
using filters_test::Wide;
using Page = CLevelsFilterPage;
namespace fs = std::filesystem;

using CountedPage = tone_pages_test::Counted<CLevelsFilterPage>;
using tone_pages_test::Command;
using tone_pages_test::Type;

void Click(HWND page, int id) { Command(page, id, BN_CLICKED); }

void Check(HWND page, int id, bool on) {
  ::SendMessageW(::GetDlgItem(page, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  Click(page, id);
}

void ShowChannel(HWND page, int index) {
  ::SendMessageW(::GetDlgItem(page, Page::kChannelListId), CB_SETCURSEL, index, 0);
  Command(page, Page::kChannelListId, CBN_SELCHANGE);
}

class LevelsPageTest : public filters_test::FilterDialogFixture {
 protected:
  void TearDown() override {
    sheet_.reset();
    FilterDialogFixture::TearDown();
  }
  // The page in a sheet inside the owner window, loaded from a Levels element of the settings.
  HWND Show(CLevelsFilterPage& page, const std::wstring& settings = L"", int fit = 0) {
    EXPECT_TRUE(LoadChainText(queue_, L"Levels " + settings));
    sheet_ = std::make_unique<CModelessPropertySheet>();
    sheet_->AddPage(&page);
    EXPECT_TRUE(CreatePropertySheetEx(sheet_.get(), Owner(), WS_CHILD | WS_VISIBLE, WS_EX_CONTROLPARENT));
    page.LoadFromElement(&queue_, 0, 0, fit);
    return page.m_hWnd;
  }
  // The element's stored values of the keys, after the page saved itself.
  std::map<std::wstring, float> Saved(CLevelsFilterPage& page, const std::vector<std::wstring>& keys) {
    page.SaveToElement(&queue_, 0);
    std::map<std::wstring, float> values;
    for (const std::wstring& key : keys) {
      float value = -1;
      if (key.find(L"Gamma") != std::wstring::npos || key.find(L"Clip") != std::wstring::npos) {
        queue_.GetFloatParam(0, key.c_str(), &value, 0);
      } else {
        int stored = -1;
        queue_.GetIntParam(0, key.c_str(), &stored, 0);
        value = static_cast<float>(stored);
      }
      values[key] = value;
    }
    return values;
  }

  CFilterQueue queue_;
  std::unique_ptr<CModelessPropertySheet> sheet_;
};

}  // namespace

// A picked point keeps 16 levels from the channel's other point around the picked level, and
// a black point stays below 240, a white point at 16 or more.
TEST_F(LevelsPageTest, PickedBlackAndWhitePointsKeepTheirGap) {
  const struct {
    int pickButton, picked, other;
    int black, white;
  } cases[] = {
      {Page::kBlackPickId, 250, 255, 239, 255}, {Page::kBlackPickId, 100, 110, 92, 108},
      {Page::kBlackPickId, 120, 100, 112, 128}, {Page::kBlackPickId, 40, 200, 40, 200},
      {Page::kWhitePickId, 5, 0, 0, 16},        {Page::kWhitePickId, 100, 95, 92, 108},
      {Page::kWhitePickId, 252, 250, 244, 255}, {Page::kWhitePickId, 180, 20, 20, 180},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.picked) + " against " + std::to_string(c.other));
    const bool black = c.pickButton == Page::kBlackPickId;
    const std::wstring otherKey = black ? L"InputMaxValue" : L"InputMinValue";
    std::wstring settings;
    for (const wchar_t* channel : {L"R", L"G", L"B"}) {
      settings += otherKey + channel + L"=" + std::to_wstring(c.other) + L" ";
    }
    CountedPage page;
    const HWND p = Show(page, settings);
    ShowChannel(p, 2);
    Click(p, c.pickButton);
    ::SendMessageW(p, CFilterPage2::kPickedColourMessage, RGB(c.picked, c.picked, c.picked), 0);
    EXPECT_EQ(page.commits, 1);
    const auto saved = Saved(page, {L"InputMinValueR", L"InputMaxValueR", L"InputMinValueG", L"InputMaxValueG",
                                    L"InputMinValueRGB", L"InputMaxValueRGB"});
    EXPECT_EQ(saved.at(L"InputMinValueR"), c.black);
    EXPECT_EQ(saved.at(L"InputMaxValueR"), c.white);
    EXPECT_EQ(saved.at(L"InputMinValueG"), c.black);
    EXPECT_EQ(saved.at(L"InputMaxValueG"), c.white);
    EXPECT_EQ(saved.at(L"InputMinValueRGB"), 0) << "the composite channel is not picked";
    EXPECT_EQ(saved.at(L"InputMaxValueRGB"), 255);
    // The shown green channel shows the picked points.
    EXPECT_EQ(page.GetLevels().shown.inputBlack, c.black);
    EXPECT_EQ(page.GetLevels().shown.inputWhite, c.white);
    // The same picker again turns picking off.
    Click(p, c.pickButton);
    ::SendMessageW(p, CFilterPage2::kPickedColourMessage, RGB(1, 2, 3), 0);
    EXPECT_EQ(page.commits, 1) << "a colour picked with both pickers off changes nothing";
    sheet_.reset();
  }
}

TEST_F(LevelsPageTest, TypedValuesAgainstTheSliderOrderAreRefused) {
  CountedPage page;
  const HWND p = Show(page, L"InputMinValueRGB=40 InputMaxValueRGB=200");
  Type(p, Page::kInputBlackId, L"60");
  EXPECT_EQ(page.commits, 1);
  EXPECT_EQ(Saved(page, {L"InputMinValueRGB"}).at(L"InputMinValueRGB"), 60);
  Type(p, Page::kInputBlackId, L"230");
  Type(p, Page::kOutputBlackId, L"40");
  Type(p, Page::kOutputWhiteId, L"30");
  EXPECT_EQ(page.commits, 2) << "a black point above the white point is refused, and the reverse";
  const auto saved =
      Saved(page, {L"InputMinValueRGB", L"InputMaxValueRGB", L"OutputMinValueRGB", L"OutputMaxValueRGB"});
  EXPECT_EQ(saved.at(L"InputMinValueRGB"), 60);
  EXPECT_EQ(saved.at(L"InputMaxValueRGB"), 200);
  EXPECT_EQ(saved.at(L"OutputMinValueRGB"), 40);
  EXPECT_EQ(saved.at(L"OutputMaxValueRGB"), 255);
}

TEST_F(LevelsPageTest, ShowingAnotherChannelChangesNothingInTheElement) {
  CountedPage page;
  const HWND p = Show(page, L"InputMinValueB=33 InputGammaValueB=1.5 OutputMaxValueB=220");
  ShowChannel(p, 3);
  EXPECT_EQ(page.commits, 0);
  const Page::ChannelLevels blue{33, 255, 0, 220, 1.5f};
  EXPECT_EQ(page.GetLevels().shown, blue);
  ShowChannel(p, 1);
  EXPECT_EQ(page.commits, 0);
  EXPECT_EQ(page.GetLevels().shown, (Page::ChannelLevels{0, 255, 0, 255, 1.0f}));
}

// Turning the correction on takes the input points from the histogram and the output points
// from the colours; turning it off brings back the manual levels, the shown ones included,
// even after a clip percentage recomputed the automatic points.
TEST_F(LevelsPageTest, TheAutomaticCorrectionGivesBackTheManualLevels) {
  // Every level from 12 to 240 in the red channel, 100 in green and blue.
  const HIMAGE source = KIMCreateImage(229, 4, 24);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 229; ++x) {
      BYTE* p = KIMGetBits(source) + y * KIMGetScanBytes(source) + 3 * x;
      p[0] = p[1] = 100;
      p[2] = static_cast<BYTE>(12 + x);
    }
  }
  CountedPage page;
  const HWND p = Show(page, L"ColorShadows=1056816 ColorHighlights=12636384 AutoMethod=1");
  page.OnSourceImage(source, 0, 0, nullptr);
  ShowChannel(p, 1);
  Type(p, Page::kInputBlackId, L"20");
  Type(p, Page::kGammaId, L"1.4");
  Type(p, Page::kOutputWhiteId, L"230");
  const Page::LevelValues manual = page.GetLevels();
  EXPECT_EQ(manual.shown, (Page::ChannelLevels{20, 255, 0, 230, 1.4f}));
  const int before = page.commits;
  Check(p, Page::kAutoId, true);
  EXPECT_EQ(page.commits, before + 1);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(p, Page::kInputSliderId)));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(p, Page::kMethodChannelId)));
  const Page::LevelValues automatic = page.GetLevels();
  const Page::ChannelLevels& red = automatic.channel[0];
  EXPECT_GE(red.inputBlack, 12);
  EXPECT_LE(red.inputBlack, 14);
  EXPECT_GE(red.inputWhite, 238);
  EXPECT_LE(red.inputWhite, 240);
  EXPECT_EQ(red.outputBlack, 0x30);
  EXPECT_EQ(red.outputWhite, 0xE0);
  EXPECT_EQ(automatic.channel[2].outputBlack, 0x10);
  EXPECT_EQ(automatic.channel[2].outputWhite, 0xC0);
  EXPECT_EQ(automatic.channel[Page::kComposite], (Page::ChannelLevels{0, 255, 0, 255, 1.0f}));
  EXPECT_EQ(automatic.channel[1].inputBlack, 100) << "each channel has its own points";
  // All channels together: one pair of points for red, green and blue.
  Check(p, Page::kMethodCommonId, true);
  const Page::LevelValues common = page.GetLevels();
  EXPECT_EQ(common.channel[0].inputBlack, common.channel[1].inputBlack);
  EXPECT_EQ(common.channel[1].inputWhite, common.channel[2].inputWhite);
  EXPECT_LT(common.channel[0].inputBlack, 100);
  Check(p, Page::kMethodChannelId, true);
  EXPECT_EQ(page.GetLevels(), automatic);
  Type(p, Page::kClipShadowsId, L"9");
  EXPECT_GT(page.GetLevels().channel[0].inputBlack, red.inputBlack) << "a larger clip moves the black point";
  Check(p, Page::kAutoId, false);
  EXPECT_EQ(page.GetLevels(), manual);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(p, Page::kInputSliderId)));
  sheet_.reset();
  KIMDeleteImage(source);
}

TEST_F(LevelsPageTest, ChosenAndPickedColoursGiveTheOutputPoints) {
  CountedPage page;
  const HWND p = Show(page);
  auto* button = static_cast<CExtColorButton*>(CWnd::FromHandle(::GetDlgItem(p, Page::kHighlightsId)));
  ASSERT_NE(button, nullptr);
  button->SetColor(RGB(128, 192, 255));
  ::SendMessageW(p, WM_KLU_COLORCHOSEN, Page::kHighlightsId, 0);
  EXPECT_EQ(page.commits, 1);
  const auto saved = Saved(page, {L"OutputMaxValueR", L"OutputMaxValueG", L"OutputMaxValueB", L"OutputMaxValueRGB",
                                  L"ColorHighlights"});
  EXPECT_EQ(saved.at(L"OutputMaxValueR"), 128);
  EXPECT_EQ(saved.at(L"OutputMaxValueG"), 192);
  EXPECT_EQ(saved.at(L"OutputMaxValueB"), 255);
  EXPECT_EQ(saved.at(L"OutputMaxValueRGB"), 255);
  EXPECT_EQ(saved.at(L"ColorHighlights"), static_cast<float>(RGB(128, 192, 255)));
  // A colour picked in the preview while the shadow button picks gives the output black points.
  ::SendMessageW(p, WM_KLU_PICKSTARTED, Page::kShadowsId, 0);
  ::SendMessageW(p, CFilterPage2::kPickedColourMessage, RGB(10, 20, 30), 0);
  EXPECT_EQ(page.commits, 2);
  ::SendMessageW(p, WM_KLU_PICKENDED, Page::kShadowsId, 0);
  ::SendMessageW(p, CFilterPage2::kPickedColourMessage, RGB(90, 90, 90), 0);
  EXPECT_EQ(page.commits, 2) << "picking ended";
  const auto picked = Saved(page, {L"OutputMinValueR", L"OutputMinValueG", L"OutputMinValueB", L"ColorShadows"});
  EXPECT_EQ(picked.at(L"OutputMinValueR"), 10);
  EXPECT_EQ(picked.at(L"OutputMinValueG"), 20);
  EXPECT_EQ(picked.at(L"OutputMinValueB"), 30);
  EXPECT_EQ(picked.at(L"ColorShadows"), static_cast<float>(RGB(10, 20, 30)));
}

// A load that fits starts from identity levels but keeps the automatic settings, the colours
// and the clips; stored values out of range come in at the nearest end.
TEST_F(LevelsPageTest, LoadsThatFitAndOutOfRangeValues) {
  const std::wstring stored =
      L"AutoCorrection=1 AutoMethod=1 ColorShadows=2105376 ClipShadows=2.5 ClipHighlights=30 "
      L"InputMinValueRGB=50 InputMaxValueR=400 InputGammaValueG=20";
  CountedPage fitted;
  Show(fitted, stored, 1);
  auto saved = Saved(fitted, {L"AutoCorrection", L"AutoMethod", L"ColorShadows", L"ClipShadows", L"ClipHighlights",
                              L"InputMinValueRGB", L"InputMaxValueR", L"InputGammaValueG"});
  EXPECT_EQ(saved.at(L"AutoCorrection"), 1);
  EXPECT_EQ(saved.at(L"AutoMethod"), 1);
  EXPECT_EQ(saved.at(L"ColorShadows"), 0x202020);
  EXPECT_FLOAT_EQ(saved.at(L"ClipShadows"), 2.5f);
  EXPECT_FLOAT_EQ(saved.at(L"ClipHighlights"), 9.9f);
  EXPECT_EQ(saved.at(L"InputMinValueRGB"), 0);
  EXPECT_EQ(saved.at(L"InputMaxValueR"), 255);
  EXPECT_FLOAT_EQ(saved.at(L"InputGammaValueG"), 1.0f);
  EXPECT_EQ(fitted.commits, 0);
  sheet_.reset();
  CountedPage loaded;
  Show(loaded, stored);
  saved = Saved(loaded, {L"InputMinValueRGB", L"InputMaxValueR", L"InputGammaValueG"});
  EXPECT_EQ(saved.at(L"InputMinValueRGB"), 50);
  EXPECT_EQ(saved.at(L"InputMaxValueR"), 255);
  EXPECT_FLOAT_EQ(saved.at(L"InputGammaValueG"), 9.99f);
}

// The histogram the page shows of the current file counts each level of each channel as
// ImageMagick's histogram of the same file does.
TEST_F(LevelsPageTest, TheHistogramCountsTheFileAsImageMagickDoes) {
  const fs::path photo = MakePhoto(dir_ / "photo.png", "40x30", "plasma:", {"-depth", "8"});
  CountedPage page;
  Show(page);
  const int selectors[] = {1, 2, 4};
  tone_pages_test::ExpectHistogramsOf(
      page, photo, [&page, &selectors](int c) { return page.Histogram().GetChannelTable(selectors[c]); });
}

// Levels typed into the page reach the file as ImageMagick's levels of the same points; the
// automatic correction over each channel as its contrast stretch with the same clips.
TEST_F(LevelsPageTest, ChainsSetThroughThePageAgreeWithImageMagick) {
  const fs::path photo = MakePhoto(dir_ / "photo.png", "96x64", "plasma:", {"-seed", "11"});
  const struct {
    const char* name;
    std::vector<std::pair<int, std::wstring>> typed;
    bool automatic;
    std::vector<std::string> magick;
    int tolerance;
  } cases[] = {
      {"input points", {{Page::kInputBlackId, L"30"}, {Page::kInputWhiteId, L"220"}}, false,
       {"-level", "11.764706%,86.27451%"}, 1},
      // The 8-bit table rounds twice with a gamma (the stretched input, then the curve).
      {"gamma", {{Page::kInputBlackId, L"30"}, {Page::kGammaId, L"1.6"}, {Page::kInputWhiteId, L"220"}}, false,
       {"-level", "11.764706%,86.27451%,1.6"}, 2},
      {"output points", {{Page::kOutputBlackId, L"20"}, {Page::kOutputWhiteId, L"200"}}, false,
       {"+level", "7.843137%,78.431373%"}, 1},
      {"automatic", {}, true, {"-channel", "RGB", "-contrast-stretch", "0.5%x0.5%"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = kelvo::test::MakeTempDir("out");
    CountedPage page;
    const HWND p = Show(page, L"AutoMethod=1 | Path PPFolderR=1 PPFolder=" + Wide(out));
    for (const auto& [id, value] : c.typed) Type(p, id, value);
    if (c.automatic) {
      const HIMAGE source = Load(photo);
      page.OnSourceImage(source, 0, 0, nullptr);
      Check(p, Page::kAutoId, true);
      page.OnSourceImage(0, 0, 0, nullptr);
      KIMDeleteImage(source);
    }
    page.SaveToElement(&queue_, 0);
    sheet_.reset();
    ASSERT_EQ(RunChainOverFiles(queue_, {Wide(photo)}).saveResults, std::vector<int>{1});
    const int difference = tone_pages_test::DifferenceFromMagick(out / "photo.png", photo, c.magick, dir_);
    EXPECT_GE(difference, 0);
    EXPECT_LE(difference, c.tolerance);
  }
}
