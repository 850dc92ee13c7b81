// SPDX-License-Identifier: GPL-3.0-or-later
// The look object: its schemes and colours, metrics, icon strips and tool cursors.
#include "klu/controls/theme/theme_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "klu/dialogs/command_table/command_table.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace {

// Exercises the shared theThemeManager through its colours, metrics, icon drawing and cursors. The
// fixture takes one reference with Initialize before each test and gives it back afterwards, so a
// test that adds or drops references must end with one held. The drawing tests paint onto a grey
// canvas and read it back: a pixel that is no longer grey was drawn. Several tests need the icon
// archive beside the test program and the command table's cell numbers.
class Theme : public testing::Test {
 protected:
  void SetUp() override { initialized_ = theThemeManager.Initialize(3, 0, 100, 0); }
  void TearDown() override { theThemeManager.Release(); }

  kp::ui::null_host::Scope host_;
  BOOL initialized_ = FALSE;
};

struct ColorCase {
  int index;
  int scheme;
  COLORREF expected;  // CLR_INVALID: the system colour
};
// Marks a case whose expected value is read from the system at run time, since system colours are
// not fixed.
constexpr COLORREF kSystem = 0xFFFFFFFFu;

TEST_F(Theme, SchemesAnswerTheirTablesAndTheSystemColoursElsewhere) {
  ASSERT_TRUE(initialized_) << "the icon archive beside the test program";
  // Each case gives a colour index, a scheme and the answer. Scheme -1 asks for the current one,
  // which the fixture set to 3.
  const ColorCase cases[] = {
      {COLOR_INFOBK, 4, 0x323232},  {COLOR_INFOBK, 2, 0xE3E3E3}, {COLOR_3DLIGHT, 3, 0x555555},
      {COLOR_MENU, 3, 0x555555},    {COLOR_WINDOW, 1, 0xFFFFFF}, {COLOR_HIGHLIGHT, 3, 0xA56733},
      {COLOR_ACTIVECAPTION, 3, kSystem}, {COLOR_WINDOW, 0, kSystem}, {COLOR_BTNTEXT, -1, 0xD2D2D2},
  };
  for (const ColorCase& c : cases) {
    const COLORREF expected = c.expected == kSystem ? GetSysColor(c.index) : c.expected;
    EXPECT_EQ(theThemeManager.GetSysColor(c.index, c.scheme), expected) << c.index << " in " << c.scheme;
  }
  EXPECT_TRUE(theThemeManager.IsDarkScheme(TRUE));
  EXPECT_FALSE(theThemeManager.IsDarkScheme(FALSE));
  // With scheme 4 set, GetColorScheme(FALSE) still gives scheme 0, while TRUE follows the scheme
  // that was set.
  theThemeManager.SetScheme(4);
  EXPECT_EQ(theThemeManager.GetColorScheme(FALSE), theThemeManager.GetColorSchemeByIndex(0));
  // An index past the last scheme falls back to scheme 0.
  EXPECT_EQ(theThemeManager.GetColorSchemeByIndex(5), theThemeManager.GetColorSchemeByIndex(0));
  EXPECT_EQ(theThemeManager.GetColorScheme(TRUE)->nHotAlpha, 130);
  EXPECT_EQ(theThemeManager.GetColorSchemeByIndex(1)->nFaceGradient, 30);
  EXPECT_EQ(theThemeManager.GetScheme(FALSE), 0);
  theThemeManager.SetScheme(3);
}

