// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap effects: the effects without and with their dialog (driven by a test dialog
// procedure on templates of a resource module made for the test), the per-colour pass over
// palettes and every true-colour depth, the tint ramp, the kernels on flat pictures, the
// palette strip, the dialog-free brightness and an independent reading of a saved result.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim/bitmap_effects.h"
#include "kba/kim/tests/image_test_support.h"
#include "kba/kim_bitmap_effects.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_prepare.h"
#include "kba/kim_saving.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

using kim_test::PaletteEntry;
using kim_test::PixelBytes;
using kim_test::SameColor;

BYTE* Pixel(HIMAGE image, int x, int memory_row) {
  return KIMGetBits(image) + memory_row * KIMGetScanBytes(image) + x * KIMbpp(image) / 8;
}

// Every pixel of the image set to the same bytes.
void FillPixels(HIMAGE image, const std::vector<BYTE>& bytes) {
  for (int y = 0; y < KIMHeight(image); ++y) {
    for (int x = 0; x < KIMWidth(image); ++x) std::copy(bytes.begin(), bytes.end(), Pixel(image, x, y));
  }
}

std::vector<BYTE> PixelOf(HIMAGE image, int x, int y) {
  const BYTE* pixel = Pixel(image, x, y);
  return std::vector<BYTE>(pixel, pixel + KIMbpp(image) / 8);
}

int g_ticks = 0;
void CountTick() { ++g_ticks; }

void SetColorBalance(int red, int green, int blue) {
  KimEffectDialogState& state = KimEffectState();
  state.p1 = red, state.p2 = green, state.p3 = blue;
  state.color_operation = KimColorBalanceOf;
}

class BitmapEffects : public StartedLibrary {};

TEST_F(BitmapEffects, EffectsWithoutADialog) {
  const KimImageRef image(KIMCreateImage(5, 3, 24));
  kim_test::FillPattern(image.Get());
  const std::vector<BYTE> before = PixelBytes(image.Get());
  EXPECT_EQ(KIMBitmapEffect(nullptr, 0, KIM_EFFECT_INVERT, 0, nullptr), 0u);
  for (const int code : {3, 9, 14, 25, -1}) EXPECT_EQ(KIMBitmapEffect(nullptr, image.Get(), code, 0, nullptr), 0u) << code;
  // A code with a dialog whose procedure nobody has given answers as a dialog that cannot be made.
  KimSetEffectDialog(1446, nullptr, nullptr);
  EXPECT_EQ(KimRunEffectDialog(nullptr, 1446), -1);
  EXPECT_EQ(KIMBitmapEffect(nullptr, image.Get(), KIM_EFFECT_SHARPEN, 0, nullptr), 0u);
  const KimImageRef inverted(KIMBitmapEffect(nullptr, image.Get(), KIM_EFFECT_INVERT, 0, nullptr));
  ASSERT_TRUE(inverted);
  EXPECT_EQ(PixelBytes(image.Get()), before);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      const std::vector<BYTE> source = PixelOf(image.Get(), x, y);
      const std::vector<BYTE> result = PixelOf(inverted.Get(), x, y);
      for (int c = 0; c < 3; ++c) EXPECT_EQ(result[c], 255 - source[c]);
    }
  }
}

TEST_F(BitmapEffects, ColorFunctionOnAPaletteChangesOnlyThePalette) {
  const KimImageRef image(KIMCreateImage(7, 3, 8));
  kim_test::FillPattern(image.Get());
  for (int i = 0; i < 256; ++i) KIMSetColorToPalette(image.Get(), static_cast<WORD>(i), RGB(i, 255 - i, i / 2));
  SetColorBalance(10, -20, 0);
  g_ticks = 0;
  const KimImageRef result(KimApplyColorFunction(image.Get(), CountTick));
  ASSERT_TRUE(result);
  EXPECT_EQ(PixelBytes(result.Get()), PixelBytes(image.Get()));
  EXPECT_EQ(g_ticks, 0);
  for (int i = 0; i < 256; ++i) {
    EXPECT_TRUE(SameColor(PaletteEntry(result.Get(), i), std::min(255, i + 10), std::max(0, 235 - i), i / 2)) << i;
    EXPECT_TRUE(SameColor(PaletteEntry(image.Get(), i), i, 255 - i, i / 2)) << i;
  }
  const std::vector<RGBQUAD> section = kim_test::SectionColors(result.Get(), 256);
  ASSERT_EQ(section.size(), 256u);
  EXPECT_EQ(section[0].rgbRed, 10);
}

