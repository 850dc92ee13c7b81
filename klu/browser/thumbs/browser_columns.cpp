// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/thumbs/browser_columns.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "kba/kim_info.h"
#include "kba/registry.h"
#include "kba/strings.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/utils/system_info.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/menu.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/registry.h"

namespace {

// Buttons, hot tracking, reordering by drag and live resizing.
constexpr DWORD kHeaderStyles = HDS_BUTTONS | HDS_HOTTRACK | HDS_DRAGDROP | HDS_FULLDRAG;
// A compact item is its caption plus this margin.
constexpr int kCompactMargin = 15;
constexpr int kCaptionCharacters = 256;
// TPM_RETURNCMD makes the menu call return the chosen command instead of sending it to the owner
// window.
constexpr UINT kMenuFlags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON;
// The context menu starts a new menu column at every such entry; the overflow menu at every
// such index.
constexpr int kColumnMenuBreak = 25;
constexpr int kOverflowMenuBreak = 29;

constexpr const wchar_t* kVersionValue = L"ColumnCfgVersion";
constexpr const wchar_t* kCountValue = L"ColumnCount";

// Builds the registry value name of one position's field: position 3 and "Id" give "Column3_Id".
std::wstring PositionValue(int position, const wchar_t* field) {
  return L"Column" + std::to_wstring(position) + L"_" + field;
}

// Guards every use of an identifier from outside as an index into the catalogue, positions_ or
// widths_.
bool IsValidId(int id) { return id >= 0 && id <= kBrowserLastColumn; }

struct StoredColumn {
  int id;
  int width;
};

// The stored layout's columns in their order, read in one batch: nothing for a layout of
// another version or one with a position that holds no column.
std::vector<StoredColumn> LoadStoredColumns(const wchar_t* key) {
  const kp::RegistryBatch batch(HKEY_CURRENT_USER, kp::RegistryBatch::Kind::kRead);
  std::vector<StoredColumn> columns;
  if (KbaLoadRegIntW(key, kVersionValue, 0, INT32_MIN, INT32_MAX, 0) != CKluBrowserColumns::kLayoutVersion) {
    return columns;
  }
  // More stored positions than columns cannot all hold different columns.
  const int count = KbaLoadRegIntW(key, kCountValue, 0, 0, kBrowserColumnCount, 0);
  for (int position = 0; position < count; ++position) {
    // The default and the lower bound are both -1, which no column uses, so a missing value can be
    // recognised. The upper bound keeps the catalogue index used for the width below within the
    // table.
    const int id = KbaLoadRegIntW(key, PositionValue(position, L"Id").c_str(), -1, -1, kBrowserLastColumn, 0);
    // A gap discards the columns read so far as well, and the caller then falls back on the
    // default layout.
    if (id == -1) return {};
    const int width = KbaLoadRegIntW(key, PositionValue(position, L"Width").c_str(), kBrowserColumnDefs[id].width, 0,
                                     CKluBrowserColumns::kMaxStoredWidth, 0);
    columns.push_back(StoredColumn{id, width});
  }
  return columns;
}

HFONT CreateMenuFont() {
  NONCLIENTMETRICSW metrics{};
  // Leaves out iPaddedBorderWidth, which Windows added with Vista, so the structure has the size
  // that earlier systems accept too.
  metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
  return ::CreateFontIndirectW(&metrics.lfMenuFont);
}

// Takes over the menu and destroys it after tracking, so callers pass a freshly built one and must
// not use it again. A result of 0 means that nothing was chosen.
UINT ChooseFromMenu(HMENU menu, POINT screen, HWND owner) {
  const UINT command = ExtTrackPopupMenu(menu, kMenuFlags, screen.x, screen.y, 0, owner, nullptr, TRUE);
  ::DestroyMenu(menu);
  return command;
}

}  // namespace

