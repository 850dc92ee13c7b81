// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/lists/metadata_list.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "kba/kim_info.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/language_loader.h"
#include "platform/com/hresult.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/list_view.h"
#include "platform/ui/notify.h"
#include "platform/ui/user.h"
#include "platform/win/clock.h"

namespace {

// Paints a list of names and values and lets the user edit a value in place. A double click opens
// a text, date or choice editor as a child window over the value cell; the editor reports Enter,
// Escape and loss of focus to the list, which then commits or cancels. A commit sends the new
// value to the parent window and changes the cell only if the parent answers nonzero. Rows own a
// MetadataRow through their item data. Destroying an editor moves the focus and so re-enters this
// code, which is why editor pointers leave their members before anything else happens.
constexpr wchar_t kDateFormat[] = L"dd/MM/yyyy HH:mm:ss";
constexpr int kChoiceLength = 63;
// Offsets from the row's left edge. Painting, the click test in WindowProc and the dead zone in
// BeginEdit share them, so the box reacts where it is drawn.
constexpr int kBoxLeft = 3, kBoxRight = 16, kNameWithBox = 21, kTextInset = 3, kTextTop = 2;
constexpr int kMinValueWidth = 20;
constexpr int kRowPadding = 4;  // pixels of a row beyond its font's height and external leading

// Text after a tab starts at the next multiple of this many pixels from the cell's left.
constexpr int kTabStop = 60;

int TextWidth(HDC dc, HFONT font, const std::wstring& text) {
  const HGDIOBJ previous = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, previous);
  return size.cx;
}

// Draws text transparently in a colour, cut at the rectangle, with one tab stop repeated every
// kTabStop pixels.
void DrawCellText(HDC dc, const wchar_t* text, const RECT& rect, HFONT font, COLORREF colour) {
  std::wstring_view rest = text;
  int x = rect.left;
  while (x < rect.right) {
    const size_t tab = rest.find(L'\t');
    const std::wstring segment(rest.substr(0, tab));
    DrawTextInColour(dc, segment.c_str(), RECT{x, rect.top, rect.right, rect.bottom}, font, DT_SINGLELINE | DT_NOPREFIX,
                     colour);
    if (tab == std::wstring_view::npos) return;
    // With text 25 pixels wide at the cell's left, the next segment starts at 25 / 60 + 1 = 1
    // stop, 60 pixels in. Text that ends exactly on a stop moves on to the following one, so two
    // segments never touch.
    x = rect.left + ((x - rect.left + TextWidth(dc, font, segment)) / kTabStop + 1) * kTabStop;
    rest.remove_prefix(tab + 1);
  }
}

}  // namespace

namespace MetadataListCtrlNS {

template <typename Base>
LRESULT CAdvEditor<Base>::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!list) return Base::WindowProc(message, wParam, lParam);
  switch (message) {
    // Claims all keys, so that a dialog does not take Enter and Escape for its default and cancel
    // buttons before the editor sees them.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | Base::WindowProc(message, wParam, lParam);
    case WM_KEYDOWN:
      if (wParam != VK_RETURN && wParam != VK_ESCAPE) break;
      // This ends the edit and normally deletes this very object, so no member may be used after
      // the call.
      list->OnEditorKey(static_cast<UINT>(wParam));
      return 0;
    case WM_CHAR:
      // The characters of the same two keys are swallowed too; a single-line edit control would
      // beep at them.
      if (wParam == L'\r' || wParam == 0x1B) return 0;
      break;
    case WM_KILLFOCUS: {
      // The base class handles the message first because OnEditorFocusLost may commit and delete
      // this editor; the result is kept in a local for the same reason.
      const LRESULT result = Base::WindowProc(message, wParam, lParam);
      const auto focus = reinterpret_cast<HWND>(wParam);
      if (!(OwnPart() && focus == OwnPart())) list->OnEditorFocusLost(focus);
      return result;
    }
    default: break;
  }
  return Base::WindowProc(message, wParam, lParam);
}

