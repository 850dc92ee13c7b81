// SPDX-License-Identifier: GPL-3.0-or-later
// The control's keyboard: the moving keys in the geometry of the layout, Home, End, Space, Tab
// between the panes, type-ahead over the item names and the context menu. Every selection and
// focus change goes through the browser, which owns the focused item and the anchor.
#include <cstdlib>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/commands/manager_layout.h"
#include "klu/browser/frame/selection_flags.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "platform/win/text.h"

namespace {

namespace sf = selection_flags;

// Turns key presses into focus and selection changes made through the browser or its folder.
// OnKeyDown maps the moving keys to the signed item counts in steps_, and MoveFocus walks that
// many items along the folder's order, so it needs no cell positions. Typed characters go another
// way: OnTypedChar gathers them in typed_, with the time of the last one in lastTyped_, and
// TypeAheadSearch looks for a matching name. A key that OnKeyDown handles drops the gathered text.
bool Held(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

std::wstring Lowered(std::wstring text) {
  if (!text.empty()) ::CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

}  // namespace

BOOL CKluBrowserThumbCtrl::OnKeyDown(UINT key) {
  if (!browser_) return FALSE;
  const bool shift = Held(VK_SHIFT), control = Held(VK_CONTROL), alt = Held(VK_MENU);
  CBrowserFolder& folder = browser_->Folder();
  switch (key) {
    case VK_TAB:
      // Ctrl alone goes to the info panel, Shift with or without Ctrl to the tab bar, and a plain
      // Tab to the active view. With Alt the focus stays, yet the key still counts as handled.
      if (!alt) {
        IManagerLayoutState* const tabs = GetManagerLayoutState();
        if (control && !shift)
          browser_->FocusInfoInputPanel();
        else if (shift && tabs)
          tabs->FocusTabBar();
        else if (!shift && tabs)
          tabs->FocusActiveView();
      }
      break;
    case VK_SPACE:
      browser_->KeySelectItem(nullptr, shift, control, true);
      break;
    case VK_PRIOR:
      MoveFocus(steps_.pageUp, shift, control, true);
      break;
    case VK_NEXT:
      MoveFocus(steps_.pageDown, shift, control, true);
      break;
    case VK_END:
      folder.FocusLastItem(shift, control);
      break;
    case VK_HOME:
      folder.FocusFirstItem(shift, control);
      break;
    case VK_LEFT:
      MoveFocus(steps_.left, shift, control, false);
      break;
    case VK_UP:
      MoveFocus(steps_.up, shift, control, false);
      break;
    case VK_RIGHT:
      MoveFocus(steps_.right, shift, control, false);
      break;
    case VK_DOWN:
      MoveFocus(steps_.down, shift, control, false);
      break;
    default:
      return FALSE;
  }
  ResetTypeAhead();
  return TRUE;
}

void CKluBrowserThumbCtrl::MoveFocus(int count, BOOL shift, BOOL control, BOOL clamp) {
  if (!browser_) return;
  IUnknown* const handle = browser_->Folder().GetFolderHandle();
  const KDAITEM focus = browser_->Folder().GetFocusItem();
  // With nothing focused the step count is ignored: any moving key selects the first item, without
  // its modifiers.
  if (!focus) {
    if (const KDAITEM first = handle ? KdaFolderGetNextItem(handle, nullptr) : nullptr)
      browser_->KeySelectItem(first, false, false, false);
    return;
  }
  if (count == 0 || !handle) return;
  const auto step = count < 0 ? KdaFolderGetPrevItem : KdaFolderGetNextItem;
  KDAITEM target = focus;
  // With 10 items and the focus on the 8th, a step of 4 runs out after two moves: Page Down ends
  // on the 10th, while an arrow goes back to the 8th.
  for (int walked = 0; walked < std::abs(count); ++walked) {
    const KDAITEM next = step(handle, target);
    if (!next) {
      // Past the end: a page key lands on the first or last item, an arrow stays.
      target = clamp ? target : focus;
      break;
    }
    target = next;
  }
  browser_->KeySelectItem(target, shift, control, false);
}

void CKluBrowserThumbCtrl::OnTypedChar(wchar_t typed) {
  if (typed == L' ' || !browser_) return;
  // The host's clock, which the headless host runs virtually.
  const DWORD now = static_cast<DWORD>(kp::ui::HostNowMs());
  // The unsigned difference stays right when the tick count wraps past zero.
  if (lastTyped_ != 0 && now - lastTyped_ > kThumbTypeAheadWindow) lastTyped_ = 0;
  if (lastTyped_ == 0) typed_.clear();
  typed_.push_back(typed);
  // A tick count of 0 means no typing runs.
  lastTyped_ = now != 0 ? now : 1;
  TypeAheadSearch();
}

void CKluBrowserThumbCtrl::ResetTypeAhead() {
  typed_.clear();
  lastTyped_ = 0;
}

std::wstring CKluBrowserThumbCtrl::LoweredName(KDAITEM item) const {
  wchar_t name[MAX_PATH] = {};
  browser_->GetItemName(item, name, MAX_PATH);
  return Lowered(name);
}

// Searches from behind the selected item to the end, then from the top down to it, and returns the
// selected item itself if no other name fits. The letter must already be lowercase, since it is
// compared with lowered names.
KDAITEM CKluBrowserThumbCtrl::NextNamedFrom(KDAITEM selected, wchar_t letter) const {
  IUnknown* const handle = browser_->Folder().GetFolderHandle();
  const auto starts = [&](KDAITEM item) {
    const std::wstring name = LoweredName(item);
    return !name.empty() && name.front() == letter;
  };
  for (KDAITEM item = KdaFolderGetNextItem(handle, selected); item; item = KdaFolderGetNextItem(handle, item))
    if (starts(item)) return item;
  for (KDAITEM item = KdaFolderGetNextItem(handle, nullptr); item && item != selected;
       item = KdaFolderGetNextItem(handle, item))
    if (starts(item)) return item;
  return selected;
}

void CKluBrowserThumbCtrl::TypeAheadSearch() {
  if (typed_.empty() || !browser_ || !browser_->Folder().HasFolder()) return;
  CBrowserFolder& folder = browser_->Folder();
  const std::wstring typed = Lowered(typed_);
  const std::vector<KDAITEM> selection = folder.GetItemArray(KDA_LIST_SELECTION);
  // Null unless exactly one item is selected; the search then starts from the top of the folder.
  const KDAITEM selected = folder.IsSingleSelection() && !selection.empty() ? selection.front() : nullptr;
  KDAITEM target = nullptr;
  if (selected) {
    const std::wstring name = LoweredName(selected);
    // The same letter typed again walks on through the items beginning with it.
    if (!name.empty() && typed.find_first_not_of(name.front()) == std::wstring::npos)
      target = NextNamedFrom(selected, name.front());
  }
  if (!target) {
    IUnknown* const handle = folder.GetFolderHandle();
    for (KDAITEM item = KdaFolderGetNextItem(handle, nullptr); item && !target;
         item = KdaFolderGetNextItem(handle, item))
      if (LoweredName(item).starts_with(typed)) target = item;
  }
  if (!target) {
    // Text that matches nothing is dropped, so the next character starts a new word.
    typed_.clear();
    return;
  }
  if (target != selected) folder.SetFocusItem(target, sf::kNotify | sf::kFocus | sf::kClearFirst | sf::kSelect);
}

void CKluBrowserThumbCtrl::OnContextMenu(LPARAM lParam) {
  if (!browser_) return;
  // The halves are read as signed, because screens left of or above the primary one have negative
  // coordinates. Both being -1 means the menu was asked for from the keyboard.
  POINT screen{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  KDAITEM clicked = nullptr;
  if (screen.x == -1 && screen.y == -1) {
    screen = {30, 30};
    const std::vector<KDAITEM> selection = browser_->Folder().GetItemArray(KDA_LIST_SELECTION_ORDERED);
    if (!selection.empty()) {
      // Scrolls before the cell is converted, since the conversion depends on the scroll
      // positions. If the item has no cell, the menu stays at 30, 30.
      EnsureVisible(selection.front());
      SThumbLayoutEntry entry;
      void* inView = nullptr;
      if (folder_ && SUCCEEDED(folder_->GetItemData(selection.front(), &inView)) && inView &&
          GetItemEntry(selection.front(), &entry)) {
        RECT cell{entry.left, entry.top, entry.right, entry.bottom};
        ConvertRect(&cell, kThumbSpaceContent, kThumbSpaceScreen, nullptr);
        screen = {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
      }
    }
  } else if (SThumbLayoutEntry entry; HitTest(screen, kThumbSpaceScreen, &entry)) {
    clicked = entry.item;
  }
  // Set just for the menu call and cleared after it; null stands for empty space or the keyboard.
  browser_->SetContextItem(clicked);
  browser_->ShowContextMenu(screen);
  browser_->SetContextItem(nullptr);
}