// The font exists before the window does, as both the header and the measuring of compact captions
// need it. No column is shown until a layout is reset, loaded or copied in.
CKluBrowserColumns::CKluBrowserColumns() : font_(CreateMenuFont()) { ClearLayout(); }

CKluBrowserColumns::~CKluBrowserColumns() {
  // The window goes first: it still uses the font, and its closing messages still reach this
  // class's overrides while the object is whole.
  if (m_hWnd) DestroyWindow();
  if (font_) ::DeleteObject(font_);
}

// ---- Window ----

BOOL CKluBrowserColumns::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The control works only inside a CKluBrowserThumbCtrl whose own parent is a CKluBrowser. Any
  // other parent is refused before a window is made.
  auto* thumbs = dynamic_cast<CKluBrowserThumbCtrl*>(parent);
  if (!thumbs) return FALSE;
  auto* browser = dynamic_cast<CKluBrowser*>(thumbs->GetParent());
  if (!browser) return FALSE;
  browser_ = browser;
  if (!CThemeHeaderCtrl::Create(style, rect, parent, id)) return FALSE;
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  // Columns may have been chosen before the window existed, when only the list was kept; their
  // header items are inserted now.
  RebuildItems();
  return TRUE;
}

BOOL CKluBrowserColumns::PreCreateWindow(CREATESTRUCTW& cs) {
  cs.style |= kHeaderStyles;
  // Covers compact mode that was switched on before the window was created. HDS_OVERFLOW exists
  // only from Vista on.
  if (compact_ && IsVistaOrLater()) cs.style |= HDS_OVERFLOW;
  return CThemeHeaderCtrl::PreCreateWindow(cs);
}

void CKluBrowserColumns::EnableCompactMode() { SetCompactMode(true); }
void CKluBrowserColumns::DisableCompactMode() { SetCompactMode(false); }

void CKluBrowserColumns::SetCompactMode(bool compact) {
  if (compact_ == compact) return;
  compact_ = compact;
  // Without a window the flag is enough, because PreCreateWindow and the later rebuild both read
  // it.
  if (!m_hWnd) return;
  RebuildItems();
  if (IsVistaOrLater()) ModifyStyle(compact ? 0 : HDS_OVERFLOW, compact ? HDS_OVERFLOW : 0);
}

// In normal mode the device context is not used and may be null. In compact mode a caption 40
// pixels wide gives an item of 55, and the stored width is left alone.
int CKluBrowserColumns::ItemWidth(HDC dc, int position, const std::wstring& caption) const {
  if (!compact_) return shown_[position].width;
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
  return extent.cx + kCompactMargin;
}

// Every change of the column list ends here. Without a window it still updates the sort marks and
// tells the client. positions_ must already match the list, since the marks are placed through it.
BOOL CKluBrowserColumns::RebuildItems() {
  if (m_hWnd && !InsertItems()) return FALSE;
  UpdateSortMarks();
  NotifyColumnsChanged();
  return TRUE;
}

// Replaces all header items, so that an item's index equals its position in shown_; the
// notification handlers rely on that. It fails only when compact mode gets no device context.
BOOL CKluBrowserColumns::InsertItems() {
  while (GetItemCount() > 0) DeleteItem(0);
  HDC dc = nullptr;
  HGDIOBJ oldFont = nullptr;
  if (compact_) {
    dc = ::GetDC(nullptr);
    if (!dc) return FALSE;
    // Measures with the font that the header itself was given, otherwise the compact widths would
    // not fit the captions.
    oldFont = ::SelectObject(dc, font_);
  }
  for (int position = 0; position < shown_.GetCount(); ++position) {
    std::wstring caption = GetColumnCaption(ColumnIdOf(shown_[position].def));
    HDITEMW item{};
    item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
    item.cxy = ItemWidth(dc, position, caption);
    item.pszText = caption.data();
    // Captions are left-aligned whatever alignment the catalogue gives the column's cells.
    item.fmt = HDF_OWNERDRAW | HDF_STRING | HDF_LEFT;
    InsertItem(position, &item);
  }
  if (dc) {
    ::SelectObject(dc, oldFont);
    ::ReleaseDC(nullptr, dc);
  }
  return TRUE;
}