// The template's WindowProc is defined in this source file, so the three editor types have to be
// instantiated here.
template class CAdvEditor<CEdit>;
template class CAdvEditor<CDateTimeCtrl>;
template class CAdvEditor<CComboBox>;

}  // namespace MetadataListCtrlNS

using MetadataListCtrlNS::CAdvComboBox;
using MetadataListCtrlNS::CAdvDateTimeCtrl;
using MetadataListCtrlNS::CAdvEdit;

CMetadataListCtrl::~CMetadataListCtrl() {
  // Has to precede the clearing of `retired`, since cancelling can still add an editor to it.
  CancelEdit();
  retired.clear();
  if (markers) ImageList_Destroy(markers);
}

void CMetadataListCtrl::Init(UINT bitmapId, const wchar_t* placeholder) {
  HMODULE module = nullptr;
  if (LoadLanguageResourceDll("KLURes", &module) != S_OK) module = nullptr;
  Init(module, bitmapId, placeholder);
  // The module can go at once: the markers were copied into the image list, and nothing else from
  // it is kept.
  if (module) FreeLanguageResourceDll(module);
}

void CMetadataListCtrl::Init(HMODULE module, UINT bitmapId, const wchar_t* placeholder) {
  // The id and the placeholder are stored even without a module, so empty editable values still
  // show their placeholder when no markers could be loaded.
  markerBitmapId = bitmapId;
  placeholderText = placeholder ? placeholder : L"";
  if (!module) return;
  const HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(bitmapId));
  if (!bitmap) return;
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  // The old markers go only once the new bitmap has loaded; a failed load leaves them in use.
  if (markers) ImageList_Destroy(markers);
  markers = ImageList_Create(info.bmWidth, info.bmHeight, ILC_COLOR8 | ILC_MASK, 1, 0);
  // Pixels of this grey become transparent. The whole bitmap is one image, as the list was created
  // with the bitmap's own size.
  if (markers) ImageList_AddMasked(markers, bitmap, RGB(192, 192, 192));
  DeleteObject(bitmap);
}

bool CMetadataListCtrl::HasCheckBoxes() const { return (GetExtendedStyle() & LVS_EX_CHECKBOXES) != 0; }

RECT CMetadataListCtrl::ValueRect(int row) const {
  RECT bounds{};
  GetItemRect(row, &bounds, LVIR_BOUNDS);
  // Counted from the row's bounds, which move with horizontal scrolling. A row at -30 with columns
  // of 100 and 150 pixels gives a value cell from 70 to 220.
  const int left = bounds.left + GetColumnWidth(0);
  return RECT{left, bounds.top, left + GetColumnWidth(1), bounds.bottom};
}

void CMetadataListCtrl::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  const HDC dc = ::GetDC(m_hWnd);
  const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  ::ReleaseDC(m_hWnd, dc);
  measure->itemHeight = static_cast<UINT>(metrics.tmHeight + metrics.tmExternalLeading + kRowPadding);
}

