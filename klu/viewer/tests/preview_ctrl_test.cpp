// SPDX-License-Identifier: GPL-3.0-or-later
// The preview control on the headless host: which still images get a copy scaled to the
// window and what is then on screen (pixels read back from the window), transparent PNGs
// written by ImageMagick laid over the window colour, the loading and empty pictures, the
// deferred blank after Clear, records whose players do not exist yet, mouse messages handed to
// a target, and the histogram's visibility kept under the owner's key.
#include "klu/viewer/preview_ctrl.h"
#include "klu/viewer/slide_show_transition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kba/components.h"
#include "kba/kim.h"
#include "kba/kim_fills.h"
#include "kba/kim_blowouts.h"
#include "kba/kim_depth.h"
#include "kba/kim_loading.h"
#include "kba/kim_transparency.h"
#include "kba/object_packers.h"
#include "kba/orv_document.h"
#include "kba/orv_mapper.h"
#include "kba/orv_object.h"
#include "kba/orv_transport.h"
#include "kba/orv_view.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/language_module.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"
#include "tests/support/started_page_engine.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

constexpr int kClientWidth = 200, kClientHeight = 100;
constexpr POINT kPlace{30, 40};

// An image of one colour: 24 bits filled, other depths converted from that by the bitmap
// core (8-bit grey with `grey`, palettes by popularity).
HIMAGE Uniform(int width, int height, int bits, COLORREF colour, bool grey = false) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  if (!image || !KIMFillImageByRGBColor(image, colour) || bits == 24) return image;
  const HIMAGE converted = KIMColorConvert(image, static_cast<WORD>(bits), KIM_DITHER_NONE,
                                           bits == 1 ? KIM_PALETTE_FIXED : KIM_PALETTE_POPULARITY, grey, nullptr,
                                           nullptr);
  KIMDeleteImage(image);
  return converted;
}

// Answers as an owner whose load is pending, with a background of its own.
class LoadingOwner : public CKluPreviewCtrl::Customize {
 public:
  BOOL IsLoading() override { return TRUE; }
  BOOL ShowLoadingText() override { return showText; }
  COLORREF GetBackgroundColor(int, BOOL) override { return RGB(10, 20, 30); }
  BOOL showText = FALSE;
};

class PreviewCtrlTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoPreviewCtrlTest");
    KbaDeleteRegKeyRecursiveW(L"Histogram", 0);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(1, 0, 100, 0);
    parent_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                              nullptr, nullptr, nullptr, nullptr);
    parentWnd_.Attach(parent_);
    ASSERT_TRUE(ctrl_.Create(&parentWnd_, RECT{kPlace.x, kPlace.y, kPlace.x + kClientWidth, kPlace.y + kClientHeight},
                             100));
    folder_ = kelvo::test::MakeTempDir("preview_ctrl");
    records_.reserve(32);  // the control keeps pointers to them
  }
  void TearDown() override {
    ctrl_.DestroyWindow();
    for (KdaLoadedImage& r : records_) {
      if (r.object) KIMDeleteImage(reinterpret_cast<HIMAGE>(r.object));
    }
    parentWnd_.Detach();
    DestroyWindow(parent_);
    theThemeManager.Release();
    KbaDeleteRegKeyRecursiveW(L"Histogram", 0);
    KbaDone();
    fs::remove_all(folder_);
  }
  // A record the test owns, holding the image.
  KdaLoadedImage* Record(HIMAGE image, uint32_t kind = KDA_LOADED_IMAGE) {
    records_.push_back(KdaLoadedImage{kind, reinterpret_cast<void*>(image), 0});
    return &records_.back();
  }
  COLORREF Pixel(int x, int y) {
    const HDC dc = GetDC(ctrl_.m_hWnd);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(ctrl_.m_hWnd, dc);
    return colour;
  }
  // Every pixel of the client area that is not the colour.
  int PixelsOtherThan(COLORREF colour) {
    int count = 0;
    for (int y = 0; y < kClientHeight; ++y) {
      for (int x = 0; x < kClientWidth; ++x) count += Pixel(x, y) != colour;
    }
    return count;
  }
  COLORREF WindowColour() const { return theThemeManager.GetColorScheme(TRUE)->clrWindow; }
  static bool Near(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= 1 && std::abs(GetGValue(a) - GetGValue(b)) <= 1 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 1;
  }
  static HIMAGE Load(const fs::path& path, DWORD flags) {
    return KimLoadImageFromFileW(path.wstring().c_str(), 0, 0, flags, nullptr, nullptr, nullptr);
  }
  // ImageMagick's convert writing `format`:`name` into the test's folder; answers the path.
  fs::path Convert(std::vector<std::string> arguments, const std::string& format, const std::string& name) {
    const fs::path out = folder_ / name;
    arguments.push_back(format + ":" + out.string());
    EXPECT_EQ(0, kelvo::test::RunProgram("/usr/bin/convert", arguments).exit_code);
    return out;
  }

  null_host::Scope host_;
  null_host::MessageLog log_{L"PreviewOwner"};
  HWND parent_ = nullptr;
  CWnd parentWnd_;
  CKluPreviewCtrl ctrl_;
  std::vector<KdaLoadedImage> records_;
  fs::path folder_;

};

