// SPDX-License-Identifier: GPL-3.0-or-later
// The HDR wizard. Its arithmetic as tables: the insertion a drag makes, the fitting of a picture
// into a frame, the sliders' percentages, the blurs in pixels, the zoom steps and the view
// centre kept across a zoom. Its exposure set over photos ImageMagick makes from one 16-bit
// scene (a quarter, the scene, four times it, clipped to 8 bits): the mean luminance against
// ImageMagick's, the order by brightness, the alignment copies brightened to the reference. And
// the sheet on the headless host: counts and sizes keep the image page with their texts, the
// order page shows the exposures darkest first and a drag reorders them, a revisit sorts again,
// two photos leave the dark slot empty and the lights group grey, a moved exposure is moved
// back and the set cut to the area it shares, the points page aligns a bracket two stops each
// side of a moved smooth scene within a pixel, the blend page pans, marks blow-outs, shows and hides its
// histogram, keeps its switches, counts its progress steps and comes back to its defaults,
// Next on it blends the photos at full size as the engine blends the files, and a failed save
// or a refused editor keeps the wizard with its result.
#include "klu/wizards/align/hdr_wizard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "kba/kim.h"
#include "kba/kim_blowouts.h"
#include "kba/kim_codecs.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_loading.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "klu/browser/buttons/bitmap_button.h"
#include "klu/dialogs/format_select/format_select_dialog.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/tests/canvas.h"
#include "klu/wizards/panorama_wizard/tests/panorama_view_fixture.h"
#include "platform/com/unknown.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/property_sheet.h"
#include "platform/win/text.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;
using imageops_test::RunTool;
using imageops_test::Sample;
using panorama_view_test::AnswerNextBox;
constexpr wchar_t kKey[] = L"Dialogs\\HDR";

TEST(HDRArithmetic, ADragInsertsTheFrameAndShiftsTheOthers) {
  struct Case {
    int source, target;
    std::array<int, kHDRSlots> order;
  };
  for (const Case& c : {Case{2, 0, {2, 0, 1}}, Case{0, 2, {1, 2, 0}}, Case{0, 1, {1, 0, 2}}, Case{1, 1, {0, 1, 2}},
                        Case{-1, 1, {0, 1, 2}}, Case{1, -1, {0, 1, 2}}})
    EXPECT_EQ(DragOrder(c.source, c.target), c.order) << c.source << " onto " << c.target;
}

TEST(HDRArithmetic, APictureIsFittedIntoItsFrame) {
  struct Case {
    int cw, ch, pw, ph;
    LONG w, h;
  };
  for (const Case& c : {Case{100, 100, 80, 60, 80, 60}, Case{100, 100, 400, 200, 100, 50},
                        Case{100, 100, 200, 400, 50, 100}, Case{100, 100, 300, 300, 100, 100},
                        Case{100, 100, 0, 0, 0, 0}}) {
    const SIZE fitted = FitPictureSize(c.cw, c.ch, c.pw, c.ph);
    EXPECT_EQ(fitted.cx, c.w) << c.pw << "x" << c.ph;
    EXPECT_EQ(fitted.cy, c.h) << c.pw << "x" << c.ph;
  }
}

TEST(HDRArithmetic, SlidersShowTheirSettingsAsPercentages) {
  struct Case {
    size_t slider;
    int percent, setting;
  };
  // The lights threshold runs against its value; the blurs start at 1 percent.
  for (const Case& c : {Case{0, 0, 255}, Case{0, 100, 60}, Case{0, 50, 158}, Case{2, 1, 2}, Case{2, 100, 100},
                        Case{1, 70, 105}, Case{3, 100, 255}, Case{4, 40, 72}, Case{8, 37, 37}}) {
    const HDRSettingSlider& s = kHDRSettingSliders[c.slider];
    EXPECT_EQ(HDRSettingFromPercent(s, c.percent), c.setting) << s.name << " " << c.percent;
    EXPECT_EQ(HDRPercentFromSetting(s, c.setting), c.percent) << s.name << " " << c.setting;
  }
}

TEST(HDRArithmetic, BlursBecomePixelsOfTheDiagonal) {
  EXPECT_EQ(HDRBlurDiameterPixels(31, 3000, 2000), 111);
  EXPECT_EQ(HDRBlurDiameterPixels(31, 20, 10), 1) << "at least one pixel";
  HDRBlendSettings settings;
  settings.SetDefaults();
  settings.ShadowsBlurDiameter = 2;
  // The engine reads radii: half the diameter, at least 1.
  const HDRBlendSettings full = settings.ForPictureSize(3000, 2000);
  EXPECT_EQ(full.LightsBlurDiameter, 55);
  EXPECT_EQ(full.ShadowsBlurDiameter, 3);
  EXPECT_EQ(full.LightsTreshold, settings.LightsTreshold);
  EXPECT_EQ(settings.ForPictureSize(20, 10).LightsBlurDiameter, 1);
}