void CMetadataListCtrl::PreSubclassWindow() {
  CListCtrl::PreSubclassWindow();
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CMetadataListCtrl::DrawItem(LPDRAWITEMSTRUCT draw) {
  const int row = static_cast<int>(draw->itemID);
  const HDC dc = draw->hDC;
  const MetadataRow* record = Record(row);
  const bool listEnabled = ::IsWindowEnabled(m_hWnd) != FALSE;
  const bool itemDisabled = (draw->itemState & ODS_DISABLED) != 0;
  CString name = GetItemText(row, 0), value = GetItemText(row, 1);
  // The placeholder exists in the painting alone. The item text stays empty, so an editor opened
  // on the cell starts empty as well.
  if (value.IsEmpty() && record && record->editKind != MLE_NONE) value = placeholderText;
  COLORREF text = ::GetSysColor(itemDisabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
  // A background of 0 means none was set, so black cannot be used as a row colour.
  COLORREF back = record && record->background ? record->background
                                               : ::GetSysColor(listEnabled ? COLOR_WINDOW : COLOR_BTNFACE);
  // During an edit the selected row keeps its ordinary colours instead of the highlight.
  const bool editing = textEditor || dateEditor || choiceEditor;
  if (!listEnabled) {
    text = ::GetSysColor(COLOR_GRAYTEXT);
  } else if ((draw->itemState & ODS_SELECTED) && !editing) {
    back = ::GetSysColor(COLOR_HIGHLIGHT);
    text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  }
  const RECT r = draw->rcItem;
  FillSolidRect(dc, RECT{r.left, r.top, r.right + 1, r.bottom + 1}, back);
  int nameLeft = r.left + kTextInset;
  COLORREF nameColour = text;
  if (HasCheckBoxes()) {
    const bool checked = GetCheck(row) != FALSE;
    const int state = listEnabled ? (checked ? 5 : 0) : (checked ? 8 : 4);
    theThemeManager.DrawCheckBox(dc, m_hWnd, RECT{r.left + kBoxLeft, r.top, r.left + kBoxRight, r.bottom}, state);
    // An unchecked row has its name greyed, even on the selection highlight; its value keeps the
    // normal text colour.
    if (!checked && listEnabled) nameColour = ::GetSysColor(COLOR_GRAYTEXT);
    nameLeft = r.left + kNameWithBox;
  }
  const int valueLeft = r.left + GetColumnWidth(0);
  const auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  // The name is cut where the value column starts.
  DrawCellText(dc, name.GetString(), RECT{nameLeft, r.top + kTextTop, valueLeft, r.bottom}, font, nameColour);
  DrawCellText(dc, value.GetString(),
               RECT{valueLeft + kTextInset, r.top + kTextTop, valueLeft + GetColumnWidth(1), r.bottom}, font, text);
  // In mode 0 the marker shows which rows can be edited; in any other mode the record's own flag
  // decides.
  const bool marked = record && (nMarkerMode == 0 ? record->editKind != MLE_NONE : record->marker != 0);
  if (markers && ImageList_GetImageCount(markers) > 0 && marked) {
    // Drawn just right of the value column, in the space that FitValueColumn leaves for column 2.
    ImageList_Draw(markers, 0, dc, valueLeft + GetColumnWidth(1), r.top, ILD_TRANSPARENT);
  }
}

LRESULT CMetadataListCtrl::CustomDraw(NMLVCUSTOMDRAW* draw) {
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  const MetadataRow* record = Record(static_cast<int>(draw->nmcd.dwItemSpec));
  if (!record || !record->background) return CDRF_DODEFAULT;
  draw->clrText = RGB(0, 0, 0);
  draw->clrTextBk = record->background;
  if ((GetStyle() & LVS_TYPEMASK) != LVS_ICON) {
    RECT bounds{}, icon{};
    GetItemRect(static_cast<int>(draw->nmcd.dwItemSpec), &bounds, LVIR_BOUNDS);
    GetItemRect(static_cast<int>(draw->nmcd.dwItemSpec), &icon, LVIR_ICON);
    FillSolidRect(draw->nmcd.hdc, RECT{bounds.left, bounds.top, bounds.right + 1, bounds.bottom + 1},
                  record->background);
    // Excluded after the fill, so the icon area gets the row's colour and the default painting
    // that follows stays off it.
    ExcludeClipRect(draw->nmcd.hdc, icon.left, icon.top, icon.right, icon.bottom);
  }
  return CDRF_DODEFAULT;
}

void CMetadataListCtrl::FreeRecord(int row) {
  delete Record(row);
  // Zeroing the item data is essential: the LVN_DELETEITEM handler deletes whatever the item still
  // carries, and with 0 it deletes a null pointer instead of freeing the record twice.
  SetItemData(row, 0);
}

void CMetadataListCtrl::DeleteRow(int row) {
  FreeRecord(row);
  DeleteItem(row);
}

void CMetadataListCtrl::DeleteAllRows() {
  for (int row = 0; row < GetItemCount(); ++row) FreeRecord(row);
  DeleteAllItems();
}

void CMetadataListCtrl::Retire(CWnd* editor) {
  if (!editor) return;
  if (editor->m_hWnd) ::DestroyWindow(editor->m_hWnd);
  // A window that the list's own destruction is taking down goes with it; its object after.
  if (editor->m_hWnd && ::IsWindow(editor->m_hWnd)) {
    // An editor whose window outlives DestroyWindow must keep its object, because messages can
    // still reach it. It stays here until the list's destructor.
    retired.emplace_back(editor);
  } else {
    delete editor;
  }
}

bool CMetadataListCtrl::IsEditorWindow(HWND window) const {
  if (!window) return false;
  for (const CWnd* editor : {static_cast<const CWnd*>(textEditor), static_cast<const CWnd*>(dateEditor),
                             static_cast<const CWnd*>(choiceEditor)}) {
    // Child windows count as part of the editor, so focus moving within a composite control does
    // not end the edit. A null window, as when focus leaves for another application, is no editor.
    if (editor && editor->m_hWnd && (window == editor->m_hWnd || ::IsChild(editor->m_hWnd, window))) return true;
  }
  return false;
}

void CMetadataListCtrl::CancelEdit() {
  // Taken out first: destroying an editor moves the focus, which must not commit it.
  Retire(std::exchange(textEditor, nullptr));
  Retire(std::exchange(dateEditor, nullptr));
  Retire(std::exchange(choiceEditor, nullptr));
  // If destroying the editor re-enters EndEdit, the row may still look valid, but all three
  // pointers are null and nothing is committed.
  editedRow = -1;
}

void CMetadataListCtrl::CommitText(CWnd& editor, int row) {
  CString typed;
  editor.GetWindowText(typed);
  // A text of exactly kMetadataTextLimit characters is refused too, as the buffer needs room for
  // the terminating zero.
  if (typed.GetLength() >= kMetadataTextLimit) return;  // dropped without asking the owner
  wchar_t buffer[kMetadataTextLimit] = {};
  std::copy_n(typed.GetString(), typed.GetLength(), buffer);
  MetadataEditResult result{buffer, kMetadataTextLimit, row, Record(row), {}};
  // The parent gets the buffer itself, and the cell shows what the buffer holds when the message
  // returns. Nothing compares the text with the old value, so an unchanged one is sent as well.
  if (::SendMessageW(::GetParent(m_hWnd), WM_METADATA_SETTEXT, 0, reinterpret_cast<LPARAM>(&result))) {
    SetItemText(row, 1, buffer);
  }
}

void CMetadataListCtrl::CommitDate(CAdvDateTimeCtrl& editor, int row) {
  CString shown;
  editor.GetWindowText(shown);
  wchar_t buffer[kMetadataTextLimit] = {};
  // Unlike typed text, an overlong date text is cut to fit rather than dropped.
  std::copy_n(shown.GetString(), std::min(shown.GetLength(), kMetadataTextLimit - 1), buffer);
  MetadataEditResult result{buffer, kMetadataTextLimit, row, Record(row), {}};
  editor.GetTime(&result.time);
  if (!::SendMessageW(::GetParent(m_hWnd), WM_METADATA_SETDATE, 0, reinterpret_cast<LPARAM>(&result))) return;
  SetItemText(row, 1, buffer);
  // The record is looked up again because the parent ran code in between and may have changed the
  // rows. The time is stored without zone conversion, matching how BeginEdit reads it.
  if (MetadataRow* record = Record(row)) SystemTimeToFileTime(&result.time, &record->date);
}

void CMetadataListCtrl::EndEdit() {
  // Rows may have been deleted during the edit; a row number that no longer exists cancels instead
  // of committing.
  if (editedRow < 0 || editedRow >= GetItemCount()) return CancelEdit();
  // Closed before the owner is asked, so that a focus change cannot commit twice.
  CAdvEdit* text = std::exchange(textEditor, nullptr);
  CAdvDateTimeCtrl* date = std::exchange(dateEditor, nullptr);
  CAdvComboBox* choice = std::exchange(choiceEditor, nullptr);
  const int row = std::exchange(editedRow, -1);
  // At most one of the three is set, since BeginEdit cancels any open edit first. The editors are
  // retired only after committing, because the commit reads the text from their windows.
  if (text) CommitText(*text, row);
  if (choice) CommitText(*choice, row);
  if (date) CommitDate(*date, row);
  Retire(text);
  Retire(date);
  Retire(choice);
}

void CMetadataListCtrl::OpenChoices(int row, const RECT& cell, const CString& value) {
  choiceEditor = new CAdvComboBox;
  choiceEditor->list = this;
  choiceEditor->Create(WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, cell, this, kMetadataEditorId);
  // The blank first entry lets the user clear the value; the drop-down list style allows no free
  // typing.
  choiceEditor->AddString(L"");
  sXMPCustomFieldsInfo info{};
  const MetadataRow* record = Record(row);
  if (record && KimInfoGetXMPCustomFieldsInfo(static_cast<uint32_t>(record->fieldId), info)) {
    const std::wstring all(info.choices);
    // "Red;;Blue;" adds Red and Blue: the empty pieces are skipped, and the one after the last
    // semicolon moves start beyond the size, which ends the loop.
    for (size_t start = 0; start <= all.size();) {
      size_t end = all.find(L';', start);
      if (end == std::wstring::npos) end = all.size();
      const std::wstring choice = all.substr(start, std::min<size_t>(end - start, kChoiceLength));
      if (!choice.empty()) choiceEditor->AddString(choice.c_str());
      start = end + 1;
    }
  }
  int selected = -1;
  for (int i = 0; i < choiceEditor->GetCount() && selected < 0; ++i) {
    CString entry;
    choiceEditor->GetLBText(i, entry);
    // Case is ignored, so a stored "red" selects "Red", and committing then sends "Red". An empty
    // value matches the blank entry.
    if (entry.CompareNoCase(value.GetString()) == 0) selected = i;
  }
  // A value that is not among the choices is added, so that opening and closing the editor does
  // not lose it.
  if (selected < 0 && !value.IsEmpty()) selected = choiceEditor->AddString(value.GetString());
  choiceEditor->SetCurSel(selected);
}

void CMetadataListCtrl::BeginEdit(POINT point) {
  LVHITTESTINFO hit{};
  hit.pt = point;
  const int row = HitTest(&hit);
  if (row < 0) return;
  RECT bounds{};
  GetItemRect(row, &bounds, LVIR_BOUNDS);
  // Double clicks on the check box area do not edit: in a row starting at 0, x = 20 is ignored and
  // x = 21 opens the editor.
  if (HasCheckBoxes() && point.x < bounds.left + kNameWithBox) return;
  const MetadataRow* record = Record(row);
  if (!record || record->editKind == MLE_NONE) return;
  // Discards an edit still open; committing it is left to the focus and selection handlers.
  CancelEdit();
  const RECT cell = ValueRect(row);
  const RECT grown{cell.left, cell.top - 2, cell.right, cell.bottom + 1};
  const auto font = static_cast<WPARAM>(SendMessage(WM_GETFONT));
  const CString value = GetItemText(row, 1);
  CWnd* editor = nullptr;
  switch (record->editKind) {
    case MLE_TEXT:
      textEditor = new CAdvEdit;
      textEditor->list = this;
      textEditor->Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, cell, this, kMetadataEditorId);
      textEditor->SendMessage(WM_SETFONT, font, FALSE);
      textEditor->SetWindowText(value.GetString());
      textEditor->SetSel(0, -1);
      editor = textEditor;
      break;
    case MLE_DATE: {
      dateEditor = new CAdvDateTimeCtrl;
      dateEditor->list = this;
      dateEditor->Create(WS_CHILD | WS_TABSTOP, grown, this, kMetadataEditorId);
      dateEditor->SendMessage(WM_SETFONT, font, FALSE);
      dateEditor->SetFormat(kDateFormat);
      SYSTEMTIME time{};
      // A zero high half counts as no date, and the control then keeps the current time it starts
      // with.
      if (record->date.dwHighDateTime != 0 && FileTimeToSystemTime(&record->date, &time)) dateEditor->SetTime(&time);
      editor = dateEditor;
      break;
    }
    case MLE_CHOICE:
      OpenChoices(row, grown, value);
      choiceEditor->SendMessage(WM_SETFONT, font, FALSE);
      editor = choiceEditor;
      break;
    default: return;
  }
  editedRow = row;
  editor->ShowWindow(SW_SHOW);
  // This takes the focus from the list, whose WM_KILLFOCUS handler would end the edit at once if
  // the editor's member pointer were not already set.
  editor->SetFocus();
}

void CMetadataListCtrl::OnEditorKey(UINT key) {
  if (key == VK_RETURN) {
    EndEdit();
  } else {
    CancelEdit();
  }
  ::SetFocus(m_hWnd);
}

// Focus returning to the list leaves the editor open; a later item change or the list's own loss
// of focus commits it.
void CMetadataListCtrl::OnEditorFocusLost(HWND newFocus) {
  // While the list goes, its editors go with it: nothing is committed then.
  if (destroying || newFocus == m_hWnd || IsEditorWindow(newFocus)) return;
  EndEdit();
}

void CMetadataListCtrl::FitValueColumn() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // With 400 client pixels and outer columns of 120 and 20, the value column gets 260. With 150 it
  // would get 10 and is held at 20.
  SetColumnWidth(1, std::max(kMinValueWidth, static_cast<int>(client.right) - GetColumnWidth(0) - GetColumnWidth(2)));
}

