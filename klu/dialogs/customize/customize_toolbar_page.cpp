// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/customize/customize_toolbar_page.h"

#include <algorithm>

#include "klu/dialogs/command_table/command_table.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"

namespace {

// Edits the buttons of one tool bar at a time, moving them between a list of offered commands and
// a list of what the bar shows. An edit changes the current list first, then Apply hands its
// buttons to theToolBarLayouts, and after an add or remove the offered list is rebuilt against the
// new layout. Layouts, visibility and icon size take effect while the page is open. OnInitDialog
// therefore saves the bars under kBackupKey and remembers the icon size before any edit, so that
// OnCancel can go back to them; OnOK stores the changes.
constexpr UINT kModuleWords[CCustomizeToolbarPg::kCustomizableBars] = {31746, 31746, 31742, 31743,
                                                                        31743, 31743, 31750};
constexpr int kIconOnly = 1;
constexpr int kIconAndText = 8;

// A command unknown to the table counts as available, so it is still offered.
bool Available(int command) {
  CommandState state{};
  return !CCommandTable::GetCommandState(command, &state) || state.available;
}

// Every open window's tool bars, and the editors' rebars, take the icon size.
void ApplyIconSize(BOOL large) {
  theToolBarLayouts.Refresh(-1, TRUE, large ? 1 : 0);
  theModuleTabSet.SendToolbarMessage(large ? 1 : 0);
}

// The bars and the windows that show them take the layouts stored under the key; bars
// without a layout there take their defaults.
void LoadAllBars(const wchar_t* key) {
  theToolBarLayouts.Load(-1, key);
  for (int bar = 0; bar < CCustomizeToolbarPg::kCustomizableBars; ++bar) {
    // The flag keeps its value; the call is made so that the windows follow the newly loaded
    // layout.
    theToolBarLayouts.SetVisible(bar, theToolBarLayouts.IsVisible(bar));
  }
}

}  // namespace

CCustomizeToolbarPg::CCustomizeToolbarPg() : CExtPropertyPage(kTemplate) {
  m_strPresetKey = L"Dialogs\\CustomizeUI\\Toolbars";
}

BOOL CCustomizeToolbarPg::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  m_toolBars.SubclassDlgItem(kToolBarCombo, this);
  for (int bar = 0; bar < kCustomizableBars; ++bar) {
    const std::wstring entry = LoadText(kModuleWords[bar]) + L" - " + theToolBarLayouts.GetBarName(bar).GetString();
    m_toolBars.AddString(entry.c_str());
  }
  theToolBarLayouts.Save(-1, kBackupKey);
  const CKluCoordinator* coordinator = GetCoordinator();
  // Without a coordinator the icons count as small. The starting value is kept so that OnOK and
  // OnCancel can tell whether the size changed.
  m_bLargeIcons = m_bLargeIconsAtStart = coordinator != nullptr && coordinator->GetLargeIcons();
  CheckDlgButton(kLargeIcons, m_bLargeIcons ? BST_CHECKED : BST_UNCHECKED);
  m_availableList.SetMode(CToolBarIconListCtrl::kAvailableMode);
  m_availableList.SetLargeIcons(m_bLargeIcons);
  m_availableList.CreateFromPlaceholder(this, kAvailableList, TRUE);
  m_currentList.SetMode(CToolBarIconListCtrl::kCurrentMode);
  m_currentList.SetLargeIcons(m_bLargeIcons);
  m_currentList.CreateFromPlaceholder(this, kCurrentList, TRUE);
  AnchorControls();
  // An index below 0 becomes the first bar, one past the end the last. Both lists must exist by
  // now, as ShowToolBar fills them.
  ShowToolBar(std::clamp(m_nToolBar, 0, kCustomizableBars - 1));
  UpdateButtons();
  return TRUE;
}

