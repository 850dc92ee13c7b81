// SPDX-License-Identifier: GPL-3.0-or-later
// The preview windows of the effect dialogs on the headless host: their classes, the preview
// source fitted into a view or shown at 1:1 around a click, and the click that toggles them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim/bitmap_effects.h"
#include "kba/kim/image_object.h"
#include "tests/support/started_library.h"
#include "kba/kim_loading.h"
#include "platform/gdi/draw.h"
#include "platform/ui/host_null.h"
#include "tests/support/test_support.h"
#include "platform/ui/messages.h"
#include "platform/ui/queue.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

constexpr int kViewId = 1072;

struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb&) const = default;
};

// The colour at (x, y) counted from the top of a 24-bit image.
Rgb ColorAt(HIMAGE image, int x, int y) {
  const BYTE* pixel = KIMGetBits(image) + (KIMHeight(image) - 1 - y) * KIMGetScanBytes(image) + 3 * x;
  return Rgb{pixel[2], pixel[1], pixel[0]};
}

// A 24-bit picture whose left part (x below split_x) is red and whose lower part (y from
// split_y, from the top) has full green.
HIMAGE QuarteredImage(int width, int height, int split_x, int split_y) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  for (int y = 0; y < height; ++y) {
    BYTE* row = KIMGetBits(image) + (height - 1 - y) * KIMGetScanBytes(image);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = x < split_x ? 0 : 255;
      row[3 * x + 1] = y < split_y ? 0 : 255;
      row[3 * x + 2] = x < split_x ? 255 : 0;
    }
  }
  return image;
}

LRESULT ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

class EffectPreview : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    WNDCLASSW parent_class{};
    parent_class.lpfnWndProc = ParentProc;
    parent_class.lpszClassName = L"EffectPreviewTestParent";
    RegisterClassW(&parent_class);
    KimRegisterPreviewClasses();
    dialog_ = CreateWindowExW(0, L"EffectPreviewTestParent", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
    // A client area of 102 x 82 gives a preview of 100 x 80.
    view_ = CreateWindowExW(0, L"KIMPREVIEW", L"Orig", WS_CHILD | WS_VISIBLE, 10, 10, 102, 82, dialog_,
                            reinterpret_cast<HMENU>(static_cast<uintptr_t>(kViewId)), nullptr, nullptr);
    ASSERT_NE(view_, nullptr);
    KimEffectState().zoom = 0;
  }
  void TearDown() override {
    KimEffectDialogState& state = KimEffectState();
    KIMDeleteImage(state.preview_source);
    KIMDeleteImage(state.preview_result);
    state.preview_source = state.preview_result = state.source_image = 0;
    source_.Reset();
    DestroyWindow(dialog_);
    StartedLibrary::TearDown();
  }

  void UseSource(HIMAGE image) {
    source_.Reset(image);
    KimEffectState().source_image = image;
  }

  HWND dialog_ = nullptr;
  HWND view_ = nullptr;
  KimImageRef source_;
};

TEST_F(EffectPreview, ClassesOfTheViews) {
  for (const wchar_t* name : {L"KIMPREVIEW", L"KIMCOLORPREVIEW"}) {
    WNDCLASSW info{};
    ASSERT_TRUE(GetClassInfoW(nullptr, name, &info)) << name;
    EXPECT_EQ(info.style, 0x4003u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(info.hbrBackground), 6u);
  }
  KimRegisterPreviewClasses();  // a second registration changes nothing
}

// A source smaller than the view is enlarged into the fitted rectangle, centred, on white.
TEST_F(EffectPreview, SmallSourceFittedIntoTheView) {
  UseSource(QuarteredImage(10, 10, 10, 10));
  const HIMAGE previous = KIMCreateImage(4, 4, 24);
  KimEffectState().preview_result = previous;
  KimBuildEffectPreview(dialog_, kViewId, 0, 0);
  const KimEffectDialogState& state = KimEffectState();
  EXPECT_EQ(state.preview_result, 0u);
  const HIMAGE preview = state.preview_source;
  ASSERT_TRUE(preview);
  ASSERT_EQ(KIMWidth(preview), 100);
  ASSERT_EQ(KIMHeight(preview), 80);
  EXPECT_EQ(KIMbpp(preview), 24);
  const Rgb red{255, 0, 0};
  const Rgb white{255, 255, 255};
  struct Case {
    int x, y;
    Rgb color;
  };
  for (const Case& c : {Case{50, 40, red}, Case{12, 40, red}, Case{88, 40, red}, Case{50, 2, red}, Case{5, 40, white},
                        Case{95, 40, white}}) {
    EXPECT_EQ(ColorAt(preview, c.x, c.y), c.color) << c.x << ", " << c.y;
  }
}

// Sources in plain memory (16 and 48 bits) are drawn into a 24-bit preview, as the depth
// conversion reads them (the high bytes).
TEST_F(EffectPreview, DeepSourcesFittedIntoTheView) {
  struct Case {
    int bits;
    std::vector<BYTE> pixel;
    Rgb color;
  };
  for (const Case& c : {Case{48, {0x10, 0x20, 0x30, 0x40, 0x50, 0xC8}, Rgb{200, 64, 32}},
                        Case{16, {0x10, 0x90}, Rgb{0x90, 0x90, 0x90}}}) {
    SCOPED_TRACE(c.bits);
    const HIMAGE image = KIMCreateImage(10, 10, c.bits);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        std::copy(c.pixel.begin(), c.pixel.end(), KIMGetBits(image) + y * KIMGetScanBytes(image) + x * c.pixel.size());
      }
    }
    UseSource(image);
    KimBuildEffectPreview(dialog_, kViewId, 0, 0);
    const HIMAGE preview = KimEffectState().preview_source;
    ASSERT_TRUE(preview);
    EXPECT_EQ(KIMbpp(preview), 24);
    EXPECT_EQ(ColorAt(preview, 50, 40), c.color);
    EXPECT_EQ(ColorAt(preview, 5, 40), (Rgb{255, 255, 255}));
  }
}