TEST(HDRArithmetic, ZoomStepsStopAtOneAndAtHalfTheFit) {
  EXPECT_FLOAT_EQ(HDRZoomIn(0.4f), 0.5f);
  EXPECT_FLOAT_EQ(HDRZoomIn(0.9f), 1.0f) << "1.125 is limited to 1";
  EXPECT_FLOAT_EQ(HDRZoomIn(0.795f), 1.0f) << "0.99375 snaps to 1";
  EXPECT_FLOAT_EQ(HDRZoomIn(1.0f), 1.0f);
  EXPECT_FLOAT_EQ(HDRZoomIn(2.0f), 2.0f);
  EXPECT_FLOAT_EQ(HDRZoomOut(0.4f, 0.4f), 0.32f);
  EXPECT_FLOAT_EQ(HDRZoomOut(0.2f, 0.4f), 0.2f) << "half the fit zoom stops";
  EXPECT_FLOAT_EQ(HDRZoomOut(1.25f, 0.4f), 1.0f);
}

TEST(HDRArithmetic, TheViewCentreStaysAcrossAZoom) {
  struct Case {
    int full, window, pan;
    float z0, z;
    int expected;
  };
  for (const Case& c : {Case{1000, 200, 0, 0.2f, 1.0f, 400},     // whole at z0: the picture's middle
                        Case{1000, 200, 300, 1.0f, 0.5f, 100},   // column 400 kept
                        Case{1000, 200, 0, 1.0f, 0.5f, 0},       // column 100 would start left of 0
                        Case{1000, 200, 800, 1.0f, 1.0f, 800},   // at the right end
                        Case{1000, 600, 100, 1.0f, 0.5f, 0}}) {  // the zoomed picture fits
    EXPECT_EQ(HDRRecentre(c.full, c.window, c.pan, c.z0, c.z), c.expected) << c.pan << " at " << c.z;
  }
}

class HDRWizardTest : public ShellDialogTest {
 protected:
  HDRWizardTest() : ShellDialogTest("Software\\KelvoHDRWizardTest") {}
  static void SetUpTestSuite() {
    dir_ = new fs::path(kelvo::test::MakeTempDir("hdr_wizard"));
    const std::string scene = (*dir_ / "scene.png").string();
    RunTool({"convert", "-seed", "7", "-size", "600x400", "plasma:fractal", "-seed", "3", "-attenuate", "1.5", "+noise",
             "Gaussian", "-depth", "16", scene});
    // A smooth scene without noise: few corners, and wide areas of slow change.
    RunTool({"convert", "-seed", "7", "-size", "900x600", "plasma:fractal", "-blur", "0x2", "-depth", "16",
             (*dir_ / "smooth.png").string()});
  }
  static void TearDownTestSuite() { delete dir_; }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ShellDialogTest::SetUp());
    ASSERT_EQ(KdaInit(), 1);
    context_ = KdaContextCreate_V6W(0, 0);
  }
  void TearDown() override {
    folder_.Reset();
    if (context_ != nullptr) KdaContextClose(context_);
    KdaDone();
    ShellDialogTest::TearDown();
  }

  // One exposure: the scene times the factor ("small" for a reduced copy), moved first by
  // (dx, dy) pixels, x to the right and y down.
  struct Exposure {
    std::string file, factor;
    int dx = 0, dy = 0;
  };

  // A folder of exposures of the scene (or of another scene of the suite's folder), each made by
  // ImageMagick.
  fs::path Exposures(const std::string& name, const std::vector<Exposure>& files,
                     const std::string& scene = "scene.png") {
    const fs::path folder = *dir_ / name;
    fs::create_directories(folder);
    for (const Exposure& e : files) {
      std::vector<std::string> arguments{"convert", (*dir_ / scene).string()};
      if (e.dx != 0 || e.dy != 0)
        arguments.insert(arguments.end(), {"-virtual-pixel", "white", "-distort", "SRT",
                                           "300.5,200.5 1 0 " + std::to_string(300.5 + e.dx) + "," +
                                               std::to_string(200.5 + e.dy)});
      if (e.factor == "small")
        arguments.insert(arguments.end(), {"-resize", "300x200!"});
      else
        arguments.insert(arguments.end(), {"-evaluate", "multiply", e.factor});
      arguments.insert(arguments.end(), {"-depth", "8", (folder / e.file).string()});
      RunTool(arguments);
    }
    IUnknown* handle = KdaFolderOpenFromPathW(context_, kp::Utf8ToWide(folder.string()).c_str());
    EXPECT_NE(handle, nullptr);
    KdaFolderForceRescan(handle);
    handle->QueryInterface(IID_IKdaFolder, folder_.PutVoid());
    KdaFolderClose(handle);
    folder_->CheckForEvents();
    return folder;
  }

  static std::string Name(const wchar_t* path) { return fs::path(kp::WideToUtf8(path)).filename().string(); }

  static fs::path* dir_;
  tagKdaContext* context_ = nullptr;
  kp::ComPtr<IKdaFolder> folder_;
};

fs::path* HDRWizardTest::dir_ = nullptr;

