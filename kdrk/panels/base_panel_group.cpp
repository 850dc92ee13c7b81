// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/panels/base_panel_group.h"

#include <algorithm>
#include <cmath>

#include "klu/controls/lists/ext_list_ctrl.h"
#include "klu/controls/panels/panel_list.h"
#include "klu/controls/themed/theme_button.h"
#include "klu/controls/themed/theme_slider.h"
#include "platform/shell/idlist.h"
#include "platform/shell/namespace.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/folder_browser.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace kdrk {

// Moves develop values between a panel's controls and the settings record, in both directions. A
// control's notification enters through WindowProc, OnControl looks its id up in the bound table,
// and one of the four Set...Param methods writes the value. Loading and resetting walk the same
// table the other way and put values into the controls. The table is filled by Bind calls, so a
// panel has to bind its controls before a load can reach them. The settings pointer and the
// suppress count decide in one place whether a write gets through.
void CBasePanelGroup::OnGroupCheck(BOOL on) {
  if (!group_param_) return;
  UpdateEnabling();
  SetIntParam(group_param_, on, TRUE);
}

void CBasePanelGroup::OnGroupReset() {
  if (!reset_param_) return;
  CParamLib defaults;
  // The defaults go into a local record, so the open photo's settings change only through the
  // writes made below.
  defaults.LoadDefaults(kAllGroups);
  for (const Bound& bound : bound_) {
    switch (bound.kind) {
      case BoundKind::kFloatSlider: ApplyDefaultFloat(defaults, bound.id); break;
      case BoundKind::kIntSlider:
      case BoundKind::kList:
      case BoundKind::kCheck: ApplyDefaultInt(defaults, bound.id); break;
      case BoundKind::kText: ApplyDefaultString(defaults, bound.id); break;
    }
  }
  ResetUnbound(defaults);
  // Must stay last: the writes above pass FALSE for notify, so whoever hears this one finds the
  // defaults already in the record.
  SetIntParam(reset_param_, 0, TRUE);
}

void CBasePanelGroup::LoadFromSettings(CParamLib* settings, int /*flags*/) {
  if (!settings) return;
  if (group_param_) SetGroupState(settings->GetValue(group_param_) != 0);
  // The group state and the support flags are both read before UpdateEnabling, which combines
  // them. In another order the controls would be enabled by the values of the previous load.
  ReadSupport(*settings);
  UpdateEnabling();
  ShowBoundValues(*settings);
}

void CBasePanelGroup::OnSettingChanged(CParamLib* /*settings*/, UINT /*id*/) {}
void CBasePanelGroup::OnToolState(CParamLib* /*settings*/, UINT /*code*/, int /*value*/) {}
void CBasePanelGroup::OnImageDeveloped(HIMAGE /*image*/) {}

BOOL CBasePanelGroup::Create(CExtPanelCtrl* parent, CParamLib* settings, UINT title_id, const wchar_t* registry_key,
                             BOOL has_check, BOOL has_reset) {
  PanelEntry entry;
  entry.strCaption = LoadText(title_id).c_str();
  settings_ = settings;
  settings_key_ = settings ? settings->RegistryKey() : std::wstring();
  // The panel starts at least 100 wide: a list with a client width of 60 gives 100, one of 300
  // gives 300.
  RECT place{0, 0, 100, 100};
  if (parent && parent->m_hWnd) {
    RECT client{};
    parent->GetClientRect(&client);
    place.right = std::max(100L, static_cast<long>(client.right));
  }
  // A failed window ends here, before AddPanel, so the list never receives an entry for a panel
  // without a window.
  if (!CExtPanelContainer::Create(parent, place, 0, registry_key, has_check, has_reset)) return FALSE;
  CreateControls(settings);
  RecalcLayout();
  bForward = FALSE;
  entry.pContainer = this;
  // Read only after CreateControls, because that is where a panel chooses its tab. Taken earlier,
  // it would still be the initial 0, and the colour-shift panel, which sets 1, would land in the
  // wrong group.
  entry.nGroup = tab_;
  if (parent) parent->AddPanel(entry);
  return TRUE;
}

BOOL CBasePanelGroup::SetBlockParam(UINT id, const void* block, int notify) {
  // One FALSE stands for three cases: no record, a suppressed panel, and a write that the record
  // itself answers with 0. The test order also keeps a null record from being called.
  return settings_ && !suppress && settings_->SetBlock(id, block, notify);
}

BOOL CBasePanelGroup::SetStringParam(UINT id, const wchar_t* text, int notify) {
  return settings_ && !suppress && settings_->SetString(id, text, notify);
}

BOOL CBasePanelGroup::SetFloatParam(UINT id, float value, int notify) {
  return settings_ && !suppress && settings_->SetFloat(id, value, notify);
}

BOOL CBasePanelGroup::SetIntParam(UINT id, int value, int notify) {
  return settings_ && !suppress && settings_->SetInt(id, value, notify);
}

