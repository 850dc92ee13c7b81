// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/template_settings/settings_controls.h"

#include <algorithm>

#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/ui/window_batch.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kOwnWindowId = 4095;
constexpr UINT kPlaceFlags = SWP_NOZORDER | SWP_NOACTIVATE;
// The position and size arguments are ignored under these flags, so callers pass zeros.
constexpr UINT kShowFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;

// DeferWindowPos may return a different handle, so the result is stored back for the next caller.
// With no batch, or a null handle in it, the window is moved at once.
void PlaceWindow(HWND window, HDWP* batch, int x, int y, int cx, int cy, UINT flags) {
  if (batch != nullptr && *batch != nullptr) {
    *batch = ::DeferWindowPos(*batch, window, nullptr, x, y, cx, cy, flags);
  } else {
    ::SetWindowPos(window, nullptr, x, y, cx, cy, flags);
  }
}

}  // namespace

int Pixels(double scaled) {
  constexpr double kLimit = 1e6;
  const double value = scaled + 0.5;
  // Written as a negated comparison so that a NaN also ends here; converting a NaN or an
  // out-of-range double to int is undefined.
  if (!(value > -kLimit)) return static_cast<int>(-kLimit);
  return static_cast<int>(value < kLimit ? value : kLimit);
}

CCtrlWnd::CCtrlWnd(const CtrlSetup& setup)
    : m_parent(setup.parent),
      m_indent(setup.indent),
      m_xs(setup.xs),
      m_ys(setup.ys),
      m_label(setup.label + L":"),
      m_description(setup.description),
      m_variable(setup.variable) {
  // Without a parent no window is made and m_hWnd stays null, which the placing and showing
  // methods check for.
  if (m_parent == nullptr) return;
  // The window starts hidden and zero-sized; a later placement sends the first WM_SIZE that counts
  // as a change. Messages sent during this call reach only the CCtrlWnd overrides, because the
  // derived part is not constructed yet.
  CreateEx(WS_EX_CONTROLPARENT, nullptr, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0,
           m_parent->GetSafeHwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kOwnWindowId)));
  UseDefaultFont(*this);
}

CCtrlWnd::~CCtrlWnd() = default;

CRect CCtrlWnd::GetExtent() { return CRect(0, 0, 0, 0); }

void CCtrlWnd::ShowCtrl(HDWP* batch) { ShowOrHide(batch, true); }

void CCtrlWnd::HideCtrl(HDWP* batch) { ShowOrHide(batch, false); }

void CCtrlWnd::ShowOrHide(HDWP* batch, bool show) {
  if (m_hWnd == nullptr) return;
  if (batch != nullptr && *batch != nullptr) {
    *batch = ::DeferWindowPos(*batch, m_hWnd, nullptr, 0, 0, 0, 0, kShowFlags | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  } else {
    ::ShowWindow(m_hWnd, show ? SW_SHOWNA : SW_HIDE);
  }
}

// The rectangle is returned even when there is no window, since LayoutChildren advances by its
// width or height.
CRect CCtrlWnd::PlaceCtrl(HDWP* batch, const CRect& rect) {
  if (m_hWnd != nullptr) PlaceWindow(m_hWnd, batch, rect.left, rect.top, rect.Width(), rect.Height(), kPlaceFlags);
  return rect;
}

void CCtrlWnd::UseDefaultFont(CWnd& window) {
  ::SendMessageW(window.GetSafeHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), 0);
}

void CCtrlWnd::CreateStatic(CStatic& window, const std::wstring& text, DWORD style, const CRect& rect, UINT id) {
  window.Create(text.c_str(), WS_CHILD | WS_VISIBLE | style, rect, this, id);
  UseDefaultFont(window);
}

// Origin and width are rounded separately: with m_xs 1.5 and m_indent 41 the right edge is 2 + 62
// = 64, whereas X(42) would be 63.
void CCtrlWnd::CreateFieldLabel(CStatic& window) {
  CreateStatic(window, m_label, SS_RIGHT | SS_CENTERIMAGE, CRect(X(1), Y(1), X(1) + X(m_indent), Y(1) + Y(12)));
}

void CCtrlWnd::CreateButton(CButton& window, const std::wstring& text, DWORD style, const CRect& rect, UINT id) {
  window.Create(text.c_str(), WS_CHILD | WS_VISIBLE | style, rect, this, id);
  UseDefaultFont(window);
}

