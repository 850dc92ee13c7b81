// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/print/poster_sheets.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kba/orv_print.h"
#include "kba/registry.h"
#include "klu/publish/print/vector_print_dialog.h"
#include "platform/gdi/draw.h"
#include "platform/ui/cursor.h"

namespace {

// Poster page.
constexpr int kPosterBox = 21800, kSheetCountText = 21802, kSheetCountLabel = 21803, kChooseButton = 21808;
// In the paired arrays here and below, an index stands for one corner style and equals the value
// kept in the settings: 0 for the first picture, 1 for crosses. Reordering one array means
// reordering all of them.
constexpr int kChosenCountText = 21807, kCornerRadios[2] = {21801, 21804}, kCornerPictures[2] = {21805, 21806};
constexpr UINT kCornerBitmaps[2] = {4016, 4017};
// Sheet chooser.
constexpr int kChooserCountText = 21820, kGridControl = 21821, kChooseAllButton = 21822, kChooseNoneButton = 21823;
constexpr UINT kUnchosenPattern = 4018;
// The view of the chooser: mode of the view server's view, its draw state and filter.
constexpr uint32_t kChooserViewMode = 3;
constexpr uint32_t kChooserDrawState = 0x10010;
constexpr uint32_t kZoomToRect = 13;
// The grid control's own message: paint the grid over the view's picture.
constexpr UINT kPaintGridMessage = WM_APP + 1;

// Runs PrintPages as a query for page 1 and reads the answer from the column and row fields of the
// same structure it passed in. A missing document or printer and a failed call all give 0 x 0, so
// callers need no separate error check.
SIZE Measure(IOrvDocument* document, HDC printer, uint32_t what) {
  if (!document || !printer) return {0, 0};
  tagORVPRINTPARAMS params{};
  params.reserved = 60;
  params.flags = kPrintQuery | what;
  params.zoom = 100.0f;
  params.first_page = params.last_page = 1;
  if (FAILED(document->PrintPages(printer, nullptr, &params, "", nullptr))) return {0, 0};
  return {params.column, static_cast<LONG>(params.row)};
}

void SetNumber(HWND dialog, int id, int number) {
  ::SetDlgItemTextW(dialog, id, std::to_wstring(number).c_str());
}

HBITMAP LoadResourceBitmap(UINT id) { return LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id)); }

}  // namespace

SIZE MeasurePosterSheets(IOrvDocument* document, HDC printer) { return Measure(document, printer, kPrintCountTiles); }

// The same query with another flag. The answer is one sheet's width and height in the units of the
// document's page rectangle, as Start adds the two together.
SIZE MeasurePosterSheetSize(IOrvDocument* document, HDC printer) {
  return Measure(document, printer, kPrintTileSize);
}

// ---- The grid control ----

CPrintPreview::~CPrintPreview() {
  // Covers a view that WM_DESTROY has not already released; that handler clears the pointer, so
  // the reference is given up once.
  if (view) view->Release();
}