void CKluBrowserColumns::UpdateSortMarks() {
  // Before Create there is no browser, and order 0 leads to no column, so every mark is cleared.
  const int order = browser_ ? browser_->GetSortOrder() : 0;
  const int column = SortCodeToColumn(order);
  // The browser may be sorted by a column that is hidden; its position is -1, which no shown
  // position equals.
  const int marked = IsValidId(column) ? positions_[column] : -1;
  for (int position = 0; position < shown_.GetCount(); ++position) {
    const bool mark = position == marked;
    shown_.columns_[static_cast<size_t>(position)].sortMark = mark ? 1 : 0;
    if (!m_hWnd) continue;
    HDITEMW item{};
    // Reads the current format first, so that only the two sort arrows change and the other format
    // bits stay.
    item.mask = HDI_FORMAT;
    GetItem(position, &item);
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    // The sign gives the arrow: with order -6 the modified time column, if shown, points down.
    if (mark) item.fmt |= order > 0 ? HDF_SORTUP : HDF_SORTDOWN;
    SetItem(position, &item);
  }
}

void CKluBrowserColumns::NotifyColumnsChanged() {
  if (client_) client_->OnColumnsChanged();
}

// ---- Messages ----

LRESULT CKluBrowserColumns::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      // Compact widths follow the captions, so a press on a divider is swallowed before the header
      // can start to resize.
      if (compact_ && IsOverDivider(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) return 0;
      break;
    case WM_SETCURSOR:
      if (compact_) {
        // WM_SETCURSOR carries no coordinates, so the position of the last message is used. It is
        // in screen coordinates and has to be converted for the hit test.
        const DWORD at = ::GetMessagePos();
        POINT point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
        ::ScreenToClient(m_hWnd, &point);
        // TRUE ends the handling here, so the header does not show its resize cursor over a
        // divider that cannot be dragged.
        if (IsOverDivider(point)) return TRUE;
      }
      break;
    case WM_CONTEXTMENU:
      OnContextMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case kOverflowMenuMessage:
      OnOverflowMenu(static_cast<int>(lParam));
      return 0;
    default:
      break;
  }
  return CThemeHeaderCtrl::WindowProc(message, wParam, lParam);
}

BOOL CKluBrowserColumns::IsOverDivider(POINT client) {
  HDHITTESTINFO hit{};
  hit.pt = client;
  HitTest(&hit);
  return (hit.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) != 0;
}

BOOL CKluBrowserColumns::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHEADERW*>(lParam);
    // Only the header's own notifications are taken; those of another window go on to the base
    // class.
    if (header->hdr.hwndFrom == m_hWnd) {
      const LRESULT result = OnNotifyFromHeader(*header);
      if (pResult) *pResult = result;
      return TRUE;
    }
  }
  return CThemeHeaderCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CKluBrowserColumns::OnNotifyFromHeader(const NMHEADERW& header) {
  switch (header.hdr.code) {
    case HDN_ITEMCLICKW:
      OnItemClick(header);
      return 0;
    case HDN_ENDDRAG:
      OnEndDrag(header);
      // The rebuilt items carry the new order; the header must not move them again.
      return 1;
    case HDN_ITEMCHANGINGW:
    case HDN_TRACKW:
    case HDN_ENDTRACKW:
      return OnTrack(header);
    case HDN_OVERFLOWCLICK:
      // Posted instead of handled here, so that the menu's own message loop starts only after the
      // header has finished this notification.
      PostMessage(kOverflowMenuMessage, 0, header.iItem);
      return 0;
    case HDN_DIVIDERDBLCLICKW:
      OnDividerDblClick(header);
      return 0;
    default:
      return 0;
  }
}

