// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/lists/formats_list.h"

#include <cwchar>

#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/ui/listbox.h"
#include "platform/ui/list_view.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Paints, orders, searches and frees the entries of two owner-drawn lists, where the item data of
// a row is a pointer to its heap entry. The check list asks CompareItem for the place of a new
// item as it is inserted, while the report list is put in order when SortEntries is called; both
// rely on CompareFormatEntries. Both DrawItem methods fill the row by kind and leave the text to
// DrawTabbedText. An entry is deleted when its control reports the item's removal, through
// DeleteItem in one list and LVN_DELETEITEM in the other, so other code must not free an entry
// that a list holds.
constexpr int kListBoxTabStop = 65;
constexpr int kListCtrlTabStop = 60;

// Draws `text` from (x, y); each tab moves on to the next multiple of `stop` from `origin`.
void DrawTabbedText(HDC dc, int x, int y, int origin, int stop, const CString& text) {
  const wchar_t* run = text.GetString();
  const wchar_t* end = run + text.GetLength();
  // TextOutW does not expand tabs, so the runs between them are drawn one by one. A run may be
  // empty, as after a leading tab, and then only the position moves.
  while (run < end) {
    const wchar_t* tab = std::wmemchr(run, L'\t', static_cast<size_t>(end - run));
    const int length = static_cast<int>((tab ? tab : end) - run);
    TextOutW(dc, x, y, run, length);
    if (tab == nullptr) break;
    SIZE extent{};
    GetTextExtentPoint32W(dc, run, length, &extent);
    // With origin 0, stop 65 and x 3, a run 40 wide ends at 43, and (43 / 65 + 1) * 65 starts the
    // next run at 65. A run that ends exactly on 65 moves on to 130 instead of touching the next
    // one.
    x = origin + ((x + extent.cx - origin) / stop + 1) * stop;
    run = tab + 1;
  }
}

}  // namespace

COLORREF FormatKindColor(DWORD kind) {
  switch (kind) {
    case 1: return RGB(252, 220, 220);
    case 2: return RGB(220, 252, 220);
    case 3: return RGB(220, 220, 252);
    case 4: return RGB(255, 255, 220);
    default: return RGB(255, 255, 255);
  }
}

int CompareFormatEntries(const SFormatEntry& a, const SFormatEntry& b) {
  // Kinds are unsigned, so subtracting them could wrap; comparing gives the right sign over the
  // full range.
  if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
  const wchar_t* x = a.text.GetString();
  const wchar_t* y = b.text.GetString();
  for (; *x != 0 && *x == *y; ++x, ++y) {
  }
  // The loop ends at the first difference or at the common end, so a text sorts ahead of a longer
  // one that it begins: "ab" against "abc" gives 0 - 99 = -99.
  return static_cast<int>(static_cast<char16_t>(*x)) - static_cast<int>(static_cast<char16_t>(*y));
}

// ---- Check list ----

BOOL CFormatsListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // Without LBS_HASSTRINGS the list box keeps the value given to AddString as the item data, which
  // EntryAt, CompareItem and DeleteItem cast back to an entry. These style bits are forced
  // whatever the caller passes.
  return CListBox::Create((dwStyle & ~LBS_HASSTRINGS) | LBS_OWNERDRAWFIXED | LBS_SORT, rect, pParentWnd, nID);
}

const SFormatEntry* CFormatsListBox::EntryAt(int index) const {
  const LRESULT data = SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index));
  // LB_ERR is -1, not null, so it has to be caught before the cast or callers would dereference
  // it.
  return data == LB_ERR ? nullptr : reinterpret_cast<const SFormatEntry*>(data);
}

void CFormatsListBox::SaveCheckStates() {
  const int count = GetCount();
  // A failed count is treated as 0. Even an empty list gets a non-null array, which lets
  // ChecksChanged tell "saved while empty" from "never saved".
  savedChecks = std::make_unique<int[]>(static_cast<size_t>(count > 0 ? count : 0));
  savedCount = count > 0 ? count : 0;
  for (int i = 0; i < savedCount; ++i) savedChecks[static_cast<size_t>(i)] = GetCheck(i);
}

// Items beyond what was saved count as changed: their state was never stored.
BOOL CFormatsListBox::ChecksChanged() const {
  if (!savedChecks) return FALSE;
  const int count = GetCount();
  // Comparing the counts first also keeps the loop below inside savedChecks.
  if (count != savedCount) return TRUE;
  for (int i = 0; i < count; ++i) {
    if (GetCheck(i) != savedChecks[static_cast<size_t>(i)]) return TRUE;
  }
  return FALSE;
}

int CFormatsListBox::FindItemByPrefix(int after, const wchar_t* text) const {
  if (text == nullptr) return -1;
  const size_t length = std::wcslen(text);
  const int count = GetCount();
  // To find the next match, pass the last result back as `after`: 4 resumes at 5. An empty text
  // has length 0 and matches the first item reached that has an entry.
  for (int i = after < 0 ? 0 : after + 1; i < count; ++i) {
    const SFormatEntry* entry = EntryAt(i);
    if (entry != nullptr && std::wcsncmp(entry->text.GetString(), text, length) == 0) return i;
  }
  return -1;
}