// Attaches to the dialog's control, works out where the grid lies in client pixels, then creates a
// view zoomed to the same area. FALSE means there is no view. Since the origin and cell size are
// computed before the view is requested, the grid can still be painted and clicked when only the
// view fails.
BOOL CPrintPreview::Start(CWnd* dialog, UINT id, IOrvDocument* document, PosterSheetGrid* sheets, SIZE sheet) {
  // The caller's grid is used through the pointer, not copied, so it has to outlive this control
  // and receives each toggle directly.
  grid = sheets;
  SubclassDlgItem(id, dialog);
  if (!document) return FALSE;
  RECT client{};
  GetClientRect(&client);
  // Leaves the outer pixels to the edge lines that DrawItem draws.
  InflateRect(&client, -2, -2);
  RECT page{};
  document->GetPageRect(&page);
  const LONG pageWidth = page.right - page.left, pageHeight = page.bottom - page.top;
  const LONG margin = static_cast<LONG>(std::max(pageWidth, pageHeight) / 15.0 + 0.5);
  // The area spans whole sheets, not just the page, because the last column and row may reach
  // beyond the page. The margin is a fifteenth of the longer page side: 198 for a page of 2100 x
  // 2970.
  RECT zoom{page.left - margin, page.top - margin, page.left + grid->Columns() * sheet.cx + margin,
            page.top + grid->Rows() * sheet.cy + margin};
  // The zoom rectangle fits the client and is centred in it, as the view shows it.
  const double zoomWidth = std::max<LONG>(zoom.right - zoom.left, 1), zoomHeight = std::max<LONG>(zoom.bottom - zoom.top, 1);
  const double width = client.right - client.left, height = client.bottom - client.top;
  // Pixels per page unit, the smaller of the two ratios so that the whole area is visible. The
  // lower bound of 1 above prevents a division by zero.
  const double scale = std::min(width / zoomWidth, height / zoomHeight);
  // The client divided by the scale is the visible extent in page units, and half of the excess
  // goes to each side. With a 400 x 400 client and an area of 1000 x 2000 from 0, the scale is
  // 0.2, 2000 units are visible across and the view starts at -500. A page edge at 100 then lands
  // 120 pixels in.
  const double viewLeft = zoom.left - (width / scale - zoomWidth) / 2;
  const double viewTop = zoom.top - (height / scale - zoomHeight) / 2;
  origin = {client.left + static_cast<LONG>(std::lround((page.left - viewLeft) * scale)),
            client.top + static_cast<LONG>(std::lround((page.top - viewTop) * scale))};
  // Rounded once and then multiplied by the column or row, so all cells have equal size and Toggle
  // can find a cell by plain division.
  cell = {static_cast<LONG>(std::lround(sheet.cx * scale)), static_cast<LONG>(std::lround(sheet.cy * scale))};
  // Without a view the grid is shown over an empty control.
  void* found = nullptr;
  if (FAILED(document->QueryInterface(IID_IOrvViewServer, &found)) || !found) return FALSE;
  auto* server = static_cast<IOrvViewServer*>(found);
  const HRESULT made = server->CreateView(&view, m_hWnd, kChooserViewMode);
  // The server is needed only to create the view, so its reference goes back whether or not that
  // worked. The view's own reference is kept until the window is destroyed.
  server->Release();
  if (FAILED(made) || !view) return FALSE;
  view->SetClient(&client);
  view->SetCurrentPage(1);
  view->SetDrawState(kChooserDrawState);
  view->SetDrawStateBitsCtrlFilter(kChooserDrawState);
  // Must be the same rectangle that origin and cell were computed from, or the grid would no
  // longer lie over the picture.
  view->Zoom(kZoomToRect, reinterpret_cast<tagORVZOOMDATA*>(&zoom));
  return TRUE;
}

void CPrintPreview::DrawItem(LPDRAWITEMSTRUCT draw) {
  // The view hands its picture to the window by calls queued on this thread; the grid goes
  // over it once they have run.
  if (view) {
    view->Synchronize();
    ::PostMessageW(m_hWnd, kPaintGridMessage, 0, 0);
  }
  // The light line runs up the left side and along the top, the shadow along the bottom and up the
  // right, which makes a raised edge.
  if (draw->itemAction & ODA_DRAWENTIRE) {
    const RECT r = draw->rcItem;
    const HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    const HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    const HGDIOBJ previous = SelectObject(draw->hDC, light);
    MoveToEx(draw->hDC, r.left, r.bottom - 1, nullptr);
    LineTo(draw->hDC, r.left, r.top);
    LineTo(draw->hDC, r.right, r.top);
    SelectObject(draw->hDC, shadow);
    MoveToEx(draw->hDC, r.left + 1, r.bottom - 1, nullptr);
    LineTo(draw->hDC, r.right - 1, r.bottom - 1);
    LineTo(draw->hDC, r.right - 1, r.top);
    // The pens have to be out of the DC before they can be deleted.
    SelectObject(draw->hDC, previous);
    DeleteObject(light);
    DeleteObject(shadow);
  }
  // Without a view there is no picture to wait for, so the grid is painted straight into the DC of
  // this request.
  if (!view) PaintGrid(draw->hDC);
}

void CPrintPreview::PaintGrid(HDC dc) {
  if (!grid) return;
  const HBITMAP bitmap = LoadResourceBitmap(kUnchosenPattern);
  // The grey fallback is a stock object, which is why the cleanup at the end depends on the
  // bitmap.
  const HBRUSH pattern = bitmap ? CreatePatternBrush(bitmap) : static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  RECT client{};
  GetClientRect(&client);
  // The extra pixel holds the closing line of the last cell. With the origin at 10 and three
  // columns of 50, lines fall at 10, 60, 110 and 160, so the grid ends at 161, exclusive.
  const RECT gridRect{origin.x, origin.y, origin.x + grid->Columns() * cell.cx + 1, origin.y + grid->Rows() * cell.cy + 1};
  // The bands of the client (less a pixel at the left and top) around the grid.
  const LONG left = client.left + 1, top = client.top + 1;
  const RECT bands[4] = {{left, top, client.right, gridRect.top},
                         {left, gridRect.bottom, client.right, client.bottom},
                         {left, gridRect.top, gridRect.left, gridRect.bottom},
                         {gridRect.right, gridRect.top, client.right, gridRect.bottom}};
  const int saved = SaveDC(dc);
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, pattern);
  // With a null pen, Rectangle fills one pixel less at the right and bottom, hence the added ones.
  // Bands that vanish because the grid reaches the client's edge are skipped.
  for (const RECT& band : bands)
    if (band.right > band.left && band.bottom > band.top) Rectangle(dc, band.left, band.top, band.right + 1, band.bottom + 1);
  // Takes the pattern brush out of the DC; PaintCell does the same for its own selections, so the
  // brush is free when it is deleted below.
  RestoreDC(dc, saved);
  for (int row = 0; row < grid->Rows(); ++row)
    for (int column = 0; column < grid->Columns(); ++column) PaintCell(dc, column, row, pattern);
  if (bitmap) {
    DeleteObject(pattern);
    DeleteObject(bitmap);
  }
}

