// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/afx/afxgdi.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/gdi/blit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/styles.h"

namespace {

// Draws through the GDI wrapper classes and reads pixels, modes and handles back to check the
// results. Most tests share a fixture whose memory DC draws into a small white bitmap; the others
// check handle ownership and painting in a window of the null host. Rectangles leave out their
// right and bottom edges, so many checks look at the last pixel inside and the first one outside.
// Objects are deselected before they are destroyed, which the order of the closing calls takes
// care of.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A 32-bit memory DC of 40 x 30 pixels, white, with its bitmap selected.
class MemoryCanvas : public testing::Test {
 protected:
  // A new memory DC holds only a 1 x 1 monochrome bitmap, so a real one must be selected before
  // anything is drawn. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(dc_.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(bitmap_.CreateBitmap(40, 30, 1, 32, nullptr));
    original_ = dc_.SelectObject(&bitmap_);
    ASSERT_NE(original_, nullptr);
    dc_.FillSolidRect(0, 0, 40, 30, kWhite);
  }
  // bitmap_ is declared after dc_ and so is destroyed first. It must be out of the DC by then,
  // since GDI does not delete a bitmap that is still selected.
  void TearDown() override { dc_.SelectObject(original_); }

  CDC dc_;
  CBitmap bitmap_;
  CBitmap* original_ = nullptr;
};

TEST_F(MemoryCanvas, FillsFramesAndSetsPixels) {
  // Covers pixels 2 to 5 in both directions; 6 is already outside.
  dc_.FillSolidRect(CRect(2, 2, 6, 6), kRed);
  EXPECT_EQ(dc_.GetPixel(2, 2), kRed);
  EXPECT_EQ(dc_.GetPixel(5, 5), kRed);
  EXPECT_EQ(dc_.GetPixel(6, 6), kWhite);
  const COLORREF background = dc_.SetBkColor(kBlue);
  dc_.FillSolidRect(0, 0, 1, 1, kGreen);
  EXPECT_EQ(dc_.GetBkColor(), kBlue);  // the background colour is left as it was
  dc_.SetBkColor(background);

  // The frame is one pixel wide. The first colour takes the top row and left column, the second
  // the right column x = 19 and bottom row y = 17. The corners (19, 10) and (10, 17) belong to the
  // second colour, and the inside is left untouched.
  dc_.Draw3dRect(CRect(10, 10, 20, 18), kGreen, kBlue);
  EXPECT_EQ(dc_.GetPixel(10, 10), kGreen);
  EXPECT_EQ(dc_.GetPixel(18, 10), kGreen);
  EXPECT_EQ(dc_.GetPixel(19, 10), kBlue);
  EXPECT_EQ(dc_.GetPixel(10, 17), kBlue);
  EXPECT_EQ(dc_.GetPixel(19, 17), kBlue);
  EXPECT_EQ(dc_.GetPixel(15, 14), kWhite);

  CBrush brush(kBlue);
  dc_.FillRect(CRect(30, 0, 32, 2), &brush);
  EXPECT_EQ(dc_.GetPixel(31, 1), kBlue);
  dc_.SetPixel(CPoint(39, 29), kRed);
  EXPECT_EQ(dc_.GetPixel(CPoint(39, 29)), kRed);
  // Reading outside the 40 x 30 bitmap answers CLR_INVALID instead of a colour.
  EXPECT_EQ(dc_.GetPixel(100, 100), CLR_INVALID);
}

TEST_F(MemoryCanvas, SelectedPenAndBrushDrawAndThePreviousOnesComeBack) {
  CPen pen(PS_SOLID, 1, kRed);
  CBrush brush(kGreen);
  // The earlier objects are kept to be selected again at the end, because pen and brush are locals
  // that must not be in the DC when they are destroyed.
  CPen* old_pen = dc_.SelectObject(&pen);
  CBrush* old_brush = dc_.SelectObject(&brush);
  ASSERT_NE(old_pen, nullptr);
  ASSERT_NE(old_brush, nullptr);
  EXPECT_EQ(old_pen->m_hObject, ::GetStockObject(BLACK_PEN));
  // The pen draws the border from (2, 2) to (9, 7) and the brush fills the inside.
  EXPECT_TRUE(dc_.Rectangle(2, 2, 10, 8));
  EXPECT_EQ(dc_.GetPixel(2, 2), kRed);
  EXPECT_EQ(dc_.GetPixel(9, 7), kRed);
  EXPECT_EQ(dc_.GetPixel(5, 5), kGreen);
  EXPECT_EQ(dc_.GetPixel(10, 8), kWhite);

  dc_.MoveTo(0, 20);
  // MoveTo answers the position before the move, so moving to the same point again reveals where
  // the first call went.
  EXPECT_EQ(dc_.MoveTo(CPoint(0, 20)), CPoint(0, 20));
  EXPECT_TRUE(dc_.LineTo(10, 20));
  EXPECT_EQ(dc_.GetPixel(0, 20), kRed);
  EXPECT_EQ(dc_.GetPixel(9, 20), kRed);
  EXPECT_EQ(dc_.GetPixel(10, 20), kWhite);  // the end point is not drawn

  // SelectObject answers what it displaces, which shows that the test's own pen and brush had
  // stayed selected until now.
  EXPECT_EQ(dc_.SelectObject(old_pen)->m_hObject, pen.m_hObject);
  EXPECT_EQ(dc_.SelectObject(old_brush)->m_hObject, brush.m_hObject);
  EXPECT_EQ(::GetObjectType(pen), OBJ_PEN);
  // The displaced brush is the white stock brush, the DC's default, so the line above did bring it
  // back.
  EXPECT_EQ(dc_.SelectStockObject(NULL_BRUSH)->m_hObject, ::GetStockObject(WHITE_BRUSH));
}

