// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/panels/panel_container.h"

#include <algorithm>
#include <cmath>

#include "kba/kim_drawing.h"
#include "kba/registry.h"
#include "klu/controls/panels/histogram_panel.h"
#include "klu/controls/panels/panel_group_header.h"
#include "klu/controls/panels/panel_list.h"
#include "klu/controls/panels/rating_ctrl.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_button.h"
#include "klu/controls/themed/theme_check_box.h"
#include "klu/controls/themed/theme_combo_box.h"
#include "klu/controls/themed/theme_edit.h"
#include "klu/controls/themed/theme_slider.h"
#include "klu/controls/themed/theme_spin.h"
#include "klu/controls/themed/theme_static.h"
#include "klu/controls/themed/theme_tool_bar_button.h"
#include "klu/controls/values/color_label_ctrl.h"
#include "klu/controls/values/history_combo_box.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/datetime_picker.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

// Builds and runs a panel: a vertical list of labelled controls that lays itself out, stores its
// expanded and visible state in the registry and reports changes to another window. The window
// must be created first; the Add functions then make child controls, and Append records each one
// in a shared list with its id, kind, size and group. Values are set and read by id through that
// list, and RecalcLayout walks it in order to show, hide and place the controls. Control messages
// arrive at WindowProc, and Forward passes them to the notify window. With a header image set, the
// layout stops at the image's height.
IMPLEMENT_DYNAMIC(CExtPanelContainer, CWnd)

namespace {

constexpr wchar_t kClassName[] = L"ExtPanelContainer";
// A label is 120 wide and its control starts 123 from the row's left edge, so 3 pixels lie between
// them, the same gap PlaceItem leaves between neighbours in a row.
constexpr int kLabelWidth = 120;
constexpr int kLabelGap = 123;
constexpr int kMaxTipText = 1024;

HMENU ChildId(UINT id) { return reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)); }

// FALSE as the last parameter asks for no immediate redraw; a control normally gets its font while
// still hidden, before the layout shows it.
void SetWindowFont(HWND window, HFONT font) {
  if (window && font) ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

// A null item and a control of another class both give null, so callers can pass FindItem's result
// straight in and test just once.
template <typename T>
T* ControlOf(const PanelItem* item) {
  return item ? dynamic_cast<T*>(item->pControl) : nullptr;
}

}  // namespace

// The fonts must be fetched before the widths are measured, because TextWidth selects hDialogFont.
// A row is never lower than 20: a font height of 13 gives a line height of 17 and a row of 20,
// while 18 gives 22 for both.
CExtPanelContainer::CExtPanelContainer() {
  RegisterControlClass(kClassName, CS_BYTEALIGNWINDOW | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
  hDialogFont = theThemeManager.GetDialogFont();
  hMenuFont = theThemeManager.GetMenuFont();
  const int scrollWidth = GetSystemMetrics(SM_CXVSCROLL);
  nValueWidth = TextWidth(L" 888") + scrollWidth + 8;
  nPercentWidth = TextWidth(L" 888%") + scrollWidth + 8;
  nLongValueWidth = TextWidth(L" 888888") + scrollWidth + 8;
  nLineHeight = theThemeManager.GetDialogFontHeight() + 4;
  nRowHeight = std::max(20, nLineHeight);
}

// The window is destroyed here, while the object is still of this class, so that this WindowProc
// still gets WM_DESTROY and WM_NCDESTROY, saves the settings and frees the items. DestroyItems
// then finds an empty list, unless the window was already gone or never existed when items were
// added. The header image goes last because the window may paint it until then.
CExtPanelContainer::~CExtPanelContainer() {
  DestroyWindow();
  DestroyItems();
  if (hHeaderImage) KIMDeleteImage(hHeaderImage);
}

void CExtPanelContainer::OnCheckChanged(BOOL /*checked*/) {}
void CExtPanelContainer::OnOptions() {}

// Create reads the flag once, so tooltips can only be turned on before the window exists.
BOOL CExtPanelContainer::EnableToolTips() {
  if (!m_hWnd) bToolTips = TRUE;
  return m_hWnd != nullptr;
}

// The key is stored before anything else needs it: it is the base path for the items' own values
// and WM_DESTROY saves under it. With an empty key the defaults stay and nothing is written.
// pPanelCtrl stays null when the parent is of another class.
BOOL CExtPanelContainer::Create(CWnd* parent, const RECT& rect, UINT id, const wchar_t* registryKey, BOOL hasCheck,
                                BOOL hasOptions) {
  pPanelCtrl = dynamic_cast<CExtPanelCtrl*>(parent);
  strRegKey = registryKey ? registryKey : L"";
  bHasCheck = hasCheck;
  bHasOptions = hasOptions;
  if (!strRegKey.IsEmpty()) {
    bExpanded = KbaLoadRegIntW(strRegKey.GetString(), L"Expanded", bExpanded, INT_MIN, INT_MAX, 0);
    bVisible = KbaLoadRegIntW(strRegKey.GetString(), L"Visible", bVisible, INT_MIN, INT_MAX, 0);
  }
  if (!CreateEx(WS_EX_LEFT, kClassName, L"ExtPanelContainer", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP,
                rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                ChildId(id))) {
    return FALSE;
  }
  // The tooltip window has to exist before the first AddEdit, which registers its edit with it
  // only if the handle is there.
  if (bToolTips && wndToolTip.Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX)) {
    wndToolTip.SetDelayTime(TTDT_INITIAL, 500);
    wndToolTip.SetDelayTime(TTDT_RESHOW, 500);
    wndToolTip.SetDelayTime(TTDT_AUTOPOP, 10000);
    wndToolTip.SetMaxTipWidth(600);
  }
  return TRUE;
}