// True on that page; else the sheet is cancelled, so that no test waits on it.
bool OnPage(CHDRSheet& sheet, CPropertyPage* page) {
  EXPECT_EQ(sheet.GetPageIndex(page), sheet.GetActiveIndex());
  if (sheet.GetActivePage() == page) return true;
  sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
  return false;
}

// Next through the image, order and points pages; then the check on the blend page.
void ThroughToBlendPage(CHDRSheet& sheet, std::function<void(CHDRBlend&)> check) {
  host::WhenIdle([&sheet, check] {
    sheet.PressButton(PSBTN_NEXT);
    host::WhenIdle([&sheet, check] {
      sheet.PressButton(PSBTN_NEXT);
      host::WhenIdle([&sheet, check] {
        sheet.PressButton(PSBTN_NEXT);
        host::WhenIdle([&sheet, check] {
          if (OnPage(sheet, &sheet.m_createPage)) check(sheet.m_createPage);
        });
      });
    });
  });
}

TEST_F(HDRWizardTest, MeanLuminanceAgreesWithImageMagick) {
  const fs::path folder = Exposures("mean", {{"a.png", "1"}, {"b.png", "0.25"}});
  for (const char* name : {"a.png", "b.png"}) {
    const KimImageRef image(KIMLoadImageW(nullptr, kp::Utf8ToWide((folder / name).string()).c_str(), nullptr, 0, 0));
    ASSERT_TRUE(image.Get());
    const auto run = kelvo::test::RunProgram(
        "/usr/bin/env", {"convert", (folder / name).string(), "-colorspace", "Rec601Luma", "-format", "%[fx:255*mean]", "info:"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The integer sum of truncated pixels lies below the exact mean by less than one level.
    EXPECT_NEAR(MeanLuminance(image.Get()), std::atof(run.out.c_str()) - 0.5, 1.0) << name;
  }
}

TEST_F(HDRWizardTest, TheSetSortsByBrightnessAndBrightensTheAlignmentCopies) {
  const fs::path folder = Exposures("sort", {{"a.png", "4"}, {"b.png", "1"}, {"c.png", "0.25"}});
  CHDRData data;
  for (const char* name : {"a.png", "b.png", "c.png"})
    ASSERT_TRUE(data.AddImage(kp::Utf8ToWide((folder / name).string()).c_str(), nullptr, nullptr));
  data.MakeDisplayCopies(0.5f, 500, 500, 0, 0);
  EXPECT_EQ(KIMWidth(data.DisplayCopy(0)), 300);
  data.SortByBrightness();
  EXPECT_EQ(Name(data.GetPath(0)), "c.png");
  EXPECT_EQ(Name(data.GetPath(1)), "b.png");
  EXPECT_EQ(Name(data.GetPath(2)), "a.png");
  CWizardImageSet set;
  data.FillAlignList(&set);
  ASSERT_EQ(set.GetCount(), 3);
  EXPECT_EQ(Name(set.Path(0)), "b.png") << "the normal photo is the reference";
  EXPECT_EQ(Name(set.Path(1)), "c.png");
  EXPECT_EQ(Name(set.Path(2)), "a.png");
  HIMAGE reference = 0, small = 0, medium = 0, full = 0;
  set.GetWorkingImages(0, &reference, &medium, &full);
  for (int i = 1; i < 3; ++i) {
    set.GetWorkingImages(i, &small, &medium, &full);
    // Brought most of the way: the clipping at 0 and 255 holds some of the difference back.
    const int before = std::abs(MeanLuminance(data.Photo(i == 1 ? 0 : 2)) - MeanLuminance(reference));
    EXPECT_LT(std::abs(MeanLuminance(small) - MeanLuminance(reference)) * 3, before) << "copy " << i << " brightened";
    EXPECT_EQ(MeanLuminance(full), MeanLuminance(data.Photo(i == 1 ? 0 : 2))) << "the working copy stays";
  }
}

TEST_F(HDRWizardTest, EqualBrightnessKeepsTheTickedOrder) {
  const fs::path folder = Exposures("equal", {{"a.png", "1"}, {"b.png", "1"}, {"c.png", "1"}});
  CHDRData data;
  for (const char* name : {"b.png", "c.png", "a.png"})
    ASSERT_TRUE(data.AddImage(kp::Utf8ToWide((folder / name).string()).c_str(), nullptr, nullptr));
  data.MakeDisplayCopies(0.5f, 500, 500, 0, 0);
  data.SortByBrightness();
  EXPECT_EQ(Name(data.GetPath(0)) + Name(data.GetPath(1)) + Name(data.GetPath(2)), "b.pngc.pnga.png");
}

TEST_F(HDRWizardTest, CountsAndSizesOutsideTheRulesKeepTheImagePage) {
  Exposures("rules", {{"a.png", "1"}, {"b.png", "4"}, {"c.png", "0.25"}, {"d.png", "small"}});
  CHDRSheet sheet(nullptr, kKey, 7, context_, folder_.Get());
  std::wstring many, sizes;
  host::WhenIdle([&] {
    EXPECT_EQ(4, sheet.m_selectPage.GetImageCount());
    AnswerNextBox(&many);
    sheet.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      EXPECT_EQ(&sheet.m_selectPage, sheet.GetActivePage());
      sheet.m_selectPage.List().SetItemCheck(1, 0);
      sheet.m_selectPage.List().SetItemCheck(2, 0);
      AnswerNextBox(&sizes);
      sheet.PressButton(PSBTN_NEXT);
      host::WhenIdle([&] {
        EXPECT_EQ(&sheet.m_selectPage, sheet.GetActivePage());
        EXPECT_EQ(sheet.m_data.Count(), 0);
        sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
      });
    });
  });
  ASSERT_NE(-1, sheet.DoModal());
  EXPECT_EQ(LoadText(30690), many);
  EXPECT_EQ(LoadText(30691), sizes);
}