void CPrintPreview::PaintCell(HDC dc, int column, int row, HBRUSH pattern) {
  RECT r{origin.x + column * cell.cx, origin.y + row * cell.cy, 0, 0};
  r.right = r.left + cell.cx;
  r.bottom = r.top + cell.cy;
  const int saved = SaveDC(dc);
  if (!grid->Chosen(column, row)) {
    // Combines the pattern with the pixels already there by AND, so the picture stays visible
    // through an unchosen sheet. This can only clear bits, so painting the cell again does not
    // remove the pattern.
    SetROP2(dc, R2_MASKPEN);
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, pattern);
    Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
    SetROP2(dc, R2_COPYPEN);
  }
  const HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  SelectObject(dc, blue);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  // Each outline reaches one pixel into the next cell, so neighbours share a single line instead
  // of drawing a double one.
  Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
  RestoreDC(dc, saved);
  DeleteObject(blue);
}

void CPrintPreview::Toggle(POINT at) {
  // Positions before the origin are refused ahead of the division, because integer division would
  // turn -5 / 50 into cell 0.
  if (!grid || cell.cx <= 0 || cell.cy <= 0 || at.x < origin.x || at.y < origin.y) return;
  // With the origin at 10 and cells of 50, a click at 115 gives 105 / 50, column 2.
  const int column = (at.x - origin.x) / cell.cx, row = (at.y - origin.y) / cell.cy;
  if (column >= grid->Columns() || row >= grid->Rows()) return;
  grid->Toggle(column, row);
  Invalidate(FALSE);
  // The button class never sees the mouse press, so the click notification is sent by hand. It
  // goes out after the grid has changed, and the chooser's OnCommand then shows the new count.
  const HWND parent = ::GetParent(m_hWnd);
  ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CPrintPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kPaintGridMessage: {
      // This message is not a paint request, so the DC comes from GetDC and is not limited to an
      // update region.
      const HDC dc = ::GetDC(m_hWnd);
      PaintGrid(dc);
      ::ReleaseDC(m_hWnd, dc);
      return 0;
    }
    case WM_LBUTTONDOWN:
    // A fast second click arrives as a double click; handling it alike makes two quick clicks
    // toggle twice.
    case WM_LBUTTONDBLCLK:
      Toggle({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    // Swallowed together with the press, so the base class does not get half a click.
    case WM_LBUTTONUP:
      return 0;
    case WM_KILLFOCUS:
      // Not redrawn as a button that lost the focus.
      return 0;
    case WM_DESTROY:
      // Released while the window still exists. Clearing the pointer keeps the destructor from
      // releasing it again, and the message then goes on to the base class.
      if (view) view->Release();
      view = nullptr;
      break;
    default: break;
  }
  return CButton::WindowProc(message, wParam, lParam);
}

// ---- The sheet chooser ----

CBillboardDialog::CBillboardDialog(CWnd* parent, HDC printerDC, PosterSheetGrid* sheets, IOrvDocument* doc)
    : CDialog(kTemplateId, parent), printer(printerDC), grid(sheets), document(doc) {}

BOOL CBillboardDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // The control exists only after the base call above. The result is ignored because choosing
  // sheets also works without a picture.
  preview.Start(this, kGridControl, document, grid, MeasurePosterSheetSize(document, printer));
  ShowCount();
  return TRUE;
}

void CBillboardDialog::ShowCount() { SetNumber(m_hWnd, kChooserCountText, grid->ChosenCount()); }