TEST_F(Theme, BordersFollowTheSchemeAndTheWindowsState) {
  // The window is only needed for its enabled state. If it cannot be made, the disabled case is
  // skipped and the null-window cases still run.
  const HWND window = CreateWindowExW(0, L"Static", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(theThemeManager.GetBorderColor(nullptr, TRUE), 0x232323u);
  if (window) {
    // Disabling the window moves the border from 0x232323 to 0x373737 in the same scheme.
    EnableWindow(window, FALSE);
    EXPECT_EQ(theThemeManager.GetBorderColor(window, TRUE), 0x373737u);
    DestroyWindow(window);
  }
  EXPECT_EQ(theThemeManager.GetBorderColor(nullptr, FALSE), theThemeManager.GetColorSchemeByIndex(0)->clrShadow);
  EXPECT_EQ(theThemeManager.GetHeaderAccentColor(nullptr, FALSE), GetSysColor(COLOR_BTNSHADOW));
}

TEST_F(Theme, MetricsFollowTheirTable) {
  // Indices 0 and 9 lie outside the table and answer 0 instead of failing.
  EXPECT_EQ(theThemeManager.GetMenuMetric(0), 0);
  EXPECT_EQ(theThemeManager.GetMenuMetric(9), 0);
  EXPECT_EQ(theThemeManager.GetMenuMetric(6), 8);
  // Metric 2 is derived from metric 8 plus 4, so the test compares the two and does not fix a
  // number that may vary with the system.
  EXPECT_EQ(theThemeManager.GetMenuMetric(2), theThemeManager.GetMenuMetric(8) + 4);
  EXPECT_GE(theThemeManager.GetMenuMetric(5), 18);
  int icon = 0, button = 0;
  CThemeManager::GetToolButtonSize(TRUE, &icon, &button);
  EXPECT_EQ(icon, 24);
  EXPECT_EQ(button, 30);
  EXPECT_EQ(CThemeManager::GetToolBarHeight(FALSE), 35);
  EXPECT_GT(theThemeManager.GetDialogFontHeight(), 8);
  EXPECT_NE(theThemeManager.GetDialogFontHeight(), 16 + 100);
  EXPECT_EQ(theThemeManager.GetMenuImage(2), 0u);
  EXPECT_NE(theThemeManager.GetMenuImage(1), 0u);
}

TEST_F(Theme, ASecondInitializeOnlyCountsAndStoresTheScheme) {
  const HFONT font = theThemeManager.GetDialogFont();
  // This is a second reference on a look already initialized. The font must stay the same handle,
  // yet the scheme passed here, 1, replaces the fixture's 3.
  ASSERT_TRUE(theThemeManager.Initialize(1, -1, 100, 0));
  EXPECT_EQ(theThemeManager.GetDialogFont(), font);
  EXPECT_EQ(theThemeManager.GetScheme(TRUE), 1);
  // Drops only the reference taken in this test; the fixture's own still keeps the font alive.
  theThemeManager.Release();
  EXPECT_EQ(theThemeManager.GetDialogFont(), font) << "one reference is still held";
  theThemeManager.SetScheme(3);
}

// A 32-bit canvas of one colour in a memory DC.
struct Canvas {
  Canvas(int w, int h, uint32_t fill) : dc(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    // The negative height makes the rows run from the top down. At 32 bits a pixel the rows need
    // no padding, so the fill below can treat the bitmap as one run of w * h values.
    info.bmiHeader = {sizeof info.bmiHeader, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The bitmap stores blue in the low byte while COLORREF has red there. The grey 0x808080 reads
    // the same in both orders, so the tests can compare it directly with RGB(128, 128, 128).
    std::fill_n(static_cast<uint32_t*>(bits), w * h, fill);
    SelectObject(dc, bitmap);
  }
  ~Canvas() {
    // The DC goes first, because a bitmap cannot be deleted while it is still selected into one.
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  HDC dc;
  HBITMAP bitmap;
};

TEST_F(Theme, StockIconsDrawTheirCellsUpToTheLast) {
  Canvas canvas(32, 32, 0x808080);
  // Cell 0 holds a picture: something changes.
  ASSERT_TRUE(theThemeManager.DrawStockIcon(canvas.dc, 0, 0, 0, TRUE, FALSE, FALSE, 255));
  bool changed = false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) changed |= GetPixel(canvas.dc, x, y) != RGB(128, 128, 128);
  EXPECT_TRUE(changed);
  // Cell 252 is the last of the 253; it is drawn here large, disabled and adjusted, the other
  // forms than those used for cell 0.
  EXPECT_TRUE(theThemeManager.DrawStockIcon(canvas.dc, 0, 0, 252, FALSE, TRUE, TRUE, 128));
  // One past the last cell is refused, as is a null DC below.
  EXPECT_FALSE(theThemeManager.DrawStockIcon(canvas.dc, 0, 0, 253, TRUE, FALSE, FALSE, 255));
  EXPECT_FALSE(theThemeManager.DrawStockIcon(nullptr, 0, 0, 0, TRUE, FALSE, FALSE, 255));
  EXPECT_FALSE(theThemeManager.DrawCommandIcon(canvas.dc, 0, 0, 100, TRUE, FALSE, FALSE)) << "no such command";
  // A command's icon is the strip cell that the command table gives it (the editor's save: 17).
  Canvas command(16, 16, 0x808080), cell(16, 16, 0x808080);
  // Command 10273 and cell 17 are drawn on separate canvases and must match pixel for pixel; the
  // count of changed pixels rules out two canvases that match because both stayed grey.
  ASSERT_TRUE(theThemeManager.DrawCommandIcon(command.dc, 0, 0, 10273, TRUE, FALSE, FALSE));
  theThemeManager.DrawStockIcon(cell.dc, 0, 0, 17, TRUE, FALSE, FALSE, 255);
  int drawn = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(GetPixel(cell.dc, x, y), GetPixel(command.dc, x, y));
      drawn += GetPixel(command.dc, x, y) != RGB(128, 128, 128);
    }
  }
  EXPECT_GT(drawn, 0) << "cell 17 holds a picture";
  // Overlay cell 19 does not exist.
  Canvas overlay(14, 14, 0x808080);
  // A mark past the last one, 18, must leave the canvas as it was, which the middle pixel shows.
  theThemeManager.DrawOverlayIcon(overlay.dc, 0, 0, 19);
  EXPECT_EQ(GetPixel(overlay.dc, 7, 7), RGB(128, 128, 128));
  theThemeManager.DrawOverlayIcon(overlay.dc, 0, 0, 14);  // the five-star rating
  EXPECT_NE(GetPixel(overlay.dc, 7, 7), RGB(128, 128, 128));
}