// Colour balance (10, -20, 0) on every pixel form: (250, 10, 128) becomes (255, 0, 128), at
// the channel precision of the form; the fourth byte of 32-bit pixels and the low bytes of
// 48-bit channels stay.
TEST_F(BitmapEffects, ColorFunctionOnEveryTrueColorDepth) {
  struct Case {
    const char* name;
    WORD depth_code;
    std::vector<BYTE> in;
    std::vector<BYTE> out;
  };
  const Case cases[] = {
      {"24", 24, {128, 10, 250}, {128, 0, 255}},
      {"32", 32, {128, 10, 250, 77}, {128, 0, 255, 77}},
      {"48", 48, {0x34, 0x80, 0x12, 0x0A, 0xFF, 0xFA}, {0x34, 0x80, 0x12, 0x00, 0xFF, 0xFF}},
      // 5-5-5: red 31, green 2, blue 16 -> red 31, green 0, blue 16.
      {"16 5-5-5", 16, {0x50, 0x7C}, {0x10, 0x7C}},
      // 5-6-5: red 20, green 10, blue 5 -> red 21, green 5, blue 5.
      {"16 5-6-5", KIM_DEPTH_RGB565, {0x45, 0xA1}, {0xA5, 0xA8}},
  };
  SetColorBalance(10, -20, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KimImageRef image(KIMCreateImageFast(3, 4, c.depth_code, 1, nullptr));
    ASSERT_TRUE(image);
    FillPixels(image.Get(), c.in);
    g_ticks = 0;
    const KimImageRef result(KimApplyColorFunction(image.Get(), CountTick));
    ASSERT_TRUE(result);
    EXPECT_EQ(g_ticks, 4);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(PixelOf(result.Get(), x, y), c.out) << x << ", " << y;
        EXPECT_EQ(PixelOf(image.Get(), x, y), c.in);
      }
    }
  }
}

TEST_F(BitmapEffects, ColorFunctionRefusesFormsWithoutAPixelPass) {
  SetColorBalance(10, -20, 0);
  EXPECT_EQ(KimApplyColorFunction(0, nullptr), 0u);
  // Bit fields that are no channel of at most eight contiguous bits.
  for (const DWORD red_mask : {DWORD{0}, DWORD{0xF801}, DWORD{0xFF80}}) {
    const KimImageRef image(KIMCreateImageFast(3, 2, KIM_DEPTH_RGB565, 1, nullptr));
    reinterpret_cast<DWORD*>(KimColorTable(KIMGetBitmapInfoHeader(image.Get())))[0] = red_mask;
    EXPECT_EQ(KimApplyColorFunction(image.Get(), nullptr), 0u) << red_mask;
  }
  // A depth without a pixel form.
  const KimImageRef odd(KIMCreateImage(4, 2, 24));
  KIMGetBitmapInfoHeader(odd.Get())->biBitCount = 12;
  EXPECT_EQ(KimApplyColorFunction(odd.Get(), nullptr), 0u);
}

TEST_F(BitmapEffects, TintPalette) {
  struct Case {
    COLORREF tint;
    int index;
    int red, green, blue;
  };
  const Case cases[] = {
      {RGB(0, 0, 0), 0, 0, 0, 0},           {RGB(0, 0, 0), 105, 105, 105, 105},
      {RGB(0, 0, 0), 255, 255, 255, 255},   {RGB(200, 100, 50), 0, 150, 50, 0},
      {RGB(200, 100, 50), 105, 255, 155, 105}, {RGB(200, 100, 50), 255, 255, 255, 255},
  };
  for (const Case& c : cases) {
    const KimImageRef image(KIMCreateImage(2, 2, 8));
    KimTintPalette(image.Get(), c.tint);
    EXPECT_TRUE(SameColor(PaletteEntry(image.Get(), c.index), c.red, c.green, c.blue)) << c.tint << " " << c.index;
    EXPECT_EQ(kim_test::SectionColors(image.Get(), 256).at(c.index).rgbGreen, c.green);
  }
  const KimImageRef true_color(KIMCreateImage(3, 2, 24));
  kim_test::FillPattern(true_color.Get());
  const std::vector<BYTE> before = PixelBytes(true_color.Get());
  KimTintPalette(true_color.Get(), RGB(200, 100, 50));
  EXPECT_EQ(PixelBytes(true_color.Get()), before);
}

