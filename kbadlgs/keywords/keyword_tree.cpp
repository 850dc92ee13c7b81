// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/keywords/keyword_tree.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "kba/registry.h"
#include "kbadlgs/library/library_object.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/controls/include/platform/ui/notify.h"
#include "platform/ui/scroll.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"

namespace {

using Node = KwgKeywordSet::PlaceNode;

// String and bitmap resource numbers. They are looked up while WindowProc's CKbaDlgsEntry is in
// force, so they have to exist in the library's own resources.
constexpr UINT kWindowTextId = 1777;
constexpr UINT kButtonTipId = 3253;
constexpr WORD kButtonBitmapId = 172;
constexpr COLORREF kButtonBitmapMask = RGB(0xC0, 0xC0, 0xC0);

// TTS_ALWAYSTIP lets a row's tip appear even while the window that owns the tree is inactive.
constexpr DWORD kRowTipStyle = TTS_ALWAYSTIP;

// Half of a pixel count, with halves rounded away from zero: 11 gives 6, 9 gives 5 and -3 gives
// -2. Integer division would give 5, 4 and -1 and shift the markers by a pixel.
int RoundHalf(int numerator) { return static_cast<int>(std::lround(numerator / 2.0)); }

// Draws a connected one-pixel line through the points, of which there must be at least one. LineTo
// leaves out its end point, so callers give a last point one pixel beyond the last pixel they want
// coloured.
void Line(HDC dc, std::initializer_list<POINT> points, COLORREF colour) {
  const HPEN pen = CreatePen(PS_SOLID, 1, colour);
  const HGDIOBJ old = SelectObject(dc, pen);
  const POINT* first = points.begin();
  MoveToEx(dc, first->x, first->y, nullptr);
  for (const POINT* p = first + 1; p != points.end(); ++p) LineTo(dc, p->x, p->y);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// The registry key that saving and loading share. The path must not be empty, because back() is
// undefined on an empty string; both callers return early for that. A path "A\B" and a path "A\B\"
// give the same key.
std::wstring PanelKey(const wchar_t* path) {
  std::wstring key = path;
  if (key.back() != L'\\') key += L'\\';
  return key + L"KeywordPanel";
}

// The average of two colours channel by channel, rounded up: 0 and 255 give 128. The sum is formed
// as int, so it cannot overflow a byte.
COLORREF HalfMix(COLORREF a, COLORREF b) {
  const auto mix = [](int x, int y) { return static_cast<BYTE>((x + y + 1) / 2); };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

// The coordinates are signed. A low word of 0xFFFF has to become -1 and not 65535, since a
// captured mouse reports positions left of or above the client area.
POINT PointOf(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

// Measures the first count characters in the font now selected into dc, so the caller must select
// the right font beforehand. A smaller count measures just the head of a name.
SIZE TextSize(HDC dc, const std::wstring& text, size_t count) {
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(count), &size);
  return size;
}

}  // namespace

// SchemeColours fills this by position, so a member added or moved here needs the same change in
// the list there.
struct CKwgKeywordTree::Colours {
  COLORREF window, face, shadow, highlightEdge, highlight, buttonText, grayText, highlightText;
};

CKwgKeywords::CKwgKeywords() = default;

CKwgKeywords::~CKwgKeywords() = default;

CKwgKeywordTree::CKwgKeywordTree() = default;

// The window is destroyed here, while the object is still a CKwgKeywordTree, so that WM_DESTROY
// reaches this class's WindowProc and OnDestroy. The bold font goes after it, once no painting can
// use it. Only that font is deleted; the ones from Font() come from the theme manager.
CKwgKeywordTree::~CKwgKeywordTree() {
  if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  if (boldFont_) DeleteObject(boldFont_);
}

HRESULT CKwgKeywords::Create(const RECT& rect, CWnd* parent, DWORD style, DWORD extendedStyle) {
  CKbaDlgsEntry entry;
  // Has to be set before CWnd::Create, which takes no extended style of its own: PreCreateWindow
  // reads this field while the window is being made.
  TreeOf(*this).extendedStyle_ = extendedStyle;
  const BOOL made = CWnd::Create(AfxWndClassName(), nullptr, style, rect, parent, static_cast<UINT>(-1), nullptr);
  return made ? S_OK : E_FAIL;
}

BOOL CKwgKeywordTree::PreCreateWindow(CREATESTRUCTW& cs) {
  // WS_CLIPCHILDREN keeps the tree's painting off the field, the button and the scroll bar, which
  // are child windows lying over its client area.
  cs.style |= WS_CHILD | WS_CLIPCHILDREN;
  cs.dwExStyle |= extendedStyle_;
  return CWnd::PreCreateWindow(cs);
}

// ---- Metrics ----

HFONT CKwgKeywordTree::Font() const {
  return dialogFont_ ? theThemeManager.GetDialogFont() : theThemeManager.GetMessageFont();
}

// The height of a row, and also of the edit bar and the width of its square button. A text line of
// 13 gives 21 through the minimum, one of 20 gives 24.
int CKwgKeywordTree::RowHeight() const {
  const int line = dialogFont_ ? theThemeManager.GetDialogFontHeight() : theThemeManager.GetMessageFontHeight();
  return std::max(line + 4, 21);
}

// The part of the client area left for rows, after the edit bar below and a shown scroll bar at
// the right. In a very small window the limits give an empty rectangle, never an inverted one.
RECT CKwgKeywordTree::TreeRect() const {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (editBar_) client.bottom -= RowHeight();
  if (scrollBarShown_) client.right -= GetSystemMetrics(SM_CXVSCROLL);
  client.bottom = std::max(client.top, client.bottom);
  client.right = std::max(client.left, client.right);
  return client;
}

// Rows may reach beyond the visible area when a minimum row width is set. Drawing and hit testing
// use this edge, whereas RowRect stops at the tree's own.
int CKwgKeywordTree::RowRight(const RECT& tree) const { return std::max<int>(tree.right, minRowWidth_ - 1); }

// The pixel offset of the first row, counted in pixels and not in rows. It is 0 while the bar is
// hidden, whatever the bar itself still holds, so every loop that starts at its negative begins at
// the top then.
int CKwgKeywordTree::ScrollPosition() const {
  if (!scrollBarShown_) return 0;
  SCROLLINFO info{};
  scrollBar_.GetBarInfo(&info, SIF_POS);
  return info.nPos;
}

CKwgKeywordTree::Colours CKwgKeywordTree::SchemeColours() const {
  const ColorScheme& s = *theThemeManager.GetColorScheme(themeColours_);
  // A selected row takes the selection colour under the selection text colour; the scheme's
  // highlight is the light edge of raised faces, on which that text would not show.
  return {s.clrWindow,    s.clrFace,       s.clrShadow,   s.clrLight,
          s.clrSelection, s.clrButtonText, s.clrGrayText, s.clrSelectionText};
}

// WM_NCCALCSIZE reserves this height and PaintCaption fills it; both must take it from here, or
// the strip would overlap the rows or leave a gap.
int CKwgKeywordTree::CaptionHeight() const { return theThemeManager.GetMenuFontHeight() + 6; }

// ---- Creation and the edit bar ----

int CKwgKeywordTree::OnCreate() {
  scrollBar_.useScheme = themeColours_;
  if (!scrollBar_.Create(this, RECT{0, 0, 0, 0}, 1, TRUE)) return 0;
  ::ShowWindow(scrollBar_.m_hWnd, SW_HIDE);
  rowTip_ = KwgAllocateMultiLineToolTip();
  if (rowTip_ && rowTip_->Create(this, kRowTipStyle)) {
    // With no initial delay the tip of a cut-off name comes up as soon as the pointer rests on the
    // row.
    rowTip_->SetDelayTime(TTDT_INITIAL, 0);
    RECT extra{0, 0, 0, 2};
    rowTip_->SetMarginAux(&extra);
  }
  SetUpEditBar();
  ::SetWindowTextW(m_hWnd, CString(MAKEINTRESOURCEW(kWindowTextId)).GetString());
  // This one timer both ends a stale type-ahead and lets the store look for a changed keyword
  // file.
  SetTimer(kTimerId, 1000, nullptr);
  // Comes last because it places the children made above, which were all created with empty
  // rectangles.
  Layout();
  return 0;
}

void CKwgKeywordTree::OnDestroy() {
  KillTimer(kTimerId);
  if (::IsWindow(edit_.m_hWnd)) edit_.DestroyWindow();
  if (::IsWindow(button_.m_hWnd)) button_.DestroyWindow();
  // The pointer is cleared right after the tip is freed, since RebuildRowTips and the mouse relay
  // in WindowProc test it before use.
  KwgFreeMultiLineToolTip(rowTip_);
  rowTip_ = nullptr;
  rowTools_.clear();
  Release();
  if (::IsWindow(scrollBar_.m_hWnd)) scrollBar_.DestroyWindow();
  // From here on ScrollPosition answers 0 without asking the bar, whose window is gone.
  scrollBarShown_ = false;
}

void CKwgKeywords::EnableEditBar(int on) {
  CKbaDlgsEntry entry;
  CKwgKeywordTree& self = TreeOf(*this);
  // The setting is kept even before there is a window; OnCreate then builds the bar from it.
  self.editBar_ = on != 0;
  if (!::IsWindow(m_hWnd)) return;
  self.SetUpEditBar();
  self.Layout();
  Invalidate();
}

// Brings the two child windows into line with editBar_. It may be called repeatedly: it makes only
// what is missing, and destroys both when the bar is off.
void CKwgKeywordTree::SetUpEditBar() {
  if (!editBar_) {
    if (::IsWindow(edit_.m_hWnd)) edit_.DestroyWindow();
    if (::IsWindow(button_.m_hWnd)) button_.DestroyWindow();
    return;
  }
  if (!::IsWindow(edit_.m_hWnd)) {
    edit_.useScheme = themeColours_;
    if (edit_.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, RECT{0, 0, 0, 0}, this, kEditId)) {
      edit_.ModifyStyleEx(0, WS_EX_CLIENTEDGE, 0);
      edit_.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
    }
  }
  if (!::IsWindow(button_.m_hWnd)) {
    button_.useScheme = themeColours_;
    button_.hasTooltip = 1;
    if (button_.Create(this, CString(), RECT{0, 0, 0, 0}, kButtonId, TRUE)) {
      // Without BS_NOTIFY a button does not send BN_SETFOCUS and BN_KILLFOCUS, on which WM_COMMAND
      // relies to redraw the frame.
      button_.ModifyStyle(0, BS_NOTIFY, 0);
      button_.SetBitmap(kButtonBitmapId, kButtonBitmapMask, themeColours_);
      button_.GetToolTip().UpdateTipText(CString(MAKEINTRESOURCEW(kButtonTipId)).GetString(), &button_);
    }
  }
  // New child windows start out enabled, so the read-only state has to be applied after they are
  // made.
  EnableEditBarFields();
}

// A read-only keyword file takes no edits: the field and its button are
// disabled then.
void CKwgKeywordTree::EnableEditBarFields() {
  const BOOL enable = !store_.ReadOnly();
  if (::IsWindow(edit_.m_hWnd)) ::EnableWindow(edit_.m_hWnd, enable);
  if (::IsWindow(button_.m_hWnd)) ::EnableWindow(button_.m_hWnd, enable);
}

// ---- Layout and scrolling ----

void CKwgKeywordTree::Layout() {
  if (!::IsWindow(m_hWnd)) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int row = RowHeight();
  // The field and the square button share the bottom row. In a client area of 200 by 300 with rows
  // of 21, the field is 179 wide at y 279 and the button starts at x 179.
  if (editBar_) {
    const int top = client.bottom - row;
    if (::IsWindow(edit_.m_hWnd)) ::MoveWindow(edit_.m_hWnd, 0, top, std::max(0, int(client.right) - row), row, TRUE);
    if (::IsWindow(button_.m_hWnd)) ::MoveWindow(button_.m_hWnd, client.right - row, top, row, row, TRUE);
  }
  RecomputeScrollRange();
  if (::IsWindow(scrollBar_.m_hWnd)) {
    // The bar is placed even while hidden, so that it already lies at the right edge when a later
    // change shows it.
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    const int bottom = client.bottom - (editBar_ ? row : 0);
    ::MoveWindow(scrollBar_.m_hWnd, client.right - width, 0, width, std::max(0, bottom), TRUE);
  }
}

void CKwgKeywordTree::RecomputeScrollRange() {
  if (!::IsWindow(scrollBar_.m_hWnd)) return;
  int visible = 0;
  // Counts only rows whose ancestors are all expanded. With 30 such rows of 21 pixels the content
  // is 630 high; in a tree 300 high the bar then gets a range of 0 to 630 and a page of 300.
  KwgKeywordSet::Walker walker(Set(), KdaKeywordWalk::kVisible);
  while (walker.Next()) ++visible;
  const int content = visible * RowHeight();
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // Worked out from the client area and not from TreeRect, though the bar takes only width away:
  // the height needed here does not depend on whether the bar is shown.
  const int treeHeight = std::max(0, int(client.bottom) - (editBar_ ? RowHeight() : 0));
  bool show = false;
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  if (content > treeHeight) {
    info.nMax = content;
    info.nPage = static_cast<UINT>(treeHeight);
    // Reads the old position before SetBarInfo replaces it. If the bar was hidden until now the
    // answer is 0, so a newly scrollable tree starts at its first row.
    info.nPos = std::clamp(ScrollPosition(), 0, content);
    show = ::IsWindowEnabled(m_hWnd) != FALSE;
  }
  // Without a bar the rows start at the top again: a shrunken tree never stays
  // scrolled away.
  scrollBar_.SetBarInfo(&info, TRUE);
  scrollBar_.SendMessage(SBM_ENABLE_ARROWS, show ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH, 0);
  ::ShowWindow(scrollBar_.m_hWnd, show ? SW_SHOW : SW_HIDE);
  // Must be set before the tips are rebuilt, because TreeRect and ScrollPosition both depend on
  // it.
  scrollBarShown_ = show;
  RebuildRowTips();
}

// The tip window stays; only its tools change, so a scroll does not make the window anew.
void CKwgKeywordTree::RebuildRowTips() {
  if (!rowTip_ || !::IsWindow(rowTip_->m_hWnd)) return;
  // The old tools are removed by their recorded ids and not by walking the set, whose nodes may
  // have been replaced since. The ids are node addresses, but here they serve as plain numbers and
  // are not followed.
  for (const UINT_PTR id : rowTools_) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = m_hWnd;
    tool.uId = id;
    rowTip_->SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  rowTools_.clear();
  const RECT tree = TreeRect();
  const int row = RowHeight();
  int top = -ScrollPosition();
  KwgKeywordSet::Walker walker(Set(), KdaKeywordWalk::kVisible);
  for (Node* node = walker.Next(); node && top < tree.bottom; node = walker.Next(), top += row) {
    // Skips rows wholly above the view. Scrolled by 50 with rows of 21, the first two rows end at
    // -30 and -9 and get no tool; the third spans -8 to 12 and does.
    if (top + row - 1 < tree.top) continue;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_ABSOLUTE | TTF_TRANSPARENT;
    tool.hwnd = m_hWnd;
    tool.uId = reinterpret_cast<UINT_PTR>(node);
    tool.rect = RECT{tree.left, top, tree.right, top + row - 1};
    // The text is asked for when a tip is due, through TTN_NEEDTEXTW, so the answer follows the
    // clipped mark of the latest painting.
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    if (rowTip_->SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) rowTools_.push_back(tool.uId);
  }
}

// Handles the two notices WindowProc lets through. The id is the node's address given in
// RebuildRowTips, so the tools must be rebuilt whenever nodes are replaced, before another notice
// can arrive.
LRESULT CKwgKeywordTree::OnRowTipNotify(NMHDR* header) {
  Node* node = reinterpret_cast<Node*>(header->idFrom);
  if (header->code == TTN_NEEDTEXTW) {
    // A name that was painted whole needs no tip, and leaving the text unset keeps it from
    // appearing.
    if (!node->value.payload.clipped) return 0;
    rowTip_->SetToolTipText(node->value.keyword->value->name.c_str());
    reinterpret_cast<NMTTDISPINFOW*>(header)->lpszText = const_cast<LPWSTR>(rowTip_->GetToolTipPlaceholderText());
    return 0;
  }
  // TTN_SHOW: the tip lies over the row's name.
  RECT rect{};
  if (!RowRect(node, &rect)) return 0;
  // RowRect gives no depth, so it is counted along the parent links: a top-level node has depth 0.
  // The tip's left edge then clears the indent and the marker.
  int depth = 0;
  for (const Node* parent = node->value.parent; parent; parent = parent->value.parent) ++depth;
  rect.left = std::min<LONG>(rect.left + kIndent * depth + RowHeight() - 3, rect.right);
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  // Turns the wanted text rectangle into the window rectangle around it, so that the tip's text,
  // not its border, lies on the name.
  rowTip_->SendMessage(TTM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
  ::SetWindowPos(rowTip_->m_hWnd, nullptr, rect.left - 3, rect.top + 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A result of TRUE tells the tooltip control that its window has been placed; otherwise it would
  // move it to its default position.
  return TRUE;
}

// The tool rectangles are in client coordinates, so they go out of date with each scroll and are
// rebuilt here. Nothing needs erasing, since Paint covers the whole tree area.
void CKwgKeywordTree::ScrollTo(int position) {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, position, 0};
  scrollBar_.SetBarInfo(&info, TRUE);
  Invalidate(FALSE);
  RebuildRowTips();
}

void CKwgKeywordTree::OnVScroll(int code) {
  if (!scrollBarShown_) return;
  SCROLLINFO info{};
  scrollBar_.GetBarInfo(&info, SIF_ALL);
  const int page = static_cast<int>(info.nPage);
  int position = info.nPos;
  // Steps follow the page height. With a page of 300 a line step is 30 pixels and a page step 240,
  // which leaves a fifth of the old view in sight.
  switch (code) {
    case SB_LINEUP:
      position -= static_cast<int>(std::lround(page / 10.0));
      break;
    case SB_LINEDOWN:
      position += static_cast<int>(std::lround(page / 10.0));
      break;
    case SB_PAGEUP:
      position -= static_cast<int>(std::lround(page * 0.8));
      break;
    case SB_PAGEDOWN:
      position += static_cast<int>(std::lround(page * 0.8));
      break;
    case SB_TOP:
      position = info.nMin;
      break;
    case SB_BOTTOM:
      position = info.nMax;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // The tracked position comes from the bar's own 32-bit field, as the message carries only 16
      // bits.
      position = info.nTrackPos;
      break;
    // Other codes, such as the end of a scroll, move nothing.
    default:
      return;
  }
  ScrollTo(position);
}

void CKwgKeywordTree::OnMouseWheel(int distance) {
  if (!scrollBarShown_) return;
  SCROLLINFO info{};
  scrollBar_.GetBarInfo(&info, SIF_ALL);
  const int step = static_cast<int>(std::lround(static_cast<int>(info.nPage) / 10.0));
  // Turning the wheel away from the user gives a positive distance and moves towards the top: 240
  // with a page of 300 gives -2 steps of 30, so 60 pixels up.
  ScrollTo(info.nPos + step * (distance / -120));
}

// ---- Rows ----

CKwgKeywordTree::Hit CKwgKeywordTree::HitTest(POINT client) const {
  // Walks the visible rows with the same geometry as Paint; a change to the row rectangle in one
  // must be made in the other. A point on no row gives an empty hit.
  const RECT tree = TreeRect();
  const int row = RowHeight();
  const int right = RowRight(tree);
  int top = -ScrollPosition();
  KwgKeywordSet::Walker walker(SetOf(*this), KdaKeywordWalk::kVisible);
  for (Node* node = walker.Next(); node && top <= client.y; node = walker.Next(), top += row) {
    const RECT rect{tree.left, top, right, top + row - 1};
    if (!PtInRect(&rect, client)) continue;
    const int markerLeft = std::min<int>(rect.left + kIndent * static_cast<int>(walker.Depth()), right);
    // The area that counts as the marker starts at the node's indent and is a little narrower than
    // the row is high: 17 pixels for a row of 21.
    const RECT marker{markerLeft, rect.top, std::min(markerLeft + row - 4, right - 1), rect.bottom};
    return {node, PtInRect(&marker, client) ? kMarker : kRow};
  }
  return {};
}

bool CKwgKeywordTree::RowRect(const Node* node, RECT* rect) const {
  const RECT tree = TreeRect();
  const int row = RowHeight();
  int top = -ScrollPosition();
  KwgKeywordSet::Walker walker(SetOf(*this), KdaKeywordWalk::kVisible);
  for (Node* at = walker.Next(); at && top < tree.bottom; at = walker.Next(), top += row) {
    if (at != node) continue;
    // False means either that the node is under a collapsed category or that its row is out of
    // view; a row that is partly in view still counts and gets its full rectangle.
    if (top + row - 1 < tree.top) return false;
    *rect = RECT{tree.left, top, tree.right, top + row - 1};
    return true;
  }
  return false;
}

void CKwgKeywords::EnsureVisible(Node* node) {
  CKbaDlgsEntry entry;
  CKwgKeywordTree& self = TreeOf(*this);
  if (!node) return;
  // The order matters: the node's row exists only once its ancestors are expanded, and the larger
  // content may need a bar or a longer range before any position can be set.
  ExpandTo(node);
  self.RecomputeScrollRange();
  Invalidate(FALSE);
  if (!self.scrollBarShown_) return;
  const RECT tree = self.TreeRect();
  RECT rect{};
  const bool inView = self.RowRect(node, &rect) && rect.top > tree.top && rect.bottom < tree.bottom;
  if (inView) return;
  const int row = self.RowHeight();
  int y = 0;
  KwgKeywordSet::Walker walker(self.Set(), KdaKeywordWalk::kVisible);
  for (Node* at = walker.Next(); at; at = walker.Next(), y += row) {
    if (at != node) continue;
    SCROLLINFO info{};
    self.scrollBar_.GetBarInfo(&info, SIF_ALL);
    const int treeHeight = tree.bottom - tree.top;
    // A row further down than the present position is brought to the foot of the view, any other
    // to its top, so the view moves no further than needed.
    const int position = info.nPos < y ? y + row - treeHeight - 1 : y;
    self.ScrollTo(std::clamp(position, info.nMin, info.nMax));
    return;
  }
}

void CKwgKeywords::SaveToRegistry(const wchar_t* path) const {
  CKbaDlgsEntry entry;
  if (!path || !*path) return;
  try {
    const std::wstring key = PanelKey(path);
    // Walks every node, also those below collapsed categories. The value's name is the category's
    // name alone, so categories of the same name share one value and the last one walked decides
    // it.
    KwgKeywordSet::Walker walker(SetOf(*this), KdaKeywordWalk::kEvery);
    while (const Node* node = walker.Next()) {
      const auto& keyword = *node->value.keyword->value;
      if (keyword.IsCategory()) KbaSaveRegBOOLW(key.c_str(), keyword.name.c_str(), !node->value.payload.collapsed, 0);
    }
  } catch (const std::bad_alloc&) {
    // Without memory for the key's name nothing more is read or written.
  }
}

void CKwgKeywords::LoadFromRegistry(const wchar_t* path) {
  CKbaDlgsEntry entry;
  CKwgKeywordTree& self = TreeOf(*this);
  if (!path || !*path) return;
  try {
    const std::wstring key = PanelKey(path);
    KwgKeywordSet::Walker walker(self.Set(), KdaKeywordWalk::kEvery);
    while (Node* node = walker.Next()) {
      const auto& keyword = *node->value.keyword->value;
      // The registry holds whether a category is expanded while the node holds whether it is
      // collapsed, hence the negation here and in saving.
      if (keyword.IsCategory()) node->value.payload.collapsed = !KbaLoadRegBOOLW(key.c_str(), keyword.name.c_str(), 0, 0);
    }
    self.Layout();
    Invalidate(FALSE);
  } catch (const std::bad_alloc&) {
    // Without memory for the key's name nothing more is read or written.
  }
}

// Only the node's address is kept, so it must not outlive the node; OnBatchEnd clears it for that
// reason. DrawName shows the matching head of this node's name in bold.
void CKwgKeywordTree::SetTypeAhead(Node* match, const std::wstring& text) {
  typeAheadMatch_ = match;
  typeAheadText_ = text;
  Invalidate(FALSE);
}

void CKwgKeywordTree::OnBatchEnd() {
  // The count is taken afresh from the set, since a batch may have removed or replaced selected
  // nodes. This and the type-ahead are settled even when there is no window.
  int selected = 0;
  KwgKeywordSet::Walker walker(Set(), KdaKeywordWalk::kSelected);
  while (walker.Next()) ++selected;
  selectionCount_ = selected;
  ClearTypeAhead();  // the nodes may have been made anew
  if (!::IsWindow(m_hWnd)) return;
  EnableEditBarFields();
  Layout();
  Invalidate(FALSE);
}

// ---- Painting ----

bool CKwgKeywordTree::FocusInside() const {
  const HWND focus = ::GetFocus();
  // The null test comes first because a child that was not made has a null handle, which would
  // otherwise match having no focus at all.
  return focus && (focus == m_hWnd || focus == edit_.m_hWnd || focus == button_.m_hWnd);
}

// Serves both WM_PAINT and WM_PRINTCLIENT. Besides drawing, it renews each walked row's clipped
// mark, which later decides whether that row gets a tip.
void CKwgKeywordTree::Paint(HDC target) {
  const RECT tree = TreeRect();
  if (tree.right > tree.left && tree.bottom > tree.top) {
    const ScopedMemDCBuffer buffer(target, tree);
    const HDC dc = buffer.dc();
    const Colours colours = SchemeColours();
    FillSolidRect(dc, RECT{tree.left, tree.top, tree.right + 1, tree.bottom + 1}, colours.window);
    const int row = RowHeight();
    const int right = RowRight(tree);
    int top = -ScrollPosition();
    KwgKeywordSet::Walker walker(Set(), KdaKeywordWalk::kVisible);
    for (Node* node = walker.Next(); node && top < tree.bottom; node = walker.Next(), top += row) {
      // Cleared before the row is drawn, because DrawName only ever sets it.
      node->value.payload.clipped = 0;
      if (top + row <= tree.top) continue;
      DrawRow(dc, node, walker.Depth(), RECT{tree.left, top, right, top + row - 1}, tree, colours);
    }
  }
}

void CKwgKeywordTree::DrawRow(HDC dc, Node* node, size_t depth, const RECT& row, const RECT& tree,
                           const Colours& colours) {
  const NodeData& state = node->value.payload;
  COLORREF fill = colours.face;
  if (state.selected) {
    // With focus monitoring on, a selection is toned down to halfway towards the face colour while
    // the focus lies outside the tree, its field and its button.
    fill = focusMonitor_ && !FocusInside() ? HalfMix(colours.highlight, colours.face) : colours.highlight;
  }
  GradientFillV(dc, RECT{row.left, row.top, row.right + 1, row.bottom + 1}, OffsetColor(fill, 10),
                OffsetColor(fill, -10));
  // The light edge runs up the left side and along the top, the shadow along the bottom and up the
  // right. The end points lie one pixel outside the row because Line does not colour its last
  // point.
  Line(dc, {{row.left, row.bottom}, {row.left, row.top}, {row.right + 1, row.top}}, colours.highlightEdge);
  Line(dc, {{row.left, row.bottom}, {row.right, row.bottom}, {row.right, row.top - 1}}, colours.shadow);

  RECT inner{row.left + 2, row.top + 2, row.right - 2, row.bottom - 2};
  // Deep nesting can push the indent past the right edge; the left side then stops there and the
  // row is drawn without marker or name.
  inner.left = std::min<LONG>(inner.left + kIndent * static_cast<LONG>(depth), inner.right);
  if (inner.left >= inner.right) return;
  // Grey wins over the selection, so a grayed node, or any node of a disabled tree, keeps grey
  // text even when selected.
  const COLORREF colour = state.grayed || !::IsWindowEnabled(m_hWnd) ? colours.grayText
                          : state.selected                           ? colours.highlightText
                                                                     : colours.buttonText;
  const int h = inner.bottom - inner.top;
  if (h >= 4) {
    DrawMarker(dc, node, inner, colour);
    inner.left = std::min<LONG>(inner.left + h - 2, inner.right);
  }
  if (inner.left < inner.right) DrawName(dc, node, inner, tree, row, colour);
}

// A keyword that is no category gets a dot, a collapsed category a triangle pointing right, an
// expanded one a triangle pointing down. In a row of 21 the inner height is 16: the dot spans t+6
// to t+11, and the right-pointing triangle has its tip at t+8.
void CKwgKeywordTree::DrawMarker(HDC dc, const Node* node, const RECT& inner, COLORREF colour) const {
  const int h = inner.bottom - inner.top;
  const int l = inner.left, t = inner.top;
  if (!node->value.keyword->value->IsCategory()) {
    const int top = t + RoundHalf(h - 5);
    DrawFilledEllipse(dc, RECT{l + 3, top, l + 10, top + 5}, PS_NULL, 0, colour, colour);
  } else if (node->value.payload.collapsed) {
    const int y = t + 3 + RoundHalf(h - 7);
    const POINT corners[] = {{l + 4, y - 5}, {l + 4, y + 5}, {l + 9, y}};
    DrawFilledPolygon(dc, corners, 3, PS_NULL, 0, colour, colour);
  } else {
    const int y = t + 5 + RoundHalf(h - 7);
    const POINT corners[] = {{l + 2, y - 4}, {l + 11, y - 4}, {l + 6, y + 1}};
    DrawFilledPolygon(dc, corners, 3, PS_NULL, 0, colour, colour);
  }
}

void CKwgKeywordTree::DrawName(HDC dc, Node* node, const RECT& inner, const RECT& tree, const RECT& row, COLORREF colour) {
  const std::wstring& name = node->value.keyword->value->name;
  const HGDIOBJ oldFont = SelectObject(dc, Font());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  const SIZE whole = TextSize(dc, name, name.size());
  const int y = inner.top + (inner.bottom - inner.top - whole.cy) / 2;
  size_t bold = 0;
  // Only the matched node has a bold head: the longest common start of its name and the typed
  // text, without regard to case. For the name "Harbour" and the text "haR" that is 3 characters.
  if (node == typeAheadMatch_ && !typeAheadText_.empty()) {
    while (bold < name.size() && bold < typeAheadText_.size() &&
           std::towlower(name[bold]) == std::towlower(typeAheadText_[bold])) {
      ++bold;
    }
  }
  int x = inner.left;
  int right = inner.left + whole.cx;
  if (bold > 0) {
    // Made on first need from the normal font and kept for later paintings; the destructor deletes
    // it.
    if (!boldFont_) {
      LOGFONTW font{};
      GetObjectW(Font(), sizeof(font), &font);
      font.lfWeight = FW_BOLD;
      boldFont_ = CreateFontIndirectW(&font);
    }
    SelectObject(dc, boldFont_);
    const SIZE head = TextSize(dc, name, bold);
    ExtTextOutW(dc, x, y, ETO_CLIPPED, &inner, name.c_str(), static_cast<UINT>(bold), nullptr);
    // Back to the normal font before the rest is measured and drawn. The bold head is wider than
    // the same letters in normal weight, so the name's right end has to be worked out again.
    SelectObject(dc, Font());
    x += head.cx;
    right = x + TextSize(dc, name.substr(bold), name.size() - bold).cx;
  }
  ExtTextOutW(dc, x, y, ETO_CLIPPED, &inner, name.c_str() + bold, static_cast<UINT>(name.size() - bold), nullptr);
  SelectObject(dc, oldFont);
  // A name counts as cut off when it passes the row's inner edge or the visible edge, which differ
  // when a minimum row width is set, and also when the row itself is cut at the top or bottom.
  if (right > std::min(inner.right, tree.right) || row.top < tree.top || row.bottom + 1 > tree.bottom) {
    node->value.payload.clipped = 1;
  }
}

// ---- The caption strip ----

// The strip in the colours of the dark scheme whatever the tree's own: a two-band gradient,
// the keyword icon and the window text in bold.
void CKwgKeywordTree::PaintCaption() {
  // The window's own device context covers the area outside the client and has its origin at the
  // window's corner, so the strip is drawn from 0, 0 with the window's width.
  const HDC dc = ::GetWindowDC(m_hWnd);
  if (!dc) return;
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  const int width = window.right - window.left;
  const int height = CaptionHeight();
  const ColorScheme& scheme = *theThemeManager.GetColorSchemeByIndex(3);
  const COLORREF face = scheme.clrFace;
  // A strip lower than 12 pixels has only the first band. The second starts at the offset of -3
  // where the first ends, so no step shows between them.
  const int band = std::min(12, height);
  GradientFillV(dc, RECT{0, 0, width, band}, OffsetColor(face, 15), OffsetColor(face, -3));
  GradientFillV(dc, RECT{0, band, width, height}, OffsetColor(face, -3), face);
  const int d = RoundHalf(height - 14);
  theThemeManager.DrawOverlayIcon(dc, d, d, 6);
  wchar_t text[256] = {};
  ::GetWindowTextW(m_hWnd, text, 256);
  const HFONT font = theThemeManager.CreateUIFont(-11, TRUE, FALSE, FALSE);
  RECT area{d + 18, 0, width, height};
  DrawTextInColour(dc, text, area, font, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, scheme.clrButtonText);
  DeleteObject(font);
  ::ReleaseDC(m_hWnd, dc);
}

void CKwgKeywordTree::RedrawFrame() {
  // RDW_FRAME takes effect only together with RDW_INVALIDATE; the two bring about the WM_NCPAINT
  // that draws the strip again.
  if (caption_) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

// ---- Messages ----

// The window's messages run in the library's state, as its entry points do: menus, texts and
// dialogs come from the library's resources.
LRESULT CKwgKeywordTree::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CKbaDlgsEntry entry;
  // The row tools are added without TTF_SUBCLASS, so the tip learns of the mouse only through this
  // relay.
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && rowTip_ && ::IsWindow(rowTip_->m_hWnd)) {
    MSG relayed{m_hWnd, message, wParam, lParam, 0, {}};
    rowTip_->RelayEvent(&relayed);
  }
  switch (message) {
    case WM_CREATE: {
      // The base class finishes its part first, and -1 means that creation was refused, in which
      // case no children are made.
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (result == -1) return -1;
      OnCreate();
      return result;
    }
    case WM_DESTROY:
      OnDestroy();
      break;
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      Layout();
      return result;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      Paint(::BeginPaint(m_hWnd, &paint));
      ::EndPaint(m_hWnd, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      // Only the strip behind the edit bar is filled here. Paint covers the tree area itself, and
      // answering TRUE avoids the flicker of erasing it first.
      if (editBar_) {
        RECT strip{};
        ::GetClientRect(m_hWnd, &strip);
        strip.top = std::max<LONG>(0, strip.bottom - RowHeight());
        FillSolidRect(reinterpret_cast<HDC>(wParam), RECT{strip.left, strip.top, strip.right + 1, strip.bottom + 1},
                      SchemeColours().window);
      }
      return TRUE;
    case WM_NCCALCSIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // lParam points to a RECT or to an NCCALCSIZE_PARAMS, depending on wParam. The latter begins
      // with the same rectangle, so one cast serves both. The base class must run first, as it
      // sets the rectangle that is lowered here.
      if (caption_) reinterpret_cast<RECT*>(lParam)->top += CaptionHeight();
      return result;
    }
    case WM_NCPAINT:
      if (caption_) PaintCaption();
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      RedrawFrame();
      return result;
    }
    case WM_COMMAND: {
      const UINT code = HIWORD(wParam), id = LOWORD(wParam);
      const bool focusMoved = (id == kEditId && (code == EN_SETFOCUS || code == EN_KILLFOCUS)) ||
                              (id == kButtonId && (code == BN_SETFOCUS || code == BN_KILLFOCUS));
      if (focusMoved) RedrawFrame();
      break;
    }
    case WM_ENABLE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      Invalidate();
      return result;
    }
    case WM_VSCROLL:
      OnVScroll(LOWORD(wParam));
      break;
    case WM_MOUSEWHEEL:
      OnMouseWheel(static_cast<short>(HIWORD(wParam)));
      break;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      // The sender is checked because OnRowTipNotify takes the notice's id for a node address,
      // which holds only for this tip's tools.
      if (rowTip_ && header && header->hwndFrom == rowTip_->m_hWnd &&
          (header->code == TTN_NEEDTEXTW || header->code == TTN_SHOW)) {
        return OnRowTipNotify(header);
      }
      break;
    }
    case WM_TIMER:
      if (wParam == kTimerId) {
        const DWORD now = static_cast<DWORD>(GetMessageTime());
        // The unsigned difference stays right when the tick count wraps round: 5 less 0xFFFFFFF0
        // is 21.
        if (!typeAheadText_.empty() && now - typeAheadTick_ > kTypeAheadPauseMs) ClearTypeAhead();
        store_.Poll();
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      OnButtonDown(PointOf(lParam), message == WM_LBUTTONDOWN, static_cast<UINT>(wParam));
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONDBLCLK:
      Release();
      return 0;
    case WM_RBUTTONUP:
      // The menu comes before Release, so the state the button press set up is still there while
      // the menu is handled.
      OnContextMenu(PointOf(lParam));
      Release();
      return 0;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick(PointOf(lParam));
      break;
    case WM_MOUSEMOVE:
      OnMouseMove(PointOf(lParam));
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