// The vector editor's tool buttons (select, shape, text, import) draw a picture in both sizes.
TEST_F(Theme, TheVectorToolCommandsHavePictures) {
  for (const unsigned command : {10336u, 10334u, 10337u, 10335u}) {
    for (const BOOL large : {FALSE, TRUE}) {
      // The canvas is 24x24 for both sizes; a small icon covers only its top left 16x16, and the
      // count below takes in the whole canvas.
      Canvas canvas(24, 24, 0x808080);
      ASSERT_TRUE(theThemeManager.DrawCommandIcon(canvas.dc, 0, 0, command, TRUE, large, FALSE));
      int drawn = 0;
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) drawn += GetPixel(canvas.dc, x, y) != RGB(128, 128, 128);
      EXPECT_GT(drawn, 0) << "command " << command << (large ? ", large" : ", small");
    }
  }
}

// How far apart the channels of the most colourful pixel of a small strip cell drawn over grey lie.
int CellColourfulness(unsigned cell, BOOL adjusted) {
  Canvas canvas(16, 16, 0x808080);
  // -1 tells a cell that could not be drawn from a grey one, which gives 0.
  if (!theThemeManager.DrawStockIcon(canvas.dc, 0, 0, cell, TRUE, FALSE, adjusted, 255)) return -1;
  int most = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const COLORREF c = GetPixel(canvas.dc, x, y);
      const int high = std::max({GetRValue(c), GetGValue(c), GetBValue(c)});
      // The spread of one pixel is its highest channel minus its lowest: red 200, green 90, blue
      // 60 gives 140, and any grey gives 0.
      most = std::max(most, high - std::min({GetRValue(c), GetGValue(c), GetBValue(c)}));
    }
  }
  return most;
}