// Which images the fit-only control copies at the window's size, and that each is on screen
// in its fitted place over the margins' background (a 4:3 picture in a 2:1 window).
TEST_F(PreviewCtrlTest, AStillImageIsPrescaledUnlessItFitsOrItsCopyWouldBeTooLarge) {
  struct Case {
    const char* what;
    int width, height, bits;
    bool grey;
    bool copied;
    bool margins;
  };
  const COLORREF colour = RGB(200, 30, 60);
  const Case cases[] = {
      {"24 bits at the window's size", kClientWidth, kClientHeight, 24, false, false, false},
      {"24 bits larger than the window", 400, 300, 24, false, true, true},
      {"48 bits larger than the window", 400, 300, 48, false, true, true},
      {"a small palette image", 400, 300, 8, false, true, true},
      {"8-bit grey, through the grey intermediate", 400, 300, 8, true, true, true},
      {"1 bit, within the pixel limit", 400, 300, 1, false, true, true},
      {"1 bit over 16,777,216 pixels", 4800, 3600, 1, false, false, true},
      {"a palette image whose 24-bit copy exceeds 32 MiB", 4000, 3000, 8, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HIMAGE image = 0;
    if (c.bits == 48) {
      image = KIMCreateImage(c.width, c.height, 48);
      ASSERT_NE(0u, image);
      auto* words = reinterpret_cast<uint16_t*>(KIMGetBits(image));
      const size_t count = static_cast<size_t>(KIMGetScanBytes(image)) * c.height / 2;
      for (size_t i = 0; i < count; i += 3) {
        words[i] = GetBValue(colour) * 257;
        words[i + 1] = GetGValue(colour) * 257;
        words[i + 2] = GetRValue(colour) * 257;
      }
    } else {
      image = Uniform(c.width, c.height, c.bits, c.grey ? RGB(128, 128, 128) : c.bits == 1 ? 0 : colour,
                      c.grey);
    }
    ASSERT_NE(0u, image);
    ASSERT_TRUE(ctrl_.SetImage(Record(image), -1, FALSE));
    ctrl_.UpdateWindow();
    const HIMAGE copy = ctrl_.GetDisplayImage();
    EXPECT_EQ(c.copied, copy != 0);
    if (copy) {
      EXPECT_EQ(24, KIMbpp(copy));
      EXPECT_EQ(kClientHeight, KIMHeight(copy));
      EXPECT_EQ(133, KIMWidth(copy)) << "4:3 fitted to a height of 100";
    }
    // A palette holds the colour as its conversion chose it.
    const COLORREF expected = c.bits == 8 ? KIMGetColorFromPalette(image, KIMGetBits(image)[0])
                              : c.bits == 1 ? 0
                                            : colour;
    EXPECT_TRUE(Near(expected, Pixel(kClientWidth / 2, kClientHeight / 2))) << std::hex << Pixel(100, 50);
    if (c.margins) {
      EXPECT_EQ(WindowColour(), Pixel(2, kClientHeight / 2)) << "left margin";
      EXPECT_EQ(WindowColour(), Pixel(kClientWidth - 3, kClientHeight / 2)) << "right margin";
    }
  }
}

// A resized window drops the copy; the next 750 ms tick makes it again at the new size. The
// blown-out marking is drawn from the copy as the bitmap core marks it.
TEST_F(PreviewCtrlTest, TheCopyFollowsTheWindowsSizeAndCarriesTheBlownOutMarking) {
  ASSERT_TRUE(ctrl_.SetImage(Record(Uniform(400, 200, 24, RGB(255, 255, 255))), -1, FALSE));
  ASSERT_NE(0u, ctrl_.GetDisplayImage());
  EXPECT_EQ(200, KIMWidth(ctrl_.GetDisplayImage()));
  ctrl_.SetWindowPos(nullptr, 0, 0, 100, 80, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(0u, ctrl_.GetDisplayImage()) << "dropped with the old size";
  null_host::AdvanceClock(CKluPreviewCtrl::kPrescaleInterval);
  ASSERT_NE(0u, ctrl_.GetDisplayImage());
  EXPECT_EQ(100, KIMWidth(ctrl_.GetDisplayImage()));
  EXPECT_EQ(50, KIMHeight(ctrl_.GetDisplayImage()));
  ctrl_.UpdateWindow();
  EXPECT_EQ(RGB(255, 255, 255), Pixel(50, 40));
  const HIMAGE marked = KIMDetectBlowOuts(ctrl_.GetDisplayImage(), 1, 1, 1);
  ASSERT_NE(0u, marked);
  const BYTE* p = KIMGetBits(marked) + static_cast<ptrdiff_t>(KIMHeight(marked) / 2) * KIMGetScanBytes(marked) + 50 * 3;
  ctrl_.ShowExposureWarning(TRUE);
  EXPECT_TRUE(ctrl_.IsExposureWarningShown());
  EXPECT_EQ(RGB(p[2], p[1], p[0]), Pixel(50, 40));
  EXPECT_NE(RGB(255, 255, 255), Pixel(50, 40)) << "white is marked";
  ctrl_.ToggleExposureWarning();
  EXPECT_EQ(RGB(255, 255, 255), Pixel(50, 40));
  KIMDeleteImage(marked);
}

// Transparent PNGs, one at the window's size (composed at each paint) and one larger (composed
// into the prescaled copy), lie over the scheme's window colour as ImageMagick flattens them
// there: opaque red, half-transparent blue and clear bands.
TEST_F(PreviewCtrlTest, ATransparentPngLiesOverTheWindowColourNotBlack) {
  const COLORREF window = WindowColour();
  const std::string background = "rgb(" + std::to_string(GetRValue(window)) + "," +
                                 std::to_string(GetGValue(window)) + "," + std::to_string(GetBValue(window)) + ")";
  struct Case {
    int scale;
    bool copied;
  };
  for (const Case c : {Case{1, false}, Case{2, true}}) {
    SCOPED_TRACE(c.scale);
    const int w = kClientWidth * c.scale, h = kClientHeight * c.scale;
    // Columns [from, to) of the window's width at the picture's scale, full height.
    const auto band = [&](int from, int to) {
      return "rectangle " + std::to_string(from * c.scale) + ",0 " + std::to_string(to * c.scale - 1) + "," +
             std::to_string(h - 1);
    };
    const fs::path png = Convert({"-size", std::to_string(w) + "x" + std::to_string(h), "xc:none", "-fill", "#FF0000",
                                  "-draw", band(0, 100), "-fill", "#0000FF80", "-draw", band(100, 150)},
                                 "PNG32", "alpha" + std::to_string(c.scale) + ".png");
    const fs::path flat =
        Convert({png.string(), "-background", background, "-flatten"}, "PNG24", "flat" + std::to_string(c.scale) + ".png");
    const HIMAGE picture = Load(png, KIMLOAD_PIXELS | KIMLOAD_KEEP_ALPHA), flattened = Load(flat, KIMLOAD_PIXELS);
    ASSERT_TRUE(picture && flattened);
    ASSERT_NE(0, KIMIsImageTransparent(picture));
    ASSERT_TRUE(ctrl_.SetImage(Record(picture), -1, FALSE));
    ctrl_.UpdateWindow();
    EXPECT_EQ(c.copied, ctrl_.GetDisplayImage() != 0);
    for (const int x : {50, 125, 175}) {
      const BYTE* p = KIMGetBits(flattened) + static_cast<ptrdiff_t>(KIMHeight(flattened) - 1 - h / 2) *
                                                  KIMGetScanBytes(flattened) +
                      x * c.scale * 3;
      const COLORREF expected = RGB(p[2], p[1], p[0]), shown = Pixel(x, kClientHeight / 2);
      EXPECT_TRUE(Near(expected, shown)) << "column " << x << ": " << std::hex << shown << " for " << expected;
    }
    EXPECT_EQ(window, Pixel(175, kClientHeight / 2)) << "clear pixels show the window colour";
    KIMDeleteImage(flattened);
  }
}

// A pending load without an older image: only the owner's background without the text, the
// background and the loading text with it; no record at all: the window colour and the empty
// text.
TEST_F(PreviewCtrlTest, TheLoadingPictureShowsItsTextOnlyWhenTheOwnerWantsIt) {
  KluLanguageModule texts;
  LoadingOwner owner;
  ctrl_.SetCustomize(&owner);
  ctrl_.Invalidate(TRUE);
  ctrl_.UpdateWindow();
  EXPECT_EQ(0, PixelsOtherThan(RGB(10, 20, 30))) << "only the background";
  owner.showText = TRUE;
  ctrl_.Invalidate(TRUE);
  ctrl_.UpdateWindow();
  const int loadingText = PixelsOtherThan(RGB(10, 20, 30));
  EXPECT_GT(loadingText, 20) << "the text is drawn";
  EXPECT_EQ(RGB(10, 20, 30), Pixel(2, 2));
  ctrl_.SetCustomize(nullptr);
  ctrl_.Invalidate(TRUE);
  ctrl_.UpdateWindow();
  EXPECT_EQ(WindowColour(), Pixel(2, 2));
  EXPECT_GT(PixelsOtherThan(WindowColour()), 20) << "the empty picture's text";
}

// Clear without repainting keeps the old picture for 300 ms: a record arriving in that time
// replaces it with no blank frame; without one the blank picture follows.
TEST_F(PreviewCtrlTest, ClearDefersTheBlankPictureSoBrowsingDoesNotFlash) {
  const COLORREF first = RGB(200, 30, 60), second = RGB(20, 180, 60);
  ASSERT_TRUE(ctrl_.SetImage(Record(Uniform(kClientWidth, kClientHeight, 24, first)), -1, FALSE));
  ctrl_.UpdateWindow();
  ctrl_.Clear(FALSE, FALSE);
  null_host::AdvanceClock(290);
  EXPECT_EQ(first, Pixel(100, 50)) << "still the old picture";
  ASSERT_TRUE(ctrl_.SetImage(Record(Uniform(kClientWidth, kClientHeight, 24, second)), -1, FALSE));
  ctrl_.UpdateWindow();
  EXPECT_EQ(second, Pixel(100, 50));
  null_host::AdvanceClock(400);
  EXPECT_EQ(second, Pixel(100, 50)) << "no blank after the new record";
  ctrl_.Clear(FALSE, FALSE);
  null_host::AdvanceClock(290);
  EXPECT_EQ(second, Pixel(100, 50));
  null_host::AdvanceClock(20);
  EXPECT_EQ(nullptr, ctrl_.GetRecord());
  EXPECT_EQ(WindowColour(), Pixel(2, 2)) << "the blank picture after 300 ms";
}

// With the slide show's renderer attached (no effect enabled, so each change shows at once)
// every still image is drawn into the renderer and painting copies its output; a pending
// load paints nothing over it; the blown-out marking reaches the output at once.
TEST_F(PreviewCtrlTest, WithATransitionRendererTheWindowShowsItsOutput) {
  CKluSlideShowTransition transition(RGB(0, 0, 0));
  const BOOL none[kTransitionEffectCount] = {};
  transition.SetEnabledEffects(none);
  transition.SetRect(RECT{0, 0, kClientWidth, kClientHeight});
  ctrl_.SetTransition(&transition);
  const COLORREF first = RGB(200, 30, 60), second = RGB(255, 255, 255);
  const auto output = [&](int x, int y) {
    const uint32_t pixel = transition.GetOutputBits()[(kClientHeight - 1 - y) * kClientWidth + x];
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  };
  ASSERT_TRUE(ctrl_.SetImage(Record(Uniform(400, 300, 24, first)), -1, FALSE));
  ASSERT_NE(nullptr, transition.GetOutputBits());
  EXPECT_EQ(first, output(100, 50));
  EXPECT_EQ(WindowColour(), output(2, 50)) << "the margins are in the buffer too";
  ctrl_.UpdateWindow();
  EXPECT_EQ(first, Pixel(100, 50));
  ASSERT_TRUE(ctrl_.SetImage(Record(Uniform(400, 300, 24, second)), -1, FALSE));
  ctrl_.UpdateWindow();
  EXPECT_EQ(second, Pixel(100, 50));
  ctrl_.ShowExposureWarning(TRUE);
  EXPECT_NE(second, output(100, 50)) << "white is marked in the output";
  EXPECT_EQ(output(100, 50), Pixel(100, 50));
  LoadingOwner owner;
  ctrl_.SetCustomize(&owner);
  ctrl_.Invalidate(TRUE);
  ctrl_.UpdateWindow();
  EXPECT_EQ(output(100, 50), Pixel(100, 50)) << "no loading picture over the renderer's frame";
  ctrl_.SetCustomize(nullptr);
  ctrl_.SetTransition(nullptr);
}

// Records whose set-up cannot succeed yet answer 0 and stay set; a null record answers 0.
TEST_F(PreviewCtrlTest, RecordsWithoutTheirPlayerOrViewAreRefusedAndKept) {
  EXPECT_FALSE(ctrl_.SetImage(nullptr, -1, FALSE));
  struct Case {
    uint32_t kind;
    int pageCount;
  };
  for (const Case c : {Case{KDA_LOADED_VECTOR, -1}, Case{KDA_LOADED_FRAMES, 1}, Case{KDA_LOADED_ANIMATION, 1},
                       Case{KDA_LOADED_AUDIO, 1}, Case{KDA_LOADED_VIDEO, 1}, Case{KDA_LOADED_NONE, 1}}) {
    SCOPED_TRACE(c.kind);
    KdaLoadedImage* record = Record(0, c.kind);
    EXPECT_FALSE(ctrl_.SetImage(record, -1, FALSE));
    EXPECT_EQ(record, ctrl_.GetRecord());
    EXPECT_EQ(c.pageCount, ctrl_.GetPageCount());
  }
  ctrl_.Clear(TRUE, TRUE);
  EXPECT_EQ(-1, ctrl_.GetPageCount()) << "without a record";
}

// With a mouse target a click reaches the target at the point in its client coordinates and
// does nothing in the control.
// The headless host has no OpenGL: with the option on a control gets no context and draws with
// GDI.
TEST_F(PreviewCtrlTest, WithTheOpenGlOptionOnTheHeadlessHostDrawsWithGdi) {
  CKluCoordinator options;
  options.bOpenGlSupport = 1;
  SetShellObjects({nullptr, &options, nullptr, nullptr});
  CKluPreviewCtrl ctrl;
  ASSERT_TRUE(ctrl.Create(&parentWnd_, RECT{0, 150, kClientWidth, 150 + kClientHeight}, 101));  // below ctrl_
  EXPECT_EQ(ctrl.GetOpenGLContext(), nullptr);
  EXPECT_EQ(ctrl.GetOpenGLDC(), nullptr);
  const COLORREF colour = RGB(20, 180, 90);
  ASSERT_TRUE(ctrl.SetImage(Record(Uniform(kClientWidth, kClientHeight, 24, colour)), -1, FALSE));
  ctrl.UpdateWindow();
  const HDC dc = GetDC(ctrl.m_hWnd);
  EXPECT_EQ(GetPixel(dc, kClientWidth / 2, kClientHeight / 2), colour);
  ReleaseDC(ctrl.m_hWnd, dc);
  ctrl.DestroyWindow();
  SetShellObjects({});
}

TEST_F(PreviewCtrlTest, MouseMessagesGoToTheTargetInItsCoordinates) {
  std::vector<LPARAM> heard;
  log_.SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_LBUTTONDOWN) heard.push_back(lParam);
    return message == WM_LBUTTONDOWN ? std::optional<LRESULT>(7) : std::nullopt;
  });
  ctrl_.SetMouseTarget(parent_);
  EXPECT_EQ(7, ctrl_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20)));
  ASSERT_EQ(1u, heard.size());
  EXPECT_EQ(MAKELPARAM(kPlace.x + 10, kPlace.y + 20), heard[0]);
  ctrl_.SetMouseTarget(nullptr);
  ctrl_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
  EXPECT_EQ(1u, heard.size());
  log_.SetHandler(nullptr);
}