// Measures on the screen's device context, so it works before the panel has a window. The previous
// font is selected back before the context is released; without a dialog font the context's
// default font is measured.
int CExtPanelContainer::TextWidth(const wchar_t* text) const {
  const HDC dc = ::GetDC(nullptr);
  const HGDIOBJ old = hDialogFont ? SelectObject(dc, hDialogFont) : nullptr;
  SIZE size{};
  GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
  if (old) SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return size.cx;
}

// The window handle is copied here, so the control must already be created; a later handle would
// not reach the item. The list holds pointers to the items, so a returned PanelItem stays valid
// while more are added, until DestroyItems. The item joins whichever group is current.
PanelItem* CExtPanelContainer::Append(UINT id, int kind, CWnd* control, int cx, int cy, UINT flags) {
  auto item = std::make_unique<PanelItem>();
  item->nId = id;
  item->nKind = kind;
  item->pControl = control;
  item->hWnd = control ? control->m_hWnd : nullptr;
  item->cx = cx;
  item->cy = cy;
  item->nFlags = flags;
  item->nGroup = nGroup;
  items.push_back(std::move(item));
  return items.back().get();
}

// The label is made without WS_VISIBLE and at a provisional size; PlaceItem gives it its fixed
// width and the item's height and shows it. An empty text leaves pLabel null, which lets PlaceItem
// use the label's space for some controls. Beside a multi-line edit the text is aligned to the
// top.
void CExtPanelContainer::AddLabel(PanelItem* item, const wchar_t* text, BOOL top) {
  if (!text || !*text) return;
  auto* label = new CThemeStatic();
  label->useScheme = bUseScheme;
  label->alignmentFormat = DT_RIGHT | (top ? DT_TOP : DT_VCENTER);
  label->CreateEx(0, nullptr, text, WS_CHILD, 0, 0, TextWidth(text) + 4, nRowHeight, m_hWnd, ChildId(0xFFFF));
  item->pLabel = label;
}

// itemDataValues decides what SetItemValue and GetItemValue mean for this box: the entry's index,
// or the number stored as the entry's item data. The caller fills the returned box.
CComboBox* CExtPanelContainer::AddComboBox(UINT id, int width, const wchar_t* name, const wchar_t* label,
                                           BOOL itemDataValues, UINT flags) {
  auto* combo = new CThemeComboBox();
  combo->useScheme = bUseScheme;
  if (!combo->Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_HASSTRINGS | CBS_AUTOHSCROLL,
                     RECT{0, 0, width, 500}, this, id)) {
    delete combo;
    return nullptr;
  }
  SetWindowFont(combo->m_hWnd, hDialogFont);
  PanelItem* item = Append(id, itemDataValues ? kDataCombo : kCombo, combo, width, nRowHeight, flags);
  item->strName = name ? name : L"";
  AddLabel(item, label, FALSE);
  return combo;
}

// The first state comes from the registry value named valueName, with def as the fallback.
// WM_DESTROY does not write it back.
PanelItem* CExtPanelContainer::AddCheckBox(UINT id, const wchar_t* caption, BOOL def, const wchar_t* valueName,
                                           UINT flags) {
  auto* box = new CThemeCheckBox();
  box->useScheme = bUseScheme;
  const int cx = TextWidth(caption ? caption : L"") + 25;
  box->Create(this, caption ? caption : L"", RECT{0, 0, cx, nRowHeight}, id);
  SetWindowFont(box->m_hWnd, hDialogFont);
  PanelItem* item = Append(id, kCheckBox, box, cx, nRowHeight, flags);
  item->strName = valueName ? valueName : L"";
  box->SetCheck(KbaLoadRegBOOLW(strRegKey.GetString(), item->strName.GetString(), def, 0) ? 1 : 0);
  return item;
}

// Takes over a button that already has its window: DestroyItems deletes it with the list, so the
// caller must not.
PanelItem* CExtPanelContainer::AddButtonItem(CThemeButton* button, UINT id, int cx, int cy, UINT flags) {
  if (!button) return nullptr;
  button->useScheme = bUseScheme;
  SetWindowFont(button->m_hWnd, hDialogFont);
  return Append(id, kButton, button, cx, cy, flags);
}

// A button without a caption becomes a square with the row's height as its side.
PanelItem* CExtPanelContainer::AddButton(UINT id, const wchar_t* caption, UINT flags) {
  const bool hasCaption = caption && *caption;
  const int cx = hasCaption ? TextWidth(caption) + 30 : nRowHeight;
  auto* button = new CThemeButton();
  button->useScheme = bUseScheme;
  if (!button->Create(this, hasCaption ? caption : L"", RECT{0, 0, cx, nRowHeight}, id, FALSE)) {
    delete button;
    return nullptr;
  }
  return AddButtonItem(button, id, cx, nRowHeight, flags);
}

PanelItem* CExtPanelContainer::AddButtonFromString(UINT id, UINT stringId, UINT flags) {
  CString caption;
  if (stringId) caption.LoadStringW(AfxGetResourceHandle(), stringId);
  return AddButton(id, caption.GetString(), flags);
}

// An icon of -1 means none, and the button is then sized by the row height instead of 22. The tip
// doubles as the window text given to Create.
PanelItem* CExtPanelContainer::AddIconButton(UINT id, const wchar_t* tip, int icon, UINT flags) {
  const int size = icon != -1 ? 22 : nRowHeight;
  auto* button = new CThemeButton();
  button->useScheme = bUseScheme;
  button->hasTooltip = tip && *tip;
  if (!button->Create(this, tip ? tip : L"", RECT{0, 0, size, size}, id, FALSE)) {
    delete button;
    return nullptr;
  }
  if (icon != -1) button->SetIcon(icon, bUseScheme);
  return AddButtonItem(button, id, size, size, flags);
}

