// SPDX-License-Identifier: GPL-3.0-or-later
// The colour picker: its HLS arithmetic against Python's colorsys over the 8-bit cube, the
// "#RRGGBB" field's reading as a table, the default colours and the user's colours through
// the registry, the add button's choice of cell, and the dialog itself on the null host: a
// typed value, a grid's cell and a click in the colour field keep every field in step, OK
// hands the colour to the caller and Cancel leaves it.
#include "klu/editor/color_picker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/dialog_test_host.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;

// The script's standard output is the table of expected values. A failed run is only recorded
// here, because the fatal assertions cannot be used in a function that returns a value; the
// callers' row counts then fail too.
std::string Script(const std::string& mode, int step) {
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/env", {"python3", (kelvo::test::SourceDir() / "klu/editor/tests/colorsys_table.py").string(), mode,
                       std::to_string(step)});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

// Rounds halves up by truncating after adding 0.5, which is right only for values of zero or more.
int Round(double x) { return static_cast<int>(x + 0.5); }
// colorsys's values come as fractions, a little off the halves that the picker rounds up.
int Expected(double x) { return Round(x + 1e-7); }

// The null host's clicks are given in screen coordinates, while the tests work out their points in
// a window's client area.
POINT ScreenPoint(HWND window, int x, int y) {
  POINT point{x, y};
  ClientToScreen(window, &point);
  return point;
}

// colorsys divides the upper half's saturation by 510 - max - min; the picker by 511 - max - min,
// so that the colours next to white keep a saturation below 255.
TEST(ColorHls, RgbToHlsAgreesWithColorsysOverTheCube) {
  // The loop ends at the first value that cannot be read, be it the end of the output or a stray
  // word, so the count after the loop is what proves that the whole table was compared.
  std::istringstream in(Script("rgb", 3));
  int r = 0, g = 0, b = 0, rows = 0;
  double h = 0, l = 0, s = 0;
  while (in >> r >> g >> b >> h >> l >> s) {
    ++rows;
    const HlsColour ours = RgbToHls(r, g, b);
    const int high = std::max({r, g, b}), low = std::min({r, g, b});
    // In the upper half the factor cancels colorsys's divisor and puts the picker's in its place.
    // For 255, 255, 252 colorsys gives 1, thus 255, and the picker 255 * 3 / 4 = 191. For white
    // the divisor is 1, so nothing is divided by zero.
    const double saturation = high + low <= 255 ? s * 255 : s * 255 * (510 - high - low) / (511 - high - low);
    // Hue is a circle: 359 and 0 differ by 359 one way and by 1 the other, and the smaller
    // distance counts. The remainder turns an expected 360 against a hue of 0 into no difference.
    const int hueDiff = std::abs(ours.hue - Expected(h * 360)) % 360;
    ASSERT_LE(std::min(hueDiff, 360 - hueDiff), 1) << r << "," << g << "," << b;
    ASSERT_EQ(ours.lightness, Expected(l * 255)) << r << "," << g << "," << b;
    ASSERT_LE(std::abs(ours.saturation - Expected(saturation)), 1) << r << "," << g << "," << b;
  }
  // 0 to 255 in steps of 3 makes 86 values for each channel. Without this check an empty table
  // would pass.
  EXPECT_EQ(rows, 86 * 86 * 86);
}

TEST(ColorHls, HlsToRgbAgreesWithColorsys) {
  std::istringstream in(Script("hls", 5));
  int hue = 0, lightness = 0, saturation = 0, rows = 0;
  double r = 0, g = 0, b = 0;
  while (in >> hue >> lightness >> saturation >> r >> g >> b) {
    ++rows;
    const COLORREF ours = HlsToRgb(hue, lightness, saturation);
    // Names the failing entry as hue, lightness, saturation, the order in which the table gives
    // them.
    const auto trace = std::to_string(hue) + "," + std::to_string(lightness) + "," + std::to_string(saturation);
    ASSERT_LE(std::abs(GetRValue(ours) - Round(r)), 1) << trace;
    ASSERT_LE(std::abs(GetGValue(ours) - Round(g)), 1) << trace;
    ASSERT_LE(std::abs(GetBValue(ours) - Round(b)), 1) << trace;
  }
  // 0 to 255 in steps of 5 makes 52 values, and 0 to 360 with both ends makes 73.
  EXPECT_EQ(rows, 73 * 52 * 52);
}

