// SPDX-License-Identifier: GPL-3.0-or-later
// The image panes of the before-and-after preview on the headless host: zoom steps and
// limits, the view of one half carried to a half of another size, picked pixels mapped back
// to the stored orientation, the pending mark a second after a rendering started (on the
// virtual clock), one good rendering once fast drawing ends, picks reaching the window that
// holds the preview, the panes' histograms counted as numpy counts them, the button row and
// the panes' context menu driven by the mouse, the middle-button compare, and the cursor
// that says what a click does.
#include "klu/filters/image_preview.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "klu/filters/double_preview.h"
#include "klu/filters/tests/element_test_support.h"
#include "klu/utils/language_cursor.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "klu/filters/tests/filter_test_support.h"
#include "kba/registry.h"
#include "klu/controls/menus/ext_menu.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/window_host.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using element_test::Image;
using filters_test::MakePhoto;
using filters_test::Wide;

// A zoom of 0 means fit, not a scale. A step doubles or halves the zoom and falls back to 0 when
// it would cross the fit scale: 0.1 doubled is 0.2, which passes 0.15, so the result is 0, while
// 0.5 halved is 0.25, still above 0.15, and is kept.
TEST(ImagePreviewZoom, StepsGoByPowersOfTwoAndStopAtTheFitScale) {
  const struct {
    // A fit of 0 is the case of a picture shown 1:1, and stepping then starts from 1, giving 2 or
    // 0.5.
    float zoom, fit;
    BOOL in;
    float expected;
  } cases[] = {
      {0.0f, 0.15f, TRUE, 0.25f},   // from fit to the power of two above the fit scale
      {0.0f, 0.15f, FALSE, 0.125f}, // and to the one below it
      {0.1f, 0.15f, TRUE, 0.0f},    // a step that passes the fit scale stops at fit
      {0.5f, 0.15f, FALSE, 0.25f},
      {0.0f, 0.0f, TRUE, 2.0f},     // a picture that fits 1:1
      {0.0f, 0.0f, FALSE, 0.5f},
      {0.0f, 0.25f, FALSE, 0.5f},   // a power-of-two fit scale finds nothing below: 0.5
      {4.0f, 0.15f, TRUE, 8.0f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(CImagePreview2::ZoomStep(c.zoom, c.fit, c.in), c.expected) << c.zoom << " " << c.fit << " " << c.in;
  }
}

// The width and height passed in are those of the picture as shown, after the turn. At 90 degrees
// the stored picture is therefore 200 x 300: stored x is the shown y, 20, and stored y is 300 - 1
// - 10 = 289. At 270 stored x is 200 - 1 - 20 = 179 and stored y the shown x, 10.
TEST(ImagePreviewPick, APickedPointIsMappedBackToTheStoredOrientation) {
  const RECT shown{0, 0, 300, 200};
  const struct {
    POINT at;
    int turn;
    bool inside;
    POINT expected;
  } cases[] = {
      {{10, 20}, 90, true, {20, 289}},
      {{10, 20}, 270, true, {179, 10}},
      {{10, 20}, 180, true, {289, 179}},
      {{10, 20}, 0, true, {10, 20}},
      {{300, 20}, 0, false, {}},
      {{-1, 20}, 0, false, {}},
  };
  // The right edge is exclusive, so x = 300 in a picture 300 wide is refused just as -1 is. The
  // pixel is compared only for points inside.
  for (const auto& c : cases) {
    POINT pixel{};
    EXPECT_EQ(CImagePreview2::PickedPixel(c.at, shown, 1.0f, 300, 200, c.turn, &pixel) != 0, c.inside) << c.turn;
    if (c.inside) EXPECT_TRUE(pixel.x == c.expected.x && pixel.y == c.expected.y) << pixel.x << "," << pixel.y;
  }
}

// The mapping scales the picture point under the middle of the pane, not the scroll offset itself.
// Scrolled to 1800, a pane 400 wide has 1800 + 200 = 2000 at its centre; at a quarter of the size
// that is 500, and 500 - 200 gives a scroll of 300.
TEST(DoublePreviewMapping, TheCentrePointOfOneHalfComesToTheCentreOfTheOther) {
  const SIZE client{400, 300};
  const struct {
    const char* what;
    // A scroll of -1 marks an axis on which the picture is centred, so the offset comes from
    // imageRect: the pane's centre 200 lies 200 - 50 = 150 into the picture, doubled 300, and less
    // half the pane 100.
    POINT scroll;
    RECT imageRect;
    SIZE from, to;
    POINT expected;
  } cases[] = {
      // 4000 x 3000 at 100 % scrolled to its centre; the 1000 x 750 half shows the same point.
      {"a quarter size", {1800, 1350}, {-1800, -1350, 2200, 1650}, {4000, 3000}, {1000, 750}, {300, 225}},
      {"and back", {300, 225}, {-300, -225, 700, 525}, {1000, 750}, {4000, 3000}, {1800, 1350}},
      {"the same size", {120, 40}, {-120, -40, 880, 710}, {1000, 750}, {1000, 750}, {120, 40}},
      // A centred axis counts from the picture's place in the pane.
      {"centred", {-1, -1}, {50, 25, 350, 275}, {300, 250}, {600, 500}, {100, 100}},
  };
  for (const auto& c : cases) {
    const POINT mapped = CDoublePreview2::MapScroll(c.scroll, c.imageRect, c.from, c.to, client);
    EXPECT_TRUE(mapped.x == c.expected.x && mapped.y == c.expected.y) << c.what << ": " << mapped.x << "," << mapped.y;
  }
}

// A window holding a before-and-after preview; it keeps the picks the preview sends it.
class PreviewWindowTest : public filters_test::FilterTest {
 protected:
  // The resource module is loaded and set before the preview is created, so that anything the
  // preview reads from the resources while its windows are made is found.
  void SetUp() override {
    FilterTest::SetUp();
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    log_ = std::make_unique<null_host::MessageLog>(L"PreviewHolderTest");
    // The preview's parent is a logging window, and this handler sorts out the two pick messages:
    // a colour comes in wParam, a pixel as x in wParam and y in lParam. It returns nullopt for
    // every message, so it supplies no result of its own.
    log_->SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      if (message == WM_PANE_PICKEDCOLOR) colours_.push_back(static_cast<COLORREF>(wParam));
      if (message == WM_PANE_PICKEDPIXEL) pixels_.push_back(POINT{static_cast<LONG>(wParam), static_cast<LONG>(lParam)});
      return std::nullopt;
    });
    parent_ = CreateWindowExW(0, log_->ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 820, 520, nullptr,
                              nullptr, nullptr, nullptr);
    // The button positions checked later depend on this width: the last layout button starts at
    // 782 and is 24 wide, ending exactly at 806.
    ASSERT_TRUE(preview_.Create(CWnd::FromHandle(parent_), RECT{0, 0, 806, 500}, L"Dialogs\\PreviewTest", FALSE));
  }
  // The order runs against SetUp: the child goes before its parent, and the resource module is
  // freed only when no window is left that could use it. A test may already have destroyed the
  // preview, so this call can meet one without a window.
  void TearDown() override {
    preview_.DestroyWindow();
    DestroyWindow(parent_);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    FilterTest::TearDown();
  }
  // The caller gets a raw handle and must see to its release: the tests hold a source in an Image
  // for as long as the preview shows it, and hand a target straight to SetTarget.
  HIMAGE Load(const fs::path& path) const { return KIMLoadImageW(nullptr, Wide(path).c_str(), nullptr, 0, 0); }
  // A client rectangle starts at 0, 0, so half its right and bottom is the middle. The result is
  // in screen coordinates because the simulated mouse takes those.
  static POINT ScreenCentre(HWND window) {
    RECT r{};
    ::GetClientRect(window, &r);
    POINT p{r.right / 2, r.bottom / 2};
    ::ClientToScreen(window, &p);
    return p;
  }
  // Reads what has already been painted and does not ask for a repaint. It takes a screen point so
  // that one point can serve both the mouse and the pixel check; the by-value parameter is turned
  // into client coordinates here.
  static COLORREF ShownAt(HWND window, POINT screen) {
    ::ScreenToClient(window, &screen);
    const HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, screen.x, screen.y);
    ReleaseDC(window, dc);
    return colour;
  }
  // The row's checked states of the layouts and the three switches, buttons 4 to 10.
  std::string Checks() {
    // One character per button: the first four are the layouts, of which one is on, then
    // histogram, blowout marks and information bar. "0100110" is one above the other with the
    // histogram and the blowout marks, without the bars.
    std::string marks;
    for (unsigned i = 4; i < 11; ++i) marks += preview_.Button(i).GetCheck() ? '1' : '0';
    return marks;
  }

  std::unique_ptr<null_host::MessageLog> log_;
  HMODULE module_ = nullptr;
  HWND parent_ = nullptr;
  CDoublePreview2 preview_;
  std::vector<COLORREF> colours_;
  std::vector<POINT> pixels_;
};