void CCtrlWnd::CreateEdit(CEdit& window, DWORD style, const CRect& rect, UINT id) {
  window.CreateEx(WS_EX_CLIENTEDGE, L"Edit", L"", WS_CHILD | WS_VISIBLE | style, rect.left, rect.top, rect.Width(),
                  rect.Height(), m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
  UseDefaultFont(window);
}

void CCtrlWnd::CreateComboBox(CComboBox& window, DWORD style, const CRect& rect, UINT id) {
  window.Create(WS_CHILD | WS_VISIBLE | style, rect, this, id);
  UseDefaultFont(window);
}

// SendMessage is synchronous, so the parent has handled the change before this returns. The
// control travels as a pointer in wParam.
void CCtrlWnd::ReportChange() {
  if (m_parent != nullptr) m_parent->SendMessage(kCtrlChangedMessage, reinterpret_cast<WPARAM>(this));
}

LRESULT CCtrlWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Passed on with wParam untouched, so the receiver at the top still sees the control that sent
    // it, however deeply it is nested.
    case kCtrlClickedMessage:
    case kCtrlChangedMessage:
      return m_parent != nullptr ? m_parent->SendMessage(message, wParam, lParam) : 0;
    case WM_LBUTTONDOWN:
      return 0;
    case WM_LBUTTONUP:
      if (m_parent != nullptr) m_parent->SendMessage(kCtrlClickedMessage, reinterpret_cast<WPARAM>(this));
      return 0;
    case WM_ERASEBKGND: {
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      ::FillRect(reinterpret_cast<HDC>(wParam), &client, ::GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_SIZE: {
      const int cx = LOWORD(lParam), cy = HIWORD(lParam);
      // A repeated size is ignored. The new size is stored before the call because OnSizeChanged
      // overrides read m_cx and m_cy.
      if (cx != m_cx || cy != m_cy) {
        m_cx = cx;
        m_cy = cy;
        OnSizeChanged();
      }
      return 0;
    }
    case WM_COMMAND:
      // Child windows can send notifications while they are being created or filled; until
      // SetReady these are dropped, so they are not taken for edits by the user.
      if (m_ready) OnChildCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

CCtrlContainer::CCtrlContainer(const CtrlSetup& setup, const CtrlMargins* margins) : CCtrlWnd(setup) {
  // Removes the colon the base constructor appended, so the label is never empty here.
  m_label.pop_back();
  m_spacing = Y(2);
  if (margins != nullptr) {
    m_row = margins->horizontal;
    // The four margins apply together or not at all: one negative value leaves all of them at 0.
    if (margins->left >= 0 && margins->top >= 0 && margins->right >= 0 && margins->bottom >= 0) {
      m_left = X(margins->left);
      m_top = Y(margins->top);
      m_right = X(margins->right);
      m_bottom = Y(margins->bottom);
    }
    if (margins->spacing >= 0) m_spacing = m_row ? X(margins->spacing) : Y(margins->spacing);
  }
  SetReady();
}

CCtrlContainer::~CCtrlContainer() {
  // The controls go before the container's window, which would take theirs with it.
  m_children.clear();
}

// Takes ownership; the order of adding is the order of layout. Nothing is placed until the next
// layout.
void CCtrlContainer::AddCtrl(std::unique_ptr<CCtrlWnd> control) { m_children.push_back(std::move(control)); }

// Sums the extents along the layout axis and takes the largest across it; nested containers
// recurse through GetExtent. A column of heights 20 and 30 with spacing 4 and margins of 5 needs 5
// + 20 + 4 + 30 + 5 = 64.
CRect CCtrlContainer::CalcExtent() {
  int width = 0, height = 0;
  for (size_t i = 0; i < m_children.size(); ++i) {
    const CRect extent = m_children[i]->GetExtent();
    const int gap = i > 0 ? m_spacing : 0;
    if (m_row) {
      width += extent.Width() + gap;
      height = std::max(height, static_cast<int>(extent.Height()));
    } else {
      height += extent.Height() + gap;
      width = std::max(width, static_cast<int>(extent.Width()));
    }
  }
  m_extent = CRect(0, 0, width + m_left + m_right, height + m_top + m_bottom);
  return m_extent;
}

// Children fill the space across the axis; along it they keep their own extent, cut at the far
// margin, and the last one stretches to that margin. In a column 100 high with margins of 5,
// spacing 4 and extents 20 and 30, the first spans 5 to 25 and the second 29 to 95.
void CCtrlContainer::LayoutChildren(HDWP* batch, const CRect& client) {
  int at = m_row ? m_left : m_top;
  for (size_t i = 0; i < m_children.size(); ++i) {
    const bool last = i + 1 == m_children.size();
    CRect place = m_children[i]->GetExtent();
    if (m_row) {
      place.OffsetRect(at, 0);
      place.top = m_top;
      place.bottom = client.bottom - m_bottom;
      const int limit = client.right - m_right;
      place.right = last ? limit : std::min(static_cast<int>(place.right), limit);
      at += m_children[i]->PlaceCtrl(batch, place).Width() + (last ? 0 : m_spacing);
    } else {
      place.OffsetRect(0, at);
      place.left = m_left;
      place.right = client.right - m_right;
      const int limit = client.bottom - m_bottom;
      place.bottom = last ? limit : std::min(static_cast<int>(place.bottom), limit);
      at += m_children[i]->PlaceCtrl(batch, place).Height() + (last ? 0 : m_spacing);
    }
  }
}

// The top left corner stays put and only the right and bottom edges grow: 200 by 100 with an
// extent of 240 by 80 becomes 240 by 100.
CRect CCtrlContainer::PlaceAtLeast(HDWP* batch, const CRect& rect, BOOL keep) {
  CRect place = rect;
  if (!keep) {
    const CRect extent = CalcExtent();
    place.right = std::max(place.right, place.left + extent.Width());
    place.bottom = std::max(place.bottom, place.top + extent.Height());
  }
  return PlaceCtrl(batch, place);
}

void CCtrlContainer::ShowCtrl(HDWP* batch) {
  // Each child's window is created without WS_VISIBLE, so showing the container alone would not
  // reveal it.
  for (const auto& child : m_children) child->ShowCtrl(batch);
  CCtrlWnd::ShowCtrl(batch);
}

void CCtrlContainer::HideCtrl(HDWP* batch) {
  for (const auto& child : m_children) child->HideCtrl(batch);
  CCtrlWnd::HideCtrl(batch);
}

void CCtrlContainer::OnSizeChanged() {
  HDWP batch = ::BeginDeferWindowPos(static_cast<int>(m_children.size()));
  // The batch goes by address because each placement may replace the handle. If it is null, the
  // children are moved directly and there is nothing to end.
  LayoutChildren(&batch, CRect(0, 0, m_cx, m_cy));
  if (batch != nullptr) ::EndDeferWindowPos(batch);
}

CCaptCtrlContainer::CCaptCtrlContainer(const CtrlSetup& setup, const CtrlMargins* margins)
    : CCtrlContainer(setup, margins) {
  // Reserves the caption's strip on top of the margin the base has already set, so both CalcExtent
  // and LayoutChildren account for it.
  m_top += Y(10);
  if (m_hWnd == nullptr) return;
  // The width of 40 units is provisional; OnSizeChanged fits it to the text.
  CreateStatic(m_caption, m_label, SS_CENTER, CRect(X(5), Y(1), X(5) + X(40), Y(1) + Y(10)));
  // The line paints nothing where the caption over it lies.
  CreateStatic(m_line, L"", SS_SUNKEN | WS_CLIPSIBLINGS, CRect(X(1), Y(5), X(1), Y(5)));
}

void CCaptCtrlContainer::OnSizeChanged() {
  CCtrlContainer::OnSizeChanged();
  if (m_hWnd == nullptr) return;
  ::SetWindowPos(m_line.GetSafeHwnd(), nullptr, 0, 0, m_cx, 2, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  HDC dc = ::GetDC(m_hWnd);
  // The text must be measured in the font the caption is drawn with, not the device context's
  // default one. The old font is selected back before the context is released.
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  SIZE text{};
  ::GetTextExtentPoint32W(dc, m_label.c_str(), static_cast<int>(m_label.size()), &text);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  ::SetWindowPos(m_caption.GetSafeHwnd(), nullptr, 0, 0, text.cx + X(5), text.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CPagesCombo::~CPagesCombo() { Clear(); }

// The index returned is later used on m_pages, so the combo box must keep insertion order, without
// sorting. The depth must not be negative, as it is cast to an unsigned count.
int CPagesCombo::AddPage(const std::wstring& title, int depth, std::unique_ptr<CCtrlWnd> page) {
  m_pages.push_back({title, depth, std::move(page)});
  if (m_hWnd == nullptr) return static_cast<int>(m_pages.size()) - 1;
  // Three spaces per level, so depth 2 indents by six; m_pages keeps the bare title.
  const int index = AddString((std::wstring(static_cast<size_t>(depth) * 3, L' ') + title).c_str());
  SetItemDataPtr(index, m_pages.back().window.get());
  return index;
}

void CPagesCombo::Clear() {
  // The entries go first, since their item data points to the windows destroyed next.
  if (m_hWnd != nullptr) ResetContent();
  m_pages.clear();
}

// An index out of range, such as the -1 of a combo box without selection, gives null. The list
// keeps ownership, so the pointer is valid only until Clear.
CCtrlWnd* CPagesCombo::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)].window.get() : nullptr;
}