TEST(ColorHls, TheRoundingOfTheMiddleLightnessShows) {
  struct Case {
    COLORREF rgb;
    HlsColour hls;
    COLORREF back;
  };
  // For 200, 100, 50 the lightness is (200 + 50) / 2 = 125, the saturation 255 * 150 / 250 = 153
  // and the hue 60 * 50 / 150 = 20. Greys have neither hue nor saturation, so both are 0. `back`
  // differs from `rgb` where the lightness was rounded up: at 128 with full saturation the
  // smallest channel becomes 1.
  const Case cases[] = {
      {RGB(255, 0, 0), {0, 128, 255}, RGB(255, 1, 1)},  // the lightness 127.5 rounded to 128
      {RGB(255, 255, 255), {0, 255, 0}, RGB(255, 255, 255)},
      {RGB(128, 128, 128), {0, 128, 0}, RGB(128, 128, 128)},
      {RGB(200, 100, 50), {20, 125, 153}, RGB(200, 100, 50)},
      {RGB(255, 128, 0), {30, 128, 255}, RGB(255, 128, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(HexColourText(c.rgb));
    const HlsColour hls = RgbToHls(c.rgb);
    EXPECT_EQ(hls.hue, c.hls.hue);
    EXPECT_EQ(hls.lightness, c.hls.lightness);
    EXPECT_EQ(hls.saturation, c.hls.saturation);
    EXPECT_EQ(HlsToRgb(hls), c.back);
  }
}

TEST(ColorHls, TheHexadecimalFieldReadsSixDigits) {
  struct Case {
    const wchar_t* text;
    bool read;
    COLORREF colour;
  };
  // Leading number signs and blanks around the text are skipped, but exactly six digits must
  // remain. "#12 456" has six characters after the sign and still fails, because a blank is not a
  // digit.
  const Case cases[] = {
      {L"#ff8000", true, RGB(255, 128, 0)}, {L"FF8000", true, RGB(255, 128, 0)},
      {L"##0a0B0c", true, RGB(10, 11, 12)}, {L" #FFFFFF ", true, RGB(255, 255, 255)},
      {L"#FF80", false, 0},                 {L"#FF80001", false, 0},
      {L"", false, 0},                      {L"#", false, 0},
      {L"#GG0000", false, 0},               {L"#12 456", false, 0},
  };
  for (const Case& c : cases) {
    // A starting colour that no case expects, so a write on a failed reading would show.
    COLORREF colour = RGB(1, 2, 3);
    EXPECT_EQ(ParseHexColour(c.text, &colour), c.read) << c.text;
    EXPECT_EQ(colour, c.read ? c.colour : RGB(1, 2, 3)) << c.text << ": untouched when not read";
  }
  EXPECT_EQ(HexColourText(RGB(255, 128, 10)), L"#FF800A");
}

TEST(ColorPickerGrids, TheDefaultColoursAreTheTableRowByRow) {
  const wchar_t* const kTexts =
      L"#400000 #402000 #403000 #404000 #204000 #004000 #004040 #002040 #000040 #200040 #400040 #000000 #202020 "
      L"#404040 #800000 #804000 #806000 #808000 #408000 #008000 #008080 #004080 #000080 #400080 #800080 #606060 "
      L"#808080 #A0A0A0 #FF0000 #FF8000 #FFC000 #FFFF00 #80FF00 #00FF00 #00FFFF #0080FF #0000FF #8000FF #FF00FF "
      L"#C0C0C0 #E0E0E0 #FFFFFF";
  std::wistringstream texts(kTexts);
  // The grid never gets a window here; its table can be read without one.
  const CDefaultColorBar grid;
  int cell = 0;
  for (std::wstring text; texts >> text; ++cell) {
    // Three rows of 14 cells, counted row by row: cell 29 is row 2, column 1, which is #FF8000.
    const COLORREF colour = grid.ColourAt(cell / 14, cell % 14);
    EXPECT_EQ(HexColourText(colour), text) << cell;
    COLORREF read = 0;
    EXPECT_TRUE(ParseHexColour(text, &read));
    EXPECT_EQ(read, colour) << cell;
  }
  EXPECT_EQ(cell, 42);
}

class UserColoursTest : public testing::Test {
 protected:
  // The root must be set before the delete, which names no key itself and so works on the root in
  // force. Clearing beforehand also removes what an interrupted run left behind.
  void SetUp() override {
    KbaSetRegRoot("Software\\KelvoColorPickerTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
  }
  void TearDown() override { KbaDeleteRegKeyW(nullptr, nullptr); }
};

TEST_F(UserColoursTest, AllCellsRoundTripUnderTheirNames) {
  CUserColorBar bar;
  bar.Load();
  // White marks a free cell, so values missing from the registry read as free cells.
  for (int cell = 0; cell < 28; ++cell) EXPECT_EQ(bar.Cell(cell), 0xFFFFFFu) << "absent: free";
  // Each cell gets a colour of its own, so swapped cells would show. The largest red is 27 * 9 =
  // 243, still within a byte, and none of the colours is white.
  for (int cell = 0; cell < 28; ++cell) bar.SetCell(cell, RGB(cell * 9, 255 - cell, cell));
  bar.Save();
  EXPECT_EQ(KbaLoadRegIntW(L"Dialogs\\ColorPicker", L"UserColor0000", -1, INT32_MIN, INT32_MAX, 0),
            static_cast<int>(RGB(0, 255, 0)));
  // The value's name ends in two digits for the row and two for the column: cell 27 is row 1,
  // column 13.
  EXPECT_EQ(KbaLoadRegIntW(L"Dialogs\\ColorPicker", L"UserColor0113", -1, INT32_MIN, INT32_MAX, 0),
            static_cast<int>(RGB(27 * 9, 255 - 27, 27)));
  // A second bar has none of the first one's cells in memory, so its colours can only come from
  // the registry.
  CUserColorBar again;
  again.Load();
  for (int cell = 0; cell < 28; ++cell) EXPECT_EQ(again.Cell(cell), RGB(cell * 9, 255 - cell, cell)) << cell;
}

TEST_F(UserColoursTest, AddingFillsTheSelectedCellAndMovesToTheNextFreeOne) {
  struct Case {
    const char* name;
    int filled;  // cells 0..filled-1 hold colours beforehand
    int selected;
    COLORREF colour;
    int written;
    int selectedAfter;
  };
  // The search for a free cell runs forward from the one written and does not wrap. With cells 0
  // to 13 taken and 10 selected, 11 to 13 are passed over and 14 is selected. White written into
  // cell 4 leaves that cell free, so the selection stays on it.
  const Case cases[] = {
      {"all free, none selected", 0, -1, RGB(1, 2, 3), 0, 1},
      {"all taken, none selected: the last cell", 28, -1, RGB(1, 2, 3), 27, 27},
      {"white stays selected", 0, 4, RGB(255, 255, 255), 4, 4},
      {"the rest of the row taken: the next row", 14, 10, RGB(9, 9, 9), 10, 14},
      {"none free after: the selection stays", 28, 20, RGB(9, 9, 9), 20, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CUserColorBar bar;
    // Black in cell 0 counts as taken, since only white means free.
    for (int cell = 0; cell < c.filled; ++cell) bar.SetCell(cell, RGB(cell, 0, 0));
    bar.Select(c.selected);
    bar.Add(c.colour);
    EXPECT_EQ(bar.Cell(c.written), c.colour);
    EXPECT_EQ(bar.Selected(), c.selectedAfter);
    // The test never calls Save, so the colour found here was stored by Add itself.
    CUserColorBar stored;
    stored.Load();
    EXPECT_EQ(stored.Cell(c.written), c.colour) << "written at once";
  }
}

class ColorPickerDialogTest : public DialogTestHost {
 protected:
  ColorPickerDialogTest() : DialogTestHost("Software\\KelvoColorPickerDialogTest", RECT{100, 80, 700, 480}) {}
  // The theme manager starts after the base host and is released before it, the reverse order.
  void SetUp() override {
    DialogTestHost::SetUp();
    theThemeManager.Initialize(1, 0, 100, 0);
  }
  void TearDown() override {
    theThemeManager.Release();
    DialogTestHost::TearDown();
  }

  // Opens the picker on the colour, lets `act` work on it, then ends it with the button.
  BOOL Run(COLORREF* colour, const std::function<void(CColorPicker&)>& act, int button) {
    // The work is queued first because PickColor returns only once the dialog has ended; the
    // callback runs while the dialog is open. For the same reason `act` may be captured by
    // reference.
    null_host::WhenIdle([&, button] {
      // The cast does not check the type, so the picker has to be the active window when the
      // callback runs.
      auto* picker = static_cast<CColorPicker*>(CWnd::FromHandlePermanent(GetActiveWindow()));
      ASSERT_NE(picker, nullptr);
      act(*picker);
      SendMessageW(picker->m_hWnd, WM_COMMAND, button, 0);
    });
    return PickColor(owner_, colour);
  }
  // A value field is a control with an edit box inside it. Setting the text alone leaves the
  // change waiting for the field's delay; the flush message delivers it at once, so the other
  // fields can be read straight afterwards.
  static void Type(CColorPicker& picker, int id, const wchar_t* text) {
    SetDlgItemTextW(GetDlgItem(picker.m_hWnd, id), kValueEditId, text);
    SendMessageW(GetDlgItem(picker.m_hWnd, id), WM_EXT_FLUSHCHANGE, 0, 0);
  }
  static std::vector<int> Fields(CColorPicker& picker) {
    std::vector<int> values;
    // The results come as red, green, blue, hue, saturation, lightness. Saturation stands before
    // lightness here, unlike in HlsColour, and the expected lists follow this order. Text that is
    // not a number reads as 0.
    for (const int id : {CColorPicker::kRed, CColorPicker::kGreen, CColorPicker::kBlue, CColorPicker::kHue,
                         CColorPicker::kSaturation, CColorPicker::kLightness}) {
      wchar_t text[16] = {};
      GetDlgItemTextW(GetDlgItem(picker.m_hWnd, id), kValueEditId, text, 16);
      values.push_back(static_cast<int>(std::wcstol(text, nullptr, 10)));
    }
    return values;
  }
  static std::wstring Hex(CColorPicker& picker) {
    wchar_t text[16] = {};
    GetDlgItemTextW(picker.m_hWnd, CColorPicker::kHex, text, 16);
    return text;
  }
};

TEST_F(ColorPickerDialogTest, TypedValuesKeepEveryFieldInStep) {
  COLORREF colour = RGB(200, 100, 50);
  std::vector<int> start, afterHex, afterHls;
  std::wstring startHex, hexAfterHls;
  const BOOL chosen = Run(&colour, [&](CColorPicker& picker) {
    start = Fields(picker);
    startHex = Hex(picker);
    // The hexadecimal field acts as soon as its text changes, so no flush is needed before the
    // fields are read.
    SetDlgItemTextW(picker.m_hWnd, CColorPicker::kHex, L"ff8000");
    afterHex = Fields(picker);
    EXPECT_EQ(Hex(picker), L"ff8000") << "the typed text is not rewritten";
    // Only the hue is typed; lightness 128 and saturation 255 stay from ff8000. That lightness is
    // why the result is 255, 1, 1 and not pure red.
    Type(picker, CColorPicker::kHue, L"0");
    afterHls = Fields(picker);
    hexAfterHls = Hex(picker);
    EXPECT_EQ(picker.Picker().Hls().hue, 0);
  }, IDOK);
  EXPECT_EQ(start, (std::vector<int>{200, 100, 50, 20, 153, 125}));
  EXPECT_EQ(startHex, L"#C86432");
  EXPECT_EQ(afterHex, (std::vector<int>{255, 128, 0, 30, 255, 128}));
  EXPECT_EQ(afterHls, (std::vector<int>{255, 1, 1, 0, 255, 128})) << "H 0, L 128, S 255 gives red 255, 1, 1";
  // A change from another field does rewrite the hexadecimal text, in the form with the sign and
  // capitals.
  EXPECT_EQ(hexAfterHls, L"#FF0101");
  EXPECT_TRUE(chosen);
  EXPECT_EQ(colour, RGB(255, 1, 1));
}

TEST_F(ColorPickerDialogTest, CancelLeavesTheColourAndATypedValueCountsOnOk) {
  COLORREF colour = RGB(10, 20, 30);
  // The typed 99 has been flushed into the dialog before Cancel, so this shows that the dialog
  // works on its own copy of the colour.
  EXPECT_FALSE(Run(&colour, [](CColorPicker& picker) { Type(picker, CColorPicker::kRed, L"99"); }, IDCANCEL));
  EXPECT_EQ(colour, RGB(10, 20, 30));
  // Typed and OK pressed at once, before the field's delay has passed.
  EXPECT_TRUE(Run(&colour, [](CColorPicker& picker) {
    // There is no flush here, so OK itself has to collect the value still waiting in the field.
    SetDlgItemTextW(GetDlgItem(picker.m_hWnd, CColorPicker::kGreen), kValueEditId, L"99");
  }, IDOK));
  EXPECT_EQ(colour, RGB(10, 99, 30));
  // With nowhere to put the colour, the call must return without opening a dialog; nothing is
  // queued that would end one.
  EXPECT_FALSE(PickColor(owner_, nullptr));
}

TEST_F(ColorPickerDialogTest, GridCellsAndTheFieldSetTheColour) {
  COLORREF colour = RGB(0, 0, 0);
  std::vector<int> afterDefault, afterField;
  int lightnessPosition = -1, saturationPosition = -1;
  Run(&colour, [&](CColorPicker& picker) {
    CDefaultColorBar& defaults = picker.DefaultColours();
    const RECT cell = defaults.CellRect(2, 1);  // #FF8000
    int row = -1, column = -1;
    // The cell's rectangle takes in the gap towards its neighbour, so the last pixel column inside
    // it hits no cell, while the top left corner clicked next does.
    EXPECT_FALSE(defaults.HitCell(POINT{cell.right - 1, cell.top}, &row, &column)) << "the gap";
    null_host::Click(ScreenPoint(defaults.m_hWnd, cell.left, cell.top));
    afterDefault = Fields(picker);
    // The field's middle: lightness and saturation about half, through the sliders.
    CSVColorFrame& field = picker.Picker().Field();
    RECT client{};
    GetClientRect(field.m_hWnd, &client);
    // A third across and a quarter down are unequal fractions, so the click gives the two sliders
    // different shares of their spans.
    null_host::Click(ScreenPoint(field.m_hWnd, client.right / 3, client.bottom / 4));
    afterField = Fields(picker);
    lightnessPosition = picker.Picker().LightnessSlider().Position();
    saturationPosition = picker.Picker().SaturationSlider().Position();
    const int span = picker.Picker().LightnessSlider().Span();
    // The upper 16 bits of the field's value are the lightness part, from 0 to 255, which is then
    // scaled to the slider's span.
    const int value = static_cast<int>(field.ValueAt(client.right / 3, client.bottom / 4) >> 16);
    EXPECT_EQ(lightnessPosition, Round(static_cast<double>(span) * value / 255));
    // The lightness slider runs from light to dark: position 0 is 255 and the full span is 0. With
    // a span of 200, position 50 gives 255 - 64 = 191.
    EXPECT_EQ(picker.Hls().lightness, 255 - Round(255.0 * lightnessPosition / span)) << "the slider's value";
    // With no cell selected, the add button takes the first free one, which is why cell 0 is read
    // back after the dialog has closed.
    picker.UserColours().Select(-1);
    SendDlgItemMessageW(picker.m_hWnd, CColorPicker::kAddUserColour, BM_CLICK, 0, 0);
  }, IDOK);
  EXPECT_EQ(afterDefault, (std::vector<int>{255, 128, 0, 30, 255, 128}));
  // The field sets only saturation and lightness, so the hue of the clicked cell, 30, must
  // survive.
  EXPECT_EQ(afterField[3], 30) << "the hue stays";
  EXPECT_NE(afterField, afterDefault);
  CUserColorBar stored;
  stored.Load();
  EXPECT_EQ(stored.Cell(0), colour) << "the add button stored the current colour";
}

// A press on a slider's strip and a move under the held button place its pointer there and set
// the colour; moves after the release leave it.
TEST_F(ColorPickerDialogTest, DraggingASliderMovesItAndSetsTheColour) {
  COLORREF colour = RGB(200, 100, 50);
  Run(&colour, [&](CColorPicker& picker) {
    struct Case {
      const char* name;
      CSimpleSlider& slider;
      bool vertical;
    } cases[] = {{"lightness, down the strip", picker.Picker().LightnessSlider(), true},
                 {"saturation, across the strip", picker.Picker().SaturationSlider(), false}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const int span = c.slider.Span();
      const auto at = [&](int position) {
        // The strip's positions start kThickness pixels into the control, so that offset is added
        // along the strip. The other coordinate, 2, only has to lie within the control.
        const int along = position + CSimpleSlider::kThickness;
        return c.vertical ? MAKELPARAM(2, along) : MAKELPARAM(along, 2);
      };
      SendMessageW(c.slider.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at(span / 4));
      EXPECT_EQ(c.slider.Position(), span / 4) << "the press";
      SendMessageW(c.slider.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, at(span / 2));
      EXPECT_EQ(c.slider.Position(), span / 2) << "the move";
      SendMessageW(c.slider.m_hWnd, WM_LBUTTONUP, 0, at(span / 2));
      // This move comes without the button flag and goes to the far end, so a slider still
      // following the mouse would leave the middle.
      SendMessageW(c.slider.m_hWnd, WM_MOUSEMOVE, 0, at(span));
      EXPECT_EQ(c.slider.Position(), span / 2) << "a move after the release";
    }
    const int span = picker.Picker().LightnessSlider().Span();
    // The saturation slider was dragged after this one, so the check also shows that it left the
    // lightness alone. Positions are whole numbers, hence the integer half: a span of 201 gives
    // position 100 and a lightness of 255 - 127 = 128.
    EXPECT_EQ(picker.Hls().lightness, 255 - Round(255.0 * (span / 2) / span)) << "the dragged lightness";
  }, IDCANCEL);
}

}  // namespace