TEST_F(MemoryCanvas, SaveAndRestoreBringBackColoursAndModes) {
  dc_.SetTextColor(kRed);
  // The text colour is set before saving and the two modes after it, so the restore must give back
  // red but the default OPAQUE and R2_COPYPEN.
  const int level = dc_.SaveDC();
  ASSERT_GT(level, 0);
  EXPECT_EQ(dc_.SetTextColor(kBlue), kRed);
  dc_.SetBkMode(TRANSPARENT);
  dc_.SetROP2(R2_XORPEN);
  EXPECT_EQ(dc_.GetROP2(), R2_XORPEN);
  EXPECT_TRUE(dc_.RestoreDC(level));
  EXPECT_EQ(dc_.GetTextColor(), kRed);
  EXPECT_EQ(dc_.GetBkMode(), OPAQUE);
  EXPECT_EQ(dc_.GetROP2(), R2_COPYPEN);
}

TEST_F(MemoryCanvas, ClipsToRectanglesAndRegions) {
  CRect box;
  EXPECT_EQ(dc_.GetClipBox(&box), SIMPLEREGION);
  EXPECT_EQ(box, CRect(0, 0, 40, 30));
  EXPECT_EQ(dc_.IntersectClipRect(CRect(5, 5, 15, 15)), SIMPLEREGION);
  dc_.GetClipBox(&box);
  EXPECT_EQ(box, CRect(5, 5, 15, 15));
  // Asks for the whole bitmap, but the clip lets through only pixels 5 to 14, as the reads show
  // once the clip is gone.
  dc_.FillSolidRect(0, 0, 40, 30, kRed);
  EXPECT_EQ(dc_.GetPixel(4, 4), CLR_INVALID);  // outside the clip nothing is read either
  // A null region removes the clip, which makes the pixels outside it readable again.
  EXPECT_EQ(dc_.SelectClipRgn(nullptr), SIMPLEREGION);
  EXPECT_EQ(dc_.GetPixel(4, 4), kWhite);
  EXPECT_EQ(dc_.GetPixel(5, 5), kRed);
  EXPECT_EQ(dc_.GetPixel(14, 14), kRed);
  EXPECT_EQ(dc_.GetPixel(15, 15), kWhite);

  CRgn left, right, both;
  ASSERT_TRUE(left.CreateRectRgn(0, 0, 10, 10));
  ASSERT_TRUE(right.CreateRectRgn(20, 0, 30, 10));
  // CombineRgn writes into an existing region, so the target is first created empty.
  ASSERT_TRUE(both.CreateRectRgn(0, 0, 0, 0));
  EXPECT_EQ(both.CombineRgn(&left, &right, RGN_OR), COMPLEXREGION);
  EXPECT_TRUE(both.PtInRegion(25, 5));
  EXPECT_FALSE(both.PtInRegion(15, 5));
  EXPECT_EQ(both.GetRgnBox(&box), COMPLEXREGION);
  // The bounding box spans the gap between the two rectangles, although (15, 5) inside that gap is
  // not part of the region.
  EXPECT_EQ(box, CRect(0, 0, 30, 10));

  // Selecting a region into a DC sets its clip from a copy, so the region object stays free and
  // there is nothing to select back.
  EXPECT_EQ(dc_.SelectObject(&both), COMPLEXREGION);
  dc_.FillSolidRect(0, 0, 40, 30, kBlue);
  EXPECT_EQ(dc_.SelectClipRgn(nullptr), SIMPLEREGION);
  EXPECT_EQ(dc_.GetPixel(0, 0), kBlue);
  EXPECT_EQ(dc_.GetPixel(25, 5), kBlue);
  EXPECT_EQ(dc_.GetPixel(15, 5), kWhite);
  EXPECT_EQ(dc_.GetPixel(25, 10), kWhite);
  dc_.GetClipBox(&box);
  EXPECT_EQ(box, CRect(0, 0, 40, 30));
}