// HistogramVisible is read from the owner's key and written back when the control goes; an
// empty key neither reads nor writes it. Closing the histogram window hides it.
TEST_F(PreviewCtrlTest, TheHistogramsVisibilityLivesUnderTheOwnersKey) {
  KbaSaveRegBOOLW(L"Histogram\\Viewer", L"HistogramVisible", 1, 0);
  ctrl_.SetRegistryKey(L"Histogram\\Viewer");
  EXPECT_TRUE(ctrl_.IsHistogramVisible());
  ASSERT_TRUE(ctrl_.SetImage(Record(Uniform(400, 300, 24, RGB(90, 120, 150))), -1, FALSE));
  EXPECT_TRUE(ctrl_.GetHistogram().HasHistogram());
  EXPECT_TRUE(ctrl_.GetHistogram().IsWindowVisible()) << "shown with the still image";
  ctrl_.SendMessage(WM_HISTOGRAM_HIDE, 0, 0);
  EXPECT_FALSE(ctrl_.IsHistogramVisible());
  EXPECT_FALSE(ctrl_.GetHistogram().IsWindowVisible());
  ctrl_.ToggleHistogram();
  EXPECT_TRUE(ctrl_.GetHistogram().IsWindowVisible());
  ctrl_.ToggleHistogram();
  ctrl_.DestroyWindow();
  EXPECT_EQ(0, KbaLoadRegBOOLW(L"Histogram\\Viewer", L"HistogramVisible", 1, 0)) << "written back";

  CKluPreviewCtrl unkept;
  KbaSaveRegBOOLW(L"Histogram\\Slideshow", L"HistogramVisible", 1, 0);
  unkept.SetRegistryKey(L"");
  EXPECT_FALSE(unkept.IsHistogramVisible());
  ASSERT_TRUE(unkept.Create(&parentWnd_, RECT{0, 0, 50, 50}, 101));
  unkept.ShowHistogram(TRUE);
  unkept.DestroyWindow();
  EXPECT_EQ(1, KbaLoadRegBOOLW(L"Histogram\\Slideshow", L"HistogramVisible", 0, 0)) << "left alone";
}