// A flat picture stays under sharpen, turns black under edges and takes the offsets (the base
// colour) under every emboss direction.
TEST_F(BitmapEffects, KernelsOnAFlatPicture) {
  struct Case {
    int emboss;  // 0: the kernel given
    const KimEffectKernel* kernel;
    std::vector<BYTE> out;
  };
  std::vector<Case> cases = {{0, &KimSharpenKernel(), {200, 140, 90}}, {0, &KimEdgesKernel(), {0, 0, 0}}};
  for (int direction = kKimEmbossFirst; direction <= kKimEmbossLast; ++direction) {
    cases.push_back({direction, &KimEmbossKernel(direction), {128, 128, 128}});
    cases.push_back({direction, nullptr, {90, 60, 30}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.emboss);
    KimEffectKernel kernel = c.kernel ? *c.kernel : KimEmbossKernel(c.emboss);
    if (!c.kernel) kernel.red_offset = 30, kernel.green_offset = 60, kernel.blue_offset = 90;
    const KimImageRef image(KIMCreateImage(6, 5, 24));
    FillPixels(image.Get(), {200, 140, 90});
    KimApplyKernel5x5(image.Get(), &kernel, nullptr);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 6; ++x) EXPECT_EQ(PixelOf(image.Get(), x, y), c.out) << x << ", " << y;
    }
  }
  EXPECT_EQ(&KimEmbossKernel(1), &KimEmbossKernel(kKimEmbossDefault));
}

TEST_F(BitmapEffects, PaletteAsImage) {
  EXPECT_EQ(KIMGetPaletteAsImage(nullptr), 0u);
  std::vector<BYTE> palette(1024);
  for (int k = 0; k < 256; ++k) {
    palette[4 * k] = static_cast<BYTE>(k), palette[4 * k + 1] = static_cast<BYTE>(255 - k);
    palette[4 * k + 2] = static_cast<BYTE>(k * 7), palette[4 * k + 3] = 99;
  }
  const KimImageRef strip(KIMGetPaletteAsImage(palette.data()));
  ASSERT_TRUE(strip);
  ASSERT_EQ(KIMWidth(strip.Get()), 768);
  ASSERT_EQ(KIMHeight(strip.Get()), 48);
  ASSERT_EQ(KIMbpp(strip.Get()), 24);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 768; ++x) {
      const int k = x / 3;
      const std::vector<BYTE> expected = {palette[4 * k + 2], palette[4 * k + 1], palette[4 * k]};
      ASSERT_EQ(PixelOf(strip.Get(), x, y), expected) << x << ", " << y;
    }
  }
}

TEST_F(BitmapEffects, BrightKeepsTheDialogState) {
  KimEffectDialogState& state = KimEffectState();
  SetColorBalance(-7, 9, 3);
  const KimImageRef image(KIMCreateImage(2, 2, 24));
  FillPixels(image.Get(), {10, 100, 250});
  KimSetImageResolution(image.Get(), 300, 300, kKimResolutionInch);
  const KimImageRef result(KIMBitmapEffect_Bright(image.Get(), 20));
  ASSERT_TRUE(result);
  EXPECT_EQ(PixelOf(result.Get(), 1, 1), (std::vector<BYTE>{30, 120, 255}));
  EXPECT_EQ(state.p1, -7);
  EXPECT_EQ(state.p2, 9);
  EXPECT_EQ(state.color_operation, &KimColorBalanceOf);
  double x_dpi = 0, y_dpi = 0;
  ASSERT_EQ(KimGetImageResolution(result.Get(), x_dpi, y_dpi), 1);
  EXPECT_EQ(x_dpi, 300);
  EXPECT_EQ(KIMBitmapEffect_Bright(0, 20), 0u);
}

// ---- Effects confirmed in a dialog ----

// One empty dialog template for each effect template id.
std::string EffectTemplates() {
  std::ostringstream script;
  script << "#define WS_POPUP 0x80000000\n#define WS_CAPTION 0x00C00000\n";
  for (int id = 1441; id <= 1450; ++id) {
    script << id << " DIALOGEX 0, 0, 120, 60\nSTYLE WS_POPUP | WS_CAPTION\nCAPTION \"Effect\"\nBEGIN\n"
           << "  DEFPUSHBUTTON \"OK\", 1, 10, 40, 40, 14\nEND\n";
  }
  return script.str();
}

// What the test dialog does when it opens; its answer ends the dialog.
std::function<INT_PTR(HWND)>& OnOpen() {
  static std::function<INT_PTR(HWND)> handler;
  return handler;
}