TEST_F(MemoryCanvas, BlitsBetweenDCsAndPatternFills) {
  dc_.FillSolidRect(0, 0, 4, 4, kRed);
  CDC copy;
  ASSERT_TRUE(copy.CreateCompatibleDC(&dc_));
  CBitmap target;
  ASSERT_TRUE(target.CreateBitmap(8, 8, 1, 32, nullptr));
  CBitmap* old = copy.SelectObject(&target);
  EXPECT_TRUE(copy.BitBlt(0, 0, 8, 8, &dc_, 0, 0, SRCCOPY));
  EXPECT_EQ(copy.GetPixel(3, 3), kRed);
  EXPECT_EQ(copy.GetPixel(4, 4), kWhite);
  // The 4 x 4 source is all red and is doubled to 8 x 8, so red now reaches (7, 7), which was
  // white after the plain copy.
  EXPECT_TRUE(copy.StretchBlt(0, 0, 8, 8, &dc_, 0, 0, 4, 4, SRCCOPY));
  EXPECT_EQ(copy.GetPixel(7, 7), kRed);
  CBrush green(kGreen);
  copy.SelectObject(&green);
  EXPECT_TRUE(copy.PatBlt(0, 0, 2, 2, PATCOPY));
  EXPECT_EQ(copy.GetPixel(1, 1), kGreen);
  EXPECT_EQ(copy.GetPixel(2, 2), kRed);
  // green and target are declared after copy and are destroyed before it, so both are taken out of
  // the DC first.
  copy.SelectStockObject(WHITE_BRUSH);
  copy.SelectObject(old);
  EXPECT_EQ(target.GetBitmapDimension(), CSize(8, 8));
  BITMAP description{};
  EXPECT_GT(target.GetBitmap(&description), 0);
  EXPECT_EQ(description.bmBitsPixel, 32);
}

TEST_F(MemoryCanvas, DrawsAndMeasuresText) {
  CFont font;
  // The size is in tenths of a point: 90 is 9 points, and 9 * 96 / 72 = 12 pixels. The sign is
  // negative because it is a character height.
  ASSERT_TRUE(font.CreatePointFont(90, L"DejaVu Sans", dc_));
  LOGFONTW description{};
  ASSERT_GT(font.GetLogFont(&description), 0);
  EXPECT_EQ(description.lfHeight, -12);  // 9 points at 96 pixels per inch
  EXPECT_EQ(std::wstring(description.lfFaceName), L"DejaVu Sans");
  CFont* old = dc_.SelectObject(&font);
  TEXTMETRICW metrics{};
  ASSERT_TRUE(dc_.GetTextMetrics(&metrics));
  EXPECT_GT(metrics.tmHeight, 0);
  const CSize extent = dc_.GetTextExtent(CString(L"Wide"));
  EXPECT_GT(extent.cx, 0);
  EXPECT_EQ(extent.cy, metrics.tmHeight);
  // Only the first 4 characters count, so the result equals that of "Wide" alone.
  EXPECT_EQ(dc_.GetTextExtent(L"WideWide", 4), extent);

  dc_.SetTextColor(kBlack);
  EXPECT_TRUE(dc_.TextOut(0, 0, CString(L"W")));
  // Glyph shapes and edge shades depend on the font, so the test only looks for some pixel that is
  // no longer white and stops at the first.
  bool inked = false;
  for (int x = 0; x < extent.cx && !inked; ++x) {
    for (int y = 0; y < extent.cy && !inked; ++y) inked = dc_.GetPixel(x, y) != kWhite;
  }
  EXPECT_TRUE(inked);

  CRect measured(0, 0, 0, 0);
  // DT_CALCRECT draws nothing: it sizes the rectangle to the text and answers the text height.
  EXPECT_EQ(dc_.DrawText(CString(L"Wide"), &measured, DT_CALCRECT | DT_SINGLELINE), metrics.tmHeight);
  EXPECT_EQ(measured.Width(), extent.cx);
  const CRect band(0, 20, 40, 30);
  // With ETO_OPAQUE an empty string is still useful, since the rectangle is filled with the
  // background colour.
  EXPECT_TRUE(dc_.ExtTextOut(0, 20, ETO_OPAQUE, &band, CString(), nullptr));
  dc_.SelectObject(old);
}

