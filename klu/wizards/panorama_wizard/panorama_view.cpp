// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama_wizard/panorama_view.h"

#include <algorithm>
#include <string>

#include "kba/kim_drawing.h"
#include "kba/strings.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"
#include "klu/wizards/panorama_wizard/info_box.h"
#include "klu/wizards/panorama/panorama_render.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/keys.h"
#include "platform/ui/scroll.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// Create registers this name through RegisterControlClass and then creates the window with it, so
// both calls have to use the same text.
constexpr wchar_t kClassName[] = L"KLU_PANORAMA_VIEW";
constexpr COLORREF kFrameColour = RGB(128, 128, 128);

// Cuts after the last slash of either kind: "C:\a\b.jpg" gives "b.jpg". A path without a slash
// comes back whole, and one ending in a slash gives an empty name.
std::wstring FileNameOf(const wchar_t* path) {
  const std::wstring text(path);
  const size_t slash = text.find_last_of(L"\\/");
  return slash == std::wstring::npos ? text : text.substr(slash + 1);
}

}  // namespace

CPanoramaDlgObject::~CPanoramaDlgObject() = default;

// The callbacks carry no state of their own and cast data back to the sheet, so the sheet must
// outlive the render that uses them. Without a sheet the default RenderProgress goes back with no
// callbacks set here.
RenderProgress WizardRenderProgress(CExtWizard* sheet) {
  RenderProgress progress;
  if (sheet == nullptr) return progress;
  progress.data = sheet;
  progress.setRange = [](void* data, int upper) { static_cast<CExtWizard*>(data)->SetProgressRange(0, upper, 1); };
  progress.step = [](void* data, int value) {
    auto* wizard = static_cast<CExtWizard*>(data);
    // A value of -1 means advance by one step; other values are absolute positions on the bar.
    if (value == -1) {
      wizard->StepProgress();
    } else {
      wizard->SetProgressPos(value);
    }
  };
  return progress;
}