void CKluBrowserColumns::OnItemClick(const NMHEADERW& header) {
  // Button 0 is the left one; clicks with other buttons do not sort.
  if (header.iButton != 0 || header.iItem < 0 || header.iItem >= shown_.GetCount()) return;
  SortByColumn(ColumnIdOf(shown_[header.iItem].def));
}

void CKluBrowserColumns::SortByColumn(int id) {
  const int code = ColumnSortCode(id);
  if (code == 0 || !browser_) return;
  const int current = browser_->GetSortOrder();
  // With order 6, a click on the modified time column gives -6 and the next click 6 again. A click
  // on a column with another code starts ascending.
  browser_->SetSortOrder(std::abs(current) == code ? -current : code);
  UpdateSortMarks();
}

LRESULT CKluBrowserColumns::OnTrack(const NMHEADERW& header) {
  // Compact widths are never recorded. The width mask filters out other item changes, such as the
  // new sort arrows set by UpdateSortMarks.
  if (compact_ || !header.pitem || !(header.pitem->mask & HDI_WIDTH)) return 0;
  if (header.iItem < 0 || header.iItem >= shown_.GetCount()) return 0;
  int width = header.pitem->cxy;
  LRESULT result = 0;
  if (width < kMinTrackWidth) {
    width = kMinTrackWidth;
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = width;
    // Setting the minimum raises HDN_ITEMCHANGING again, and that nested call stores the width.
    // Back here the width already matches, and the result 1 refuses the smaller width that was
    // asked for.
    SetItem(header.iItem, &item);
    result = 1;
  }
  SBrowserColumn& column = shown_.columns_[static_cast<size_t>(header.iItem)];
  if (column.width == width) return result;
  column.width = width;
  // Also kept by identifier, so a column that is hidden and shown again returns with this width,
  // and SaveColumns writes it.
  widths_[ColumnIdOf(column.def)] = width;
  NotifyColumnsChanged();
  return result;
}

void CKluBrowserColumns::OnDividerDblClick(const NMHEADERW& header) {
  if (!client_) return;
  const int width = client_->MeasureColumnWidth(header.iItem);
  if (width == -1) return;
  HDITEMW item{};
  item.mask = HDI_WIDTH;
  item.cxy = width;
  // The width is not stored here: the change notification reaches OnTrack, which applies the
  // minimum and records it.
  SetItem(header.iItem, &item);
}

void CKluBrowserColumns::OnEndDrag(const NMHEADERW& header) {
  const int from = header.iItem;
  const int to = header.pitem ? header.pitem->iOrder : -1;
  const int count = shown_.GetCount();
  if (from == to || to < 0 || from < 0 || from >= count) return;
  auto& columns = shown_.columns_;
  const SBrowserColumn moved = columns[static_cast<size_t>(from)];
  columns.erase(columns.begin() + from);
  // The target counts positions after the removal. Moving A in A B C D from 0 to 2 first leaves B
  // C D, then gives B C A D. A target past the end is cut to the last position.
  columns.insert(columns.begin() + std::min(to, count - 1), moved);
  RenumberPositions();
  RebuildItems();
}

void CKluBrowserColumns::OnContextMenu(POINT screen) {
  ToggleColumnCommand(ChooseFromMenu(BuildColumnMenu(), screen, m_hWnd));
}

void CKluBrowserColumns::OnOverflowMenu(int first) {
  RECT window{};
  GetWindowRect(&window);
  const UINT command = ChooseFromMenu(BuildOverflowMenu(first), POINT{window.right, window.top}, m_hWnd);
  // Commands are the identifier plus 1, so that 0 can stand for a closed menu.
  if (command != 0) SortByColumn(static_cast<int>(command) - 1);
}