TEST(GdiObjectTest, OwnsWhatItCreatedUntilDetached) {
  HGDIOBJ kept = nullptr;
  HGDIOBJ deleted = nullptr;
  {
    CPen owned(PS_SOLID, 1, kRed);
    CPen released(PS_SOLID, 1, kBlue);
    deleted = owned.m_hObject;
    // Detach hands the pen to the caller and empties the wrapper, so DeleteObject has nothing to
    // delete and the pen outlives the scope. The other pen is deleted with its owner.
    kept = released.Detach();
    EXPECT_EQ(released.m_hObject, nullptr);
    EXPECT_FALSE(released.DeleteObject());
  }
  EXPECT_EQ(::GetObjectType(deleted), 0u);
  EXPECT_EQ(::GetObjectType(kept), OBJ_PEN);

  CBrush brush;
  EXPECT_FALSE(brush.Attach(nullptr));
  // Attach takes over ownership, here of the pen kept above, and DeleteObject then really deletes
  // it. It refuses null, and also a second handle while one is held.
  EXPECT_TRUE(brush.Attach(kept));
  EXPECT_FALSE(brush.Attach(::GetStockObject(BLACK_BRUSH)));  // already holds one
  EXPECT_TRUE(brush.DeleteObject());
  EXPECT_EQ(::GetObjectType(kept), 0u);
}

TEST(GdiObjectTest, FromHandleAnswersOneWrapperThatNeverDeletes) {
  // Made with the plain API and owned by the test, which is why it is deleted by hand below and
  // not through the wrapper.
  HBRUSH handle = ::CreateSolidBrush(kGreen);
  CBrush* first = CBrush::FromHandle(handle);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, CBrush::FromHandle(handle));
  EXPECT_EQ(static_cast<HBRUSH>(*first), handle);
  EXPECT_EQ(CBrush::FromHandle(nullptr), nullptr);
  EXPECT_EQ(CDC::FromHandle(nullptr), nullptr);
  EXPECT_TRUE(CGdiObject::FromHandle(handle)->IsKindOf(RUNTIME_CLASS(CGdiObject)));
  EXPECT_TRUE(first->IsKindOf(RUNTIME_CLASS(CBrush)));
  EXPECT_EQ(::GetObjectType(handle), OBJ_BRUSH);
  EXPECT_TRUE(::DeleteObject(handle));
  std::unique_ptr<CObject> made(RUNTIME_CLASS(CDC)->CreateObject());
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CDC)));
}

TEST(WindowDCTest, PaintDCPaintsTheUpdateAreaAndClientDCReadsItBack) {
  kp::ui::null_host::Scope host;
  kp::ui::null_host::MessageLog log(L"AfxGdiTestWindow");
  // Holds the last painted area, and while empty also tells the handler that no paint has happened
  // yet.
  std::optional<CRect> painted;
  log.SetHandler([&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_PAINT) return std::nullopt;
    // The constructor begins the paint and the destructor ends it, which clears the update area.
    // Without that the window would keep asking to be painted.
    CPaintDC dc(window);
    EXPECT_NE(dc.m_hDC, nullptr);
    // The first paint covers the whole window in white, later ones their area in blue.
    dc.FillSolidRect(&dc.m_ps.rcPaint, painted ? kBlue : kWhite);
    // Stored after the fill, because the choice of colour depends on whether an earlier paint was
    // recorded.
    painted = CRect(dc.m_ps.rcPaint);
    return 0;
  });
  const HWND hwnd = CreateWindowExW(0, log.ClassName().c_str(), L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr,
                                    nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  kp::ui::null_host::PumpMessages();
  ASSERT_TRUE(painted.has_value());
  const CRect area(10, 10, 30, 20);
  // Only this area becomes invalid, so the second paint is limited to it and the white around it
  // survives for the checks below.
  InvalidateRect(hwnd, &area, FALSE);
  kp::ui::null_host::PumpMessages();
  ASSERT_TRUE(painted.has_value());
  EXPECT_EQ(*painted, area);
  RECT left_over{};
  EXPECT_FALSE(GetUpdateRect(hwnd, &left_over, FALSE));
  {
    // The inner scope releases the window's DC before the window is destroyed.
    CClientDC client(hwnd);
    ASSERT_NE(client.m_hDC, nullptr);
    EXPECT_EQ(client.GetPixel(10, 10), kBlue);
    EXPECT_EQ(client.GetPixel(29, 19), kBlue);
    EXPECT_EQ(client.GetPixel(30, 20), kWhite);
    EXPECT_EQ(client.GetPixel(9, 9), kWhite);
  }
  {
    CWindowDC window(hwnd);
    ASSERT_NE(window.m_hDC, nullptr);
    EXPECT_EQ(window.GetPixel(10, 10), kBlue);  // a popup without a frame: window and client agree
  }
  DestroyWindow(hwnd);
}

}  // namespace