// Takes over the place of the placeholder control: its client rectangle is mapped into the
// parent's coordinates, which a child window's position needs. Returns FALSE for a null parent or
// placeholder, or when registering the class or creating the window fails.
BOOL CPanoramaDlgObject::Create(CWnd* parentWindow, HWND placeholder, CExtWizard* wizard) {
  if (parentWindow == nullptr || placeholder == nullptr || !RegisterControlClass(kClassName, 0)) return FALSE;
  RECT rect{};
  ::GetClientRect(placeholder, &rect);
  ::MapWindowPoints(placeholder, parentWindow->m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
  parent = parentWindow;
  sheet = wizard;
  if (!CreateEx(WS_EX_CLIENTEDGE, kClassName, L"", WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, parentWindow->m_hWnd, nullptr)) {
    return FALSE;
  }
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // The view size is the room with no scroll bars showing, the page size is what the bars leave of
  // it. They start out equal and UpdateScrollBars then separates them.
  viewWidth = pageWidth = client.right;
  viewHeight = pageHeight = client.bottom;
  UpdateScrollBars();
  MeasureLabelHeight();
  return TRUE;
}

void CPanoramaDlgObject::MeasureLabelHeight() {
  const HDC dc = ::GetDC(m_hWnd);
  const HGDIOBJ old = SelectObject(dc, theThemeManager.GetDialogFont());
  SIZE blank{};
  // A blank gives the line height of the dialog font, and 5 pixels are added as the space above
  // the name. A 15 pixel line makes labelHeight 20, and DrawCell starts the text 5 pixels down
  // inside that band.
  if (GetTextExtentPoint32W(dc, L" ", 1, &blank)) labelHeight = blank.cy + 5;
  SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
}

// ---- Geometry ----

int CPanoramaDlgObject::CellsPerRow() const {
  if (project == nullptr) return 0;
  // Despite its source, the project's imagesPerRow, rowCount serves here as the number of rows: 6
  // photos with rowCount 2 give 3 cells per row. The max keeps a zero count from dividing by zero.
  return project->imageCount / std::max(rowCount, 1);
}

int CPanoramaDlgObject::LabelSpace() const {
  return (displayFlags & kPanoramaShowLabels) != 0 ? labelHeight + 5 : 0;
}

int CPanoramaDlgObject::CellsWidth() const {
  const int c = CellsPerRow();
  // Gaps lie only between cells, hence c - 1 of them, held at zero when there are no cells. With 3
  // cells of 100, gap 10 and margin 8 the width is 8 + 300 + 20 + 8 = 336. The project must not be
  // null; GetContentWidth checks that before calling.
  return margin + c * project->cellWidth + std::max(c - 1, 0) * gap + margin;
}

int CPanoramaDlgObject::CellsHeight() const {
  const int rows = std::max(rowCount, 1);
  return 2 * margin + (rows - 1) * gap + rows * (LabelSpace() + project->cellHeight);
}

SIZE CPanoramaDlgObject::GetResultSize() const {
  if (project == nullptr) return SIZE{0, 0};
  // The scaled size is cut to whole pixels, and DrawContent uses this same size for its target, so
  // layout and painting agree.
  return SIZE{static_cast<int>(project->resultWidth * project->viewScale),
              static_cast<int>(project->resultHeight * project->viewScale)};
}

int CPanoramaDlgObject::GetContentWidth() const {
  if (project == nullptr) return 0;
  const bool cells = (displayFlags & kPanoramaShowCells) != 0, result = (displayFlags & kPanoramaShowResult) != 0;
  if (cells && !result) return CellsWidth();
  if (result && !cells) return 2 * margin + GetResultSize().cx;
  if (!cells) return 0;
  // With both parts shown, firstCell is the first cell still drawn next to the result. At zero the
  // cells alone set the width.
  if (firstCell == 0) return CellsWidth();
  const int c = std::max(CellsPerRow(), 1);
  // Counts the cells left in the row where firstCell stands. With 4 per row and firstCell 6, two
  // remain, so the width is the result plus two cells with their gaps and the margins. A firstCell
  // on a row boundary leaves none.
  const int rest = firstCell % c != 0 ? c - firstCell % c : 0;
  const int width = 2 * margin + (project->cellWidth + gap) * rest + GetResultSize().cx;
  // When at least one full row's worth of cells remains, the width must also hold a complete row.
  // With 12 photos, 4 per row and firstCell 6, 6 / 4 = 1, so the larger width wins; with 8 photos
  // 2 / 4 = 0 and the first width stands.
  return (project->imageCount - firstCell) / c > 0 ? std::max(width, CellsWidth()) : width;
}

int CPanoramaDlgObject::GetContentHeight() const {
  if (project == nullptr) return 0;
  const bool cells = (displayFlags & kPanoramaShowCells) != 0, result = (displayFlags & kPanoramaShowResult) != 0;
  if (cells && !result) return CellsHeight();
  if (result && !cells) return GetResultSize().cy + 2 * margin;
  if (!cells) return 0;
  if (firstCell == 0) return CellsHeight();
  const int c = std::max(CellsPerRow(), 1);
  return GetResultSize().cy + 2 * margin +
         (project->imageCount - firstCell) / c * (project->cellHeight + gap + LabelSpace());
}

// Content larger than the page gets offset zero, so centring gives way to the scroll position.
int CPanoramaDlgObject::GetCenterOffsetX() const { return std::max(0, pageWidth - GetContentWidth()) / 2; }

int CPanoramaDlgObject::GetCenterOffsetY() const { return std::max(0, pageHeight - GetContentHeight()) / 2; }

int CPanoramaDlgObject::GetRowPitch() const {
  // Matches the step from row to row in DrawCells, where the gap and the label band follow each
  // cell.
  const int cell = project != nullptr ? project->cellHeight : 0;
  return cell + gap + ((displayFlags & kPanoramaShowLabels) != 0 ? labelHeight : 0);
}

BOOL CPanoramaDlgObject::HasResult() const {
  return (displayFlags & kPanoramaShowResult) != 0 && project != nullptr && project->hResult != 0 ? TRUE : FALSE;
}

BOOL CPanoramaDlgObject::NeedsScrolling() const {
  // Content may exceed the view by up to one margin before it counts as too large, since only
  // blank border would be cut off. UpdateScrollBars applies the same tolerance.
  return viewWidth >= GetContentWidth() - margin && viewHeight >= GetContentHeight() - margin ? FALSE : TRUE;
}

// ---- Scrolling ----

void CPanoramaDlgObject::UpdateScrollBars() {
  // Showing or hiding a bar changes the client area, which sends WM_SIZE and leads through OnSize
  // back here. The flag ends that recursion.
  if (m_hWnd == nullptr || updatingBars_) return;
  updatingBars_ = true;
  const int contentW = GetContentWidth(), contentH = GetContentHeight();
  int width = viewWidth, height = viewHeight;
  bool needH = width < contentW - margin;
  if (needH) height -= ::GetSystemMetrics(SM_CYHSCROLL);
  const bool needV = height < contentH - margin;
  if (needV) {
    width -= ::GetSystemMetrics(SM_CXVSCROLL);
    // A vertical bar takes width, which can make a horizontal one necessary too. With a view 400
    // wide, content 405 and margin 10, 400 is enough for 395, but 383 after a 17 pixel bar is not.
    if (!needH && width < contentW - margin) {
      needH = true;
      height -= ::GetSystemMetrics(SM_CYHSCROLL);
    }
  }
  SetViewScrollBar(m_hWnd, SB_HORZ, needH, contentW, width, &scrollX);
  SetViewScrollBar(m_hWnd, SB_VERT, needV, contentH, height, &scrollY);
  // Stored after the bars are set, because a nested OnSize may have written its own page size in
  // the meantime.
  pageWidth = width;
  pageHeight = height;
  updatingBars_ = false;
}

void CPanoramaDlgObject::ScrollToX(int position) {
  // Caps the position at the last one that still fills the page: content 1000 and page 400 allow
  // at most 600. If the content is smaller the cap is negative, and ScrollAxis turns that into
  // zero.
  ScrollAxis(SB_HORZ, std::min(position, GetContentWidth() - pageWidth), &scrollX);
}

void CPanoramaDlgObject::ScrollToY(int position) {
  ScrollAxis(SB_VERT, std::min(position, GetContentHeight() - pageHeight), &scrollY);
}

void CPanoramaDlgObject::ScrollAxis(int bar, int target, int* current) {
  if (target <= 0) {
    if (*current == 0) return;
    target = 0;
  }
  // An unchanged position returns before the repaint, so repeated requests at either end cost
  // nothing.
  if (target == *current) return;
  ::SetScrollPos(m_hWnd, bar, target, TRUE);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  *current = target;
}

void CPanoramaDlgObject::ScrollBy(int dx, int dy) {
  ScrollToX(scrollX + dx);
  ScrollToY(scrollY + dy);
}

// Also corrects the caller's position: zero when no bar is needed, otherwise held between 0 and
// content - available, so a view scrolled far out returns into range after its content shrinks.
// With a null window only the position is adjusted.
void SetViewScrollBar(HWND window, int bar, bool needed, int content, int available, int* position) {
  if (!needed) {
    *position = 0;
    if (window) ::ShowScrollBar(window, bar, FALSE);
    return;
  }
  *position = std::max(0, std::min(*position, content - available));
  if (!window) return;
  // The page size makes the thumb proportional. With this range Windows lets the thumb go one past
  // content - available; ScrollToX and ScrollToY cut that off.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, content, static_cast<UINT>(available),
                  *position, 0};
  ::ShowScrollBar(window, bar, TRUE);
  ::SetScrollInfo(window, bar, &info, TRUE);
}