TEST_F(PreviewWindowTest, ThePendingMarkShowsOneSecondAfterTheRenderingStarted) {
  Image photo(Load(MakePhoto(dir_ / "a.png", "64x48")));
  preview_.SetSource(photo.Get(), 0);
  CImagePreview2& target = preview_.Second();
  preview_.SetTargetBusy(TRUE);
  // Moving the virtual clock only makes a timer due; the message pump after it lets the window
  // handle the timer. 999 and then 1 more millisecond test both sides of the one-second limit.
  null_host::AdvanceClock(999);
  PumpMessages(nullptr, 0, 0);
  EXPECT_FALSE(target.IsBusyMarkShown()) << "a quick rendering shows no mark";
  null_host::AdvanceClock(1);
  PumpMessages(nullptr, 0, 0);
  EXPECT_TRUE(target.IsBusyMarkShown());
  // The target gets a copy of the photo, since the test frees only the photo itself and never the
  // handle it passes here.
  preview_.SetTarget(KIMCreateImageFrom(photo.Get(), 0), 0, TRUE, TRUE);
  preview_.SetTargetBusy(FALSE);
  EXPECT_FALSE(target.IsBusyMarkShown()) << "the result takes the mark away";
  // Busy and done at the same clock reading: the timer started by the first call must have no
  // effect when the clock later passes its second.
  preview_.SetTargetBusy(TRUE);
  preview_.SetTargetBusy(FALSE);
  null_host::AdvanceClock(2000);
  PumpMessages(nullptr, 0, 0);
  EXPECT_FALSE(target.IsBusyMarkShown()) << "a result before the second leaves no mark behind";
}