// The height follows the number of lines: with a font height of 16, three lines take 3 * 16 + 4 =
// 52. Only an editable field becomes a tab stop.
PanelItem* CExtPanelContainer::AddEdit(UINT id, const wchar_t* label, int lines, BOOL readOnly, UINT flags) {
  auto* edit = new CThemeEdit();
  edit->ownFrame = 1;
  edit->useScheme = bUseScheme;
  DWORD style = WS_CHILD | (lines > 1 ? ES_MULTILINE | ES_AUTOVSCROLL : ES_AUTOHSCROLL);
  if (readOnly) style |= ES_READONLY;
  const int cy = theThemeManager.GetDialogFontHeight() * lines + 4;
  edit->Create(style, RECT{0, 0, 100, cy}, this, id);
  if (readOnly) edit->SetFaceBackground(TRUE);
  SetWindowFont(edit->m_hWnd, hDialogFont);
  PanelItem* item = Append(id, kEdit, edit, 100, cy, flags);
  item->nSpacing = 1;
  item->bTabStop = !readOnly;
  // The tool is registered with an empty text; UpdateItemTip fills it in when the content no
  // longer fits. An edit with id 0 gets no tool.
  if (wndToolTip.m_hWnd && id != 0 && edit->m_hWnd) wndToolTip.AddTool(edit, L"");
  AddLabel(item, label, lines > 1);
  return item;
}

PanelItem* CExtPanelContainer::AddRating(UINT id, const wchar_t* label) {
  auto* rating = new CExtRatingCtrl();
  if (!rating->Create(this, RECT{0, 0, 100, nRowHeight - 2}, 0, id, TRUE, TRUE)) {
    delete rating;
    return nullptr;
  }
  PanelItem* item = Append(id, kRating, rating, 100, nRowHeight - 2, 0x101);
  item->nSpacing = 1;
  AddLabel(item, label, FALSE);
  return item;
}

PanelItem* CExtPanelContainer::AddColorLabel(UINT id, const wchar_t* label) {
  auto* labels = new CExtColorLabelCtrl();
  labels->useScheme = bUseScheme;
  labels->Create(this, RECT{0, 0, 100, nRowHeight - 2}, L"", id, TRUE);
  PanelItem* item = Append(id, kColorLabel, labels, 100, nRowHeight - 2, 0x101);
  item->nSpacing = 1;
  AddLabel(item, label, FALSE);
  return item;
}

// The history's name is kept in strName because ReloadHistories needs it to load the entries
// again.
PanelItem* CExtPanelContainer::AddHistoryCombo(UINT id, const wchar_t* label, const wchar_t* historyName, UINT flags) {
  auto* combo = new CHistoryComboBox();
  if (!combo->Create(WS_CHILD | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_HASSTRINGS, RECT{0, 0, 250, 500}, this, id)) {
    delete combo;
    return nullptr;
  }
  if (historyName && *historyName) combo->LoadHistory(historyName);
  SetWindowFont(combo->m_hWnd, hDialogFont);
  PanelItem* item = Append(id, kHistoryCombo, combo, 250, nRowHeight, flags);
  item->strName = historyName ? historyName : L"";
  item->bTabStop = TRUE;
  AddLabel(item, label, FALSE);
  return item;
}

// The group number rises even without a caption, so the following items are separated from the
// earlier group but have no header and cannot be collapsed.
void CExtPanelContainer::BeginGroup(const wchar_t* caption, const wchar_t* keyPart, BOOL collapsible) {
  ++nGroup;
  if (caption && *caption) AddGroupHeader(caption, keyPart, collapsible);
}

// The expanded state has its own subkey, the container's key plus keyPart, and is loaded only if
// both are non-empty. pContainer is a plain back pointer to this container, which owns the header
// through its item. Headers have id 0, so they cannot be told apart by FindItem.
PanelItem* CExtPanelContainer::AddGroupHeader(const wchar_t* caption, const wchar_t* keyPart, BOOL collapsible) {
  auto* header = new CPanelGroupHeader();
  header->bUseScheme = bUseScheme;
  header->bCanCollapse = collapsible;
  header->pContainer = this;
  if (!strRegKey.IsEmpty() && keyPart && *keyPart) {
    header->strRegKey = strRegKey + L"\\" + keyPart;
    header->bExpanded = KbaLoadRegBOOLW(header->strRegKey.GetString(), L"bExpanded", TRUE, 0);
  }
  header->Create(this, caption, RECT{0, 0, 100, nRowHeight + 2});
  PanelItem* item = Append(0, kGroupHeader, header, 100, nRowHeight + 2, 0x102);
  item->nSpacing = 2;
  item->strName = keyPart ? keyPart : L"";
  return item;
}

// The item starts as not shown, so the layout skips it until something sets bShown, for example
// SetItemChanged with mode 1 followed by RecalcLayout. Without a container key or keyPart the
// histogram gets an empty key and reads no settings.
PanelItem* CExtPanelContainer::AddHistogram(UINT id, const wchar_t* keyPart) {
  auto* histogram = new CExtPanelHistogram();
  histogram->bUseScheme = bUseScheme;
  CString key;
  if (!strRegKey.IsEmpty() && keyPart && *keyPart) key = strRegKey + L"\\" + keyPart;
  if (!histogram->Create(this, id, key.GetString())) {
    delete histogram;
    return nullptr;
  }
  PanelItem* item = Append(id, kHistogram, histogram, 300, 113, 0x102);
  item->nSpacing = 2;
  item->bShown = FALSE;
  return item;
}