INT_PTR EffectTestDialog(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return 0;
  EndDialog(dialog, OnOpen()(dialog));
  return 1;
}

class EffectDialogs : public BitmapEffects {
 protected:
  void SetUp() override {
    BitmapEffects::SetUp();
    const std::filesystem::path dir = kelvo::test::MakeTempDir();
    const kelvo::test::RunResult compiled = kelvo::test::CompileResources(dir, EffectTemplates(), "effects");
    ASSERT_EQ(compiled.exit_code, 0) << compiled.err;
    module_ = LoadLibraryW(kp::Utf8ToWide((dir / "effects.res").string()).c_str());
    ASSERT_NE(module_, nullptr);
    for (int id = 1441; id <= 1450; ++id) KimSetEffectDialog(id, EffectTestDialog, module_);
    image_.Reset(KIMCreateImage(6, 4, 24));
    FillPixels(image_.Get(), {90, 140, 200});
  }
  void TearDown() override {
    for (int id = 1441; id <= 1450; ++id) KimSetEffectDialog(id, nullptr, nullptr);
    OnOpen() = nullptr;
    image_.Reset();
    if (module_ != nullptr) FreeLibrary(module_);
    BitmapEffects::TearDown();
  }

  HMODULE module_ = nullptr;
  KimImageRef image_;
};

// The dialog's answer and P1 as the user left them decide whether there is a result.
TEST_F(EffectDialogs, ResultsOfConfirmedDialogs) {
  struct Case {
    int code;
    int help_context;
    INT_PTR answer;
    int p1;
    bool result;
  };
  const Case cases[] = {
      {KIM_EFFECT_BRIGHTNESS_CONTRAST, 1441, IDOK, 0, true}, {KIM_EFFECT_BRIGHTNESS_CONTRAST, 1441, IDCANCEL, 0, false},
      {KIM_EFFECT_BRIGHTNESS_CONTRAST, 1441, 7, 0, false},   {KIM_EFFECT_SHARPEN, 1446, IDOK, 0, false},
      {KIM_EFFECT_SHARPEN, 1446, IDOK, 2, true},             {KIM_EFFECT_BLUR, 1450, IDOK, 0, false},
      {KIM_EFFECT_BLUR, 1450, IDOK, 3, true},                {KIM_EFFECT_MOSAIC, 1448, IDOK, 1, false},
      {KIM_EFFECT_MOSAIC, 1448, IDOK, 2, true},              {KIM_EFFECT_EDGES, 1444, IDOK, 1, true},
  };
  KimEffectDialogState& state = KimEffectState();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.answer << " " << c.p1);
    OnOpen() = [&](HWND) {
      EXPECT_EQ(state.help_context, c.help_context);
      EXPECT_EQ(state.source_image, image_.Get());
      state.p1 = c.p1;
      return c.answer;
    };
    const KimImageRef result(KIMBitmapEffect(nullptr, image_.Get(), c.code, 0, nullptr));
    EXPECT_EQ(static_cast<bool>(result), c.result);
  }
}

TEST_F(EffectDialogs, InitialParametersAndResults) {
  struct Case {
    int code;
    int p1, p2, p3;               // as the dialog finds them
    std::vector<BYTE> pixel;      // the result's pixel (2, 1) with the parameters kept
  };
  const Case cases[] = {
      {KIM_EFFECT_BRIGHTNESS_CONTRAST, 0, 0, -5, {90, 140, 200}},
      {KIM_EFFECT_COLOR_BALANCE, 0, 0, 0, {90, 140, 200}},
      {KIM_EFFECT_HUE_SATURATION, 0, 0, 0, {90, 140, 200}},
      {KIM_EFFECT_EMBOSS, kKimEmbossDefault, -5, static_cast<int>(RGB(128, 128, 128)), {128, 128, 128}},
      {KIM_EFFECT_EDGES, 0, -5, -5, {0, 0, 0}},
  };
  KimEffectDialogState& state = KimEffectState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    state.p1 = state.p2 = state.p3 = -5;
    OnOpen() = [&](HWND) {
      EXPECT_EQ(state.p1, c.p1);
      EXPECT_EQ(state.p2, c.p2);
      EXPECT_EQ(state.p3, c.p3);
      return IDOK;
    };
    const KimImageRef result(KIMBitmapEffect(nullptr, image_.Get(), c.code, 0, nullptr));
    ASSERT_TRUE(result);
    EXPECT_EQ(PixelOf(result.Get(), 2, 1), c.pixel);
  }
}