// Lists every column in identifier order with the shown ones checked. With 76 columns, new menu
// columns start at identifiers 25, 50 and 75.
HMENU CKluBrowserColumns::BuildColumnMenu() const {
  HMENU menu = ::CreatePopupMenu();
  for (int id = 0; id < kBrowserColumnCount; ++id) {
    UINT flags = MF_STRING;
    if (IsColumnShown(id)) flags |= MF_CHECKED;
    if (id != 0 && id % kColumnMenuBreak == 0) flags |= MF_MENUBARBREAK;
    // The display name column stays: it can only be added back once a stored layout lacks it.
    if (id == 0 && IsColumnShown(0)) flags |= MF_DISABLED | MF_GRAYED;
    ::AppendMenuW(menu, flags, static_cast<UINT_PTR>(id + 1), GetColumnCaption(id).c_str());
  }
  return menu;
}

HMENU CKluBrowserColumns::BuildOverflowMenu(int first) const {
  HMENU menu = ::CreatePopupMenu();
  // The breaks count from the first listed entry and not from the position, so each menu column is
  // filled evenly wherever the overflow begins. A negative start is taken as 0.
  for (int position = std::max(first, 0), index = 0; position < shown_.GetCount(); ++position, ++index) {
    const int id = ColumnIdOf(shown_[position].def);
    const UINT flags = index != 0 && index % kOverflowMenuBreak == 0 ? MF_STRING | MF_MENUBARBREAK : MF_STRING;
    ::AppendMenuW(menu, flags, static_cast<UINT_PTR>(id + 1), GetColumnCaption(id).c_str());
  }
  return menu;
}

void CKluBrowserColumns::ToggleColumnCommand(UINT command) {
  const int id = static_cast<int>(command) - 1;
  // A menu closed without a choice gives command 0, hence identifier -1, and ends here.
  if (!IsValidId(id)) return;
  if (IsColumnShown(id)) {
    HideColumn(id);
  } else {
    ShowColumn(id);
  }
}

// ---- Shown columns ----

int CKluBrowserColumns::GetColumnPosition(int id) const { return IsValidId(id) ? positions_[id] : -1; }

// Answers for hidden columns too, with the width they would have when shown.
int CKluBrowserColumns::GetColumnWidth(int id) const { return IsValidId(id) ? widths_[id] : 0; }

BOOL CKluBrowserColumns::IsColumnShown(int id) const { return GetColumnPosition(id) >= 0; }

std::wstring CKluBrowserColumns::GetColumnCaption(int id) {
  if (!IsValidId(id)) return {};
  const SBrowserColumnDef& def = kBrowserColumnDefs[id];
  // File property captions come from the language module; a row with 0 takes the name of its
  // metadata item.
  if (def.captionText != 0) {
    std::wstring text;
    Kba::LoadStringExW(AfxGetResourceHandle(), static_cast<UINT>(def.captionText), text);
    return text;
  }
  wchar_t name[kCaptionCharacters] = {};
  KimInfoGetIDAsStringW(static_cast<uint32_t>(def.infoId), name, kCaptionCharacters);
  return name;
}

// Rebuilds the map from identifier to position from scratch. It must run after each insertion,
// removal or move, and before RebuildItems, which reads it.
void CKluBrowserColumns::RenumberPositions() {
  std::fill(std::begin(positions_), std::end(positions_), -1);
  for (int position = 0; position < shown_.GetCount(); ++position) {
    positions_[ColumnIdOf(shown_[position].def)] = position;
  }
}

BOOL CKluBrowserColumns::ShowColumn(int id) {
  if (!IsValidId(id)) return FALSE;
  if (IsColumnShown(id)) return TRUE;
  // Right after the nearest shown column with a lower identifier, else at the end.
  int position = shown_.GetCount();
  // With 0, 1, 4 and 5 shown, column 3 finds column 1 at position 1 and goes in at position 2,
  // before column 4.
  for (int lower = id - 1; lower >= 0; --lower) {
    if (IsColumnShown(lower)) {
      position = positions_[lower] + 1;
      break;
    }
  }
  auto& columns = shown_.columns_;
  columns.insert(columns.begin() + position, SBrowserColumn{&kBrowserColumnDefs[id], widths_[id], 0});
  RenumberPositions();
  RebuildItems();
  return TRUE;
}