// A document's view fitted to the control shows whole pages with `SetPageView`, also after
// turning to another page; without it every page is zoomed to its drawing.
TEST_F(PreviewCtrlTest, TurningThePageKeepsTheFitOfTheFirstPage) {
  kelvo::test::StartedPageEngine engine;
  ASSERT_EQ(engine.Start(), S_OK);
  void* made = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_DocUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvDocument, &made), S_OK);
  auto* document = static_cast<IOrvDocument*>(made);
  ASSERT_EQ(document->Create(1, 1, 1, nullptr, nullptr), S_OK);
  ASSERT_EQ(document->AddPageAfter(1), S_OK);
  RECT page{};
  ASSERT_EQ(document->GetPageRect(&page), S_OK);
  // A small rectangle near the top-left corner of each page, a different one on each.
  void* found = nullptr;
  ASSERT_EQ(document->QueryInterface(IID_IOrvTransportCore, &found), S_OK);
  auto* core = static_cast<IOrvTransportCore*>(found);
  void* channel = nullptr;
  ASSERT_EQ(core->OpenMappedDocumentChannel(&channel), S_OK);
  const RECT drawn[2] = {{page.left + 5000, page.top + 5000, page.left + 25000, page.top + 15000},
                         {page.left + 8000, page.top + 6000, page.left + 20000, page.top + 30000}};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(objTransportActivePos(core, channel, 0, i + 1, 0), S_OK);
    ASSERT_EQ(objTransportRectangleSimple(core, channel, 0, 2, 7, kNoStyle, kNoStyle, drawn[i].left, drawn[i].top,
                                          drawn[i].right, drawn[i].bottom, 0, 0.0f),
              S_OK);
  }
  core->CloseChannel(channel, 0);
  core->Release();
  void* servers = nullptr;
  ASSERT_EQ(document->QueryInterface(IID_IOrvViewServer, &servers), S_OK);
  auto* server = static_cast<IOrvViewServer*>(servers);
  // The page's corners in the control's pixels.
  const auto shown = [&](const RECT& r) {
    IOrvView* view = nullptr;
    IOrvMapper* mapper = nullptr;
    RECT pixels{};
    if (server->FindView(ctrl_.m_hWnd, &view) == S_OK && SUCCEEDED(view->GetDefaultMapper(&mapper))) {
      const POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
      POINT out[2]{};
      mapper->TransformPoints(corners, out, 2, nullptr, nullptr, 0);
      pixels = {out[0].x, out[0].y, out[1].x, out[1].y};
    }
    if (mapper) mapper->Release();
    if (view) view->Release();
    return pixels;
  };
  const auto same = [](const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; };
  // Whether the rectangle fills the control's width or height, within a few pixels.
  const auto fills = [](const RECT& r) {
    return std::abs((r.right - r.left) - kClientWidth) <= 4 || std::abs((r.bottom - r.top) - kClientHeight) <= 4;
  };
  for (const BOOL whole : {TRUE, FALSE}) {
    SCOPED_TRACE(whole ? "whole pages" : "drawings");
    ctrl_.SetPageView(whole);
    KdaLoadedImage record{KDA_LOADED_VECTOR, document, GetCurrentThreadId()};
    ASSERT_TRUE(ctrl_.SetImage(&record, -1, FALSE));
    const RECT first = shown(page);
    ctrl_.SetCurrentPage(2);
    EXPECT_EQ(ctrl_.GetCurrentPage(), 2);
    EXPECT_EQ(same(shown(page), first), whole != FALSE) << "the page fills the control as the first page did";
    EXPECT_EQ(fills(shown(drawn[1])), whole == FALSE) << "the page's drawing fills the control";
    ctrl_.Clear(TRUE, TRUE);
  }
  server->Release();
  document->Release();
}
}  // namespace