// The returned position is not limited to the range; the caller has to clamp it, as OnScroll does
// through ScrollToX and ScrollToY.
int ScrollRequestTarget(HWND window, int bar, int code, int current, int line, int page) {
  switch (code) {
    case SB_LINEUP: return current - line;
    case SB_LINEDOWN: return current + line;
    case SB_PAGEUP: return current - page;
    case SB_PAGEDOWN: return current + page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      // The position is asked from the bar because the scroll message itself carries only 16 bits
      // of it, too few for very large content.
      SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
      ::GetScrollInfo(window, bar, &info);
      return info.nTrackPos;
    }
    // Codes such as SB_ENDSCROLL keep the current position, which OnScroll takes as nothing to do.
    default: return current;
  }
}

void CPanoramaDlgObject::OnScroll(int bar, int code) {
  const bool horizontal = bar == SB_HORZ;
  // An arrow click moves by one cell and its gap. Without a project the line is zero, so arrows
  // have no effect.
  const int line = project == nullptr ? 0 : (horizontal ? project->cellWidth : project->cellHeight) + gap;
  const int page = horizontal ? pageWidth : pageHeight;
  const int current = horizontal ? scrollX : scrollY;
  const int target = ScrollRequestTarget(m_hWnd, bar, code, current, line, page);
  if (target == current) return;
  if (horizontal) {
    ScrollToX(target);
  } else {
    ScrollToY(target);
  }
}