TEST_F(Theme, TheIconAdjustmentSetBeforeTheStripsAreDrawnReachesThem) {
  ASSERT_TRUE(initialized_) << "the icon archive beside the test program";
  // Set before anything is drawn, so the adjusted strip has to take it up when it is first made.
  theThemeManager.SetIconColorAdjustment(0, 0);  // no saturation: the adjusted strips are grey
  unsigned colourful = 0;
  while (colourful < 253 && CellColourfulness(colourful, FALSE) < 60) ++colourful;
  // The search stops at the first cell with a spread of at least 60 in its plain form. Reaching
  // 253 means none was found, and the checks below would have nothing to compare.
  ASSERT_LT(colourful, 253u) << "a colourful cell";
  // The same cell, drawn adjusted, must have lost its colour, with 2 levels allowed between the
  // channels.
  EXPECT_LE(CellColourfulness(colourful, TRUE), 2) << "cell " << colourful;
  theThemeManager.SetIconColorAdjustment(100, 0);
  // The adjusted strip was already drawn in grey above, so colour here proves that a later change
  // replaces what was made before.
  EXPECT_GE(CellColourfulness(colourful, TRUE), 60) << "an adjustment made after the first draw";
}

// The overlay strip's marks and their size.
constexpr unsigned kMarks = 19;
// One mark is 14 * 14 = 196 pixels, so the 19 marks take 3724 at the end of the list that
// AllPicturesDecodedAhead returns.
constexpr int kMarkSize = 14;

void AppendPixels(const Canvas& canvas, int width, int height, std::vector<COLORREF>* pixels) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels->push_back(GetPixel(canvas.dc, x, y));
}

// Every cell of both strips in each of their three forms (enabled, disabled, adjusted), then
// every overlay mark, drawn over grey, in one row of pixels after another.
std::vector<COLORREF> AllPicturesDecodedAhead() {
  std::vector<COLORREF> pixels;
  // The order of sizes, cells, forms and marks is fixed, because the results are compared by
  // position.
  for (const BOOL large : {FALSE, TRUE}) {
    const int size = large ? 24 : 16;
    for (unsigned cell = 0; cell < 253; ++cell) {
      for (const auto& [enabled, adjusted] : {std::pair{TRUE, FALSE}, std::pair{FALSE, FALSE}, std::pair{TRUE, TRUE}}) {
        Canvas canvas(size, size, 0x808080);
        // The result is not checked: a cell that fails to draw leaves its canvas grey and shows up
        // as a difference between two lists.
        theThemeManager.DrawStockIcon(canvas.dc, 0, 0, cell, enabled, large, adjusted, 255);
        AppendPixels(canvas, size, size, &pixels);
      }
    }
  }
  for (unsigned mark = 0; mark < kMarks; ++mark) {
    Canvas canvas(kMarkSize, kMarkSize, 0x808080);
    theThemeManager.DrawOverlayIcon(canvas.dc, 0, 0, mark);
    AppendPixels(canvas, kMarkSize, kMarkSize, &pixels);
  }
  return pixels;
}