// The start value applies only if the registry holds no text under valueName. The value is stored
// as text so that it can have a fraction: with a start of 1 and a stored "0.5" the slider begins
// at 0.5. Text that is not a number gives 0, not the start value.
PanelItem* CExtPanelContainer::AddSlider(UINT id, float minimum, float maximum, float step, const wchar_t* format,
                                         float start, const wchar_t* valueName, const wchar_t* label, UINT sliderFlags) {
  auto* slider = new CThemeSlider();
  slider->useScheme = bUseScheme;
  const RECT place{0, 0, 100, nRowHeight};
  if (!slider->Create(this, &place, id, minimum, maximum, step, CString(format ? format : L""), sliderFlags)) {
    delete slider;
    return nullptr;
  }
  PanelItem* item = Append(id, kSlider, slider, 100, nRowHeight, 0x101);
  item->strName = valueName ? valueName : L"";
  item->bTabStop = TRUE;
  float value = start;
  if (!item->strName.IsEmpty()) {
    wchar_t* stored = KbaLoadRegStringW(strRegKey.GetString(), item->strName.GetString(), nullptr, 0);
    if (stored && *stored) value = std::wcstof(stored, nullptr);
    KbaFreeLoadedStringW(stored);
  }
  slider->SetValue(value, FALSE);
  AddLabel(item, label, FALSE);
  return item;
}

// The window must already exist, since its current outer size becomes the item's size. Its object
// has to outlive its use in the list, which keeps a bare pointer to it; only the label made here
// belongs to the container.
PanelItem* CExtPanelContainer::AddWindow(CWnd* window, UINT id, const wchar_t* label) {
  if (!window || !window->m_hWnd) return nullptr;
  RECT size{};
  window->GetWindowRect(&size);
  // Kind 0: the caller keeps the window object.
  PanelItem* item = Append(id, 0, window, size.right - size.left, size.bottom - size.top, 0x105);
  AddLabel(item, label, FALSE);
  return item;
}

// Returns the first item with the id, so with duplicate ids the later ones cannot be reached this
// way.
PanelItem* CExtPanelContainer::FindItem(UINT id) const {
  for (const auto& item : items) {
    if (item->nId == id) return item.get();
  }
  return nullptr;
}

CWnd* CExtPanelContainer::GetItemWnd(UINT id) const {
  const PanelItem* item = FindItem(id);
  return item ? item->pControl : nullptr;
}

// An index out of range gives null, which lets Forward pass on the -1 that FindItemByWnd returns
// for an unknown window.
PanelItem* CExtPanelContainer::GetItem(int index) const {
  return index >= 0 && index < GetItemCount() ? items[static_cast<size_t>(index)].get() : nullptr;
}

CExtPanelHistogram* CExtPanelContainer::GetHistogram(UINT id) const {
  const PanelItem* item = FindItem(id);
  return item && item->nKind == kHistogram ? ControlOf<CExtPanelHistogram>(item) : nullptr;
}

// Also decides whether the item is shown: mode 0 hides it, mode 1 shows it, and any other mode
// shows it only for a non-empty text. The change becomes visible with the next RecalcLayout, which
// the caller has to start.
void CExtPanelContainer::SetItemText(UINT id, const wchar_t* text) {
  PanelItem* item = FindItem(id);
  if (!item) return;
  const wchar_t* value = text ? text : L"";
  item->bShown = item->nShowMode == 0 ? FALSE : item->nShowMode == 1 ? TRUE : *value != 0;
  // Setting an edit's text can send EN_CHANGE back at once. While this flag is set Forward drops
  // such commands, so the target hears of the user's changes and not of the program's own. That
  // also skips Forward's tip update, hence the direct call below.
  bSettingText = TRUE;
  if (item->nKind == kEdit && item->hWnd) {
    ::SetWindowTextW(item->hWnd, value);
    UpdateItemTip(*item);
  } else if (auto* labels = ControlOf<CExtColorLabelCtrl>(item)) {
    labels->SetValue(value, FALSE);
  } else if (auto* history = ControlOf<CHistoryComboBox>(item)) {
    history->AddToHistory(value, FALSE);
  }
  bSettingText = FALSE;
}

CString CExtPanelContainer::GetItemText(UINT id) const {
  const PanelItem* item = FindItem(id);
  if (!item) return CString();
  if (item->nKind == kEdit || item->nKind == kDateTime || item->nKind == kHistoryCombo) {
    CString text;
    if (item->pControl && item->hWnd) item->pControl->GetWindowText(text);
    return text;
  }
  if (const auto* labels = ControlOf<CExtColorLabelCtrl>(item)) return labels->GetValue();
  return CString();
}