void CPanoramaDlgObject::OnWheel(int delta) {
  // Layout 2 stacks the result and cells downwards, so there the wheel scrolls vertically,
  // otherwise sideways. Each message moves a tenth of the page whatever the size of delta, 80
  // pixels for a page of 800, and a negative delta moves forward.
  const bool vertical = project != nullptr && project->layout == 2;
  const int step = (vertical ? pageHeight : pageWidth) / 10;
  const int move = delta < 0 ? step : -step;
  if (vertical) {
    ScrollToY(scrollY + move);
  } else {
    ScrollToX(scrollX + move);
  }
}

void CPanoramaDlgObject::OnSize() {
  RECT client{}, window{};
  ::GetClientRect(m_hWnd, &client);
  ::GetWindowRect(m_hWnd, &window);
  pageWidth = client.right;
  pageHeight = client.bottom;
  // Measured from the window rectangle less its client edge, so the strips under visible scroll
  // bars count too. UpdateScrollBars needs this full room to decide afresh whether the bars are
  // still wanted.
  viewWidth = window.right - window.left - 2 * ::GetSystemMetrics(SM_CXEDGE);
  viewHeight = window.bottom - window.top - 2 * ::GetSystemMetrics(SM_CYEDGE);
  if (project != nullptr && project->fitMode) {
    ZoomToWindow();
  } else {
    UpdateScrollBars();
  }
}

// ---- Zoom and layout ----