// a is bright, b normal, c dark: the order page shows c, b, a; dragging the third frame onto
// the first and going on makes a the dark photo; back there the frames are sorted again.
TEST_F(HDRWizardTest, ADragReordersTheExposuresAndARevisitSortsThemAgain) {
  Exposures("drag", {{"a.png", "2"}, {"b.png", "1"}, {"c.png", "0.7"}});
  CHDRSheet sheet(nullptr, kKey, 7, context_, folder_.Get());
  const auto names = [&] {
    std::string shown;
    for (UINT id : CHDRImageOrder::kNameIds) {
      wchar_t text[260] = {};
      ::GetDlgItemTextW(sheet.m_orderPage.m_hWnd, id, text, 260);
      shown += kp::WideToUtf8(text) + " ";
    }
    return shown;
  };
  host::WhenIdle([&] {
    sheet.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      if (!OnPage(sheet, &sheet.m_orderPage)) return;
      EXPECT_EQ(names(), "c.png b.png a.png ");
      sheet.m_orderPage.MoveFrame(2, 0);
      EXPECT_EQ(names(), "a.png c.png b.png ");
      sheet.PressButton(PSBTN_NEXT);
      host::WhenIdle([&] {
        EXPECT_EQ(Name(sheet.m_data.GetPath(0)), "a.png") << "the drag made the bright photo the dark one";
        EXPECT_EQ(Name(sheet.m_imageSet.Path(0)), "c.png") << "the normal slot leads the alignment";
        sheet.PressButton(PSBTN_BACK);
        host::WhenIdle([&] {
          EXPECT_EQ(names(), "c.png b.png a.png ") << "a revisit sorts again";
          sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
        });
      });
    });
  });
  ASSERT_NE(-1, sheet.DoModal());
}

// The exposures line up, so the points page passes them on; the blend page zooms in by a step,
// greys the histogram button while the photos overflow the preview, and Next blends the photos
// at full size.
TEST_F(HDRWizardTest, TheWizardBlendsTheExposuresAtFullSizeAsTheEngineBlendsTheFiles) {
  const fs::path folder = Exposures("three", {{"a.png", "2"}, {"b.png", "1"}, {"c.png", "0.7"}});
  CHDRSheet sheet(nullptr, kKey, 7, context_, folder_.Get());
  float fitZoom = 0, zoomedIn = 0;
  ThroughToBlendPage(sheet, [&](CHDRBlend& page) {
    EXPECT_TRUE(page.Preview().ResultImage() != 0);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, CHDRBlend::kLightsIds[1])));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, CHDRBlend::kShadowsIds[1])));
    fitZoom = page.Zoom();
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(CHDRBlend::kZoomInId, BN_CLICKED), 0);
    zoomedIn = page.Zoom();
    // At actual size the photos overflow the preview: no histogram until fitted again.
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(CHDRBlend::kActualId, BN_CLICKED), 0);
    EXPECT_FLOAT_EQ(page.Zoom(), 1.0f);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, CHDRBlend::kHistogramId)));
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(CHDRBlend::kFitId, BN_CLICKED), 0);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, CHDRBlend::kHistogramId)));
    EXPECT_FLOAT_EQ(page.Zoom(), fitZoom);
    sheet.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      OnPage(sheet, &sheet.m_finishPage);
      sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
  });
  // The blend of the files, read here, with the page's settings at full size; the sheet still
  // holds its result until it is destroyed.
  HIMAGE files[3] = {};
  const char* order[3] = {"c.png", "b.png", "a.png"};
  for (int i = 0; i < 3; ++i)
    files[i] = KIMLoadImageW(nullptr, kp::Utf8ToWide((folder / order[i]).string()).c_str(), nullptr, 0,
                             static_cast<int>(KIMLOAD_16BIT));
  const KimImageRef dark(files[0]), normal(files[1]), bright(files[2]);
  ASSERT_NE(-1, sheet.DoModal());
  EXPECT_FLOAT_EQ(zoomedIn, fitZoom * 1.25f);
  const HIMAGE result = sheet.m_imageSet.GetResultImage();
  ASSERT_TRUE(result != 0);
  EXPECT_EQ(KIMWidth(result), 600);
  EXPECT_EQ(KIMHeight(result), 400);
  HDRExposures exposures;
  exposures.Set(dark.Get(), normal.Get(), bright.Get());
  const KimImageRef expected(exposures.Blend(sheet.m_createPage.Settings().ForPictureSize(600, 400), nullptr, nullptr));
  ASSERT_TRUE(expected.Get());
  ASSERT_EQ(KIMGetScanBytes(expected.Get()), KIMGetScanBytes(result));
  EXPECT_EQ(0, std::memcmp(KIMGetBits(expected.Get()), KIMGetBits(result),
                           static_cast<size_t>(KIMGetScanBytes(result)) * KIMHeight(result)));
}