// The strips and overlay marks decoded on their own thread while the caller draws, or once it
// stopped drawing, draw as those decoded when first drawn, with the adjustment set before; a look
// let go while that thread runs can be taken up again.
TEST_F(Theme, PicturesDecodedAheadDrawAsThoseDecodedWhenDrawn) {
  ASSERT_TRUE(initialized_) << "the icon archive beside the test program";
  theThemeManager.SetIconColorAdjustment(40, 20);
  // Nothing has been decoded ahead yet, so this list is the reference: each strip is decoded when
  // the drawing first needs it.
  const std::vector<COLORREF> whenDrawn = AllPicturesDecodedAhead();
  constexpr size_t kMarkPixels = kMarks * kMarkSize * kMarkSize;
  // The marks come last in the list, so its final 3724 pixels belong to them. If they were all
  // grey, the comparisons below would say nothing about the overlay strip.
  ASSERT_TRUE(std::any_of(whenDrawn.end() - kMarkPixels, whenDrawn.end(), [](COLORREF c) { return c != 0x808080; }))
      << "the overlay marks draw";
  for (const bool drawAtOnce : {true, false}) {
    // Drops the only reference, so that Initialize builds the look afresh with the adjustment 40,
    // 20 and no strips left from the reference run.
    theThemeManager.Release();
    ASSERT_TRUE(theThemeManager.Initialize(3, 0, 40, 20));
    // In the first round the drawing starts right after this call, so it can meet the decoding
    // still under way.
    theThemeManager.DecodePicturesAhead(TRUE);
    if (!drawAtOnce) {
      // Releases the last reference with the decoding just started, then takes the look up again.
      // Each round ends with one reference held, which the fixture's TearDown gives back.
      theThemeManager.Release();  // waits for the decoding and lets it go
      ASSERT_TRUE(theThemeManager.Initialize(3, 0, 40, 20));
      theThemeManager.DecodePicturesAhead(TRUE);
      // Gives the decoding time to finish before anything is drawn; the expected pixels are the
      // same if it has not.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(AllPicturesDecodedAhead(), whenDrawn) << (drawAtOnce ? "drawn at once" : "drawn after the decoding");
  }
}

TEST_F(Theme, ToolCursorsCarryTheCrossTheirIconAndBadge) {
  const HCURSOR cursor = theThemeManager.GetToolCursor(10, 2);
  ASSERT_NE(cursor, nullptr);
  kp::ui::CursorImage image;
  ASSERT_TRUE(kp::ui::GetCursorImage(cursor, &image));
  EXPECT_EQ(image.width, 30);
  EXPECT_EQ(image.hotspot.x, 6);
  EXPECT_EQ(image.hotspot.y, 6);
  // The pixels are stored row by row, 30 to a row: at(6, 3) is element 96. Each value holds alpha
  // in its top byte, then red, green and blue.
  const auto at = [&](int x, int y) { return image.pixels[static_cast<size_t>(y) * 30 + x]; };
  EXPECT_EQ(at(6, 3) & 0xFFFFFF, 0u) << "the black line of the cross";
  EXPECT_EQ(at(5, 3), 0xFFFFFFFFu) << "its white bar";
  // The badge's top left corner is at 19,2, so the offsets added here are positions within the
  // badge.
  EXPECT_EQ(at(19 + 4, 2 + 4), 0xFFE70831u) << "the red line of the minus";
  EXPECT_EQ(at(19 + 4, 2 + 3), 0xFF404040u) << "its dark grey bar";
  // Only alpha is checked, since the colour of a fully transparent pixel does not show.
  EXPECT_EQ(at(29, 11) >> 24, 0u) << "beside the cross, icon and badge nothing shows";
  DestroyCursor(cursor);
}

// The zoom tool's cursor is the icon theme's magnifier as ImageMagick reads it, with its hot
// spot in the lens; the pan tool's is another picture, the hand, held at its palm.
TEST_F(Theme, TheZoomCursorIsTheMagnifierAndThePanCursorTheHand) {
  ASSERT_TRUE(initialized_) << "the icon archive beside the test program";
  const kelvo::test::RunResult magnifier = kelvo::test::RunProgram(
      "/usr/bin/convert", {"/usr/share/icons/Tango/16x16/actions/system-search.png", "-depth", "8", "rgba:-"});
  ASSERT_EQ(magnifier.exit_code, 0);
  // Raw RGBA output has no header: 16 * 16 pixels of 4 bytes make 1024. The lambda below indexes
  // into it without further checks.
  ASSERT_EQ(magnifier.out.size(), 16u * 16u * 4u);
  // The cursor's pixels as ImageMagick's bytes: red, green, blue and alpha; colour only where opaque.
  const auto asMagnifier = [&](int kind, POINT* hotspot) {
    const HCURSOR cursor = theThemeManager.GetToolCursor(kind, 0);
    kp::ui::CursorImage image;
    // A cursor that is missing, unreadable or of another width counts as no match, and the hot
    // spot is then left at 0,0.
    if (cursor == nullptr || !kp::ui::GetCursorImage(cursor, &image) || image.width != 16) return false;
    DestroyCursor(cursor);
    *hotspot = image.hotspot;
    for (size_t i = 0; i < 16u * 16u; ++i) {
      // The output is a string of char, which may be signed; without the step through uint8_t, a
      // byte such as 0xE7 would widen to 0xFFFFFFE7 and spoil the comparison.
      const auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(magnifier.out[4 * i + k])); };
      const uint32_t alpha = byte(3), pixel = image.pixels[i];
      if (pixel >> 24 != alpha) return false;
      // Puts ImageMagick's red, green and blue bytes into the cursor's order, with red highest and
      // blue lowest.
      if (alpha == 255 && (pixel & 0xFFFFFF) != (byte(0) << 16 | byte(1) << 8 | byte(2))) return false;
    }
    return true;
  };
  POINT zoomSpot{}, panSpot{};
  EXPECT_TRUE(asMagnifier(2, &zoomSpot));
  EXPECT_EQ(zoomSpot.x, 7);
  EXPECT_EQ(zoomSpot.y, 7);
  // The hot spot is stored before the pixels are compared, so it is filled in although the
  // pictures differ. A cursor that could not be made would also give false, but would then fail
  // the two checks below.
  EXPECT_FALSE(asMagnifier(3, &panSpot));
  EXPECT_EQ(panSpot.x, 9);
  EXPECT_EQ(panSpot.y, 11);
}