TEST_F(PreviewWindowTest, EndingFastDrawingRendersOnceAtGoodQuality) {
  Image photo(Load(MakePhoto(dir_ / "a.png", "1600x1200")));
  preview_.SetSource(photo.Get(), 0);
  CImagePreview2& source = preview_.First();
  // The quality is read straight after this call with no messages pumped between, so the rendering
  // has to be finished when it returns.
  source.InvalidateImage(TRUE);
  EXPECT_EQ(source.GetLastQuality(), 3) << "a fitted picture renders at the best quality";
  preview_.SetFastDraw(TRUE);
  source.InvalidateImage(TRUE);
  EXPECT_EQ(source.GetLastQuality(), 0) << "while sliders move the fastest";
  // Counted after the fast rendering, so that the difference below holds nothing but what ending
  // fast drawing causes.
  const int before = source.GetRenderCount();
  preview_.SetFastDraw(FALSE);
  EXPECT_EQ(source.GetRenderCount(), before + 1) << "ending it renders once more";
  EXPECT_EQ(source.GetLastQuality(), 3);
}

TEST_F(PreviewWindowTest, PicksReachTheWindowThatHoldsThePreview) {
  // PNG keeps the flat colour exactly, so the picked value can be compared for equality, and the
  // picture is small enough to be shown 1:1.
  Image photo(Load(MakePhoto(dir_ / "a.png", "100x80", "xc:#336699")));
  preview_.SetSource(photo.Get(), 0);
  preview_.SetTarget(KIMCreateImageFrom(photo.Get(), 0), 0, TRUE, TRUE);
  CImagePreview2& target = preview_.Second();
  const RECT shown = target.GetImageRect();
  // The message carries client coordinates, hence the offset from the picture's place in the pane.
  // At 1:1 this point is pixel 10, 20 of the picture.
  const LPARAM at = MAKELPARAM(shown.left + 10, shown.top + 20);
  ::SendMessageW(target.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_TRUE(colours_.empty()) << "without picking a click picks nothing";
  preview_.EnablePicking();
  ::SendMessageW(target.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(target.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, at);
  // Two clicks were sent since picking was enabled, the second with Ctrl, so exactly one entry
  // shows both that a plain click picks and that Ctrl prevents it.
  ASSERT_EQ(colours_.size(), 1u) << "Ctrl keeps the click from picking";
  EXPECT_EQ(colours_[0], RGB(0x33, 0x66, 0x99));
  ASSERT_EQ(pixels_.size(), 1u);
  EXPECT_EQ(pixels_[0].x, 10);
  EXPECT_EQ(pixels_[0].y, 20);
  preview_.DisablePicking();
  ::SendMessageW(target.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(shown.left + 1, shown.top + 1));
  EXPECT_EQ(colours_.size(), 1u);
}

TEST_F(PreviewWindowTest, ThePanesHistogramsCountAsNumpyDoes) {
  // The fixed seed makes the noise repeatable. At three bytes a pixel a row of 97 takes 291 bytes,
  // not a multiple of four, so counting any row padding as pixels would upset the tables.
  const fs::path png = MakePhoto(dir_ / "a.png", "97x61", "plasma:", {"-seed", "7"});
  Image photo(Load(png));
  preview_.SetSource(photo.Get(), 0);
  // A hidden histogram counts the picture when it shows.
  preview_.First().ShowHistogram(TRUE);
  // A reference into the histogram window's own data, not a copy, so it is good only while that
  // window exists.
  const SHistogramData& counted = preview_.First().GetHistogramWnd()->GetHistogramData();
  kelvo::test::WriteFileBytes(dir_ / "counts.py",
                              "import sys, numpy as np\n"
                              "from PIL import Image\n"
                              "a = np.asarray(Image.open(sys.argv[1]).convert('RGB'))\n"
                              "for c in range(3): print(' '.join(str(v) for v in np.bincount(a[..., c].ravel(), minlength=256)))\n");
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", {(dir_ / "counts.py").string(), png.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::istringstream lines(run.out);
  const double* tables[] = {counted.red, counted.green, counted.blue};
  for (const double* table : tables) {
    for (int level = 0; level < 256; ++level) {
      // Should the script print too few numbers, reading at the end of the stream leaves this -1
      // untouched, and as no count is negative the comparison fails instead of passing on a
      // leftover value.
      double expected = -1;
      lines >> expected;
      ASSERT_EQ(table[level], expected) << "level " << level;
    }
  }
  EXPECT_EQ(counted.pixelCount, 97 * 61);
}

}  // namespace

namespace {

TEST_F(PreviewWindowTest, TheButtonRowRunsItsCommandsAndShowsWhichAreOn) {
  Image photo(Load(MakePhoto(dir_ / "a.png", "1600x1200")));
  preview_.SetSource(photo.Get(), 0);
  preview_.SetTarget(KIMCreateImageFrom(photo.Get(), 0), 0, TRUE, TRUE);
  // Where the buttons stand in the 806-pixel row, and what they say.
  const struct {
    unsigned index;
    int left;
    const wchar_t* text;
  } places[] = {{0, 0, L"Zoom in"}, {3, 81, L"Fit"}, {4, 701, L"Side by side"}, {5, 728, L"One above the other"}, {7, 782, L"After only"},
                {8, 132, L"Histogram"}, {10, 186, L"Information bar"}};
  for (const auto& p : places) {
    RECT r{};
    ::GetWindowRect(preview_.Button(p.index).m_hWnd, &r);
    POINT origin{0, 0};
    ::ClientToScreen(preview_.m_hWnd, &origin);
    // Both corners are screen positions, so the difference is the place within the preview.
    // Neighbours stand 27 apart, 24 for the button and 3 for the gap: button 3 is at 3 * 27 = 81
    // and button 7 at 701 + 81 = 782.
    EXPECT_EQ(r.left - origin.x, p.left) << p.index;
    EXPECT_EQ(r.top - origin.y, 0) << p.index;
    EXPECT_EQ(r.right - r.left, 24) << p.index;
    EXPECT_EQ(r.bottom - r.top, 23) << p.index;
    CString text;
    preview_.Button(p.index).GetWindowText(text);
    EXPECT_STREQ(text.GetString(), p.text) << p.index;
  }
  EXPECT_EQ(Checks(), "1000001") << "side by side with the information bars, as stored by default";
  // The layouts' faces: a shown half is white, a hidden one dark grey (sampled at the middle
  // of the left or top half, then of the right or bottom one).
  const COLORREF white = RGB(255, 255, 255), grey = RGB(0x80, 0x80, 0x80);
  const struct {
    unsigned index;
    POINT first, second;
    COLORREF firstColour, secondColour;
  } faces[] = {{4, {8, 11}, {16, 11}, white, white},
               {5, {12, 6}, {12, 14}, white, white},
               {6, {8, 11}, {16, 11}, white, grey},
               {7, {8, 11}, {16, 11}, grey, white}};
  for (const auto& f : faces) {
    // The button is redrawn at once before it is sampled, so that the pixels read belong to its
    // current state.
    const HWND button = preview_.Button(f.index).m_hWnd;
    ::RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    POINT a = f.first, b = f.second;
    ::ClientToScreen(button, &a);
    ::ClientToScreen(button, &b);
    EXPECT_EQ(ShownAt(button, a), f.firstColour) << f.index;
    EXPECT_EQ(ShownAt(button, b), f.secondColour) << f.index;
  }
  // Each click goes through the pointer; afterwards the row and the panes show the new state.
  const struct {
    // The rows build on one another and cannot be reordered. A layout button's mode is its index
    // less 4, so button 7 gives mode 3; the switches 8 to 10 leave the mode alone and flip one
    // character each.
    unsigned index;
    int mode;
    std::string checks;
    // From fit, zooming in gives 0.5 here, the first power of two above the fit scale of this
    // picture in its half. The zoom then survives the changes of layout.
    float zoom;
  } clicks[] = {
      {2, 0, "1000001", 1.0f},  {1, 0, "1000001", 0.5f},  {3, 0, "1000001", 0.0f}, {0, 0, "1000001", 0.5f},
      {7, 3, "0001001", 0.5f}, {5, 1, "0100001", 0.5f}, {8, 1, "0100101", 0.5f}, {9, 1, "0100111", 0.5f},
      {10, 1, "0100110", 0.5f},
  };
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.index);
    null_host::Click(ScreenCentre(preview_.Button(c.index).m_hWnd));
    EXPECT_EQ(preview_.GetPreviewMode(), c.mode);
    EXPECT_EQ(Checks(), c.checks);
    EXPECT_FLOAT_EQ(preview_.First().GetZoom(), c.zoom);
    EXPECT_FLOAT_EQ(preview_.Second().GetZoom(), c.zoom);
    EXPECT_EQ(::IsWindowVisible(preview_.First().m_hWnd) != FALSE, c.mode != 3);
  }
  EXPECT_TRUE(::IsWindowVisible(preview_.First().GetHistogramWnd()->m_hWnd));
  EXPECT_TRUE(preview_.IsBlowoutShown());
  // The switches and the layout are the next preview's.
  preview_.DestroyWindow();
  EXPECT_EQ(KbaLoadRegInt("Dialogs\\PreviewTest", "previewMode", 0, 0, 999, 0), 1);
  CDoublePreview2 next;
  ASSERT_TRUE(next.Create(CWnd::FromHandle(parent_), RECT{0, 0, 806, 500}, L"Dialogs\\PreviewTest", FALSE));
  std::string marks;
  // Checks() reads the fixture's own preview, so the same marks are gathered here from the new
  // one.
  for (unsigned i = 4; i < 11; ++i) marks += next.Button(i).GetCheck() ? '1' : '0';
  EXPECT_EQ(marks, "0100110");
  next.DestroyWindow();
}