// The two lists share the width at the centre line and grow downwards; Add and Remove stay
// centred between them, the move buttons keep to the right edge.
void CCustomizeToolbarPg::AnchorControls() {
  const auto anchor = [this](int id, int left, int top, int right, int bottom) {
    m_resizeStack.AddDlgItem(m_hWnd, id, left, top, right, bottom);
  };
  anchor(kLargeIcons, RS_LEFT, RS_TOP, RS_RIGHT, RS_TOP);
  anchor(kShowText, RS_CENTER, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  anchor(kAvailableLabel, RS_LEFT, RS_TOP, RS_CENTER, RS_TOP);
  m_resizeStack.AddWindow(&m_availableList, RS_LEFT, RS_TOP, RS_CENTER, RS_BOTTOM);
  for (const int id : {kAdd, kRemove}) anchor(id, RS_CENTER, RS_CENTER, RS_CENTER, RS_CENTER);
  anchor(kCurrentLabel, RS_CENTER, RS_TOP, RS_RIGHT, RS_TOP);
  m_resizeStack.AddWindow(&m_currentList, RS_CENTER, RS_TOP, RS_RIGHT, RS_BOTTOM);
  for (const int id : {kMoveUp, kMoveDown}) anchor(id, RS_RIGHT, RS_CENTER, RS_RIGHT, RS_CENTER);
  anchor(kVisible, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
}

void CCustomizeToolbarPg::ShowToolBar(int index) {
  m_nToolBar = index;
  m_toolBars.SetCurSel(index);
  RebuildAvailable();
  const ToolBarLayout* layout = theToolBarLayouts.GetLayout(index);
  m_currentList.Fill(layout != nullptr ? layout->items : std::vector<SExtToolBarEntry>{});
  m_availableList.Fill(m_available);
  CheckDlgButton(kVisible, theToolBarLayouts.IsVisible(index) ? BST_CHECKED : BST_UNCHECKED);
}

// The offered buttons in their order, without unavailable commands and those the bar shows.
void CCustomizeToolbarPg::RebuildAvailable() {
  m_available.clear();
  const ToolBarLayout* layout = theToolBarLayouts.GetLayout(m_nToolBar);
  const SExtToolBarEntry* offered = theToolBarLayouts.GetAvailableCommands(m_nToolBar);
  // The offered entries end at group -1. Those with id 0 skip both tests, so they stay on offer
  // however many the bar already holds.
  for (; offered != nullptr && offered->group != -1; ++offered) {
    if (offered->id != 0) {
      if (!Available(offered->id)) continue;
      const auto same = [&](const SExtToolBarEntry& item) { return item.id == offered->id; };
      if (layout != nullptr && std::any_of(layout->items.begin(), layout->items.end(), same)) continue;
    }
    m_available.push_back(*offered);
  }
}

void CCustomizeToolbarPg::RefillAvailable() {
  const int top = m_availableList.GetTopIndex();
  const int current = m_availableList.GetCurSel();
  RebuildAvailable();
  m_availableList.Fill(m_available);
  // Keeps the scroll position and the row index, so after an add the following button is selected.
  // If the last of 5 rows went, current 4 becomes 3; an empty list gives -1.
  m_availableList.RestoreView(top, std::min(current, m_availableList.GetItemCount() - 1));
}

void CCustomizeToolbarPg::UpdateButtons() {
  const int count = m_currentList.GetItemCount();
  const int current = m_currentList.GetCurSel();
  GetDlgItem(kAdd)->EnableWindow(m_availableList.GetCurSel() >= 0);
  GetDlgItem(kRemove)->EnableWindow(current >= 0 && !m_currentList.IsEndRow(current));
  // The current list closes with an end row that is no button. With 4 rows the buttons are 0 to 2,
  // so Move Up works from row 1 and Move Down up to row 1, below count - 2. Moving takes two
  // buttons and the end row, hence the 3.
  GetDlgItem(kMoveUp)->EnableWindow(count >= 3 && current > 0 && !m_currentList.IsEndRow(current));
  GetDlgItem(kMoveDown)->EnableWindow(count >= 3 && current >= 0 && current < count - 2);
  const int type = m_currentList.IsEndRow(current) ? 0 : CToolBarIconListCtrl::RowType(m_currentList.GetItem(current));
  GetDlgItem(kShowText)->EnableWindow(type == kIconOnly || type == kIconAndText);
  CheckDlgButton(kShowText, type == kIconAndText ? BST_CHECKED : BST_UNCHECKED);
}

// Must run after the current list has changed, since the layout is read from it. m_bChanged makes
// OnOK save the bars and OnCancel reload the backup.
void CCustomizeToolbarPg::Apply() {
  theToolBarLayouts.SetLayout(m_nToolBar, m_currentList.Buttons());
  m_bChanged = TRUE;
}

void CCustomizeToolbarPg::AddButton() {
  const ExtListItem* row = m_availableList.GetItem(m_availableList.GetCurSel());
  if (row == nullptr) return;
  // Copied out of the row, because RefillAvailable below replaces the available rows.
  const SExtToolBarEntry button{1, CToolBarIconListCtrl::RowCommand(row), CToolBarIconListCtrl::RowType(row)};
  // The new button goes in front of the selected one: with row 2 selected it becomes row 2 and the
  // old one row 3. Without a selection it goes to the top.
  const int before = std::max(m_currentList.GetCurSel(), 0);
  m_currentList.InsertItem(m_currentList.NewButtonRow(button), before);
  m_currentList.SetCurSel(before, FALSE, TRUE);
  // Apply comes before the refill, because RebuildAvailable leaves out the commands it finds in
  // the stored layout.
  Apply();
  RefillAvailable();
  UpdateButtons();
}

void CCustomizeToolbarPg::RemoveButton() {
  const int current = m_currentList.GetCurSel();
  if (current < 0 || m_currentList.IsEndRow(current)) return;
  m_currentList.DeleteItem(current, TRUE, FALSE, TRUE);
  // The row that moves up takes the selection. With two buttons and the end row, removing row 1
  // leaves two rows and selects row 1, now the end row.
  m_currentList.SetCurSel(std::min(current, m_currentList.GetItemCount() - 1), FALSE, TRUE);
  Apply();
  RefillAvailable();
  UpdateButtons();
}

// Moves the current button one row up (-1) or down (+1); the end row stays last.
void CCustomizeToolbarPg::MoveButton(int step) {
  const int count = m_currentList.GetItemCount();
  const int current = m_currentList.GetCurSel();
  if (count <= 2 || current < 0 || m_currentList.IsEndRow(current)) return;
  // Row count - 2 is the last button; one step further down would put it behind the end row.
  if ((step < 0 && current == 0) || (step > 0 && current >= count - 2)) return;
  if (step < 0) {
    m_currentList.MoveItemUp(current);
  } else {
    m_currentList.MoveItemDown(current);
  }
  m_currentList.SetCurSel(current + step, FALSE, TRUE);
  // The bar still holds the same commands after a move, so the available list needs no refill.
  Apply();
  UpdateButtons();
}

void CCustomizeToolbarPg::SetShowText() {
  const int current = m_currentList.GetCurSel();
  ExtListItem* row = m_currentList.GetItem(current);
  if (row == nullptr || m_currentList.IsEndRow(current)) return;
  CToolBarIconListCtrl::SetRowType(row, IsDlgButtonChecked(kShowText) ? kIconAndText : kIconOnly);
  Apply();
}

// Takes effect at once but leaves m_bChanged alone: OnOK and OnCancel find a new icon size by
// comparing it with m_bLargeIconsAtStart.
void CCustomizeToolbarPg::SetLargeIcons(BOOL large) {
  m_bLargeIcons = large;
  m_availableList.SetLargeIcons(large);
  m_currentList.SetLargeIcons(large);
  ApplyIconSize(large);
}

LRESULT CCustomizeToolbarPg::OnListNotify(UINT list, int code, LPARAM lParam) {
  const bool current = list == kCurrentList;
  switch (code) {
    case kExtListDoubleClick:
      if (current) {
        RemoveButton();
      } else {
        AddButton();
      }
      return 0;
    case kExtListCanStartDrag:
      // Only the current list's end row, which has to stay last, is answered with 1.
      return current && m_currentList.IsEndRow(m_currentList.GetCurSel()) ? 1 : 0;
    case kExtListCanDropBefore:
      return current && static_cast<int>(lParam) == -1 ? 1 : 0;
    case kExtListQueryMoveItem: {
      if (!current) return 0;
      // The casts to short keep a packed -1 negative; as a plain WORD it would read 65535.
      const int from = static_cast<short>(LOWORD(lParam));
      const int before = static_cast<short>(HIWORD(lParam));
      m_currentList.MoveItem(from, before);
      // Works out where the row landed. Taking it out shifts the later rows up, so moving row 1
      // before 4 ends at 3, while moving row 4 before 1 ends at 1. A before of -1 means the end of
      // the list.
      const int moved = before == -1 ? m_currentList.GetItemCount() - 1 : before > from ? before - 1 : before;
      m_currentList.SetCurSel(moved, FALSE, TRUE);
      Apply();
      UpdateButtons();
      return 1;
    }
    case kExtListCurrentChanged:
      UpdateButtons();
      return 0;
    default:
      return 0;
  }
}

BOOL CCustomizeToolbarPg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == kToolBarCombo) {
    if (code == CBN_SELCHANGE) ShowToolBar(m_toolBars.GetCurSel());
    return TRUE;
  }
  if (code != BN_CLICKED) return CExtPropertyPage::OnCommand(wParam, lParam);
  switch (id) {
    case kAdd: AddButton(); break;
    case kRemove: RemoveButton(); break;
    case kMoveUp: MoveButton(-1); break;
    case kMoveDown: MoveButton(1); break;
    case kShowText: SetShowText(); break;
    case kVisible:
      theToolBarLayouts.SetVisible(m_nToolBar, IsDlgButtonChecked(kVisible) ? TRUE : FALSE);
      m_bChanged = TRUE;
      break;
    case kLargeIcons: SetLargeIcons(IsDlgButtonChecked(kLargeIcons) ? TRUE : FALSE); break;
    default: return CExtPropertyPage::OnCommand(wParam, lParam);
  }
  return TRUE;
}