int CFormatsListBox::FindItemByPrefix(int after, const char* text) const {
  if (text == nullptr) return -1;
  // The temporary CString lives until the end of this statement, so its buffer stays valid for the
  // whole search.
  return FindItemByPrefix(after, CString(text).GetString());
}

void CFormatsListBox::DrawItem(LPDRAWITEMSTRUCT draw) {
  if (draw->itemAction != ODA_DRAWENTIRE) return;  // no selection or focus look
  const SFormatEntry* entry = EntryAt(static_cast<int>(draw->itemID));
  if (entry == nullptr || entry->text.IsEmpty()) return;
  const bool disabled = (draw->itemState & ODS_DISABLED) || !IsEnabled(static_cast<int>(draw->itemID));
  FillSolidRect(draw->hDC, draw->rcItem, disabled ? GetSysColor(COLOR_WINDOW) : FormatKindColor(entry->kind));
  ::SetTextColor(draw->hDC, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  ::SetBkMode(draw->hDC, TRANSPARENT);
  DrawTabbedText(draw->hDC, draw->rcItem.left + 3, draw->rcItem.top + 1, draw->rcItem.left, kListBoxTabStop,
                 entry->text);
}

int CFormatsListBox::CompareItem(LPCOMPAREITEMSTRUCT compare) {
  const auto* a = reinterpret_cast<const SFormatEntry*>(compare->itemData1);
  const auto* b = reinterpret_cast<const SFormatEntry*>(compare->itemData2);
  // A null entry sorts before a real one (0 - 1 = -1), and two nulls are equal.
  if (a == nullptr || b == nullptr) return (a != nullptr) - (b != nullptr);
  return CompareFormatEntries(*a, *b);
}

void CFormatsListBox::DeleteItem(LPDELETEITEMSTRUCT deleted) {
  delete reinterpret_cast<SFormatEntry*>(deleted->itemData);
}

void CFormatsListBox::OnLButtonDown(WPARAM, LPARAM lParam) {
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  BOOL outside = TRUE;
  const int index = static_cast<int>(ItemFromPoint(point, outside));
  // ItemFromPoint names the nearest item even for a point below the last one, so `outside` decides
  // whether anything is toggled. A nonzero check state of any value becomes 0.
  if (!outside && index >= 0 && index < GetCount()) SetCheck(index, GetCheck(index) ? 0 : 1);
  ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, kFormatsListClickId, 0);
}

LRESULT CFormatsListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    // The click stops here; passing it on to the base class as well would let the built-in
    // selection and check handling act on it too.
    OnLButtonDown(wParam, lParam);
    return 0;
  }
  // The second of two quick clicks arrives as a double-click; resending it as a button press makes
  // it toggle like the first.
  if (message == WM_LBUTTONDBLCLK) return SendMessage(WM_LBUTTONDOWN, wParam, lParam);
  return CCheckListBox::WindowProc(message, wParam, lParam);
}

// ---- Report list ----

CFormatsListCtrl::~CFormatsListCtrl() {
  // The rows have to go while this class's OnChildNotify can still be called: once a base
  // destructor runs, virtual calls no longer reach it and the entries would stay allocated.
  if (m_hWnd != nullptr) DeleteAllItems();
}

void CFormatsListCtrl::AddEntry(SFormatEntry* entry) {
  if (entry == nullptr) return;
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = GetItemCount();
  item.pszText = const_cast<LPWSTR>(entry->text.GetString());
  item.lParam = reinterpret_cast<LPARAM>(entry);
  if (InsertItem(&item) < 0) delete entry;  // the list took no ownership
}

void CFormatsListCtrl::SortEntries() {
  SortItems(
      [](LPARAM a, LPARAM b, LPARAM) -> int {
        // The list view passes the item data of the two rows, not their indices. Both are
        // dereferenced unchecked, so every row must hold an entry when sorting.
        return CompareFormatEntries(*reinterpret_cast<const SFormatEntry*>(a),
                                    *reinterpret_cast<const SFormatEntry*>(b));
      },
      0);
}

void CFormatsListCtrl::DrawItem(LPDRAWITEMSTRUCT draw) {
  const int index = static_cast<int>(draw->itemID);
  const auto* entry = reinterpret_cast<const SFormatEntry*>(GetItemData(index));
  if (entry == nullptr) return;
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  const bool disabled = (draw->itemState & ODS_DISABLED) != 0;
  FillSolidRect(draw->hDC, draw->rcItem, selected ? GetSysColor(COLOR_HIGHLIGHT) : FormatKindColor(entry->kind));
  ::SetTextColor(draw->hDC,
               GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : (disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT)));
  ::SetBkMode(draw->hDC, TRANSPARENT);
  DrawTabbedText(draw->hDC, draw->rcItem.left + 3, draw->rcItem.top, draw->rcItem.left, kListCtrlTabStop,
                 GetItemText(index, 0));
}

BOOL CFormatsListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == LVN_DELETEITEM) {
    const auto* view = reinterpret_cast<const NMLISTVIEW*>(lParam);
    delete reinterpret_cast<SFormatEntry*>(view->lParam);
    SetItemData(view->iItem, 0);  // nothing when the item has already gone
    if (pResult) *pResult = 0;
    return TRUE;
  }
  return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
}