// Made with the arrow, the preview shows it between the halves: pointing right beside each
// other, down one above the other, hidden with one half alone. Sampled in the arrow's head
// (right of its shaft for the right arrow, below it for the down one) over the button face.
TEST_F(PreviewWindowTest, TheArrowPointsFromTheFirstHalfToTheSecond) {
  // The fixture's preview is made without the arrow, so this test needs one of its own, which it
  // must also destroy before the parent goes.
  CDoublePreview2 arrowed;
  ASSERT_TRUE(arrowed.Create(CWnd::FromHandle(parent_), RECT{0, 0, 806, 500}, L"Dialogs\PreviewTest", TRUE));
  const HWND arrow = arrowed.Arrow().m_hWnd;
  ASSERT_NE(arrow, nullptr);
  const COLORREF ink = RGB(0x30, 0x30, 0x30), face = GetSysColor(COLOR_BTNFACE);
  const struct {
    int mode;
    bool shown;
    // The colours of the hidden cases are placeholders; the loop moves on before it would sample
    // them.
    COLORREF rightOfShaft, belowShaft;
  } cases[] = {{0, true, ink, face}, {1, true, face, ink}, {2, false, 0, 0}, {3, false, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    arrowed.SetPreviewMode(c.mode);
    EXPECT_EQ(::IsWindowVisible(arrow) != FALSE, c.shown);
    if (!c.shown) continue;
    RECT client{}, first{}, second{}, place{};
    ::GetClientRect(arrowed.m_hWnd, &client);
    // The window's place is held against the static layout calculation for the same client area,
    // so the two cannot drift apart unnoticed.
    CDoublePreview2::Layout(c.mode, client, TRUE, &first, &second, &place);
    RECT r{};
    ::GetWindowRect(arrow, &r);
    POINT origin{0, 0};
    ::ClientToScreen(arrowed.m_hWnd, &origin);
    EXPECT_EQ(r.left - origin.x, place.left);
    EXPECT_EQ(r.top - origin.y, place.top);
    EXPECT_EQ(r.right - r.left, 20);
    EXPECT_EQ(r.bottom - r.top, 20);
    ::RedrawWindow(arrow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Points in the arrow's 20 x 20 client area: the first two are mirror images across the
    // diagonal, so a right arrow and a down arrow swap their colours. The corner lies outside both
    // shapes.
    POINT right{14, 9}, below{9, 14}, corner{0, 0};
    for (POINT* p : {&right, &below, &corner}) ::ClientToScreen(arrow, p);
    EXPECT_EQ(ShownAt(arrow, right), c.rightOfShaft);
    EXPECT_EQ(ShownAt(arrow, below), c.belowShaft);
    EXPECT_EQ(ShownAt(arrow, corner), face) << "the mask colour shows the button face";
  }
  arrowed.DestroyWindow();
}

TEST_F(PreviewWindowTest, TheContextMenuOffersTheRowsCommandsAndRunsTheChosenOne) {
  Image photo(Load(MakePhoto(dir_ / "a.png", "300x200")));
  preview_.SetSource(photo.Get(), 0);
  // A command number is 100 plus the button's index, so 109 switches button 9 on, and the menu
  // must later show that entry checked.
  preview_.SendMessage(WM_COMMAND, MAKEWPARAM(109, 0), 0);
  // With picking on, the pane would normally show the pick cursor, which is what gives the check
  // for the arrow during the open menu its meaning.
  preview_.EnablePicking();
  const HWND pane = preview_.First().m_hWnd;
  std::vector<ExtMenuItem> items;
  HCURSOR cursorWhileOpen = nullptr;
  // Set up before the right click, because the menu is open only while that click is being
  // handled. The checks after the click rely on this callback having run by then.
  null_host::WhenIdle([&items, &cursorWhileOpen, pane] {
    ::SendMessageW(pane, WM_SETCURSOR, reinterpret_cast<WPARAM>(pane), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    cursorWhileOpen = null_host::CursorShape();
    const HWND popup = FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr);
    // If no popup is found, level is null and the list stays empty; the size check below then
    // fails rather than this code crashing.
    const auto* level = static_cast<CExtMenuPopup*>(CWnd::FromHandlePermanent(popup));
    for (int i = 0; level && i < level->ItemCount(); ++i) items.push_back(level->Item(i));
    // Walks the copies, not the popup's own list, since the click sent from inside the loop closes
    // the menu. Item rectangles are in the popup's client coordinates.
    for (const ExtMenuItem& item : items) {
      if (item.nCommand != 107) continue;
      POINT at{(item.rcItem.left + item.rcItem.right) / 2, (item.rcItem.top + item.rcItem.bottom) / 2};
      ::ClientToScreen(popup, &at);
      kp::ui::InjectMouseMove(at);
      kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, true, at);
      kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, false, at);
    }
  });
  null_host::Click(ScreenCentre(preview_.First().m_hWnd), kp::ui::MouseButton::kRight);
  const struct {
    // Command 0 stands for a separator. The checked entries are side by side, the information bar,
    // and 109, switched on above.
    UINT command;
    BOOL checked;
  } expected[] = {{100, FALSE}, {101, FALSE}, {102, FALSE}, {103, FALSE}, {0, FALSE}, {108, FALSE},
                  {109, TRUE},  {110, TRUE},  {0, FALSE},   {104, TRUE},  {105, FALSE}, {106, FALSE}, {107, FALSE}};
  // An assertion rather than an expectation, because the code after it indexes the list up to this
  // size.
  ASSERT_EQ(items.size(), std::size(expected));
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].bSeparator != FALSE, expected[i].command == 0);
    if (expected[i].command == 0) continue;
    EXPECT_EQ(items[i].nCommand, expected[i].command);
    EXPECT_EQ(items[i].bChecked != FALSE, expected[i].checked != FALSE);
    EXPECT_EQ(items[i].pszText, std::wstring(preview_.GetCommandText(expected[i].command - 100).GetString()));
  }
  EXPECT_TRUE(items[9].bRadio) << "the shown layout carries the radio mark";
  EXPECT_EQ(cursorWhileOpen, LoadCursorW(nullptr, IDC_ARROW)) << "the arrow over the pane while its menu is open";
  EXPECT_EQ(preview_.GetPreviewMode(), 3) << "the chosen layout: the result alone";
  EXPECT_FALSE(::IsWindowVisible(preview_.First().m_hWnd));
  EXPECT_EQ(Checks().substr(0, 4), "0001");
}

