// SPDX-License-Identifier: GPL-3.0-or-later
// The tool bar's item values in the registry, and the enable and check states its owner's
// update handlers give its items.
#include <cmath>

#include "kba/registry.h"
#include "klu/browser/buttons/combo_button.h"
#include "klu/controls/bars/ext_tool_bar.h"
#include "klu/controls/ext_color_button.h"
#include "klu/controls/panels/rating_ctrl.h"
#include "klu/controls/themed/theme_check_box.h"
#include "klu/controls/themed/theme_slider.h"
#include "klu/controls/themed/theme_spin.h"
#include "klu/controls/themed/theme_tool_bar_button.h"
#include "klu/controls/values/color_label_ctrl.h"
#include "platform/ui/user.h"

namespace {

int SpinValue(CThemeSpin* spin) { return static_cast<int>(std::trunc(spin->GetValueFromEdit())); }

}  // namespace

void CExtToolBarCtrl::SaveItemValues() const {
  const wchar_t* key = registryKey.GetString();
  for (const auto& item : aItems) {
    if (item->valueName.IsEmpty() || !item->control) continue;
    const wchar_t* name = item->valueName.GetString();
    switch (item->kind) {
      case TBI_SPIN: KbaSaveRegIntW(key, name, SpinValue(static_cast<CThemeSpin*>(item->control.get())), 0); break;
      case TBI_CHECKBOX:
        KbaSaveRegBOOLW(key, name, static_cast<CThemeCheckBox*>(item->control.get())->GetCheck() == 1, 0);
        break;
      case TBI_COLORBUTTON:
        KbaSaveRegIntW(key, name, static_cast<int>(static_cast<CExtColorButton*>(item->control.get())->GetColor()), 0);
        break;
      case TBI_COMBOBOX:
        KbaSaveRegIntW(key, name, static_cast<int>(::SendMessageW(item->window, CB_GETCURSEL, 0, 0)), 0);
        break;
      default: break;
    }
  }
}

int CExtToolBarCtrl::GetItemValue(int id) const {
  const SExtToolBarItem* item = FindItem(id);
  if (!item || !item->control) return 0;
  switch (item->kind) {
    case TBI_SPIN: return SpinValue(static_cast<CThemeSpin*>(item->control.get()));
    case TBI_CHECKBOX: return static_cast<CThemeCheckBox*>(item->control.get())->GetCheck();
    case TBI_COMBOBOX: return static_cast<int>(::SendMessageW(item->window, CB_GETCURSEL, 0, 0));
    case TBI_SLIDER: return static_cast<int>(std::trunc(static_cast<CThemeSlider*>(item->control.get())->GetValue()));
    default: return 0;
  }
}

void CExtToolBarCtrl::SetItemValue(int id, int value) {
  SExtToolBarItem* item = FindItem(id);
  if (!item || !item->control) return;
  switch (item->kind) {
    case TBI_SPIN: static_cast<CThemeSpin*>(item->control.get())->SetValue(static_cast<float>(value), FALSE, TRUE); break;
    case TBI_CHECKBOX: {
      auto* box = static_cast<CThemeCheckBox*>(item->control.get());
      if (box->GetCheck() == value) break;
      box->SetCheck(value);
      ::RedrawWindow(item->window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      break;
    }
    case TBI_COMBOBOX: ::SendMessageW(item->window, CB_SETCURSEL, static_cast<WPARAM>(value), 0); break;
    case TBI_SLIDER: static_cast<CThemeSlider*>(item->control.get())->SetValue(static_cast<float>(value), FALSE); break;
    case TBI_RATING: static_cast<CExtRatingCtrl*>(item->control.get())->SetRating(value); break;
    default: break;
  }
}

void CExtToolBarCtrl::SetItemValueFloat(int id, float value) {
  if (CThemeSpin* spin = GetSpin(id)) spin->SetValue(value, FALSE, TRUE);
}

void CExtToolBarCtrl::SetItemText(int id, const CString& text) {
  const SExtToolBarItem* item = FindItem(id);
  if (item && item->kind == TBI_COLORLABELS && item->control) {
    static_cast<CExtColorLabelCtrl*>(item->control.get())->SetValue(text.GetString(), TRUE);
  }
}

BOOL CExtToolBarCtrl::GetItemCheck(int id) const {
  const SExtToolBarItem* item = FindItem(id);
  if (!item || !item->control) return FALSE;
  if (item->kind == TBI_BUTTON) return static_cast<CThemeToolBarButton*>(item->control.get())->GetCheck();
  if (item->kind == TBI_CHECKBOX) return static_cast<CThemeCheckBox*>(item->control.get())->GetCheck() == 1;
  return FALSE;
}

void CExtToolBarCtrl::ApplyState(SExtToolBarItem& item, const CExtToolBarCmdUI& state, BOOL checkBoxesFollow) {
  if (!item.control || item.kind == TBI_WINDOW) return;
  const BOOL wasEnabled = ::IsWindowEnabled(item.window);
  if (item.kind == TBI_CHECKBOX && wasEnabled != state.enabled) {
    ::RedrawWindow(item.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
  }
  ::EnableWindow(item.window, state.enabled);
  switch (item.kind) {
    case TBI_BUTTON: static_cast<CThemeToolBarButton*>(item.control.get())->SetCheck(state.check); break;
    case TBI_COMBOBUTTON: {
      auto* button = static_cast<CComboButton*>(item.control.get());
      if (button->GetChecked() != (state.check != 0)) button->SetChecked(state.check);
      break;
    }
    case TBI_CHECKBOX:
      if (checkBoxesFollow) static_cast<CThemeCheckBox*>(item.control.get())->SetCheck(state.check);
      break;
    default: break;
  }
  if (item.label && ::IsWindowEnabled(item.label->m_hWnd) != state.enabled) {
    item.label->Invalidate();
    item.label->EnableWindow(state.enabled);
  }
}

void CExtToolBarCtrl::UpdateCommandStates() {
  const HWND target = OwnerOrParent();
  CWnd* window = target && ::IsWindow(target) ? CWnd::FromHandlePermanent(target) : nullptr;
  for (const SExtToolBarEntry& entry : aEntries) {
    if (entry.group != nGroup || entry.kind == TBI_SEPARATOR) continue;
    CExtToolBarCmdUI state;
    state.m_nID = static_cast<UINT>(entry.id);
    // A command no handler serves stays enabled.
    if (window) state.DoUpdate(window, FALSE);
    SExtToolBarItem* item = FindItem(entry.id);
    if (item) ApplyState(*item, state, bCheckBoxesFollowCommands);
  }
}