void CBasePanelGroup::UpdateEnabling() {
  // Bind stores the support flag as FALSE, so bound controls stay disabled until ReadSupport has
  // run once.
  for (const Bound& bound : bound_) EnableItem(bound.id, GroupOn() && bound.supported);
}

void CBasePanelGroup::SetGroupState(BOOL on) {
  bChecked = on;
  // Without a list the state is kept all the same and only the repaint is left out.
  if (!pPanelCtrl) return;
  for (int i = 0; i < pPanelCtrl->GetPanelCount(); ++i) {
    // The panel does not store its own position in the list, so it finds its header by comparing
    // container pointers.
    if (pPanelCtrl->GetPanel(i)->pContainer == this) pPanelCtrl->RedrawHeader(i);
  }
}

CThemeButton* CBasePanelGroup::FindButton(UINT id) const {
  const PanelItem* item = FindItem(id);
  // The result is null for an unknown id, for an item of another kind and for a control of another
  // class, so callers have to test it.
  return item && item->nKind == kButton ? dynamic_cast<CThemeButton*>(item->pControl) : nullptr;
}

void CBasePanelGroup::SetButtonPressed(UINT id, BOOL on) {
  CThemeButton* button = FindButton(id);
  if (!button) return;
  button->checked = on ? 1 : 0;
  RedrawWnd(button);
}

void CBasePanelGroup::ApplyDefaultFloat(CParamLib& defaults, UINT id) {
  const float value = defaults.GetValue(id);
  SetItemFloat(id, value);
  SetFloatParam(id, value, FALSE);
}

void CBasePanelGroup::ApplyDefaultInt(CParamLib& defaults, UINT id) {
  // The cast cuts toward zero, so a value of 49.9 would become 49. Parameters with fractions
  // belong to the float variant.
  const int value = static_cast<int>(defaults.GetValue(id));
  SetItemValue(id, value);
  SetIntParam(id, value, FALSE);
}

void CBasePanelGroup::ApplyDefaultString(CParamLib& defaults, UINT id) {
  const wchar_t* text = defaults.GetString(id);
  SetItemText(id, text);
  SetStringParam(id, text, FALSE);
}

PanelItem* CBasePanelGroup::AddSliderItem(UINT id, float minimum, float maximum, float step, const wchar_t* format,
                                          float start, UINT label_id) {
  const std::wstring label = LoadText(label_id);
  return AddSlider(id, minimum, maximum, step, format, start, L"", label.c_str(), CThemeSlider::kWithSpin);
}

CComboBox* CBasePanelGroup::AddListItem(UINT id, UINT label_id, BOOL by_item_data, const ListEntries& entries) {
  const std::wstring label = LoadText(label_id);
  CComboBox* list = AddComboBox(id, 100, L"", label.c_str(), by_item_data, 0x101);
  if (!list) return nullptr;
  for (const auto& [text, data] : entries) {
    // The index comes from AddString and not from a counter, because a sorted list may insert the
    // text elsewhere. A negative result means the text was not added, and there is no entry to
    // attach data to.
    const int index = list->AddString(text.c_str());
    if (index >= 0) list->SetItemData(index, static_cast<DWORD_PTR>(data));
  }
  return list;
}

CBasePanelGroup::ListEntries CBasePanelGroup::Entries(std::initializer_list<std::pair<UINT, int>> texts) {
  ListEntries entries;
  for (const auto& [text_id, data] : texts) entries.emplace_back(LoadText(text_id), data);
  return entries;
}

PanelItem* CBasePanelGroup::AddCheckItem(UINT id, UINT caption_id) {
  const std::wstring caption = LoadText(caption_id);
  return AddCheckBox(id, caption.c_str(), FALSE, L"", 0x101);
}

PanelItem* CBasePanelGroup::AddIconButtonItem(UINT id, UINT tip_id, WORD bitmap_id, COLORREF mask) {
  const std::wstring tip = LoadText(tip_id);
  PanelItem* item = AddIconButton(id, tip.c_str(), -1, 0x104);
  if (auto* button = item ? dynamic_cast<CThemeButton*>(item->pControl) : nullptr) {
    button->SetBitmap(bitmap_id, mask, bUseScheme);
  }
  return item;
}

BOOL CBasePanelGroup::OnControl(UINT id, UINT code) {
  const Bound* bound = FindBound(id);
  if (!bound) return FALSE;
  switch (bound->kind) {
    case BoundKind::kFloatSlider: {
      float value = 0;
      if (code != EN_CHANGE) return FALSE;
      // When the control's value cannot be read nothing is written, yet the notification still
      // counts as handled and does not go on to the base class.
      if (GetItemFloat(id, &value)) SetFloatParam(id, value, TRUE);
      return TRUE;
    }
    case BoundKind::kIntSlider:
    case BoundKind::kList:
    case BoundKind::kCheck: {
      // A control reports more than changes, so one code is accepted for each kind. A drop-down
      // list passes with CBN_SELCHANGE, while its CBN_DROPDOWN returns FALSE and WindowProc hands
      // it to the container.
      const UINT wanted = bound->kind == BoundKind::kIntSlider ? EN_CHANGE
                          : bound->kind == BoundKind::kList    ? CBN_SELCHANGE
                                                               : BN_CLICKED;
      int value = 0;
      if (code != wanted) return FALSE;
      if (GetItemValue(id, &value)) SetIntParam(id, value, TRUE);
      return TRUE;
    }
    case BoundKind::kText:
      // A text the panel puts in itself is no change of the user's.
      if (code != EN_CHANGE || bSettingText) return FALSE;
      SetStringParam(id, GetItemText(id).GetString(), TRUE);
      return TRUE;
  }
  return FALSE;
}