LRESULT CCustomizeToolbarPg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_EXTLIST_NOTIFY && (LOWORD(wParam) == kCurrentList || LOWORD(wParam) == kAvailableList)) {
    return OnListNotify(LOWORD(wParam), HIWORD(wParam), lParam);
  }
  return CExtPropertyPage::WindowProc(message, wParam, lParam);
}

// reset wins over restore, but with both set m_bChanged is left as it was. Going back to the
// backup doesn't set it either, while a plain reset or a loaded preset does, so that OnOK saves
// the result.
void CCustomizeToolbarPg::LoadSettings(CString key, BOOL reset, BOOL restore) {
  if (reset) {
    theToolBarLayouts.ResetToDefaults(-1);
    for (int bar = 0; bar < kCustomizableBars; ++bar) theToolBarLayouts.SetVisible(bar, theToolBarLayouts.IsVisible(bar));
    if (!restore) m_bChanged = TRUE;
  } else if (restore) {
    LoadAllBars(kBackupKey);
  } else {
    LoadAllBars(key.GetString());
    m_bChanged = TRUE;
  }
}

void CCustomizeToolbarPg::SaveSettings(CString key, BOOL /*isLastUsed*/) { theToolBarLayouts.Save(-1, key.GetString()); }

void CCustomizeToolbarPg::OnPresetApplied() {
  ShowToolBar(m_nToolBar);
  UpdateButtons();
}

void CCustomizeToolbarPg::OnOK() {
  CKluCoordinator* coordinator = GetCoordinator();
  // Compared with the start value, so switching the size there and back stores nothing.
  if (m_bLargeIcons != m_bLargeIconsAtStart && coordinator != nullptr) {
    coordinator->SetLargeIcons(m_bLargeIcons);
    coordinator->Save();
  }
  if (m_bChanged) theToolBarLayouts.Save(-1, nullptr);
  CExtPropertyPage::OnOK();
}

void CCustomizeToolbarPg::OnCancel() {
  // Bars and icon size are undone separately, as a new icon size doesn't set m_bChanged.
  if (m_bChanged) LoadAllBars(kBackupKey);
  if (m_bLargeIcons != m_bLargeIconsAtStart) ApplyIconSize(m_bLargeIconsAtStart);
  CExtPropertyPage::OnCancel();
}