BOOL CMetadataListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* notify = reinterpret_cast<const NMHDR*>(lParam);
  if (message == WM_NOTIFY && notify) {
    switch (notify->code) {
      case NM_CUSTOMDRAW:
        if (pResult) *pResult = CustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
        return TRUE;
      case LVN_ITEMCHANGED:
        // The cell update of a commit raises this notification too, but by then EndEdit has
        // emptied the pointers, so it does not recurse. FALSE lets the parent receive it as well.
        if (textEditor || dateEditor || choiceEditor) EndEdit();
        return FALSE;
      case LVN_DELETEITEM:
        delete reinterpret_cast<MetadataRow*>(reinterpret_cast<const NMLISTVIEW*>(lParam)->lParam);
        return FALSE;
      default: break;
    }
  }
  return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CMetadataListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Signed conversion keeps negative coordinates, which occur while the mouse is captured outside
  // the window.
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_LBUTTONDOWN: {
      LVHITTESTINFO hit{};
      hit.pt = point;
      const int row = HasCheckBoxes() ? HitTest(&hit) : -1;
      // The state before the base handling tells whether that handling toggled the box; only if it
      // did not is it toggled below. The row is checked again afterwards because handlers may have
      // removed it.
      const BOOL before = row >= 0 ? GetCheck(row) : FALSE;
      const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
      RECT bounds{};
      // The box as drawn toggles once, whether or not the list's own handling toggled it.
      if (row >= 0 && row < GetItemCount() && GetItemRect(row, &bounds, LVIR_BOUNDS) &&
          point.x >= bounds.left + kBoxLeft && point.x <= bounds.left + kBoxRight && GetCheck(row) == before) {
        SetCheck(row, !before);
      }
      return result;
    }
    case WM_LBUTTONDBLCLK: {
      const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
      // Opened after the base handling, so that the list's own focus and selection changes do not
      // close the new editor.
      BeginEdit(point);
      return result;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
    // Scrolling would move the cell away from under its editor, so the edit is dropped without
    // committing.
    case WM_MOUSEWHEEL: CancelEdit(); break;
    case WM_KILLFOCUS: {
      const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
      if (!destroying && !IsEditorWindow(reinterpret_cast<HWND>(wParam))) EndEdit();
      return result;
    }
    case WM_SIZE: {
      const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
      // Minimising is left out, as its empty client area would squeeze the column to its minimum.
      if (bFitValueColumn && (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED)) FitValueColumn();
      return result;
    }
    case WM_DESTROY:
      destroying = 1;
      // Freed while the items can still be reached; the zeroed item data keeps later delete
      // notifications from freeing the records again.
      for (int row = 0; row < GetItemCount(); ++row) FreeRecord(row);
      break;
    case WM_NCDESTROY:
      // The editors' windows went with the list's children; their objects go now.
      CancelEdit();
      // The flag covers the destruction of one window, while the object itself may live on.
      destroying = 0;
      break;
    default: break;
  }
  return CListCtrl::WindowProc(message, wParam, lParam);
}