BOOL CBasePanelGroup::Supported(UINT id) const {
  const Bound* bound = FindBound(id);
  return bound && bound->supported;
}

void CBasePanelGroup::ReadSupport(CParamLib& settings) {
  // The answers are kept as a snapshot, so switching the group on or off needs no new query. They
  // are as old as the last load.
  for (Bound& bound : bound_) bound.supported = settings.IsParamEnabled(bound.id);
}

void CBasePanelGroup::ShowBoundValues(CParamLib& settings) {
  for (const Bound& bound : bound_) {
    switch (bound.kind) {
      case BoundKind::kFloatSlider:
      // Both slider kinds are shown through the float setter; whole and float values part only
      // when OnControl reads them back.
      case BoundKind::kIntSlider: SetItemFloat(bound.id, settings.GetValue(bound.id)); break;
      case BoundKind::kList:
      case BoundKind::kCheck: SetItemValue(bound.id, static_cast<int>(settings.GetValue(bound.id))); break;
      case BoundKind::kText: SetItemText(bound.id, settings.GetString(bound.id)); break;
    }
  }
}

std::wstring CBasePanelGroup::LoadText(UINT id) {
  if (!id) return std::wstring();
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text.GetString();
}

namespace {

// The meaning of lParam depends on the message: on BFFM_SELCHANGED it is the item id list of the
// selected folder. The last argument is the path pointer that BrowseForFolder put into its info
// structure. TRUE in the selection message says that this is a path string and not an id list.
int BrowserCallback(HWND browser, UINT message, LPARAM lParam, LPARAM start) {
  if (message == BFFM_INITIALIZED && start) ::SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, start);
  if (message == BFFM_SELCHANGED) {
    wchar_t folder[MAX_PATH] = {};
    if (SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), folder)) {
      ::SendMessageW(browser, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(folder));
    }
  }
  return 0;
}

}  // namespace

BOOL BrowseForFolder(HWND owner, UINT title_id, std::wstring& path) {
  if (path.size() > MAX_PATH) path.resize(MAX_PATH);
  const std::wstring title = CBasePanelGroup::LoadText(title_id);
  // The callback gets a raw pointer to this copy, so it has to live until the dialog returns.
  const std::wstring start = path;
  BROWSEINFOW info{owner,
                   nullptr,
                   nullptr,
                   title.c_str(),
                   BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT | BIF_USENEWUI,
                   BrowserCallback,
                   reinterpret_cast<LPARAM>(start.c_str()),
                   0};
  const PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return FALSE;
  wchar_t folder[MAX_PATH + 1] = {};
  const BOOL has_path = SHGetPathFromIDListW(chosen, folder);
  // The shell hands the id list over to the caller, so it is freed here, after the path has been
  // taken from it.
  ILFree(chosen);
  path = has_path ? folder : L"";
  return has_path && *folder;
}

const CBasePanelGroup::Bound* CBasePanelGroup::FindBound(UINT id) const {
  // If an id were bound twice, the first binding would win. The returned pointer refers into the
  // vector, so a later Bind can invalidate it.
  const auto found = std::find_if(bound_.begin(), bound_.end(), [id](const Bound& bound) { return bound.id == id; });
  return found == bound_.end() ? nullptr : &*found;
}

LRESULT CBasePanelGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A nonzero lParam marks a command sent by a control; those of menus and accelerators have 0 and
  // go to the container.
  if (message == WM_COMMAND && lParam) {
    if (OnControl(LOWORD(wParam), HIWORD(wParam))) return 0;
  } else if (message == WM_KLU_CHANGESCHEDULED) {
    // This uses the ordinary write, so a nonzero suppress count drops the report as it drops a
    // value.
    SetIntParam(kActionSliderHolds, static_cast<int>(wParam), TRUE);
    return 0;
  }
  return CExtPanelContainer::WindowProc(message, wParam, lParam);
}

void FlushPendingChanges(CWnd* panel) {
  if (!panel || !panel->m_hWnd) return;
  ::EnumChildWindows(
      panel->m_hWnd,
      [](HWND child, LPARAM) -> BOOL {
        ::SendMessageW(child, WM_KLU_DISPATCHCHANGES, 0, 0);
        // TRUE keeps the enumeration going, which also covers nested children. SendMessageW
        // returns after the child has handled the message, so the flush is finished when this
        // function ends.
        return TRUE;
      },
      0);
}

}  // namespace kdrk