void CPanoramaDlgObject::ZoomIn() {
  if (project == nullptr) return;
  project->ZoomIn();
  RefreshResultPreview();
  UpdateScrollBars();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CPanoramaDlgObject::ZoomOut() {
  if (project == nullptr) return;
  project->ZoomOut();
  // No preview is rendered when zooming out; painting uses the work image if there is one and else
  // the plain result.
  UpdateScrollBars();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CPanoramaDlgObject::ZoomToActualSize() {
  if (project == nullptr) return;
  project->ZoomToActualSize();
  RefreshResultPreview();
  UpdateScrollBars();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CPanoramaDlgObject::ZoomToWindow() {
  if (project == nullptr) return;
  // The fit is worked out from the view size, not the page size, so bars that happen to be visible
  // do not make the picture smaller.
  project->ZoomToWindow(HasResult() ? 2 : 1, viewWidth - 2 * margin, viewHeight - 2 * margin, gap, labelHeight);
  RefreshResultPreview();
  UpdateScrollBars();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CPanoramaDlgObject::SetLayout(int layout) {
  if (project == nullptr) return;
  project->SetLayout(layout);
  // Has to be read back before the scroll bars are updated, because the content size depends on
  // rowCount.
  rowCount = project->imagesPerRow;
  RefreshResultPreview();
  UpdateScrollBars();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CPanoramaDlgObject::RefreshResultPreview() {
  // A larger rendering is made only for a shown result enlarged beyond 1, and only when no work
  // image exists or it is out of date. Otherwise the call costs nothing, so the zoom methods can
  // make it freely.
  if (!HasResult() || project->viewScale <= 1 || (project->hResultWork != 0 && !project->resultDirty)) return;
  const int flags = displayFlags;
  SetStatusTextId(kRenderingPreviewText);
  // Showing only the status text also makes HasResult false, so a nested call during the render
  // returns at once. The repaint must happen before Render, which would otherwise keep the text
  // from appearing.
  displayFlags = kPanoramaShowStatus;
  RepaintNow();
  Render(project, 0, 0, kRenderWork, nullptr, 100, 24, WizardRenderProgress(sheet));
  // The flags come back before the scroll bars are updated: with the status flag alone the content
  // size is zero and both bars would be hidden.
  displayFlags = flags;
  UpdateScrollBars();
  RepaintNow();
}

void CPanoramaDlgObject::SetStatusText(const wchar_t* text) {
  const std::wstring line(text != nullptr ? text : L"");
  // Text too long for the buffer is cut, with one place kept for the terminator. Null becomes an
  // empty text.
  const size_t kept = std::min(line.size(), std::size(statusText) - 1);
  std::copy_n(line.c_str(), kept, statusText);
  statusText[kept] = 0;
}

void CPanoramaDlgObject::SetStatusTextId(UINT id) { SetStatusText(LoadText(id).c_str()); }

void CPanoramaDlgObject::RepaintNow() {
  if (m_hWnd == nullptr) return;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
}

// ---- Painting ----

void CPanoramaDlgObject::Paint(HDC dc, const RECT* clip, int flags, BOOL direct) {
  // The project may have been rearranged since this view last painted, so the row count is fetched
  // again before any geometry is worked out.
  if (project != nullptr) rowCount = project->imagesPerRow;
  // Zero flags stand for the view's own displayFlags; other flags apply to this painting only.
  const int shown = flags != 0 ? flags : displayFlags;
  RECT area{};
  if (clip != nullptr) {
    area = *clip;
  } else {
    ::GetClientRect(m_hWnd, &area);
  }
  // Direct painting writes straight to the given context; otherwise the content is composed in a
  // memory buffer, which avoids flicker.
  if (direct) {
    DrawContent(dc, area, shown);
    return;
  }
  ScopedMemDCBuffer buffer(dc, area);
  DrawContent(buffer.dc(), area, shown);
}

void CPanoramaDlgObject::DrawContent(HDC dc, const RECT& area, int flags) {
  FillRect(dc, &area, ::GetSysColorBrush(COLOR_WINDOW));
  // The status text replaces result and cells alike, and it needs no project.
  if ((flags & kPanoramaShowStatus) != 0) {
    DrawStatus(dc);
    return;
  }
  if (project == nullptr) return;
  // Centring and scrolling share one origin: a page of 500 with content of 300 starts at 100 plus
  // the margin, while scrolled content moves left by scrollX.
  int x0 = GetCenterOffsetX() + margin - scrollX;
  int y0 = GetCenterOffsetY() + margin - scrollY;
  const bool result = (flags & kPanoramaShowResult) != 0 && project->hResult != 0;
  if (result) {
    const SIZE size = GetResultSize();
    RECT target{x0, y0, x0 + size.cx, y0 + size.cy};
    // Beyond scale 1 the work image is preferred, and hResult is stretched until one has been
    // rendered.
    const HIMAGE image = project->viewScale > 1 && project->hResultWork != 0 ? project->hResultWork : project->hResult;
    KIMStretchBlt(dc, &target, image, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
    // The cells continue below the result in layout 2 and to its right in the others.
    if (project->layout == 2) {
      y0 = target.bottom + gap;
    } else {
      x0 = target.right + gap;
    }
  }
  if ((flags & kPanoramaShowCells) != 0) DrawCells(dc, x0, y0, result, flags);
}

void CPanoramaDlgObject::DrawStatus(HDC dc) const {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  DrawCentredLine(dc, statusText, client);
}

void CPanoramaDlgObject::DrawCells(HDC dc, int x0, int y0, bool afterResult, int flags) {
  const int c = CellsPerRow();
  if (c <= 0) return;
  const int left = GetCenterOffsetX() + margin - scrollX;
  // Cells before firstCell are skipped: with 4 per row and firstCell 6, drawing begins in row 1 at
  // column 2.
  const int firstRow = firstCell / c, firstColumn = firstCell % c;
  const int rows = std::max(rowCount, 1);
  const int label = (flags & kPanoramaShowLabels) != 0 ? labelHeight : 0;
  // Selected once for all cells; DrawCell relies on it for fitting and drawing the names.
  const HGDIOBJ old = SelectObject(dc, theThemeManager.GetDialogFont());
  int y = y0;
  for (int row = firstRow; row < rows; ++row) {
    // Only the first drawn row starts beside the result; later rows return to the left edge.
    int x = row == firstRow && afterResult ? x0 : left;
    for (int column = row == firstRow ? firstColumn : 0; column < c; ++column) {
      const int index = row * c + column;
      if (index < project->imageCount) DrawCell(dc, project->images[index], x, y, flags);
      x += project->cellWidth + gap;
    }
    y += project->cellHeight + gap + label;
  }
  SelectObject(dc, old);
}

void CPanoramaDlgObject::DrawCell(HDC dc, const sPanoramaImage& image, int x, int y, int flags) {
  const int cw = project->cellWidth, ch = project->cellHeight;
  if ((flags & kPanoramaShowFrames) != 0) {
    const HBRUSH grey = CreateSolidBrush(kFrameColour);
    // Lies one pixel outside the cell so the picture cannot cover it. A cell at 20 with width 100
    // fills 20 to 119, and the frame's sides fall on 19 and 120.
    const RECT frame{x - 1, y - 1, x + cw + 1, y + ch + 1};
    FrameRect(dc, &frame, grey);
    DeleteObject(grey);
  }
  if ((flags & kPanoramaShowLabels) != 0) {
    std::wstring name = FileNameOf(image.path);
    Kba::AdjustFileNameLengthW(dc, name, cw);
    RECT band{x, y + ch + 5, x + cw, y + ch + labelHeight};
    SetBkMode(dc, TRANSPARENT);
    // DT_NOPREFIX keeps an ampersand in a file name from being taken as an underline mark.
    DrawTextW(dc, name.c_str(), -1, &band, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  // A photo without a preview still keeps its frame and name, so its place in the arrangement
  // stays visible.
  if (image.hPreview == 0) return;
  RECT target{};
  project->GetCellImageRect(x, y, image.previewWidth, image.previewHeight, &target);
  const HIMAGE picture = project->viewScale > 1 && image.hWork != 0 ? image.hWork : image.hPreview;
  KIMStretchBlt(dc, &target, picture, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
}

// ---- Messages ----

LRESULT CPanoramaDlgObject::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Reports the background as erased, since DrawContent fills the whole area itself; a separate
    // erase would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc, nullptr, 0, FALSE); })) return 0;
      break;
    // Only the request code is taken from wParam; ScrollRequestTarget reads a dragged position
    // from the bar. The message then still goes on to the base class.
    case WM_HSCROLL: OnScroll(SB_HORZ, LOWORD(wParam)); break;
    case WM_VSCROLL: OnScroll(SB_VERT, LOWORD(wParam)); break;
    case WM_MOUSEWHEEL: OnWheel(GET_WHEEL_DELTA_WPARAM(wParam)); break;
    case WM_SIZE: {
      // The base class handles the new size first, then the view recalculates its sizes and bars,
      // and the base result is returned.
      const LRESULT handled = CWnd::WindowProc(message, wParam, lParam);
      OnSize();
      return handled;
    }
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