BOOL CKluBrowserColumns::HideColumn(int id) {
  // The display name column cannot be hidden.
  if (id == 0 || !IsValidId(id)) return FALSE;
  // Hiding a column that is already hidden counts as success and causes no rebuild.
  if (!IsColumnShown(id)) return TRUE;
  auto& columns = shown_.columns_;
  columns.erase(columns.begin() + positions_[id]);
  RenumberPositions();
  RebuildItems();
  return TRUE;
}

// ---- Layout ----

void CKluBrowserColumns::ClearLayout() {
  // Touches only the data: header items and client stay as they were until the caller rebuilds.
  shown_.columns_.clear();
  std::fill(std::begin(positions_), std::end(positions_), -1);
  for (int id = 0; id < kBrowserColumnCount; ++id) widths_[id] = kBrowserColumnDefs[id].width;
}

// Restores the default widths of all columns, hidden ones included, along with the default set.
BOOL CKluBrowserColumns::ResetColumns() {
  ClearLayout();
  for (int id = 0; id < kBrowserColumnCount; ++id) {
    if (kBrowserColumnDefs[id].flags & kColumnDefault) {
      shown_.columns_.push_back(SBrowserColumn{&kBrowserColumnDefs[id], widths_[id], 0});
    }
  }
  RenumberPositions();
  RebuildItems();
  return TRUE;
}

// Copies the layout only; window, font, browser and client stay this object's own. The rebuild
// then places the sort marks by this object's browser.
BOOL CKluBrowserColumns::CopyColumns(const CKluBrowserColumns& other) {
  shown_.columns_ = other.shown_.columns_;
  std::copy(std::begin(other.widths_), std::end(other.widths_), std::begin(widths_));
  std::copy(std::begin(other.positions_), std::end(other.positions_), std::begin(positions_));
  RebuildItems();
  return TRUE;
}

// A shorter layout does not remove the values of positions beyond its count, but loading stops at
// the count and never reads them. Only shown columns have their width saved.
BOOL CKluBrowserColumns::SaveColumns(const wchar_t* key) const {
  if (!key || !*key) return FALSE;
  KbaSaveRegIntW(key, kVersionValue, kLayoutVersion, 0);
  KbaSaveRegIntW(key, kCountValue, shown_.GetCount(), 0);
  for (int position = 0; position < shown_.GetCount(); ++position) {
    const int id = ColumnIdOf(shown_[position].def);
    KbaSaveRegIntW(key, PositionValue(position, L"Id").c_str(), id, 0);
    KbaSaveRegIntW(key, PositionValue(position, L"Width").c_str(), widths_[id], 0);
  }
  return TRUE;
}

BOOL CKluBrowserColumns::LoadColumns(const wchar_t* key) {
  // An unusable key leaves the current layout untouched, unlike an unusable stored layout, which
  // is replaced by the default one.
  if (!key || !*key) return FALSE;
  // Another version, no columns or a missing position leave no layout to trust.
  const std::vector<StoredColumn> stored = LoadStoredColumns(key);
  if (stored.empty()) return ResetColumns();
  ClearLayout();
  for (size_t position = 0; position < stored.size(); ++position) {
    const auto [id, width] = stored[position];
    // A column stored twice leaves no layout to trust.
    if (IsColumnShown(id)) return ResetColumns();
    widths_[id] = width;
    shown_.columns_.push_back(SBrowserColumn{&kBrowserColumnDefs[id], width, 0});
    // Set within the loop because the check for duplicates reads it: identifiers 0, 5, 5 fail at
    // the third entry and bring back the default layout.
    positions_[id] = static_cast<int>(position);
  }
  RebuildItems();
  return TRUE;
}