// Under the automatic show mode -1 stands for no value and hides the item; 0 counts as a value. As
// in SetItemText, the layout is not redone here.
void CExtPanelContainer::SetItemValue(UINT id, int value) {
  PanelItem* item = FindItem(id);
  if (!item) return;
  item->bShown = item->nShowMode == 0 ? FALSE : item->nShowMode == 1 ? TRUE : value != -1;
  switch (item->nKind) {
    case kSlider:
      if (auto* slider = ControlOf<CThemeSlider>(item)) slider->SetValue(static_cast<float>(value), FALSE);
      break;
    // A value of -1 clears the selection. CB_SETCURSEL sends no CBN_SELCHANGE, so the target is
    // not told.
    case kCombo: ::SendMessageW(item->hWnd, CB_SETCURSEL, static_cast<WPARAM>(value), 0); break;
    case kCheckBox:
      if (auto* box = ControlOf<CThemeCheckBox>(item)) box->SetCheck(value ? 1 : 0);
      break;
    case kRating:
      if (auto* rating = ControlOf<CExtRatingCtrl>(item)) rating->SetRating(value);
      break;
    // Looks for the first entry whose item data equals the value. If none does, entry 0 is
    // selected: with data 10, 20, 30 a value of 20 selects index 1 and a value of 25 selects index
    // 0.
    case kDataCombo: {
      const int count = static_cast<int>(::SendMessageW(item->hWnd, CB_GETCOUNT, 0, 0));
      int found = 0;
      for (int i = 0; i < count; ++i) {
        if (static_cast<int>(::SendMessageW(item->hWnd, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == value) {
          found = i;
          break;
        }
      }
      ::SendMessageW(item->hWnd, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
      break;
    }
    default: break;
  }
}

// FALSE means that the item is missing or its kind has no whole-number value, and the output is
// then left untouched. A slider's value is rounded to the nearest integer with halves away from
// zero, so 2.5 gives 3; GetItemFloat keeps the fraction.
BOOL CExtPanelContainer::GetItemValue(UINT id, int* value) const {
  const PanelItem* item = FindItem(id);
  if (!item || !value) return FALSE;
  switch (item->nKind) {
    case kSlider: {
      const auto* slider = ControlOf<CThemeSlider>(item);
      if (!slider) return FALSE;
      *value = static_cast<int>(std::lround(slider->GetValue()));
      return TRUE;
    }
    case kCombo: *value = static_cast<int>(::SendMessageW(item->hWnd, CB_GETCURSEL, 0, 0)); return TRUE;
    case kCheckBox: {
      const auto* box = ControlOf<CThemeCheckBox>(item);
      if (!box) return FALSE;
      *value = box->GetCheck();
      return TRUE;
    }
    case kRating: {
      const auto* rating = ControlOf<CExtRatingCtrl>(item);
      if (!rating) return FALSE;
      *value = rating->GetRating();
      return TRUE;
    }
    // With nothing selected the result is 0, which cannot be told from an entry whose data is 0. A
    // plain combo box returns -1 in that case.
    case kDataCombo: {
      const LRESULT selected = ::SendMessageW(item->hWnd, CB_GETCURSEL, 0, 0);
      *value = selected < 0
                   ? 0
                   : static_cast<int>(::SendMessageW(item->hWnd, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
      return TRUE;
    }
    default: return FALSE;
  }
}

void CExtPanelContainer::SetItemFloat(UINT id, float value) {
  if (auto* slider = ControlOf<CThemeSlider>(FindItem(id))) slider->SetValue(value, FALSE);
}

BOOL CExtPanelContainer::GetItemFloat(UINT id, float* value) const {
  const auto* slider = ControlOf<CThemeSlider>(FindItem(id));
  if (!slider || !value) return FALSE;
  *value = slider->GetValue();
  return TRUE;
}

// The count is cut to the slider's fixed array size before copying. lowerStops, when given, must
// hold at least as many entries as are copied from stops, since both use the same count. Fewer
// than two stops turn the gradient off, as do null stops.
void CExtPanelContainer::SetItemGradient(UINT id, const ThemeSliderStop* stops, int count,
                                         const ThemeSliderStop* lowerStops) {
  auto* slider = ControlOf<CThemeSlider>(FindItem(id));
  if (!slider) return;
  count = std::min(count, CThemeSlider::kMaxStops);
  if (!stops || count < 2) {
    slider->stopCount = 0;
    slider->twoTracks = 0;
  } else {
    std::copy(stops, stops + count, slider->upperStops);
    if (lowerStops) std::copy(lowerStops, lowerStops + count, slider->lowerStops);
    slider->stopCount = count;
    slider->twoTracks = lowerStops ? 1 : 0;
  }
  if (slider->m_hWnd) slider->Invalidate();
}

// FALSE also covers a picker that holds no date, for which DTM_GETSYSTEMTIME answers GDT_NONE
// instead of GDT_VALID.
BOOL CExtPanelContainer::GetItemTime(UINT id, SYSTEMTIME* time) const {
  const PanelItem* item = FindItem(id);
  if (!item || item->nKind != kDateTime || !time) return FALSE;
  return ::SendMessageW(item->hWnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(time)) == GDT_VALID;
}

void CExtPanelContainer::EnableItem(UINT id, BOOL enable) {
  const PanelItem* item = FindItem(id);
  if (!item) return;
  if (item->hWnd) ::EnableWindow(item->hWnd, enable);
  if (item->pLabel && item->pLabel->m_hWnd) item->pLabel->EnableWindow(enable);
}

// An edit stays enabled, so its text can still be selected and copied; its background changes and
// its frame is repainted to match. Rating and colour label controls are disabled instead. Other
// kinds are left alone.
void CExtPanelContainer::SetItemReadOnly(UINT id, BOOL readOnly) {
  const PanelItem* item = FindItem(id);
  if (!item || !item->hWnd) return;
  if (auto* edit = ControlOf<CThemeEdit>(item)) {
    edit->SetFaceBackground(readOnly);
    ::SendMessageW(item->hWnd, EM_SETREADONLY, readOnly, 0);
    ::SendMessageW(item->hWnd, WM_NCPAINT, 1, 0);
  } else if (item->nKind == kRating || item->nKind == kColorLabel) {
    ::EnableWindow(item->hWnd, !readOnly);
  }
}

// Sets the rule by which an item is shown: 0 never, 1 always, anything else by its content. For
// the content rule, bShown is worked out at once for edits, colour labels and ratings; other kinds
// keep their present state until a setter runs. The caller redoes the layout.
void CExtPanelContainer::SetItemChanged(UINT id, int mode) {
  PanelItem* item = FindItem(id);
  if (!item) return;
  item->nShowMode = mode;
  if (mode == 0 || mode == 1) {
    item->bShown = mode == 1;
  } else if (item->nKind == kEdit || item->nKind == kColorLabel) {
    item->bShown = !GetItemText(id).IsEmpty();
  } else if (item->nKind == kRating) {
    int value = -1;
    item->bShown = GetItemValue(id, &value) && value != -1;
  }
}

void CExtPanelContainer::SaveHistories() {
  for (const auto& item : items) {
    if (auto* history = ControlOf<CHistoryComboBox>(item.get())) history->SaveHistory();
  }
}

// Each box is emptied first, so entries are not doubled. Boxes without a history name are skipped
// and keep their content, because there is nothing to load them from.
void CExtPanelContainer::ReloadHistories() {
  for (const auto& item : items) {
    auto* history = ControlOf<CHistoryComboBox>(item.get());
    if (!history || item->strName.IsEmpty()) continue;
    history->ResetContent();
    history->LoadHistory(item->strName.GetString());
  }
}

// A header is shown if at least one item of its group has bShown set, whether or not the group is
// expanded; otherwise a collapsed group would lose the header needed to open it again. Other items
// also need their group's header, if there is one, to be expanded. Both searches rely on a group's
// items following its header without a break.
BOOL CExtPanelContainer::IsItemShown(const PanelItem* item, int index) const {
  if (!item) return FALSE;
  if (item->nKind == kGroupHeader) {
    for (int i = index + 1; i < GetItemCount() && items[static_cast<size_t>(i)]->nGroup == item->nGroup; ++i) {
      if (items[static_cast<size_t>(i)]->bShown) return TRUE;
    }
    return FALSE;
  }
  for (int i = index - 1; i >= 0; --i) {
    const PanelItem* other = items[static_cast<size_t>(i)].get();
    if (other->nKind != kGroupHeader || other->nGroup != item->nGroup) continue;
    const auto* header = ControlOf<CPanelGroupHeader>(other);
    if (header && !header->bExpanded) return FALSE;
    break;
  }
  return item->bShown;
}

// Places one item and moves the cursor x, y on: to the right within a row, or back to 4 and down
// after an item that ends its row. The spacing is left out after the last item of the list.
void CExtPanelContainer::PlaceItem(int index, int width, int* x, int* y) {
  const PanelItem& item = *items[static_cast<size_t>(index)];
  const bool endsRow = (item.nFlags & PanelItem::kEndsRow) != 0;
  // An item has a row to itself when it ends the row and the item before it, if any, ended one
  // too.
  const bool alone =
      endsRow && (index == 0 || (items[static_cast<size_t>(index) - 1]->nFlags & PanelItem::kEndsRow) != 0);
  const HWND label = item.pLabel ? item.pLabel->m_hWnd : nullptr;
  int left = *x + kLabelGap, w = 0, controlWidth = 0;
  if (alone) {
    // 131 is the 123 of the label column plus a margin of 4 on both sides. In a client area 400
    // wide the control starts at 4 + 123 = 127 and is 269 wide, so it ends at 396. A full-width
    // item without a label runs from 4 to 396.
    w = width - 131;
    if ((item.nFlags & PanelItem::kFullWidth) && !label) {
      left = *x;
      w = width - 8;
    }
    controlWidth = w;
  } else {
    w = item.cx;
    if (!(item.nFlags & PanelItem::kKeepWidth)) {
      // The item takes what the rest of its row leaves.
      w = width - 8;
      // Takes off the width and gap of each later item up to the one that ends the row. With a
      // client width of 400 and one following button of width 80, w is 392 - 83 = 309. A labelled
      // control is then 309 - 123 = 186 wide, the button starts at 4 + 309 + 3 = 316 and ends at
      // 396.
      for (int j = index + 1; j < GetItemCount(); ++j) {
        w -= items[static_cast<size_t>(j)]->cx + 3;
        if (items[static_cast<size_t>(j)]->nFlags & PanelItem::kEndsRow) break;
      }
    }
    controlWidth = w - kLabelGap;
    // In a shared row an unlabelled control moves left into the label's space. A check box does
    // not, and so lines up with the controls that have labels.
    if (!label && item.nKind != kCheckBox) {
      left = *x;
      controlWidth = w;
    }
  }
  if (label) {
    ::SetWindowPos(label, nullptr, *x, *y, kLabelWidth, item.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  if (item.hWnd) {
    ::SetWindowPos(item.hWnd, nullptr, left, *y, controlWidth, item.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  if (!endsRow) {
    *x += w + 3;
    return;
  }
  *x = 4;
  *y += item.cy + (index == GetItemCount() - 1 ? 0 : item.nSpacing);
}

// Computes nHeight and positions the children but does not resize the container itself; whoever
// owns it applies the height. It has to run again after any change of bShown, of a header's state
// or of the item list. WM_SIZE runs it as well.
void CExtPanelContainer::RecalcLayout() {
  if (!m_hWnd) return;
  // The image is drawn 3 pixels from the top and 3 stay free below it, so an image 40 high gives a
  // height of 46. The items are not placed in this mode.
  if (hHeaderImage) {
    nHeight = static_cast<int>(KIMHeight(hHeaderImage)) + 6;
    return;
  }
  nHeight = 0;
  if (items.empty()) return;
  RECT client{};
  GetClientRect(&client);
  // Drawing is off while the children move, so they do not flicker one by one. The redraw at the
  // end, with erase and all children, is needed because nothing was painted in between.
  SendMessage(WM_SETREDRAW, FALSE);
  int x = 4, y = 4;
  for (int i = 0; i < GetItemCount(); ++i) {
    PanelItem& item = *items[static_cast<size_t>(i)];
    UpdateItemTip(item);
    if (!IsItemShown(&item, i)) {
      if (item.hWnd) ::ShowWindow(item.hWnd, SW_HIDE);
      if (item.pLabel && item.pLabel->m_hWnd) item.pLabel->ShowWindow(SW_HIDE);
      continue;
    }
    PlaceItem(i, client.right, &x, &y);
  }
  // If y is still 4, no row was completed and the panel has no height. A single row 20 high leaves
  // y at 24 and gives a height of 28.
  nHeight = y == 4 ? 0 : y + 4;
  SendMessage(WM_SETREDRAW, TRUE);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Also matches windows inside a control, because the focus lies there and not in the item's own
// window: a slider's edit and spin windows, and the edit part of a history box. Returns the item's
// index, or -1.
int CExtPanelContainer::FindItemByWnd(HWND window) const {
  if (!window) return -1;
  for (int i = 0; i < GetItemCount(); ++i) {
    const PanelItem* item = items[static_cast<size_t>(i)].get();
    if (item->hWnd == window) return i;
    if (const auto* slider = ControlOf<CThemeSlider>(item)) {
      if (slider->GetEditWindow() == window || slider->GetSpinWindow() == window) return i;
    }
    if (const auto* history = ControlOf<CHistoryComboBox>(item)) {
      COMBOBOXINFO info{};
      info.cbSize = sizeof(info);
      if (history->GetComboBoxInfo(&info) && info.hwndItem == window) return i;
    }
  }
  return -1;
}

// Searches from the given window's item towards one end of the list and does not wrap around.
// Without a window it starts outside the list, at -1 or at the count, so the first or the last
// item is tried first. A window that belongs to no item gives null. Items that are hidden,
// collapsed, disabled or no tab stop are passed over.
PanelItem* CExtPanelContainer::NextTabItem(HWND window, BOOL backward) const {
  const int count = GetItemCount();
  const int step = backward ? -1 : 1;
  int start = backward ? count : -1;
  int steps = count;
  if (window) {
    start = FindItemByWnd(window);
    if (start < 0) return nullptr;
    steps = backward ? start : count - 1 - start;
  }
  for (int n = 1; n <= steps; ++n) {
    const int i = start + n * step;
    PanelItem* item = items[static_cast<size_t>(i)].get();
    if (item->bTabStop && IsItemShown(item, i) && item->hWnd && ::IsWindowEnabled(item->hWnd)) return item;
  }
  return nullptr;
}

// The focus goes to the part that takes typing: a slider's edit window, or the edit inside a
// history box. Text in edits and history boxes is selected whole, so that typing replaces it.
BOOL CExtPanelContainer::FocusNextItem(HWND window, BOOL backward) {
  const PanelItem* item = NextTabItem(window, backward);
  if (!item) return FALSE;
  if (const auto* slider = ControlOf<CThemeSlider>(item)) {
    ::SetFocus(slider->GetEditWindow());
  } else if (item->nKind == kEdit) {
    ::SetFocus(item->hWnd);
    ::SendMessageW(item->hWnd, EM_SETSEL, 0, -1);
    ::SendMessageW(item->hWnd, EM_SCROLLCARET, 0, 0);
  } else if (auto* history = ControlOf<CHistoryComboBox>(item)) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    ::SetFocus(history->GetComboBoxInfo(&info) && info.hwndItem ? info.hwndItem : item->hWnd);
    ::SendMessageW(item->hWnd, CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
  } else {
    ::SetFocus(item->hWnd);
  }
  return TRUE;
}

// Takes ownership: the previous image is deleted, unless the same handle is passed again, and the
// destructor deletes the last one. The height changes only with the next RecalcLayout.
void CExtPanelContainer::SetHeaderImage(HIMAGE image) {
  if (hHeaderImage && hHeaderImage != image) KIMDeleteImage(hHeaderImage);
  hHeaderImage = image;
}

// Shows the full text as a tip only while the edit cuts it off, limited to 1024 characters.
// Otherwise the tip text is emptied, which keeps the tooltip from appearing.
void CExtPanelContainer::UpdateItemTip(const PanelItem& item) {
  if (item.nKind != kEdit || !wndToolTip.m_hWnd || !item.pControl || !item.hWnd) return;
  CString text;
  if (IsEditTextClipped(item.pControl)) {
    item.pControl->GetWindowText(text);
    text = text.Left(kMaxTipText);
  }
  wndToolTip.UpdateTipText(text.GetString(), item.pControl);
}

// An explicitly set window comes first, then the container's owner, then its parent.
HWND CExtPanelContainer::NotifyTarget() const {
  if (hWndNotify) return hWndNotify;
  const HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  return owner ? owner : ::GetParent(m_hWnd);
}

// TRUE means the message is finished and *result is its answer; FALSE lets WindowProc go on to the
// base class, even for commands that were passed on. WM_NOTIFY is sent, not posted, because its
// data belongs to the sender only during the call and the target's answer has to go back.
BOOL CExtPanelContainer::Forward(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const HWND target = NotifyTarget();
  if (message == WM_NOTIFY) {
    *result = ::SendMessageW(target, WM_NOTIFY, wParam, lParam);
    return TRUE;
  }
  // Both controls report through messages of their own. The target gets them as an ordinary
  // EN_CHANGE command with the control's id, so it can treat them like edits.
  if (message == WM_EXT_RATINGPICKED || message == WM_EXT_COLORLABEL) {
    ::SendMessageW(target, WM_COMMAND, MAKEWPARAM(LOWORD(wParam), EN_CHANGE), lParam);
    *result = 0;
    return TRUE;
  }
  // Commands without a control handle come from menus or accelerators and are not passed on;
  // neither are those caused by SetItemText.
  if (message != WM_COMMAND || !lParam || bSettingText) return FALSE;
  const HWND child = reinterpret_cast<HWND>(lParam);
  CWnd* control = CWnd::FromHandlePermanent(child);
  const UINT code = HIWORD(wParam);
  // Selections and clicks are posted, so the target acts on them after the control has finished
  // handling its own message. Edit, spin and slider changes further down are sent, so the target
  // sees each one at once. A child that has no permanent CWnd object matches none of the classes
  // and is not reported.
  if (dynamic_cast<CComboBox*>(control)) {
    if (code == CBN_SELCHANGE || code == CBN_SELENDOK) ::PostMessageW(target, WM_COMMAND, wParam, lParam);
  } else if (dynamic_cast<CThemeToolBarButton*>(control) || dynamic_cast<CThemeButton*>(control) ||
             dynamic_cast<CThemeCheckBox*>(control)) {
    if (code != BN_CLICKED) return FALSE;
    // A check box hands the keyboard back to the window that works with the panel.
    if (dynamic_cast<CThemeCheckBox*>(control)) {
      const HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
      ::SetFocus(owner ? owner : ::GetParent(m_hWnd));
    }
    ::PostMessageW(target, WM_COMMAND, wParam, lParam);
  } else if (dynamic_cast<CThemeSpin*>(control) || dynamic_cast<CThemeEdit*>(control) ||
             dynamic_cast<CThemeSlider*>(control)) {
    if (code != EN_CHANGE) return FALSE;
    const int index = FindItemByWnd(child);
    if (const PanelItem* item = GetItem(index)) UpdateItemTip(*item);
    ::SendMessageW(target, WM_COMMAND, wParam, lParam);
  }
  return FALSE;
}

// The optional frame has a left, a right and a bottom line but none at the top.
void CExtPanelContainer::EraseBackground(HDC dc) {
  RECT client{};
  GetClientRect(&client);
  const ColorScheme& s = *theThemeManager.GetColorScheme(bUseScheme);
  FillSolidRect(dc, RECT{client.left, client.top, client.right + 1, client.bottom + 1}, s.clrFace);
  if (!bDrawFrame) return;
  DrawSolidLine(dc, client.left, client.bottom - 1, client.right, client.bottom - 1, s.clrShadow);
  DrawSolidLine(dc, client.left, client.top, client.left, client.bottom, s.clrShadow);
  DrawSolidLine(dc, client.right - 1, client.top, client.right - 1, client.bottom, s.clrShadow);
}

// Labels are always deleted, controls only if their kind is not 0, since windows added by
// AddWindow belong to the caller. Item pointers handed out earlier are invalid afterwards. A
// second call finds an empty list and does nothing.
void CExtPanelContainer::DestroyItems() {
  for (auto& item : items) {
    delete item->pLabel;
    if (item->nKind != 0) delete item->pControl;
  }
  items.clear();
}

// Tab moves the focus forward, Shift+Tab backward. The key is consumed even if there is no further
// item, so the focus then stays where it is. Mouse messages go to the tooltip window only if the
// base class has not handled them.
BOOL CExtPanelContainer::PreTranslateMessage(MSG* msg) {
  if (bHandleTab && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
    FocusNextItem(::GetFocus(), GetKeyState(VK_SHIFT) < 0);
    return TRUE;
  }
  if (CWnd::PreTranslateMessage(msg)) return TRUE;
  if (bToolTips && wndToolTip.m_hWnd && msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST) {
    wndToolTip.RelayEvent(msg);
    wndToolTip.Activate(TRUE);
  }
  return FALSE;
}

LRESULT CExtPanelContainer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: EraseBackground(reinterpret_cast<HDC>(wParam)); return TRUE;
    case WM_PRINTCLIENT: EraseBackground(reinterpret_cast<HDC>(wParam)); break;
    case WM_SIZE: RecalcLayout(); break;
    // The settings are saved here, while the window still exists, whatever caused it to close.
    case WM_DESTROY:
      if (!strRegKey.IsEmpty()) {
        KbaSaveRegIntW(strRegKey.GetString(), L"Expanded", bExpanded, 0);
        KbaSaveRegIntW(strRegKey.GetString(), L"Visible", bVisible, 0);
      }
      wndToolTip.DestroyWindow();
      break;
    case WM_NCDESTROY: {
      // The item windows are gone with the container's own; their objects follow.
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      DestroyItems();
      return result;
    }
    default: break;
  }
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) {
        if (!hHeaderImage) return;
        RECT client{};
        GetClientRect(&client);
        const int w = static_cast<int>(KIMWidth(hHeaderImage)), h = static_cast<int>(KIMHeight(hHeaderImage));
        // Centres the image horizontally: an image 100 wide in a client area of 300 starts at 100.
        // One that is 400 wide starts at -50 and is cut off equally on both sides.
        RECT place{(client.right - w) / 2, 3, (client.right - w) / 2 + w, 3 + h};
        KIMBitBlt(dc, &place, hHeaderImage, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
      })) {
    return 0;
  }
  LRESULT result = 0;
  if (bForward && Forward(message, wParam, lParam, &result)) return result;
  return CWnd::WindowProc(message, wParam, lParam);
}