// The pixels of a command's 16- or 24-pixel icon drawn over grey, row by row.
std::vector<COLORREF> CommandPicture(UINT command, BOOL large) {
  const int size = large ? 24 : 16;
  Canvas canvas(size, size, 0x808080);
  // A command that cannot be drawn gives an empty list, not a grey picture.
  if (!theThemeManager.DrawCommandIcon(canvas.dc, 0, 0, command, TRUE, large, FALSE)) return {};
  std::vector<COLORREF> pixels;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) pixels.push_back(GetPixel(canvas.dc, x, y));
  return pixels;
}

TEST_F(Theme, EveryViewerBarCommandDrawsAPictureOfItsOwn) {
  ASSERT_TRUE(initialized_) << "the icon archive beside the test program";
  struct Case {
    UINT command;
    const char* name;
  };
  const Case cases[] = {
      {10630, "first"},        {10641, "previous"},     {10638, "next"},         {10635, "last"},
      {10645, "run"},          {10646, "run with setup"}, {10639, "open"},       {10626, "copy"},
      {10387, "copy to"},      {10412, "move to"},      {10393, "delete"},       {10718, "print"},
      {10643, "turn left"},    {10644, "turn right"},   {10642, "thumbnail strip"}, {10409, "information panel"},
      {10627, "description"},  {10439, "GPS"},          {10653, "zoom in"},      {10654, "zoom out"},
      {10651, "actual size"},  {10652, "fit"},          {10636, "lock zoom"},    {10441, "histogram"},
      {10373, "blow-outs"},    {10629, "close"},        {10640, "pause"},        {10648, "stop"},
  };
  // What a 16x16 canvas looks like when nothing was drawn on it.
  const std::vector<COLORREF> blank(16 * 16, RGB(128, 128, 128));
  for (const Case& c : cases) {
    EXPECT_NE(CommandPicture(c.command, FALSE), blank) << c.name;
    // The large picture has 576 pixels and so needs its own blank of that size.
    EXPECT_NE(CommandPicture(c.command, TRUE), std::vector<COLORREF>(24 * 24, RGB(128, 128, 128))) << c.name;
    for (const Case& other : cases) {
      if (&other == &c) continue;
      // Commands may share a strip cell. Each pair is therefore held to both directions: the same
      // cell must give the same picture, and different cells must give different ones.
      const bool sameCell = CCommandTable::GetImageIndex(static_cast<int>(c.command)) ==
                            CCommandTable::GetImageIndex(static_cast<int>(other.command));
      EXPECT_EQ(sameCell, CommandPicture(c.command, FALSE) == CommandPicture(other.command, FALSE))
          << c.name << " and " << other.name;
    }
  }
}

}  // namespace