// Clicks on a view toggle between the fitted view and 1:1 around the clicked point, and ask
// the dialog for a new preview.
TEST_F(EffectPreview, ClickShowsTheSourceAtFullSize) {
  UseSource(QuarteredImage(200, 160, 100, 80));
  // The click at (51, 41) picks the source point (100, 80), which lands at (50, 40).
  SendMessageW(view_, WM_LBUTTONDOWN, 0, MAKELPARAM(51, 41));
  const KimEffectDialogState& state = KimEffectState();
  EXPECT_EQ(state.zoom, 1);
  ASSERT_TRUE(state.preview_source);
  struct Case {
    int x, y;
    Rgb color;
  };
  for (const Case& c : {Case{49, 39, Rgb{255, 0, 0}}, Case{50, 39, Rgb{0, 0, 255}}, Case{49, 40, Rgb{255, 255, 0}},
                        Case{50, 40, Rgb{0, 255, 255}}}) {
    EXPECT_EQ(ColorAt(state.preview_source, c.x, c.y), c.color) << c.x << ", " << c.y;
  }
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, dialog_, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(message.wParam, 1002u);
  EXPECT_EQ(message.lParam, 0);
  // The second click goes back to the fitted view: the whole source in 100 x 80.
  SendMessageW(view_, WM_LBUTTONDOWN, 0, MAKELPARAM(51, 41));
  EXPECT_EQ(state.zoom, 0);
  EXPECT_EQ(ColorAt(state.preview_source, 10, 10), (Rgb{255, 0, 0}));
  EXPECT_EQ(ColorAt(state.preview_source, 90, 70), (Rgb{0, 255, 255}));
}

Rgb RgbOf(COLORREF color) { return Rgb{GetRValue(color), GetGValue(color), GetBValue(color)}; }

// The views and swatches painted on the host's surface: frames, the preview source, the
// button face where there is no preview result, the two colours and the tint ramp.
TEST_F(EffectPreview, PaintsViewsAndSwatches) {
  UseSource(QuarteredImage(10, 10, 10, 10));
  KimBuildEffectPreview(dialog_, kViewId, 0, 0);
  KimEffectDialogState& state = KimEffectState();
  state.first_color = RGB(20, 200, 60);
  state.second_color = RGB(250, 250, 0);
  const auto add = [&](const wchar_t* window_class, const wchar_t* text, int x, int y, int width, int height) {
    return CreateWindowExW(0, window_class, text, WS_CHILD | WS_VISIBLE, x, y, width, height, dialog_, nullptr, nullptr,
                           nullptr);
  };
  add(L"KIMPREVIEW", L"Result", 120, 10, 102, 82);
  add(L"KIMCOLORPREVIEW", L"", 10, 100, 60, 30);
  add(L"KIMCOLORPREVIEW", L"2", 80, 100, 60, 30);
  const HWND ramp = add(L"KIMCOLORPREVIEW", L"Fill", 10, 140, 262, 30);
  UpdateWindow(dialog_);
  const std::filesystem::path png = kelvo::test::MakeTempDir("effect_preview") / "views.png";
  ASSERT_TRUE(kp::ui::null_host::DumpSurfacePng(dialog_, png.string()));
  const KimImageRef surface(KIMLoadImageA(nullptr, png.string().c_str(), nullptr, 0, 0));
  ASSERT_TRUE(surface);
  ASSERT_EQ(KIMbpp(surface.Get()), 24);
  struct Case {
    const char* what;
    int x, y;
    Rgb color;
  };
  const Case cases[] = {
      {"source frame, left", 10, 50, RgbOf(GetSysColor(COLOR_BTNSHADOW))},
      {"source frame, bottom", 60, 91, RgbOf(GetSysColor(COLOR_BTNHIGHLIGHT))},
      {"source picture", 61, 51, Rgb{255, 0, 0}},
      {"source margin", 15, 51, Rgb{255, 255, 255}},
      {"no result", 170, 51, RgbOf(GetSysColor(COLOR_BTNFACE))},
      {"first colour", 40, 115, Rgb{20, 200, 60}},
      {"second colour", 110, 115, Rgb{250, 250, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorAt(surface.Get(), c.x, c.y), c.color) << c.what;
  // The ramp of (200, 100, 50): strips from (150, 50, 0), 2 lighter each, saturating.
  state.first_color = RGB(200, 100, 50);
  InvalidateRect(ramp, nullptr, FALSE);
  UpdateWindow(dialog_);
  ASSERT_TRUE(kp::ui::null_host::DumpSurfacePng(dialog_, png.string()));
  const KimImageRef ramp_surface(KIMLoadImageA(nullptr, png.string().c_str(), nullptr, 0, 0));
  ASSERT_TRUE(ramp_surface);
  EXPECT_EQ(ColorAt(ramp_surface.Get(), 12, 155), (Rgb{150, 50, 0}));
  EXPECT_EQ(ColorAt(ramp_surface.Get(), 10 + 132, 155), (Rgb{255, 178, 128}));
  EXPECT_EQ(ColorAt(ramp_surface.Get(), 10 + 259, 155), (Rgb{255, 255, 254}));
}

TEST_F(EffectPreview, NothingWithoutASource) {
  KimBuildEffectPreview(dialog_, kViewId, 0, 0);
  EXPECT_EQ(KimEffectState().preview_source, 0u);
}

}  // namespace