// The mean difference of a block of the first picture at (x, y) from the second's at
// (x + dx, y + dy), top-down coordinates, over the blue, green and red bytes.
double BlockDifference(HIMAGE first, HIMAGE second, int x, int y, int dx, int dy) {
  const auto pixel = [](HIMAGE image, int px, int py) {
    return KIMGetBits(image) + static_cast<size_t>(KIMHeight(image) - 1 - py) * KIMGetScanBytes(image) + 3 * px;
  };
  double sum = 0;
  for (int j = 0; j < 40; ++j)
    for (int i = 0; i < 40; ++i)
      for (int c = 0; c < 3; ++c) sum += std::abs(pixel(first, x + i, y + j)[c] - pixel(second, x + i + dx, y + j + dy)[c]);
  return sum / (40 * 40 * 3);
}

// The bright photo shows the scene 10 pixels right and 4 up: the points page measures that and
// the blend page blends the bright photo moved back onto the normal one, all three cut to the
// area they share, which reaches the bottom edge: from row 4 down and 10 columns short.
TEST_F(HDRWizardTest, AShiftedExposureIsMovedOntoTheNormalOne) {
  const fs::path folder = Exposures("shifted", {{"a.png", "2", 10, -4}, {"b.png", "1"}, {"c.png", "0.7"}});
  CHDRSheet sheet(nullptr, kKey, 7, context_, folder_.Get());
  double moved = -1, still = -1;
  std::vector<std::string> sizes;
  const KimImageRef file(KIMLoadImageW(nullptr, kp::Utf8ToWide((folder / "a.png").string()).c_str(), nullptr, 0, 0));
  ASSERT_TRUE(file.Get());
  ThroughToBlendPage(sheet, [&](CHDRBlend&) {
    const HIMAGE bright = sheet.m_data.Photo(2);
    moved = BlockDifference(bright, file.Get(), 200, 150, 10, 0);
    still = BlockDifference(bright, file.Get(), 200, 150, 0, 4);
    for (int i = 0; i < 3; ++i)
      sizes.push_back(std::to_string(KIMWidth(sheet.m_data.Photo(i))) + "x" +
                      std::to_string(KIMHeight(sheet.m_data.Photo(i))));
    sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_NE(-1, sheet.DoModal());
  EXPECT_LT(moved, 2.0) << "the aligned photo is the file moved back";
  EXPECT_GT(still, 10.0) << "and no longer the file as it was";
  EXPECT_EQ(sizes, (std::vector<std::string>{"590x396", "590x396", "590x396"}));
}

// A common bracket two stops each side of the smooth scene: a quarter of it moved 7 pixels left
// and 5 down, the scene, and four times it moved 9 right and 6 up. The points page aligns the
// photos on its own and Next leads on to the blend page; the moves found are the moves made
// within a pixel, although the dark photo holds the scene in a quarter of the levels and the
// bright one is white wherever the scene is brighter than a quarter.
TEST_F(HDRWizardTest, ABracketOfTwoStopsEachSideAlignsWithinAPixel) {
  Exposures("bracket", {{"dark.png", "0.25", -7, 5}, {"normal.png", "1"}, {"bright.png", "4", 9, -6}}, "smooth.png");
  CHDRSheet sheet(nullptr, kKey, 7, context_, folder_.Get());
  bool blending = false;
  ThroughToBlendPage(sheet, [&](CHDRBlend&) {
    blending = true;
    sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_NE(-1, sheet.DoModal());
  EXPECT_TRUE(blending) << "Next left the points page";
  const CWizardImageSet& set = sheet.m_imageSet;
  ASSERT_EQ(set.GetCount(), 3);
  EXPECT_EQ(Name(set.Path(1)), "dark.png");
  HIMAGE medium = 0;
  set.GetWorkingImages(0, nullptr, &medium, nullptr);
  const double k = 900.0 / KIMWidth(medium);
  const struct {
    int entry, dx, dy;
  } moves[] = {{1, -7, 5}, {2, 9, -6}};
  for (const auto& m : moves) {
    EXPECT_FALSE(set.IsFailed(m.entry)) << "photo " << m.entry;
    double sx = 0, sy = 0, degrees = 0;
    set.GetTransform(m.entry, &sx, &sy, &degrees);
    EXPECT_NEAR(sx * k, -m.dx, 1.0) << "photo " << m.entry;
    EXPECT_NEAR(sy * k, -m.dy, 1.0) << "photo " << m.entry;
    EXPECT_NEAR(degrees, 0, 0.2) << "photo " << m.entry;
  }
}

// The suite's slider of the page over that placeholder.
CExtSliderCtrl* Slider(CHDRBlend& page, UINT id) {
  const HWND placeholder = ::GetDlgItem(page.m_hWnd, id);
  return dynamic_cast<CExtSliderCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(placeholder, static_cast<int>(id))));
}

int ProgressTop(CExtWizard& sheet) {
  int lower = 0, upper = 0;
  sheet.GetProgressBar().GetRange(lower, upper);
  return upper;
}

void Click(CWnd& page, UINT id) { ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

bool Checked(CWnd& page, UINT id) {
  const auto* button = dynamic_cast<CKBitmapButton*>(CWnd::FromHandlePermanent(::GetDlgItem(page.m_hWnd, id)));
  return button != nullptr && button->GetCheck() != 0;
}

// At actual size the photos overflow the preview. A press and release without a move only
// repaints; a drag moves the view with the mouse over the unblended normal photo, and the
// release blends the view at its new place.
TEST_F(HDRWizardTest, APanFollowsTheMouseAndOnlyAMovedViewIsBlendedAgain) {
  Exposures("pan", {{"a.png", "2"}, {"b.png", "1"}, {"c.png", "0.7"}});
  CHDRSheet sheet(nullptr, kKey, 7, context_, folder_.Get());
  ThroughToBlendPage(sheet, [&](CHDRBlend& page) {
    Click(page, CHDRBlend::kActualId);
    CHDRPreview& preview = page.Preview();
    const HWND view = preview.m_hWnd;
    const HIMAGE before = preview.ResultImage();
    ::SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 50));
    ::SendMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(60, 50));
    EXPECT_EQ(preview.ResultImage(), before) << "the same view is not blended again";
    ::SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 50));
    const POINT start = preview.PanOffset();
    ::SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 45));
    const POINT moved = preview.PanOffset();
    EXPECT_EQ(moved.x, start.x + 10) << "the picture follows the mouse";
    EXPECT_EQ(moved.y, start.y + 5);
    EXPECT_EQ(preview.ResultImage(), before) << "nothing is blended while dragging";
    ::SendMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(50, 45));
    EXPECT_NE(preview.ResultImage(), before) << "the moved view is blended";
    const HIMAGE shown = sheet.m_data.DisplayCopy(1);
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(Sample(shown, 0, 0, c), Sample(sheet.m_data.Photo(1), moved.x, moved.y, c)) << "from the new place";
    sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_NE(-1, sheet.DoModal());
}