// The grey, tint and two-colour effects by the image's depth and the as-is switch.
TEST_F(EffectDialogs, TintedGreyAndTwoColors) {
  struct Case {
    const char* name;
    int code;
    int bits;
    int as_is;
    int result_bits;
    bool pixels_kept;
    int entry;  // palette entry checked, or -1 for the pixel (2, 1)
    COLORREF expected;
  };
  const Case cases[] = {
      // As is on 24 bits: brightness on the pixels, no tint.
      {"as is, 24", KIM_EFFECT_TINTED_GREY, 24, 1, 24, false, -1, RGB(220, 160, 110)},
      // As is on 8 bits: the tint ramp, then brightness; the indices stay.
      {"as is, 8", KIM_EFFECT_TINTED_GREY, 8, 1, 8, true, 0, RGB(170, 70, 20)},
      {"grey, 24", KIM_EFFECT_TINTED_GREY, 24, 0, 8, false, 105, RGB(255, 175, 125)},
      {"two colours, 1", KIM_EFFECT_TWO_COLORS, 1, 0, 1, true, 1, RGB(4, 5, 6)},
      {"two colours, 24", KIM_EFFECT_TWO_COLORS, 24, 0, 1, false, 0, RGB(1, 2, 3)},
  };
  KimEffectDialogState& state = KimEffectState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KimImageRef image(KIMCreateImage(6, 4, c.bits));
    if (c.bits == 24) FillPixels(image.Get(), {90, 140, 200});
    if (c.bits != 24) kim_test::FillPattern(image.Get());
    OnOpen() = [&](HWND) {
      if (c.code == KIM_EFFECT_TINTED_GREY) state.p1 = 20, state.p3 = static_cast<int>(RGB(200, 100, 50));
      if (c.code == KIM_EFFECT_TWO_COLORS) state.p2 = static_cast<int>(RGB(1, 2, 3)), state.p3 = static_cast<int>(RGB(4, 5, 6));
      return IDOK;
    };
    const KimImageRef result(KIMBitmapEffect(nullptr, image.Get(), c.code, c.as_is, nullptr));
    ASSERT_TRUE(result);
    EXPECT_EQ(KIMbpp(result.Get()), c.result_bits);
    if (c.pixels_kept) EXPECT_EQ(PixelBytes(result.Get()), PixelBytes(image.Get()));
    if (c.entry < 0) {
      const std::vector<BYTE> pixel = PixelOf(result.Get(), 2, 1);
      EXPECT_EQ(RGB(pixel[2], pixel[1], pixel[0]), c.expected);
    } else {
      EXPECT_EQ(KIMGetColorFromPalette(result.Get(), static_cast<WORD>(c.entry)), c.expected);
    }
  }
}