BOOL CBillboardDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED && (id == kChooseAllButton || id == kChooseNoneButton)) {
    // One comparison serves both buttons: true for choosing all, false for choosing none.
    grid->ChooseAll(id == kChooseAllButton);
    preview.Invalidate(FALSE);
    ShowCount();
    return TRUE;
  }
  // Sent by the preview's Toggle, which has already changed the grid, so only the count is
  // refreshed.
  if (HIWORD(wParam) == BN_CLICKED && id == kGridControl) {
    ShowCount();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// ---- The Poster page ----

CPrintPage3::~CPrintPage3() {
  // The picture controls only display these bitmaps; the page owns them and deletes those that
  // were loaded.
  for (HBITMAP bitmap : cornerBitmaps)
    if (bitmap) DeleteObject(bitmap);
}

BOOL CPrintPage3::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  for (int i = 0; i < 2; ++i) {
    cornerBitmaps[i] = LoadResourceBitmap(kCornerBitmaps[i]);
    SendDlgItemMessageW(m_hWnd, kCornerPictures[i], STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(cornerBitmaps[i]));
  }
  for (int i = 0; i < 2; ++i) CheckDlgButton(kCornerRadios[i], settings->corners == i ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kPosterBox, settings->poster ? BST_CHECKED : BST_UNCHECKED);
  // This and the next call read the check marks, so they must follow the lines that set them.
  ShowCornerStyle();
  UpdateStates();
  return TRUE;
}

// Measures again at each activation, so the counts follow the printer the dialog has at that
// moment. The DC is created for this one query and deleted here.
BOOL CPrintPage3::OnSetActive() {
  const HDC printer = dialog->MakePrinterDC();
  const SIZE sheets = MeasurePosterSheets(settings->document, printer);
  if (printer) DeleteDC(printer);
  grid.Reset(sheets.cx, sheets.cy);
  SetNumber(m_hWnd, kSheetCountText, grid.Columns() * grid.Rows());
  SetNumber(m_hWnd, kChosenCountText, grid.ChosenCount());
  return CPropertyPage::OnSetActive();
}

void CPrintPage3::ShowCornerStyle() {
  const bool crosses = IsDlgButtonChecked(kCornerRadios[1]) == BST_CHECKED;
  ::ShowWindow(::GetDlgItem(m_hWnd, kCornerPictures[0]), crosses ? SW_HIDE : SW_SHOW);
  ::ShowWindow(::GetDlgItem(m_hWnd, kCornerPictures[1]), crosses ? SW_SHOW : SW_HIDE);
}

// Disabling leaves the check marks and the chosen sheets alone, so switching the poster off and on
// again loses nothing.
void CPrintPage3::UpdateStates() {
  const bool on = IsDlgButtonChecked(kPosterBox) == BST_CHECKED;
  for (int id : {kSheetCountText, kSheetCountLabel, kChooseButton, kChosenCountText, kCornerRadios[0], kCornerRadios[1],
                 kCornerPictures[0], kCornerPictures[1]})
    ::EnableWindow(::GetDlgItem(m_hWnd, id), on);
}

void CPrintPage3::ChooseSheets() {
  const HDC printer = dialog->MakePrinterDC();
  // The chooser edits this copy through a pointer, and only OK brings it back, so cancelling
  // leaves the page's grid as it was.
  PosterSheetGrid copy = grid;
  CBillboardDialog chooser(this, printer, &copy, settings->document);
  if (chooser.DoModal() == IDOK) {
    grid = copy;
    SetNumber(m_hWnd, kChosenCountText, grid.ChosenCount());
  }
  // Deleted only after the modal loop, because the chooser measures the sheet size with this DC
  // while it starts.
  if (printer) DeleteDC(printer);
}

BOOL CPrintPage3::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) != BN_CLICKED) return CPropertyPage::OnCommand(wParam, lParam);
  if (id == kPosterBox) {
    UpdateStates();
    return TRUE;
  }
  if (id == kCornerRadios[0] || id == kCornerRadios[1]) {
    ShowCornerStyle();
    return TRUE;
  }
  if (id == kChooseButton) {
    ChooseSheets();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

void CPrintPage3::OnOK() {
  settings->corners = IsDlgButtonChecked(kCornerRadios[1]) == BST_CHECKED ? 1 : 0;
  settings->poster = IsDlgButtonChecked(kPosterBox) == BST_CHECKED;
  // With the poster off, the sheets held in the settings are not touched. This relies on the flag
  // having just been set from the check box.
  if (settings->poster) StorePosterSheets(grid, *settings);
  // Of this page's values only the corner style is written to the registry here.
  KbaSaveRegIntW(kVectorPrintKey, kVectorPrintCorners, settings->corners, 0);
  CPropertyPage::OnOK();
}