// Without a dark photo the normal photo's white stays white in the blend: the blow-out button
// paints the preview as KIMDetectBlowOuts marks the blend under the program's blow-out options,
// and a second click paints the blend itself again.
TEST_F(HDRWizardTest, TheBlowOutButtonMarksTheClippedPartsOfThePreview) {
  Exposures("blown", {{"a.png", "4"}, {"b.png", "2"}});
  CHDRSheet sheet(nullptr, kKey, 7, context_, folder_.Get());
  ThroughToBlendPage(sheet, [&](CHDRBlend& page) {
    CHDRPreview& preview = page.Preview();
    const HIMAGE result = preview.ResultImage();
    ASSERT_TRUE(result != 0);
    const CKluCoordinator* options = GetCoordinator();
    const KimImageRef marked(KIMDetectBlowOuts(result, options ? options->GetBlowoutsDecolorize() : 1,
                                               options ? options->GetBlowoutsShowUnderExposure() : 1,
                                               options ? options->GetBlowoutsShowInChannels() : 1));
    ASSERT_TRUE(marked.Get());
    POINT white{-1, -1}, middle{-1, -1};
    for (int y = 0; y < KIMHeight(result); ++y) {
      for (int x = 0; x < KIMWidth(result); ++x) {
        const int r = Sample(result, x, y, 0), g = Sample(result, x, y, 1), b = Sample(result, x, y, 2);
        if (r == 255 && g == 255 && b == 255) white = {x, y};
        if (std::abs(r - 128) < 30 && std::abs(g - 128) < 30 && std::abs(b - 128) < 30) middle = {x, y};
      }
    }
    ASSERT_GE(white.x, 0) << "the blend keeps some white";
    ASSERT_GE(middle.x, 0);
    const int left = std::max(0, (preview.ClientWidth() - KIMWidth(result)) / 2);
    const int top = std::max(0, (preview.ClientHeight() - KIMHeight(result)) / 2);
    const auto painted = [&](POINT at) {
      klu_test::Canvas canvas(preview.ClientWidth(), preview.ClientHeight());
      ::SendMessageW(preview.m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
      return canvas.At(left + at.x, top + at.y);
    };
    const auto colour = [](HIMAGE image, POINT at) {
      return RGB(Sample(image, at.x, at.y, 0), Sample(image, at.x, at.y, 1), Sample(image, at.x, at.y, 2));
    };
    EXPECT_NE(colour(marked.Get(), white), RGB(255, 255, 255)) << "the white is one to mark";
    for (const POINT at : {white, middle}) EXPECT_EQ(painted(at), colour(result, at)) << "the blend itself";
    Click(page, CHDRBlend::kBlowOutId);
    EXPECT_TRUE(Checked(page, CHDRBlend::kBlowOutId));
    for (const POINT at : {white, middle}) EXPECT_EQ(painted(at), colour(marked.Get(), at)) << "the blend marked";
    Click(page, CHDRBlend::kBlowOutId);
    EXPECT_FALSE(Checked(page, CHDRBlend::kBlowOutId));
    EXPECT_EQ(painted(white), RGB(255, 255, 255)) << "the marks are off again";
    sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_NE(-1, sheet.DoModal());
}

// The histogram button shows the histogram over the preview and the histogram's own hide
// message takes it away; leaving the page keeps both switches under the wizard's key, and the
// next wizard starts with them on.
TEST_F(HDRWizardTest, TheHistogramComesAndGoesAndTheSwitchesAreKept) {
  Exposures("histogram", {{"a.png", "2"}, {"b.png", "1"}, {"c.png", "0.7"}});
  bool shown = false, hiddenAgain = false, checkedAgain = true;
  {
    CHDRSheet sheet(nullptr, kKey, 7, context_, folder_.Get());
    ThroughToBlendPage(sheet, [&](CHDRBlend& page) {
      const HWND histogram = ::GetWindow(page.Preview().m_hWnd, GW_CHILD);
      ASSERT_NE(histogram, nullptr);
      Click(page, CHDRBlend::kHistogramId);
      shown = ::IsWindowVisible(histogram) != FALSE;
      ::SendMessageW(page.Preview().m_hWnd, WM_HISTOGRAM_HIDE, 0, 0);
      hiddenAgain = ::IsWindowVisible(histogram) == FALSE;
      checkedAgain = Checked(page, CHDRBlend::kHistogramId);
      Click(page, CHDRBlend::kHistogramId);
      Click(page, CHDRBlend::kBlowOutId);
      sheet.PressButton(PSBTN_NEXT);
      host::WhenIdle([&] {
        OnPage(sheet, &sheet.m_finishPage);
        sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
      });
    });
    ASSERT_NE(-1, sheet.DoModal());
  }
  EXPECT_TRUE(shown);
  EXPECT_TRUE(hiddenAgain) << "the histogram's hide message";
  EXPECT_FALSE(checkedAgain);
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"ShowHistogram", -1, -1, 1, 0), 1);
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"ShowBlowOut", -1, -1, 1, 0), 1);
  bool startsShown = false, startsMarked = false;
  CHDRSheet sheet(nullptr, kKey, 7, context_, folder_.Get());
  ThroughToBlendPage(sheet, [&](CHDRBlend& page) {
    startsShown = ::IsWindowVisible(::GetWindow(page.Preview().m_hWnd, GW_CHILD)) != FALSE;
    startsMarked = Checked(page, CHDRBlend::kBlowOutId);
    sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_NE(-1, sheet.DoModal());
  EXPECT_TRUE(startsShown);
  EXPECT_TRUE(startsMarked);
}

// A slider change blends again with its setting; the progress bar runs over four steps without
// contrast and five with it; Defaults brings back the engine's settings, its sliders and four
// steps.
TEST_F(HDRWizardTest, SlidersBlendAgainTheProgressCountsTheStepsAndDefaultsComeBack) {
  Exposures("defaults", {{"a.png", "2"}, {"b.png", "1"}, {"c.png", "0.7"}});
  CHDRSheet sheet(nullptr, kKey, 7, context_, folder_.Get());
  ThroughToBlendPage(sheet, [&](CHDRBlend& page) {
    HDRBlendSettings defaults;
    defaults.SetDefaults();
    EXPECT_EQ(ProgressTop(sheet), 4) << "no contrast";
    CExtSliderCtrl* lights = Slider(page, kHDRSettingSliders[0].sliderId);
    CExtSliderCtrl* contrast = Slider(page, kHDRSettingSliders[8].sliderId);
    ASSERT_TRUE(lights != nullptr && contrast != nullptr);
    const HIMAGE before = page.Preview().ResultImage();
    lights->SetValue(0);
    EXPECT_EQ(page.Settings().LightsTreshold, 255);
    EXPECT_NE(page.Preview().ResultImage(), before) << "blended again";
    contrast->SetValue(37);
    EXPECT_EQ(page.Settings().Contrast, 37);
    EXPECT_EQ(ProgressTop(sheet), 5) << "the contrast step";
    EXPECT_EQ(sheet.GetProgressBar().GetPos(), 0) << "back to 0 after the blend";
    const HIMAGE changed = page.Preview().ResultImage();
    Click(page, CHDRBlend::kDefaultsId);
    EXPECT_EQ(page.Settings().LightsTreshold, defaults.LightsTreshold);
    EXPECT_EQ(page.Settings().Contrast, 0);
    const int shownPercent = HDRPercentFromSetting(kHDRSettingSliders[0], defaults.LightsTreshold);
    EXPECT_FLOAT_EQ(lights->GetValue(), static_cast<float>(shownPercent));
    EXPECT_FLOAT_EQ(contrast->GetValue(), 0);
    EXPECT_EQ(ProgressTop(sheet), 4);
    EXPECT_NE(page.Preview().ResultImage(), changed) << "the defaults are blended";
    sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_NE(-1, sheet.DoModal());
}

// Answers the modal windows of a save from the finish page until stopped: the save dialog with
// the path, the format dialog with OK, and each message box with OK, its text kept.
struct SaveAnswers {
  HWND sheet = nullptr;
  std::wstring path;
  std::vector<std::wstring> boxes;
  bool stop = false;
  void Next() {
    host::WhenIdle([this] {
      if (stop) return;
      const HWND active = ::GetActiveWindow();
      if (active != nullptr && active != sheet) {
        if (::GetDlgItem(active, kFileNameId) != nullptr) {
          ::SetDlgItemTextW(active, kFileNameId, path.c_str());
          ::SetFocus(::GetDlgItem(active, kFileNameId));
          ::SendDlgItemMessageW(active, IDOK, BM_CLICK, 0, 0);
        } else if (dynamic_cast<CFormatSelectDlg*>(CWnd::FromHandlePermanent(active)) != nullptr) {
          ::PostMessageW(active, WM_COMMAND, IDOK, 0);
        } else if (::GetDlgItem(active, 0xFFFF) != nullptr) {
          wchar_t line[512] = {};
          ::GetDlgItemTextW(active, 0xFFFF, line, 512);
          boxes.push_back(line);
          ::PostMessageW(active, WM_COMMAND, IDOK, 0);
        }
      }
      Next();
    });
  }
};

// A save that cannot write (no file can be made under /proc) shows message 30330 once and keeps
// the wizard on its finish page with the result; an editor that does not take the result (there
// is none here) keeps it too, without a message.
TEST_F(HDRWizardTest, AFailedSaveOrARefusedEditorKeepsTheWizardAndItsResult) {
  Exposures("unsaved", {{"a.png", "2"}, {"b.png", "1"}, {"c.png", "0.7"}});
  CHDRSheet sheet(nullptr, kKey, 7, context_, folder_.Get());
  SaveAnswers answers;
  bool keptAfterSave = false, keptAfterEditor = false;
  std::vector<std::wstring> afterEditor;
  ThroughToBlendPage(sheet, [&](CHDRBlend&) {
    sheet.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      if (!OnPage(sheet, &sheet.m_finishPage)) return;
      answers.sheet = sheet.m_hWnd;
      answers.path = L"/proc/kelvo_hdr.png";
      answers.Next();
      Click(sheet.m_finishPage, CHDRFinish::kSaveId);
      keptAfterSave = sheet.GetActivePage() == &sheet.m_finishPage && sheet.m_imageSet.GetResultImage() != 0;
      const size_t before = answers.boxes.size();
      Click(sheet.m_finishPage, CHDRFinish::kEditorId);
      afterEditor.assign(answers.boxes.begin() + static_cast<long>(before), answers.boxes.end());
      keptAfterEditor = sheet.GetActivePage() == &sheet.m_finishPage && sheet.m_imageSet.GetResultImage() != 0;
      answers.stop = true;
      sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
  });
  ASSERT_NE(-1, sheet.DoModal());
  EXPECT_EQ(answers.boxes, std::vector<std::wstring>{LoadText(30330)}) << "one message";
  EXPECT_TRUE(keptAfterSave);
  EXPECT_TRUE(afterEditor.empty());
  EXPECT_TRUE(keptAfterEditor);
}

TEST_F(HDRWizardTest, TwoPhotosLeaveTheDarkSlotEmptyAndTheLightsGroupGrey) {
  Exposures("two", {{"a.png", "2"}, {"b.png", "1"}});
  CHDRSheet sheet(nullptr, kKey, 7, context_, folder_.Get());
  host::WhenIdle([&] {
    sheet.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      EXPECT_EQ(sheet.m_data.Photo(0), HIMAGE{0});
      EXPECT_EQ(Name(sheet.m_data.GetPath(1)), "b.png") << "the darker photo is the normal one";
      EXPECT_EQ(Name(sheet.m_data.GetPath(2)), "a.png");
      sheet.PressButton(PSBTN_NEXT);
      host::WhenIdle([&] {
        sheet.PressButton(PSBTN_NEXT);
        host::WhenIdle([&] {
          CHDRBlend& page = sheet.m_createPage;
          if (!OnPage(sheet, &page)) return;
          EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, CHDRBlend::kLightsIds[1])));
          EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, CHDRBlend::kShadowsIds[1])));
          sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
        });
      });
    });
  });
  ASSERT_NE(-1, sheet.DoModal());
}

}  // namespace