TEST_F(PreviewWindowTest, HoldingTheMiddleButtonShowsTheOtherHalfOfTheSameSize) {
  Image before(Load(MakePhoto(dir_ / "before.png", "100x80", "xc:#336699")));
  preview_.SetSource(before.Get(), 0);
  const COLORREF source = RGB(0x33, 0x66, 0x99), result = RGB(0xAA, 0x55, 0x11);
  const struct {
    const char* size;
    // Halves of different sizes have no common pixels to compare, so nothing is swapped in. The
    // pane still takes the focus and ignores the wheel in that case, as the shared checks below
    // show.
    BOOL compared;
  } cases[] = {{"100x80", TRUE}, {"50x40", FALSE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    preview_.SetTarget(Load(MakePhoto(dir_ / "after.png", c.size, "xc:#aa5511")), 0, TRUE, TRUE);
    const HWND target = preview_.Second().m_hWnd;
    const POINT centre = ScreenCentre(target);
    ::SetFocus(parent_);
    ASSERT_EQ(ShownAt(target, centre), result);
    null_host::MouseDown(centre, kp::ui::MouseButton::kMiddle);
    EXPECT_EQ(preview_.Second().IsCompareShown(), c.compared);
    EXPECT_EQ(ShownAt(target, centre), c.compared ? source : result);
    EXPECT_EQ(::GetFocus(), target) << "the pane takes the focus while the button is held";
    // 120 is one notch of the wheel. The zoom is 0 before, so any step taken would show as another
    // value.
    null_host::Wheel(centre, 120);
    EXPECT_FLOAT_EQ(preview_.Second().GetZoom(), 0.0f) << "the wheel does not zoom while the button is held";
    null_host::MouseUp(centre, kp::ui::MouseButton::kMiddle);
    EXPECT_FALSE(preview_.Second().IsCompareShown());
    EXPECT_EQ(ShownAt(target, centre), result) << "letting go shows the result again";
    EXPECT_EQ(::GetFocus(), parent_) << "and gives the focus back";
  }
}

// A transparent half held up to compare shows over the same chessboard as in its own pane:
// both cell colours, each where that pane has it, also with the picture scrolled under them.
TEST_F(PreviewWindowTest, AComparedTransparentHalfLiesOverItsOwnChessboard) {
  const struct {
    const char* size;
    float zoom;
    POINT scroll;
  } cases[] = {{"100x80", 0.0f, {-1, -1}}, {"1000x800", 1.0f, {5, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Image before(Load(MakePhoto(dir_ / "before.png", c.size, "xc:#336699")));
    // An all-black mask makes the source fully transparent, so its blue appears nowhere and the
    // pixels of its pane are those of the chessboard.
    Image clear(Load(MakePhoto(dir_ / "clear.png", c.size, "xc:black", {"-type", "Grayscale", "-depth", "8"})));
    preview_.SetSource(before.Get(), clear.Get());
    preview_.SetTarget(Load(MakePhoto(dir_ / "after.png", c.size, "xc:#aa5511")), 0, TRUE, TRUE);
    preview_.SetZoom(c.zoom, nullptr);
    if (c.zoom != 0.0f) preview_.OnPaneScrolled(&preview_.First(), c.scroll.x, c.scroll.y);
    const HWND source = preview_.First().m_hWnd, target = preview_.Second().m_hWnd;
    ::UpdateWindow(source);
    ::UpdateWindow(target);
    // Points across the picture, in each pane's client coordinates.
    std::vector<POINT> points;
    const RECT shown = preview_.First().GetImageRect();
    for (int step = 0; step < 24; step += 3) {
      // A scrolled picture starts left of the pane, at -5 for a scroll of 5, so its edge is held
      // at 0 to keep the points visible. The eight points run from 30, 30 to 51, 40 beyond that
      // corner.
      points.push_back(POINT{std::max<LONG>(shown.left, 0) + 30 + step, std::max<LONG>(shown.top, 0) + 30 + step / 2});
    }
    std::vector<COLORREF> board;
    for (POINT p : points) {
      ::ClientToScreen(source, &p);
      board.push_back(ShownAt(source, p));
    }
    // Without this the test could pass on points that all lie in cells of one colour, where a
    // shifted board would go unnoticed.
    ASSERT_EQ(std::set<COLORREF>(board.begin(), board.end()).size(), 2u) << "the source pane shows both cells";
    const POINT centre = ScreenCentre(target);
    null_host::MouseDown(centre, kp::ui::MouseButton::kMiddle);
    ASSERT_TRUE(preview_.Second().IsCompareShown());
    for (size_t i = 0; i < points.size(); ++i) {
      POINT p = points[i];
      ::ClientToScreen(target, &p);
      EXPECT_EQ(ShownAt(target, p), board[i]) << points[i].x << "," << points[i].y;
    }
    null_host::MouseUp(centre, kp::ui::MouseButton::kMiddle);
    preview_.SetZoom(0.0f, nullptr);
  }
}

TEST_F(PreviewWindowTest, TheCursorSaysWhetherAClickPicksOrPans) {
  Image photo(Load(MakePhoto(dir_ / "a.png", "1600x1200")));
  preview_.SetSource(photo.Get(), 0);
  CImagePreview2& source = preview_.First();
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  // The handle is compared with the one the pane sets, so loading the same cursor twice has to
  // give the same handle. The two checks below make sure that the expected shapes can be told from
  // the plain arrow.
  const HCURSOR pan = LoadLanguageCursor(CImagePreview2::kPanCursor, IDC_SIZEALL);
  const HCURSOR pick = LoadLanguageCursor(CImagePreview2::kPickCursor, IDC_CROSS);
  ASSERT_NE(pan, arrow);
  ASSERT_NE(pick, arrow);
  const struct {
    const char* what;
    float zoom;
    BOOL picking;
    HCURSOR expected;
  } cases[] = {{"fitted", 0.0f, FALSE, arrow},
               {"larger than the pane", 1.0f, FALSE, pan},
               {"picking", 1.0f, TRUE, pick},
               {"picking a fitted picture", 0.0f, TRUE, pick}};
  for (const auto& c : cases) {
    preview_.SetZoom(c.zoom, nullptr);
    // Picking takes precedence over panning: at zoom 1 the picture could be dragged, yet the pick
    // cursor is expected. Clearing the cursor next keeps the shape left by the previous case from
    // passing for this one.
    c.picking ? preview_.EnablePicking() : preview_.DisablePicking();
    ::SetCursor(nullptr);
    ::SendMessageW(source.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(source.m_hWnd),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(null_host::CursorShape(), c.expected) << c.what;
  }
}

TEST_F(PreviewWindowTest, AHistogramsDisplaySettingsReachTheOtherHalfUnlessShiftIsHeld) {
  Image photo(Load(MakePhoto(dir_ / "a.png", "200x150")));
  preview_.SetSource(photo.Get(), 0);
  preview_.SetTarget(KIMCreateImageFrom(photo.Get(), 0), 0, TRUE, TRUE);
  CExtHistogramWnd& source = *preview_.First().GetHistogramWnd();
  CExtHistogramWnd& target = *preview_.Second().GetHistogramWnd();
  // The two halves start out different in all four settings, display type, size, dark and exposure
  // warning, so each check below can succeed only if that setting was carried over.
  target.SetDisplayOptions(0, 0, FALSE, TRUE);
  // What the histogram window does when its menu changes a setting: it tells its pane.
  source.SetDisplayOptions(3, 2, TRUE, FALSE);
  ::SendMessageW(preview_.First().m_hWnd, WM_HISTOGRAM_SETTINGS, 0, 0);
  EXPECT_EQ(target.GetDisplayType(), 3);
  EXPECT_EQ(target.GetSize(), 2);
  EXPECT_TRUE(target.IsDark());
  EXPECT_FALSE(target.GetExposureWarning());
  target.SetDisplayOptions(1, 1, FALSE, TRUE);
  // The key counts as held only between these two calls. The same message is sent again after it
  // is released, which shows that Shift alone held the change back and that settings travel from
  // the second half to the first as well.
  null_host::KeyDown(VK_SHIFT);
  ::SendMessageW(preview_.Second().m_hWnd, WM_HISTOGRAM_SETTINGS, 0, 0);
  null_host::KeyUp(VK_SHIFT);
  EXPECT_EQ(source.GetDisplayType(), 3) << "with Shift the change stays in its own half";
  ::SendMessageW(preview_.Second().m_hWnd, WM_HISTOGRAM_SETTINGS, 0, 0);
  EXPECT_EQ(source.GetDisplayType(), 1);
  EXPECT_EQ(source.GetSize(), 1);
}

}  // namespace
