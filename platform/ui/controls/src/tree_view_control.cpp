// SPDX-License-Identifier: GPL-3.0-or-later
// The tree view: items under items, each with a text, a normal and a selected image, a state
// (its state image index in bits 12 to 15) and an application value, shown one row per
// visible item, indented by depth, with optional expand buttons and lines. With
// TVS_CHECKBOXES each item shows a check box as its state image (1 unchecked, 2 checked);
// a click on it is told with NM_CLICK when the button comes up and the box toggles after
// the parent has answered (a non-zero answer keeps it), as does Space on the caret item.
// The caret selection changes through TVN_SELCHANGING (the parent may refuse) and
// TVN_SELCHANGED; expanding through TVN_ITEMEXPANDING / TVN_ITEMEXPANDED; every deleted
// item is told with TVN_DELETEITEM; every key is first told with TVN_KEYDOWN. Painting
// goes through custom draw as the platform sends it: the prepaint stage for the whole
// control, then for each visible item its item prepaint with the colours of its label
// (the highlight colours for the shown selection or drop target, which the owner may
// change), the tree's font selected (the owner may select another with CDRF_NEWFONT or draw
// itself with CDRF_SKIPDEFAULT), the item post-paint when asked, and the control's
// post-paint last. The overlay index in an item's state bits 8 to 11 draws that overlay of
// the image list over the item's image; with TVS_TRACKSELECT the item under the cursor is
// hot, its label underlined, until the cursor leaves. An item inserted or set with
// I_CHILDRENCALLBACK children is asked about with TVN_GETDISPINFO only when the tree must
// know whether it has children: to draw the button of a row in view, to hit-test that
// button, to expand the item (by message, mouse or key) and for TVM_GETITEM; an answer
// marked TVIF_DI_SETITEM is kept, so a folder tree need not look into every folder it shows.
//
// A label is edited in a child edit over it (TVM_EDITLABEL, or with TVS_EDITLABELS a click on
// the label of the item that was already selected, once the double-click time has passed
// without a second click): TVN_BEGINLABELEDIT may refuse it; Enter, Esc, the edit losing
// the focus, scrolling or TVM_ENDEDITLABELNOW end it with TVN_ENDLABELEDIT, whose TRUE
// answer makes the edited text the label. A press on an item selects it when the button comes up; moved
// further than the drag distance first, it tells TVN_BEGINDRAG (TVN_BEGINRDRAG for the right
// button) instead, unless TVS_DISABLEDRAGDROP.
#include "platform/ui/tree_view.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/button.h"
#include "platform/ui/controls/src/common_control_classes.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/controls/src/control_paint.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/image_list.h"
#include "platform/ui/keys.h"
#include "platform/ui/scroll.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

// One item of a tree; its address is the item's handle.
struct TreeItemHandle {
  std::wstring text;
  int image = 0;
  int selected_image = 0;
  UINT state = 0;  // TVIS_EXPANDED, TVIS_BOLD and the state image index; selection is the tree's
  LPARAM param = 0;
  int children_flag = 0;  // TVIF_CHILDREN: shows a button before any child exists; I_CHILDRENCALLBACK: ask
  TreeItemHandle* parent = nullptr;
  std::vector<TreeItemHandle*> children;
  bool going = false;  // the parent has been told of its deletion
};

namespace kp::ui {
namespace {

using Item = TreeItemHandle;

constexpr int kDefaultIndent = 19;
constexpr int kStateWidth = 16;
constexpr int kCheckSize = 13;
constexpr int kButtonSize = 9;
constexpr int kLabelPadding = 2;
constexpr int kWheelRows = 3;
constexpr UINT kStoredStates = TVIS_EXPANDED | TVIS_BOLD | TVIS_OVERLAYMASK | TVIS_STATEIMAGEMASK;
// The click on the selected label waits for a second one; an id of its own, so that the
// timers of a subclass of the tree do not meet it.
constexpr UINT_PTR kEditTimer = 0x4B54;
constexpr int kEditId = 1;
constexpr int kEditSlack = 80;  // room beyond the label's text for typing in the label edit
constexpr wchar_t kEditProcProp[] = L"KelvoTreeEditProc";

// The tree's font underlined, for the hot item; made again when the tree's font changes.
class UnderlinedFont {
 public:
  UnderlinedFont() = default;
  UnderlinedFont(const UnderlinedFont&) = delete;
  UnderlinedFont& operator=(const UnderlinedFont&) = delete;
  ~UnderlinedFont() { Drop(); }

  // The underlined form of `base`, or `base` when none could be made.
  HGDIOBJ Of(HGDIOBJ base) {
    if (base != from_) {
      Drop();
      from_ = base;
      LOGFONTW font{};
      if (GetObjectW(base, sizeof font, &font) == static_cast<int>(sizeof font)) {
        font.lfUnderline = TRUE;
        font_ = CreateFontIndirectW(&font);
      }
    }
    return font_ ? font_ : base;
  }