// The caller's progress function sees one tick per row of the picture, over all the passes
// of a kernel; blur and inversion report none.
TEST_F(EffectDialogs, ProgressOfTheFullEffect) {
  struct Case {
    int code;
    int p1;
    int ticks;
  };
  const Case cases[] = {
      {KIM_EFFECT_BRIGHTNESS_CONTRAST, 0, 4}, {KIM_EFFECT_TWO_COLORS, 0, 4}, {KIM_EFFECT_SHARPEN, 3, 4},
      {KIM_EFFECT_EMBOSS, kKimEmbossDefault, 4}, {KIM_EFFECT_EDGES, 0, 4}, {KIM_EFFECT_BLUR, 3, 0},
      {KIM_EFFECT_INVERT, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    OnOpen() = [&](HWND) {
      KimEffectState().p1 = c.p1;
      return IDOK;
    };
    g_ticks = 0;
    const KimImageRef result(KIMBitmapEffect(nullptr, image_.Get(), c.code, 0, CountTick));
    ASSERT_TRUE(result);
    EXPECT_EQ(g_ticks, c.ticks);
  }
  // The mosaic hands the caller's function to the mosaic kernel.
  OnOpen() = [](HWND) {
    KimEffectState().p1 = 2;
    return IDOK;
  };
  g_ticks = 0;
  const KimImageRef mosaic(KIMBitmapEffect(nullptr, image_.Get(), KIM_EFFECT_MOSAIC, 0, CountTick));
  const int effect_ticks = g_ticks;
  g_ticks = 0;
  const KimImageRef copy(KIMCreateImageFrom(image_.Get(), 0));
  KimMosaic(copy.Get(), 2, CountTick);
  EXPECT_EQ(effect_ticks, g_ticks);
  EXPECT_GT(effect_ticks, 0);
}

// The full effect runs under the wait cursor, which goes back when it is done.
TEST_F(EffectDialogs, WaitCursorDuringTheEffect) {
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  SetCursor(arrow);
  OnOpen() = [](HWND) { return IDOK; };
  static HCURSOR during = nullptr;
  during = nullptr;
  const KimImageRef result(KIMBitmapEffect(nullptr, image_.Get(), KIM_EFFECT_BRIGHTNESS_CONTRAST, 0,
                                           [] { during = GetCursor(); }));
  ASSERT_TRUE(result);
  EXPECT_EQ(during, LoadCursorW(nullptr, IDC_WAIT));
  EXPECT_EQ(GetCursor(), arrow);
}

// A second effect while a dialog is open: one with a dialog answers 0 at once and leaves the
// open dialog's state alone; inversion still runs.
TEST_F(EffectDialogs, SecondEffectWhileADialogIsOpen) {
  KimEffectDialogState& state = KimEffectState();
  const KimImageRef other(KIMCreateImage(3, 3, 24));
  int nested_opens = 0;
  OnOpen() = [&](HWND) {
    ++nested_opens;
    state.p1 = 33;
    for (const int code : {KIM_EFFECT_COLOR_BALANCE, KIM_EFFECT_MOSAIC, KIM_EFFECT_TINTED_GREY}) {
      EXPECT_EQ(KIMBitmapEffect(nullptr, other.Get(), code, 1, nullptr), 0u) << code;
    }
    const KimImageRef inverted(KIMBitmapEffect(nullptr, other.Get(), KIM_EFFECT_INVERT, 0, nullptr));
    EXPECT_TRUE(inverted);
    EXPECT_EQ(state.p1, 33);
    EXPECT_EQ(state.help_context, 1441);
    EXPECT_EQ(state.source_image, image_.Get());
    return IDOK;
  };
  const KimImageRef result(KIMBitmapEffect(nullptr, image_.Get(), KIM_EFFECT_BRIGHTNESS_CONTRAST, 0, nullptr));
  ASSERT_TRUE(result);
  EXPECT_EQ(nested_opens, 1);
  EXPECT_EQ(PixelOf(result.Get(), 0, 0), (std::vector<BYTE>{123, 173, 233}));
  // Once it is closed the next dialog opens again.
  OnOpen() = [](HWND) { return IDOK; };
  EXPECT_TRUE(KimImageRef(KIMBitmapEffect(nullptr, image_.Get(), KIM_EFFECT_COLOR_BALANCE, 0, nullptr)));
}

// The sharpened picture saved as PNG reads back the same through ImageMagick.
TEST_F(EffectDialogs, SavedResultReadByAnIndependentTool) {
  const KimImageRef image(KIMCreateImage(4, 3, 24));
  FillPixels(image.Get(), {20, 40, 60});
  std::copy_n(std::vector<BYTE>{220, 200, 180}.begin(), 3, Pixel(image.Get(), 1, 1));
  OnOpen() = [](HWND) {
    KimEffectState().p1 = 1;
    return IDOK;
  };
  const KimImageRef result(KIMBitmapEffect(nullptr, image.Get(), KIM_EFFECT_SHARPEN, 0, nullptr));
  ASSERT_TRUE(result);
  const std::filesystem::path path = kelvo::test::MakeTempDir() / "sharpened.png";
  ASSERT_EQ(KIMSaveImageW(result.Get(), path.wstring().c_str(), kKimFormatPNG, 0, 6, nullptr), 1);
  const auto run = kelvo::test::RunProgram("/usr/bin/env", {"convert", path.string(), "-depth", "8", "txt:"});
  ASSERT_EQ(run.exit_code, 0) << "ImageMagick's convert failed: " << run.err;
  // The bright pixel sits in the middle row (row 1 from the top and from the bottom alike).
  for (int x = 0; x < 4; ++x) {
    const std::vector<BYTE> pixel = PixelOf(result.Get(), x, 1);
    char expected[64];
    std::snprintf(expected, sizeof(expected), "%d,1: (%d,%d,%d)", x, pixel[2], pixel[1], pixel[0]);
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
  }
  EXPECT_NE(PixelOf(result.Get(), 1, 1), (std::vector<BYTE>{220, 200, 180}));
}

}  // namespace