 private:
  void Drop() {
    if (font_) DeleteObject(font_);
    font_ = nullptr;
    from_ = nullptr;
  }
  HGDIOBJ from_ = nullptr;
  HFONT font_ = nullptr;
};

// A press of the left or right button on an item, until it becomes a click or a drag.
struct Press {
  Item* item = nullptr;
  POINT at{};
  bool right = false;
  bool on_selected_label = false;  // on the label of the item that was the caret already
};

struct TreeViewState {
  CaptionBasics basics;
  // Every live item by its handle, so that removing an item costs the same however many there are.
  std::unordered_map<const Item*, std::unique_ptr<Item>> owned;
  // Items deleted while a deletion is told, kept until the outermost deletion ends: its list
  // of doomed items stays readable, and no new item takes the address of a doomed one.
  int deleting = 0;
  std::vector<std::unique_ptr<Item>> deleted;
  std::vector<Item*> roots;
  Item* caret = nullptr;
  Item* drop = nullptr;
  HIMAGELIST images[3] = {};
  int indent = kDefaultIndent;
  COLORREF back = CLR_NONE;  // CLR_NONE: the system colours
  COLORREF text = CLR_NONE;
  int top_row = 0;
  // The number of rows shown (items whose ancestors are all expanded), kept as items come,
  // go and expand, so that filling the tree costs the same for every item.
  int shown_rows = 0;
  Item* pressed = nullptr;  // the item whose check box a left press went down on
  bool twice = false;       // the press was the second of a double click
  Press press;
  bool drag_told = false;      // the last press became a drag
  Item* edit_pending = nullptr;  // the item whose label edit waits for the double-click time
  HWND edit = nullptr;           // the open label edit
  Item* edited = nullptr;        // the item whose label it edits
  Item* hot = nullptr;           // TVS_TRACKSELECT: the item under the cursor
  bool leave_tracked = false;
  UnderlinedFont hot_font;
};

HTREEITEM Handle(Item* item) { return item; }
bool IsLive(const TreeViewState& state, HTREEITEM item) { return item && state.owned.count(item) != 0; }
bool HasCheckBoxes(HWND hwnd) { return (WindowStyle(hwnd) & TVS_CHECKBOXES) != 0; }
UINT StateIndex(const Item& item) { return (item.state & TVIS_STATEIMAGEMASK) >> 12; }
bool HasChildren(HWND hwnd, const TreeViewState& state, Item& item);
bool IsExpanded(const Item& item) { return (item.state & TVIS_EXPANDED) != 0; }

COLORREF BackColor(const TreeViewState& state) { return state.back == CLR_NONE ? GetSysColor(COLOR_WINDOW) : state.back; }
COLORREF TextColor(const TreeViewState& state) { return state.text == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : state.text; }

std::vector<Item*>& SiblingsOf(TreeViewState& state, Item& item) {
  return item.parent ? item.parent->children : state.roots;
}

int Level(const Item& item) {
  int level = 0;
  for (const Item* up = item.parent; up; up = up->parent) ++level;
  return level;
}

bool RootsHaveButtons(HWND hwnd) {
  const DWORD style = WindowStyle(hwnd);
  return (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
}

// The indent column the item's row starts after; its button and lines sit in the one before.
int ColumnOf(HWND hwnd, const Item& item) { return Level(item) + (RootsHaveButtons(hwnd) ? 1 : 0); }

// ---- Visible rows ----

void AppendVisible(const std::vector<Item*>& items, std::vector<Item*>& rows) {
  for (Item* item : items) {
    rows.push_back(item);
    if (IsExpanded(*item)) AppendVisible(item->children, rows);
  }
}

std::vector<Item*> VisibleRows(const TreeViewState& state) {
  std::vector<Item*> rows;
  AppendVisible(state.roots, rows);
  return rows;
}

bool IsShown(const Item& item) {
  for (const Item* up = item.parent; up; up = up->parent) {
    if (!IsExpanded(*up)) return false;
  }
  return true;
}

// The rows the item takes: its own and, while it is expanded, those of its children.
int RowsOf(const Item& item) {
  int rows = 1;
  if (IsExpanded(item)) {
    for (const Item* child : item.children) rows += RowsOf(*child);
  }
  return rows;
}

// Applies `change` to a live item, counting its rows again afterwards when it is shown.
template <typename Change>
void ChangeCounted(TreeViewState& state, Item& item, Change change) {
  const bool shown = IsShown(item);
  if (shown) state.shown_rows -= RowsOf(item);
  change();
  if (shown) state.shown_rows += RowsOf(item);
}

int RowOf(const TreeViewState& state, const Item* item) {
  const std::vector<Item*> rows = VisibleRows(state);
  const auto found = std::find(rows.begin(), rows.end(), item);
  return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

// ---- Geometry ----

SIZE ImageSize(HIMAGELIST list) {
  int cx = 0;
  int cy = 0;
  if (list) ImageList_GetIconSize(list, &cx, &cy);
  return SIZE{cx, cy};
}

bool HasStateColumn(HWND hwnd, const TreeViewState& state) { return HasCheckBoxes(hwnd) || state.images[TVSIL_STATE]; }

int RowHeight(HWND hwnd, const TreeViewState& state) {
  const int font = FontHeightOf(hwnd, state.basics.DrawingFont()) + 3;
  const int image = static_cast<int>(ImageSize(state.images[TVSIL_NORMAL]).cy) + 1;
  const int boxes = HasStateColumn(hwnd, state) ? kStateWidth + 1 : 0;
  return std::max({font, image, boxes});
}

int ViewRows(HWND hwnd, const TreeViewState& state) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return std::max(0, static_cast<int>(client.bottom) / RowHeight(hwnd, state));
}

// The parts of one row, left to right; the button in the indent is ButtonOf's.
struct RowLayout {
  RECT row{};
  RECT state{};
  RECT icon{};
  RECT label{};
};

// The parts of the item's row. The label's text is measured in the tree's font unless
// `text_width` gives its width.
RowLayout LayoutOf(HWND hwnd, const TreeViewState& state, const Item& item, int row,
                   std::optional<int> text_width = std::nullopt) {
  RowLayout layout;
  RECT client{};
  GetClientRect(hwnd, &client);
  const int height = RowHeight(hwnd, state);
  const int top = (row - state.top_row) * height;
  layout.row = RECT{0, top, client.right, top + height};
  int x = ColumnOf(hwnd, item) * state.indent;
  const int state_width = HasStateColumn(hwnd, state) ? std::max(kStateWidth, static_cast<int>(ImageSize(state.images[TVSIL_STATE]).cx)) : 0;
  layout.state = RECT{x, top, x + state_width, top + height};
  x += state_width;
  const SIZE icon = ImageSize(state.images[TVSIL_NORMAL]);
  layout.icon = RECT{x, top, x + icon.cx, top + height};
  x += icon.cx;
  const int text = text_width ? *text_width : TextWidthOf(hwnd, state.basics.DrawingFont(), item.text);
  layout.label = RECT{x, top, x + text + 2 * kLabelPadding + 2, top + height};
  return layout;
}

// The expand button of the item in its row, empty when it has none; whether it has children
// may be asked of the parent.
RECT ButtonOf(HWND hwnd, const TreeViewState& state, Item& item, const RECT& row) {
  const int column = ColumnOf(hwnd, item);
  if (!(WindowStyle(hwnd) & TVS_HASBUTTONS) || column == 0 || !HasChildren(hwnd, state, item)) return RECT{};
  const int cx = column * state.indent - state.indent / 2;
  const int cy = row.top + (row.bottom - row.top) / 2;
  return RECT{cx - kButtonSize / 2, cy - kButtonSize / 2, cx + kButtonSize / 2 + 1, cy + kButtonSize / 2 + 1};
}

// ---- Scrolling ----

void UpdateScrollBar(HWND hwnd, const TreeViewState& state) {
  const int rows = state.shown_rows;
  const int view = ViewRows(hwnd, state);
  ShowScrollBar(hwnd, SB_VERT, rows > view);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMax = std::max(0, rows - 1);
  info.nPage = static_cast<UINT>(view);
  info.nPos = state.top_row;
  SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
}

void ScrollTo(HWND hwnd, TreeViewState& state, int row) {
  const int rows = state.shown_rows;
  const int target = std::clamp(row, 0, std::max(0, rows - ViewRows(hwnd, state)));
  if (target != state.top_row) {
    state.top_row = target;
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  UpdateScrollBar(hwnd, state);
}

void Relayout(HWND hwnd, TreeViewState& state) {
  ScrollTo(hwnd, state, state.top_row);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void OnVScroll(HWND hwnd, TreeViewState& state, WPARAM wParam) {
  const int page = std::max(1, ViewRows(hwnd, state));
  switch (LOWORD(wParam)) {
    case SB_LINEUP: ScrollTo(hwnd, state, state.top_row - 1); break;
    case SB_LINEDOWN: ScrollTo(hwnd, state, state.top_row + 1); break;
    case SB_PAGEUP: ScrollTo(hwnd, state, state.top_row - page); break;
    case SB_PAGEDOWN: ScrollTo(hwnd, state, state.top_row + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(hwnd, state, HIWORD(wParam)); break;
    case SB_TOP: ScrollTo(hwnd, state, 0); break;
    case SB_BOTTOM: ScrollTo(hwnd, state, 1 << 30); break;
    default: break;
  }
}

// ---- Notifications ----

void Describe(const TreeViewState& state, Item* item, TVITEMW& out) {
  out.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
  out.hItem = Handle(item);
  if (!item) return;
  out.lParam = item->param;
  out.state = item->state | (item == state.caret ? TVIS_SELECTED : 0) | (item == state.drop ? TVIS_DROPHILITED : 0);
  out.stateMask = 0xFFFF;
}

LRESULT NotifyTree(HWND hwnd, const TreeViewState& state, UINT code, UINT action, Item* old_item, Item* new_item,
                   POINT drag = {}) {
  NMTREEVIEWW notice{};
  notice.action = action;
  Describe(state, old_item, notice.itemOld);
  Describe(state, new_item, notice.itemNew);
  notice.ptDrag = drag;
  return NotifyParentOf(hwnd, notice.hdr, code);
}

// Asks the parent whether the item has children, keeping the answer when it says so.
int AskChildren(HWND hwnd, const TreeViewState& state, Item& item) {
  NMTVDISPINFOW notice{};
  Describe(state, &item, notice.item);
  notice.item.mask = TVIF_CHILDREN;
  NotifyParentOf(hwnd, notice.hdr, TVN_GETDISPINFOW);
  if ((notice.item.mask & TVIF_DI_SETITEM) && IsLive(state, &item)) item.children_flag = notice.item.cChildren;
  return notice.item.cChildren;
}

bool HasChildren(HWND hwnd, const TreeViewState& state, Item& item) {
  if (!item.children.empty()) return true;
  if (item.children_flag == I_CHILDRENCALLBACK) return AskChildren(hwnd, state, item) > 0;
  return item.children_flag > 0;
}

// ---- Expanding and selecting ----

void EnsureVisible(HWND hwnd, TreeViewState& state, Item& item);
bool SelectCaret(HWND hwnd, TreeViewState& state, Item* item, UINT action);

bool IsBelow(const Item& item, const Item& ancestor) {
  for (const Item* up = item.parent; up; up = up->parent) {
    if (up == &ancestor) return true;
  }
  return false;
}

// Answers false when the parent refused or the item has nothing to expand.
bool Expand(HWND hwnd, TreeViewState& state, Item& item, UINT how) {
  const bool expand = how == TVE_EXPAND || (how == TVE_TOGGLE && !IsExpanded(item));
  if (expand == IsExpanded(item)) return true;
  if (!HasChildren(hwnd, state, item) || !IsLive(state, &item)) return false;
  const UINT action = expand ? TVE_EXPAND : TVE_COLLAPSE;
  if (NotifyTree(hwnd, state, TVN_ITEMEXPANDINGW, action, nullptr, &item)) return false;
  if (!IsLive(state, &item)) return false;
  ChangeCounted(state, item, [&] { item.state = expand ? (item.state | TVIS_EXPANDED) : (item.state & ~TVIS_EXPANDED); });
  Relayout(hwnd, state);
  NotifyTree(hwnd, state, TVN_ITEMEXPANDEDW, action, nullptr, &item);
  // A caret hidden by the collapse moves up to the collapsed item.
  if (!expand && IsLive(state, &item) && state.caret && IsBelow(*state.caret, item)) {
    SelectCaret(hwnd, state, &item, TVC_UNKNOWN);
  }
  return true;
}

// Moves the caret through TVN_SELCHANGING / TVN_SELCHANGED; answers false when refused.
bool SelectCaret(HWND hwnd, TreeViewState& state, Item* item, UINT action) {
  if (item == state.caret) return true;
  Item* const old_item = state.caret;
  if (NotifyTree(hwnd, state, TVN_SELCHANGINGW, action, old_item, item)) return false;
  if (item && !IsLive(state, item)) return false;
  state.caret = item;
  if (item) EnsureVisible(hwnd, state, *item);
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyTree(hwnd, state, TVN_SELCHANGEDW, action, IsLive(state, old_item) ? old_item : nullptr, item);
  return true;
}

void EnsureVisible(HWND hwnd, TreeViewState& state, Item& item) {
  for (Item* up = item.parent; up; up = up->parent) {
    if (!IsExpanded(*up)) Expand(hwnd, state, *up, TVE_EXPAND);
  }
  const int row = RowOf(state, &item);
  if (row < 0) return;
  const int view = std::max(1, ViewRows(hwnd, state));
  if (row < state.top_row) {
    ScrollTo(hwnd, state, row);
  } else if (row >= state.top_row + view) {
    ScrollTo(hwnd, state, row - view + 1);
  }
}

// ---- Label editing ----

// The label edit hands Enter and Esc to the tree, which ends the edit with them, and wants
// every key, so that a dialog around the tree keeps its own Enter and Esc.
LRESULT LabelEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto previous = reinterpret_cast<WNDPROC>(GetPropW(edit, kEditProcProp));
  if (!previous) return DefWindowProcW(edit, message, wParam, lParam);
  switch (message) {
    case WM_KEYDOWN:
      if (wParam != VK_RETURN && wParam != VK_ESCAPE) break;
      SendMessageW(GetParent(edit), TVM_ENDEDITLABELNOW, wParam == VK_ESCAPE, 0);
      return 0;
    case WM_CHAR:
      if (wParam == L'\r' || wParam == 0x1B) return 0;
      break;
    case WM_GETDLGCODE: return CallWindowProcW(previous, edit, message, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_NCDESTROY: RemovePropW(edit, kEditProcProp); break;
    default: break;
  }
  return CallWindowProcW(previous, edit, message, wParam, lParam);
}

void DescribeWithText(const TreeViewState& state, Item* item, TVITEMW& out, wchar_t* text) {
  Describe(state, item, out);
  out.mask |= TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  out.iImage = item->image;
  out.iSelectedImage = item->selected_image;
  out.pszText = text;
  out.cchTextMax = text ? static_cast<int>(std::wcslen(text)) + 1 : 0;
}

// Ends the open label edit: the parent hears the edited text (null when cancelled), and a
// TRUE answer makes it the label. The edit goes once the parent has answered.
void EndEdit(HWND hwnd, TreeViewState& state, bool cancel) {
  const HWND edit = std::exchange(state.edit, nullptr);
  Item* const item = std::exchange(state.edited, nullptr);
  if (!edit) return;
  std::wstring text = ControlText(edit);
  if (GetFocus() == edit) SetFocus(hwnd);
  if (IsLive(state, item)) {
    NMTVDISPINFOW notice{};
    DescribeWithText(state, item, notice.item, cancel ? nullptr : text.data());
    const LRESULT answer = NotifyParentOf(hwnd, notice.hdr, TVN_ENDLABELEDITW);
    if (answer && !cancel && IsLive(state, item)) {
      item->text = text.c_str();
      Relayout(hwnd, state);
    }
  }
  DestroyWindow(edit);
}

void CancelPendingEdit(HWND hwnd, TreeViewState& state) {
  KillTimer(hwnd, kEditTimer);
  state.edit_pending = nullptr;
}

// Opens a label edit on the item (ending one that is open) unless the parent refuses it.
HWND EditLabel(HWND hwnd, TreeViewState& state, Item* item) {
  CancelPendingEdit(hwnd, state);
  EndEdit(hwnd, state, false);
  if (!IsLive(state, item) || state.edit) return nullptr;
  EnsureVisible(hwnd, state, *item);
  if (!IsLive(state, item) || !IsShown(*item)) return nullptr;
  const RECT label = LayoutOf(hwnd, state, *item, RowOf(state, item)).label;
  RECT client{};
  GetClientRect(hwnd, &client);
  const LONG right = std::max(label.right, std::min(client.right, label.right + kEditSlack));
  const HWND edit = CreateWindowExW(0, WC_EDITW, item->text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, label.left,
                                    label.top, right - label.left, label.bottom - label.top, hwnd,
                                    reinterpret_cast<HMENU>(static_cast<intptr_t>(kEditId)), nullptr, nullptr);
  if (!edit) return nullptr;
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(state.basics.DrawingFont()), FALSE);
  SetPropW(edit, kEditProcProp, reinterpret_cast<HANDLE>(GetWindowLongPtrW(edit, GWLP_WNDPROC)));
  SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LabelEditProc));
  state.edit = edit;
  state.edited = item;
  NMTVDISPINFOW notice{};
  DescribeWithText(state, item, notice.item, item->text.data());
  const bool refused = NotifyParentOf(hwnd, notice.hdr, TVN_BEGINLABELEDITW) != 0;
  if (state.edit != edit) return nullptr;  // ended while the parent answered
  if (refused || !IsLive(state, item)) {
    state.edit = nullptr;
    state.edited = nullptr;
    DestroyWindow(edit);
    return nullptr;
  }
  ShowWindow(edit, SW_SHOW);
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  return edit;
}

// ---- Items ----

void ApplyItem(HWND hwnd, Item& item, const TVITEMW& values) {
  if (values.mask & TVIF_TEXT) item.text = values.pszText ? values.pszText : L"";
  if (values.mask & TVIF_IMAGE) item.image = values.iImage;
  if (values.mask & TVIF_SELECTEDIMAGE) item.selected_image = values.iSelectedImage;
  if (values.mask & TVIF_PARAM) item.param = values.lParam;
  if (values.mask & TVIF_CHILDREN) item.children_flag = values.cChildren;
  if (values.mask & TVIF_STATE) {
    const UINT mask = values.stateMask & kStoredStates;
    item.state = (item.state & ~mask) | (values.state & mask);
  }
  if (HasCheckBoxes(hwnd) && StateIndex(item) == 0) item.state |= INDEXTOSTATEIMAGEMASK(1);
}

size_t InsertPosition(std::vector<Item*>& siblings, HTREEITEM after, const std::wstring& text) {
  if (after == TVI_FIRST) return 0;
  if (after == TVI_LAST) return siblings.size();
  if (after == TVI_SORT) {
    const auto at = std::find_if(siblings.begin(), siblings.end(), [&](const Item* sibling) {
      return lstrcmpiW(text.c_str(), sibling->text.c_str()) < 0;
    });
    return static_cast<size_t>(at - siblings.begin());
  }
  // Searched from the end: a filling caller inserts after the item it inserted last.
  const auto found = std::find(siblings.rbegin(), siblings.rend(), after);
  return found == siblings.rend() ? siblings.size() : static_cast<size_t>(siblings.rend() - found);
}

LRESULT InsertItem(HWND hwnd, TreeViewState& state, const TVINSERTSTRUCTW* insert) {
  if (!insert) return 0;
  Item* parent = insert->hParent == TVI_ROOT ? nullptr : insert->hParent;
  if (parent && !IsLive(state, parent)) return 0;
  auto owned = std::make_unique<Item>();
  Item* item = owned.get();
  ApplyItem(hwnd, *item, insert->item);
  item->parent = parent;
  std::vector<Item*>& siblings = parent ? parent->children : state.roots;
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(InsertPosition(siblings, insert->hInsertAfter, item->text)), item);
  state.owned.emplace(item, std::move(owned));
  // An item under a collapsed parent (a parent being filled as it expands) moves no row and
  // needs no layout, only a repaint for its parent's button.
  if (IsShown(*item)) {
    state.shown_rows += RowsOf(*item);
    Relayout(hwnd, state);
  } else {
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  return reinterpret_cast<LRESULT>(Handle(item));
}

void CollectSubtree(Item* item, std::vector<Item*>& out) {
  out.push_back(item);
  for (Item* child : item->children) CollectSubtree(child, out);
}

std::vector<Item*> Subtree(const TreeViewState& state, HTREEITEM which) {
  std::vector<Item*> items;
  if (which == TVI_ROOT || which == nullptr) {
    for (Item* root : state.roots) CollectSubtree(root, items);
  } else if (IsLive(state, which)) {
    CollectSubtree(which, items);
  }
  return items;
}

void Forget(TreeViewState& state, Item* item) {
  if (state.caret == item) state.caret = nullptr;
  if (state.drop == item) state.drop = nullptr;
  if (state.pressed == item) state.pressed = nullptr;
  if (state.press.item == item) state.press = Press{};
  if (state.edit_pending == item) state.edit_pending = nullptr;
  if (state.hot == item) state.hot = nullptr;
  auto node = state.owned.extract(item);
  state.deleted.push_back(std::move(node.mapped()));
}

// The parent hears once of every doomed item while it still stands, and may delete items as
// it hears (the label edit's end first): those go then, and the rest after the last notice.
void DeleteTold(HWND hwnd, TreeViewState& state, HTREEITEM which) {
  const bool all = which == TVI_ROOT || which == nullptr;
  if (state.edited && (all || state.edited == which || IsBelow(*state.edited, *which))) EndEdit(hwnd, state, true);
  for (Item* item : Subtree(state, which)) {
    if (!IsLive(state, item) || std::exchange(item->going, true)) continue;
    NotifyTree(hwnd, state, TVN_DELETEITEMW, 0, item, nullptr);
  }
  const std::vector<Item*> doomed = Subtree(state, which);
  if (all) {
    state.roots.clear();
    state.shown_rows = 0;
  } else if (IsLive(state, which)) {
    if (IsShown(*which)) state.shown_rows -= RowsOf(*which);
    std::vector<Item*>& siblings = SiblingsOf(state, *which);
    siblings.erase(std::find(siblings.begin(), siblings.end(), which));
  }
  for (Item* item : doomed) Forget(state, item);
}

LRESULT DeleteItem(HWND hwnd, TreeViewState& state, HTREEITEM which) {
  if (which != TVI_ROOT && which != nullptr && !IsLive(state, which)) return FALSE;
  ++state.deleting;
  DeleteTold(hwnd, state, which);
  if (--state.deleting == 0) state.deleted.clear();
  Relayout(hwnd, state);
  return TRUE;
}

// Orders an item's children (the top level's for TVI_ROOT) by the callback, keeping the order
// of children it finds equal.
LRESULT SortChildren(HWND hwnd, TreeViewState& state, const TVSORTCB* sort) {
  if (!sort || !sort->lpfnCompare) return FALSE;
  Item* const parent = sort->hParent == TVI_ROOT ? nullptr : sort->hParent;
  if (parent && !IsLive(state, parent)) return FALSE;
  std::vector<Item*>& children = parent ? parent->children : state.roots;
  std::stable_sort(children.begin(), children.end(), [sort](const Item* first, const Item* second) {
    return sort->lpfnCompare(first->param, second->param, sort->lParam) < 0;
  });
  Relayout(hwnd, state);
  return TRUE;
}

LRESULT GetItem(HWND hwnd, const TreeViewState& state, TVITEMW* out) {
  if (!out || !IsLive(state, out->hItem)) return FALSE;
  Item& item = *out->hItem;
  if (out->mask & TVIF_TEXT) {
    if (out->pszText && out->cchTextMax > 0) {
      const size_t count = std::min(item.text.size(), static_cast<size_t>(out->cchTextMax - 1));
      std::copy_n(item.text.begin(), count, out->pszText);
      out->pszText[count] = L'\0';
    }
  }
  if (out->mask & TVIF_IMAGE) out->iImage = item.image;
  if (out->mask & TVIF_SELECTEDIMAGE) out->iSelectedImage = item.selected_image;
  if (out->mask & TVIF_PARAM) out->lParam = item.param;
  if (out->mask & TVIF_STATE) {
    TVITEMW full{};
    Describe(state, out->hItem, full);
    out->state = full.state & out->stateMask;
  }
  // Last: the parent may be asked.
  if (out->mask & TVIF_CHILDREN) out->cChildren = HasChildren(hwnd, state, item) ? 1 : 0;
  return TRUE;
}

LRESULT SetItem(HWND hwnd, TreeViewState& state, const TVITEMW* values) {
  if (!values || !IsLive(state, values->hItem)) return FALSE;
  ChangeCounted(state, *values->hItem, [&] { ApplyItem(hwnd, *values->hItem, *values); });
  Relayout(hwnd, state);
  return TRUE;
}

UINT ItemState(const TreeViewState& state, HTREEITEM which, UINT mask) {
  if (!IsLive(state, which)) return 0;
  TVITEMW full{};
  Describe(state, which, full);
  return full.state & mask;
}

Item* Neighbour(TreeViewState& state, Item& item, int step) {
  std::vector<Item*>& siblings = SiblingsOf(state, item);
  const auto at = std::find(siblings.begin(), siblings.end(), &item) - siblings.begin() + step;
  return at >= 0 && at < std::ssize(siblings) ? siblings[static_cast<size_t>(at)] : nullptr;
}

Item* VisibleNeighbour(const TreeViewState& state, Item& item, int step) {
  const std::vector<Item*> rows = VisibleRows(state);
  const auto found = std::find(rows.begin(), rows.end(), &item);
  if (found == rows.end()) return nullptr;
  const auto at = found - rows.begin() + step;
  return at >= 0 && at < std::ssize(rows) ? rows[static_cast<size_t>(at)] : nullptr;
}

LRESULT NextItem(TreeViewState& state, WPARAM code, HTREEITEM from) {
  Item* found = nullptr;
  const bool needs_item = code != TVGN_ROOT && code != TVGN_FIRSTVISIBLE && code != TVGN_CARET && code != TVGN_DROPHILITE;
  if (needs_item && !IsLive(state, from)) return 0;
  switch (code) {
    case TVGN_ROOT: found = state.roots.empty() ? nullptr : state.roots.front(); break;
    case TVGN_NEXT: found = Neighbour(state, *from, 1); break;
    case TVGN_PREVIOUS: found = Neighbour(state, *from, -1); break;
    case TVGN_PARENT: found = from->parent; break;
    case TVGN_CHILD: found = from->children.empty() ? nullptr : from->children.front(); break;
    case TVGN_FIRSTVISIBLE: {
      const std::vector<Item*> rows = VisibleRows(state);
      found = state.top_row < std::ssize(rows) ? rows[static_cast<size_t>(state.top_row)] : nullptr;
      break;
    }
    case TVGN_NEXTVISIBLE: found = VisibleNeighbour(state, *from, 1); break;
    case TVGN_PREVIOUSVISIBLE: found = VisibleNeighbour(state, *from, -1); break;
    case TVGN_DROPHILITE: found = state.drop; break;
    case TVGN_CARET: found = state.caret; break;
    default: break;
  }
  return reinterpret_cast<LRESULT>(Handle(found));
}

LRESULT SelectItem(HWND hwnd, TreeViewState& state, WPARAM code, HTREEITEM which) {
  if (which && !IsLive(state, which)) return FALSE;
  switch (code) {
    case TVGN_CARET: return SelectCaret(hwnd, state, which, TVC_UNKNOWN) ? TRUE : FALSE;
    case TVGN_DROPHILITE:
      state.drop = which;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TVGN_FIRSTVISIBLE:
      if (!which) return FALSE;
      EnsureVisible(hwnd, state, *which);
      ScrollTo(hwnd, state, RowOf(state, which));
      return TRUE;
    default: return FALSE;
  }
}

// TVM_GETITEMRECT: the item's handle arrives in the rectangle's first bytes.
LRESULT ItemRect(HWND hwnd, const TreeViewState& state, WPARAM label_only, LPARAM lParam) {
  auto* rect = reinterpret_cast<RECT*>(lParam);
  if (!rect) return FALSE;
  HTREEITEM which = nullptr;
  std::memcpy(&which, rect, sizeof which);
  if (!IsLive(state, which) || !IsShown(*which)) return FALSE;
  const RowLayout layout = LayoutOf(hwnd, state, *which, RowOf(state, which));
  *rect = label_only ? layout.label : layout.row;
  return TRUE;
}

TVHITTESTINFO HitTest(HWND hwnd, const TreeViewState& state, POINT point) {
  TVHITTESTINFO hit{point, TVHT_NOWHERE, nullptr};
  RECT client{};
  GetClientRect(hwnd, &client);
  if (point.y < 0 || point.x < 0 || point.x >= client.right) return hit;
  const int row = state.top_row + point.y / RowHeight(hwnd, state);
  const std::vector<Item*> rows = VisibleRows(state);
  if (row >= std::ssize(rows)) return hit;
  Item* item = rows[static_cast<size_t>(row)];
  const RowLayout layout = LayoutOf(hwnd, state, *item, row);
  hit.hItem = Handle(item);
  if (point.x < layout.state.left) {
    // The button lies in the indent: only a point there needs to know whether there is one.
    const RECT button = ButtonOf(hwnd, state, *item, layout.row);
    hit.flags = PtInRect(&button, point) ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  } else if (point.x < layout.state.right) {
    hit.flags = TVHT_ONITEMSTATEICON;
  } else if (point.x < layout.icon.right) {
    hit.flags = TVHT_ONITEMICON;
  } else if (point.x < layout.label.right) {
    hit.flags = TVHT_ONITEMLABEL;
  } else {
    hit.flags = TVHT_ONITEMRIGHT;
  }
  return hit;
}

// ---- Painting ----

bool ShowsSelection(HWND hwnd, const TreeViewState& state, const Item& item) {
  if (state.drop) return &item == state.drop;
  return &item == state.caret && (GetFocus() == hwnd || (WindowStyle(hwnd) & TVS_SHOWSELALWAYS));
}

void DrawButton(HDC dc, const RECT& box, bool expanded) {
  FillSysColor(dc, box, COLOR_WINDOW);
  FrameSysColor(dc, box, COLOR_GRAYTEXT);
  const int cx = (box.left + box.right) / 2;
  const int cy = (box.top + box.bottom) / 2;
  const RECT across{box.left + 2, cy, box.right - 2, cy + 1};
  FillSysColor(dc, across, COLOR_WINDOWTEXT);
  if (!expanded) {
    const RECT down{cx, box.top + 2, cx + 1, box.bottom - 2};
    FillSysColor(dc, down, COLOR_WINDOWTEXT);
  }
}

bool HasNextSibling(const TreeViewState& state, const Item& item) {
  const std::vector<Item*>& siblings = item.parent ? item.parent->children : state.roots;
  return !siblings.empty() && siblings.back() != &item;
}

// The lines of the classic look, solid: from the parent's column down to the item and
// across to it, on to the next sibling, and through the columns of ancestors with siblings
// still to come.
void DrawLines(HWND hwnd, const TreeViewState& state, HDC dc, const Item& item, const RowLayout& layout) {
  if (!(WindowStyle(hwnd) & TVS_HASLINES)) return;
  const int column = ColumnOf(hwnd, item);
  if (column == 0) return;
  const int x = column * state.indent - state.indent / 2;
  const int cy = (layout.row.top + layout.row.bottom) / 2;
  const RECT across{x, cy, column * state.indent, cy + 1};
  FillSysColor(dc, across, COLOR_GRAYTEXT);
  const bool first_root = !item.parent && !state.roots.empty() && state.roots.front() == &item;
  const RECT down{x, first_root ? cy : layout.row.top, x + 1, HasNextSibling(state, item) ? layout.row.bottom : cy + 1};
  FillSysColor(dc, down, COLOR_GRAYTEXT);
  int level = column - 1;
  for (const Item* up = item.parent; up && level > 0; up = up->parent, --level) {
    if (!HasNextSibling(state, *up)) continue;
    const int ux = level * state.indent - state.indent / 2;
    const RECT through{ux, layout.row.top, ux + 1, layout.row.bottom};
    FillSysColor(dc, through, COLOR_GRAYTEXT);
  }
}

void DrawStateAndImage(HWND hwnd, const TreeViewState& state, HDC dc, const Item& item, const RowLayout& layout) {
  const UINT index = StateIndex(item);
  if (state.images[TVSIL_STATE] && index > 0) {
    const SIZE size = ImageSize(state.images[TVSIL_STATE]);
    ImageList_Draw(state.images[TVSIL_STATE], static_cast<int>(index), dc, layout.state.left,
                   layout.state.top + (layout.state.bottom - layout.state.top - size.cy) / 2, ILD_NORMAL);
  } else if (HasCheckBoxes(hwnd) && index > 0) {
    const int left = layout.state.left + (kStateWidth - kCheckSize) / 2;
    const int top = layout.state.top + (layout.state.bottom - layout.state.top - kCheckSize) / 2;
    DrawCheckGlyph(dc, RECT{left, top, left + kCheckSize, top + kCheckSize}, index == 2 ? BST_CHECKED : BST_UNCHECKED,
                   false, !IsWindowEnabled(hwnd));
  }
  if (const HIMAGELIST list = state.images[TVSIL_NORMAL]) {
    const SIZE size = ImageSize(list);
    const int image = &item == state.caret ? item.selected_image : item.image;
    ImageList_Draw(list, image, dc, layout.icon.left, layout.icon.top + (layout.icon.bottom - layout.icon.top - size.cy) / 2,
                   ILD_NORMAL | (item.state & TVIS_OVERLAYMASK));
  }
}

void DrawLabel(HWND hwnd, const TreeViewState& state, HDC dc, const Item& item, const RowLayout& layout,
               const NMTVCUSTOMDRAW& draw) {
  RECT label = layout.label;
  SIZE extent{};
  GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &extent);
  label.right = label.left + extent.cx + 2 * kLabelPadding + 2;
  if (draw.clrTextBk != BackColor(state) && draw.clrTextBk != CLR_NONE) FillColor(dc, label, draw.clrTextBk);
  SetTextColor(dc, draw.clrText);
  SetBkMode(dc, TRANSPARENT);
  RECT text = label;
  text.left += kLabelPadding + 1;
  DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (&item == state.caret && GetFocus() == hwnd && !state.basics.cues.HideFocus()) DrawFocusRect(dc, &label);
}

void PaintItem(HWND hwnd, TreeViewState& state, HDC dc, NMTVCUSTOMDRAW& draw, bool notify, Item& item, int row) {
  // The label is measured as it is drawn, in the font the owner may choose.
  const RowLayout layout = LayoutOf(hwnd, state, item, row, 0);
  const bool highlighted = ShowsSelection(hwnd, state, item);
  const bool hot = &item == state.hot;
  const HGDIOBJ font = hot ? state.hot_font.Of(state.basics.DrawingFont()) : state.basics.DrawingFont();
  SelectObject(dc, font);
  draw.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(Handle(&item));
  draw.nmcd.rc = layout.row;
  draw.nmcd.lItemlParam = item.param;
  draw.nmcd.uItemState = (&item == state.caret ? CDIS_SELECTED : 0) |
                         (&item == state.caret && GetFocus() == hwnd ? CDIS_FOCUS : 0) | (hot ? CDIS_HOT : 0);
  draw.clrText = highlighted ? GetSysColor(COLOR_HIGHLIGHTTEXT) : TextColor(state);
  draw.clrTextBk = highlighted ? GetSysColor(COLOR_HIGHLIGHT) : BackColor(state);
  draw.iLevel = Level(item);
  const LRESULT answer = notify ? SendCustomDraw(hwnd, draw.nmcd, CDDS_ITEMPREPAINT) : CDRF_DODEFAULT;
  if (!(answer & CDRF_NEWFONT)) SelectObject(dc, font);
  if (!(answer & CDRF_SKIPDEFAULT)) {
    DrawLines(hwnd, state, dc, item, layout);
    if (const RECT button = ButtonOf(hwnd, state, item, layout.row); button.right > button.left) {
      DrawButton(dc, button, IsExpanded(item));
    }
    DrawStateAndImage(hwnd, state, dc, item, layout);
    DrawLabel(hwnd, state, dc, item, layout, draw);
  }
  if (answer & CDRF_NOTIFYPOSTPAINT) {
    draw.nmcd.rc = layout.row;
    SendCustomDraw(hwnd, draw.nmcd, CDDS_ITEMPOSTPAINT);
  }
}

void PaintTreeView(HWND hwnd, TreeViewState& state, HDC dc) {
  RECT client{};
  GetClientRect(hwnd, &client);
  FillColor(dc, client, BackColor(state));
  NMTVCUSTOMDRAW draw{};
  draw.nmcd.hdc = dc;
  draw.nmcd.rc = client;
  draw.clrText = TextColor(state);
  draw.clrTextBk = BackColor(state);
  const HGDIOBJ previous = SelectObject(dc, state.basics.DrawingFont());
  const LRESULT answer = SendCustomDraw(hwnd, draw.nmcd, CDDS_PREPAINT);
  if (!(answer & CDRF_SKIPDEFAULT)) {
    const std::vector<Item*> rows = VisibleRows(state);
    // The rows in view, the last one perhaps in part.
    const int height = RowHeight(hwnd, state);
    const int last = state.top_row + (static_cast<int>(client.bottom) + height - 1) / height;
    for (int row = state.top_row; row < std::min(last, static_cast<int>(rows.size())); ++row) {
      PaintItem(hwnd, state, dc, draw, (answer & CDRF_NOTIFYITEMDRAW) != 0, *rows[static_cast<size_t>(row)], row);
    }
  }
  if (answer & CDRF_NOTIFYPOSTPAINT) {
    draw.nmcd.dwItemSpec = 0;
    draw.nmcd.rc = client;
    SendCustomDraw(hwnd, draw.nmcd, CDDS_POSTPAINT);
  }
  SelectObject(dc, previous);
}

// ---- Mouse and keys ----

void ToggleCheck(HWND hwnd, Item& item) {
  const UINT index = StateIndex(item);
  if (index == 0) return;
  item.state = (item.state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(index == 2 ? 1 : 2);
  InvalidateRect(hwnd, nullptr, TRUE);
}

POINT PointFromLParam(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

bool IsOnRow(HWND hwnd, const TVHITTESTINFO& hit) {
  return hit.hItem && ((hit.flags & TVHT_ONITEM) || (WindowStyle(hwnd) & TVS_FULLROWSELECT));
}

void OnButtonDown(HWND hwnd, TreeViewState& state, LPARAM lParam, bool twice) {
  if (GetFocus() != hwnd) SetFocus(hwnd);
  CancelPendingEdit(hwnd, state);
  const TVHITTESTINFO hit = HitTest(hwnd, state, PointFromLParam(lParam));
  state.pressed = nullptr;
  state.press = Press{};
  state.drag_told = false;
  state.twice = twice;
  if (hit.hItem && (hit.flags & TVHT_ONITEMBUTTON)) {
    Expand(hwnd, state, *hit.hItem, TVE_TOGGLE);
  } else if (hit.hItem && (hit.flags & TVHT_ONITEMSTATEICON) && HasCheckBoxes(hwnd)) {
    state.pressed = hit.hItem;
  } else if (IsOnRow(hwnd, hit) && twice) {
    SelectCaret(hwnd, state, hit.hItem, TVC_BYMOUSE);
    if (IsLive(state, hit.hItem)) Expand(hwnd, state, *hit.hItem, TVE_TOGGLE);
  } else if (IsOnRow(hwnd, hit)) {
    state.press = Press{hit.hItem, hit.pt, false, hit.hItem == state.caret && (hit.flags & TVHT_ONITEMLABEL)};
  }
  SetCapture(hwnd);
}

// A left click selects the item it went down on, is told with NM_CLICK, then toggles the
// check box it went down on, or, on the label of the item that was selected already, opens
// the label edit once the double-click time has passed.
void OnButtonUp(HWND hwnd, TreeViewState& state, LPARAM lParam) {
  if (GetCapture() != hwnd) return;
  Item* const pressed = std::exchange(state.pressed, nullptr);
  const Press press = std::exchange(state.press, Press{});
  ReleaseCapture();
  if (IsLive(state, press.item)) SelectCaret(hwnd, state, press.item, TVC_BYMOUSE);
  if (!IsWindow(hwnd)) return;
  if (NotifyParentOf(hwnd, std::exchange(state.twice, false) ? NM_DBLCLK : NM_CLICK) || !IsWindow(hwnd)) return;
  const TVHITTESTINFO hit = HitTest(hwnd, state, PointFromLParam(lParam));
  if (pressed && hit.hItem == pressed && (hit.flags & TVHT_ONITEMSTATEICON) && IsLive(state, pressed)) {
    ToggleCheck(hwnd, *pressed);
  }
  if (press.on_selected_label && (WindowStyle(hwnd) & TVS_EDITLABELS) && press.item == state.caret) {
    state.edit_pending = press.item;
    SetTimer(hwnd, kEditTimer, GetDoubleClickTime(), nullptr);
  }
}

void OnEditTimer(HWND hwnd, TreeViewState& state) {
  Item* const item = state.edit_pending;
  CancelPendingEdit(hwnd, state);
  if (IsLive(state, item) && item == state.caret && GetFocus() == hwnd) EditLabel(hwnd, state, item);
}

void OnRightButtonDown(HWND hwnd, TreeViewState& state, LPARAM lParam) {
  CancelPendingEdit(hwnd, state);
  const TVHITTESTINFO hit = HitTest(hwnd, state, PointFromLParam(lParam));
  state.drag_told = false;
  if (!IsOnRow(hwnd, hit)) return;
  state.press = Press{hit.hItem, hit.pt, true, false};
  SetCapture(hwnd);
}

void OnRightButtonUp(HWND hwnd, TreeViewState& state) {
  state.press = Press{};
  if (GetCapture() == hwnd) ReleaseCapture();
  if (!std::exchange(state.drag_told, false)) NotifyParentOf(hwnd, NM_RCLICK);
}

void SetHot(HWND hwnd, TreeViewState& state, Item* item) {
  if (item == state.hot) return;
  state.hot = item;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// The hot item follows the cursor; a press moved further than the drag distance becomes a drag.
void OnMouseMove(HWND hwnd, TreeViewState& state, LPARAM lParam) {
  const POINT point = PointFromLParam(lParam);
  if (WindowStyle(hwnd) & TVS_TRACKSELECT) {
    const TVHITTESTINFO hit = HitTest(hwnd, state, point);
    SetHot(hwnd, state, hit.flags & TVHT_ONITEM ? hit.hItem : nullptr);
    if (!state.leave_tracked) {
      TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, HOVER_DEFAULT};
      state.leave_tracked = TrackMouseEvent(&track) != FALSE;
    }
  }
  if (!state.press.item || GetCapture() != hwnd || (WindowStyle(hwnd) & TVS_DISABLEDRAGDROP)) return;
  if (std::abs(point.x - state.press.at.x) <= GetSystemMetrics(SM_CXDRAG) &&
      std::abs(point.y - state.press.at.y) <= GetSystemMetrics(SM_CYDRAG)) {
    return;
  }
  const Press press = std::exchange(state.press, Press{});
  state.drag_told = true;
  state.twice = false;
  ReleaseCapture();
  if (IsLive(state, press.item)) {
    NotifyTree(hwnd, state, press.right ? TVN_BEGINRDRAGW : TVN_BEGINDRAGW, 0, nullptr, press.item, press.at);
  }
}

void OnMouseLeave(HWND hwnd, TreeViewState& state) {
  state.leave_tracked = false;
  SetHot(hwnd, state, nullptr);
}

void OnKeyDown(HWND hwnd, TreeViewState& state, WPARAM key) {
  NMTVKEYDOWN notice{};
  notice.wVKey = static_cast<WORD>(key);
  NotifyParentOf(hwnd, notice.hdr, TVN_KEYDOWN);
  if (!IsWindow(hwnd)) return;
  const std::vector<Item*> rows = VisibleRows(state);
  if (rows.empty()) return;
  Item* caret = IsLive(state, state.caret) && IsShown(*state.caret) ? state.caret : nullptr;
  const auto row = caret ? std::find(rows.begin(), rows.end(), caret) - rows.begin() : -1;
  const auto move = [&](std::ptrdiff_t to) {
    SelectCaret(hwnd, state, rows[static_cast<size_t>(std::clamp<std::ptrdiff_t>(to, 0, std::ssize(rows) - 1))], TVC_BYKEYBOARD);
  };
  const int page = std::max(1, ViewRows(hwnd, state) - 1);
  switch (key) {
    case VK_UP: move(caret ? row - 1 : 0); break;
    case VK_DOWN: move(caret ? row + 1 : 0); break;
    case VK_PRIOR: move(row - page); break;
    case VK_NEXT: move(row + page); break;
    case VK_HOME: move(0); break;
    case VK_END: move(std::ssize(rows) - 1); break;
    case VK_LEFT:
      if (caret && IsExpanded(*caret) && HasChildren(hwnd, state, *caret)) {
        Expand(hwnd, state, *caret, TVE_COLLAPSE);
      } else if (caret && caret->parent) {
        SelectCaret(hwnd, state, caret->parent, TVC_BYKEYBOARD);
      }
      break;
    case VK_RIGHT:
      if (caret && !IsExpanded(*caret)) {
        Expand(hwnd, state, *caret, TVE_EXPAND);
      } else if (caret && !caret->children.empty()) {
        SelectCaret(hwnd, state, caret->children.front(), TVC_BYKEYBOARD);
      }
      break;
    case VK_SPACE:
      if (caret && HasCheckBoxes(hwnd)) ToggleCheck(hwnd, *caret);
      break;
    case VK_RETURN: NotifyParentOf(hwnd, NM_RETURN); break;
    default: break;
  }
}

// Turning TVS_CHECKBOXES on gives every item an unchecked box; turning it off takes the
// boxes away. A change of the scroll bars alone comes from the control's own scroll bar update
// and lays nothing out again: in a window too small for a row the bar would come and go for ever.
void OnStyleChanged(HWND hwnd, TreeViewState& state, WPARAM which, LPARAM lParam) {
  const auto* change = reinterpret_cast<const STYLESTRUCT*>(lParam);
  constexpr DWORD kBars = WS_VSCROLL | WS_HSCROLL;
  if (which == static_cast<WPARAM>(GWL_STYLE) && change && ((change->styleOld ^ change->styleNew) & ~kBars) == 0) {
    return;
  }
  if (which == static_cast<WPARAM>(GWL_STYLE) && change &&
      ((change->styleOld ^ change->styleNew) & TVS_CHECKBOXES)) {
    const bool on = (change->styleNew & TVS_CHECKBOXES) != 0;
    for (const auto& [handle, item] : state.owned) {
      item->state = (item->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(on ? 1 : 0);
    }
  }
  Relayout(hwnd, state);
}

// ---- Messages ----

LRESULT OnTreeMessage(HWND hwnd, TreeViewState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto item = reinterpret_cast<HTREEITEM>(lParam);
  switch (message) {
    case TVM_INSERTITEMW: return InsertItem(hwnd, state, reinterpret_cast<const TVINSERTSTRUCTW*>(lParam));
    case TVM_DELETEITEM: return DeleteItem(hwnd, state, item);
    case TVM_EXPAND: return IsLive(state, item) && Expand(hwnd, state, *item, static_cast<UINT>(wParam) & 3) ? TRUE : FALSE;
    case TVM_GETITEMRECT: return ItemRect(hwnd, state, wParam, lParam);
    case TVM_GETCOUNT: return std::ssize(state.owned);
    case TVM_GETINDENT: return state.indent;
    case TVM_SETINDENT:
      state.indent = std::max(kButtonSize + 4, static_cast<int>(wParam));
      Relayout(hwnd, state);
      return 0;
    case TVM_GETIMAGELIST: return wParam <= TVSIL_STATE ? reinterpret_cast<LRESULT>(state.images[wParam]) : 0;
    case TVM_SETIMAGELIST: {
      if (wParam != TVSIL_NORMAL && wParam != TVSIL_STATE) return 0;
      const HIMAGELIST previous = std::exchange(state.images[wParam], reinterpret_cast<HIMAGELIST>(lParam));
      Relayout(hwnd, state);
      return reinterpret_cast<LRESULT>(previous);
    }
    case TVM_GETNEXTITEM: return NextItem(state, wParam, item);
    case TVM_SELECTITEM: return SelectItem(hwnd, state, wParam, item);
    case TVM_GETVISIBLECOUNT: return ViewRows(hwnd, state);
    case TVM_HITTEST: {
      auto* hit = reinterpret_cast<TVHITTESTINFO*>(lParam);
      if (!hit) return 0;
      *hit = HitTest(hwnd, state, hit->pt);
      return reinterpret_cast<LRESULT>(hit->hItem);
    }
    case TVM_ENSUREVISIBLE:
      if (!IsLive(state, item)) return FALSE;
      EnsureVisible(hwnd, state, *item);
      return TRUE;
    case TVM_GETITEMHEIGHT: return RowHeight(hwnd, state);
    case TVM_SETBKCOLOR: return static_cast<LRESULT>(std::exchange(state.back, static_cast<COLORREF>(lParam)));
    case TVM_SETTEXTCOLOR: return static_cast<LRESULT>(std::exchange(state.text, static_cast<COLORREF>(lParam)));
    case TVM_GETBKCOLOR: return static_cast<LRESULT>(state.back);
    case TVM_GETTEXTCOLOR: return static_cast<LRESULT>(state.text);
    case TVM_GETITEMSTATE: return ItemState(state, reinterpret_cast<HTREEITEM>(wParam), static_cast<UINT>(lParam));
    case TVM_SORTCHILDRENCB: return SortChildren(hwnd, state, reinterpret_cast<const TVSORTCB*>(lParam));
    case TVM_EDITLABELW: return reinterpret_cast<LRESULT>(EditLabel(hwnd, state, IsLive(state, item) ? item : nullptr));
    case TVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(state.edit);
    case TVM_ENDEDITLABELNOW:
      if (!state.edit) return FALSE;
      EndEdit(hwnd, state, wParam != 0);
      return TRUE;
    case TVM_GETITEMW: return GetItem(hwnd, state, reinterpret_cast<TVITEMW*>(lParam));
    case TVM_SETITEMW: return SetItem(hwnd, state, reinterpret_cast<const TVITEMW*>(lParam));
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT HandleTreeView(HWND hwnd, TreeViewState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleCaptionBasics(hwnd, state.basics, message, wParam, lParam, &result)) {
    if (message == WM_SETFONT) Relayout(hwnd, state);
    return result;
  }
  switch (message) {
    case WM_SIZE: Relayout(hwnd, state); return 0;
    case WM_STYLECHANGED: OnStyleChanged(hwnd, state, wParam, lParam); return 0;
    case WM_PAINT: PaintClient(hwnd, [&](HDC dc) { PaintTreeView(hwnd, state, dc); }); return 0;
    case WM_PRINTCLIENT: PaintTreeView(hwnd, state, reinterpret_cast<HDC>(wParam)); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      NotifyParentOf(hwnd, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: OnButtonDown(hwnd, state, lParam, false); return 0;
    case WM_LBUTTONDBLCLK: OnButtonDown(hwnd, state, lParam, true); return 0;
    case WM_LBUTTONUP: OnButtonUp(hwnd, state, lParam); return 0;
    case WM_RBUTTONDOWN: OnRightButtonDown(hwnd, state, lParam); return 0;
    case WM_RBUTTONUP: OnRightButtonUp(hwnd, state); return 0;
    case WM_MOUSEMOVE: OnMouseMove(hwnd, state, lParam); return 0;
    case WM_MOUSELEAVE: OnMouseLeave(hwnd, state); return 0;
    case WM_TIMER:
      if (wParam != kEditTimer) return DefWindowProcW(hwnd, message, wParam, lParam);
      OnEditTimer(hwnd, state);
      return 0;
    case WM_COMMAND:
      // The label edit losing the focus ends the edit, keeping what was typed.
      if (!state.edit || reinterpret_cast<HWND>(lParam) != state.edit) return DefWindowProcW(hwnd, message, wParam, lParam);
      if (HIWORD(wParam) == EN_KILLFOCUS) EndEdit(hwnd, state, false);
      return 0;
    case WM_CAPTURECHANGED:
      state.pressed = nullptr;
      state.press = Press{};
      return 0;
    case WM_KEYDOWN: OnKeyDown(hwnd, state, wParam); return 0;
    case WM_VSCROLL:
      EndEdit(hwnd, state, false);  // the label moves away from under the edit
      OnVScroll(hwnd, state, wParam);
      return 0;
    case WM_MOUSEWHEEL:
      EndEdit(hwnd, state, false);
      ScrollTo(hwnd, state, state.top_row - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * kWheelRows);
      return 0;
    default: return OnTreeMessage(hwnd, state, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterTreeViewClass() {
  return RegisterControlClass(WC_TREEVIEWW, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                              &ControlWindowProc<TreeViewState, &HandleTreeView>);
}

}  // namespace kp::ui
