// SPDX-License-Identifier: GPL-3.0-or-later
// Working an open search sheet from a test: finding the page that holds a control, switching a
// page on or off by its tab's box as a click would, and setting its controls.
#pragma once

#include <string>
#include <vector>

#include "klu/dialogs/search/check_property_page.h"
#include "klu/dialogs/search/search_file_page.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datetime_picker.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/user.h"

// The page window of `sheet` that holds the control `id`; null when none does (or no sheet).
inline HWND SheetPageWith(HWND sheet, int id) {
  if (sheet == nullptr) return nullptr;
  for (HWND child = ::GetWindow(sheet, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (::GetDlgItem(child, id) != nullptr) return child;
  }
  return nullptr;
}

// The file page's location chooser; null when the page has none.
inline CDriveComboBox* PageLocationChooser(HWND page) {
  return dynamic_cast<CDriveComboBox*>(CWnd::FromHandlePermanent(::GetDlgItem(page, CSearchFilePage::kLocationId)));
}

// Chooses the folders in the file page's chooser: one folder as its location entry, several as
// one group entry like the chooser's fixed-drives entry. Nothing for an empty list.
inline void ChooseLocations(HWND page, const std::vector<std::wstring>& folders) {
  CDriveComboBox* chooser = PageLocationChooser(page);
  if (chooser == nullptr || folders.empty()) return;
  std::vector<kp::ComPtr<IKluPath>> paths(folders.size());
  std::vector<IKluPath*> members;
  for (size_t i = 0; i < folders.size(); ++i) {
    KluCreateShellPathFromPath(folders[i].c_str(), paths[i].Put());
    members.push_back(paths[i].Get());
  }
  if (members.size() == 1) {
    chooser->SelectPath(members[0]);
  } else {
    chooser->SetCurSel(chooser->combo.AddGroup(0, members, L"chosen folders", SDriveComboEntry::kOrdinary));
  }
}

// The file-system path of the chosen entry's first location; empty when none is chosen.
inline std::wstring ChosenLocation(HWND page) {
  CDriveComboBox* chooser = PageLocationChooser(page);
  kp::ComPtr<IKluPath> path;
  if (chooser != nullptr) chooser->GetSelectedPathPart(0, path.Put());
  wchar_t text[1024] = {};
  if (path) KluGetPathStringFromShellPathObjHack(path.Get(), text, 1024);
  return text;
}

inline HWND SheetTabs(HWND sheet) { return reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)); }

// The tabs' texts, in order.
inline std::vector<std::wstring> TabTexts(HWND sheet) {
  std::vector<std::wstring> texts;
  const HWND tabs = SheetTabs(sheet);
  for (int i = 0; i < static_cast<int>(::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)); ++i) {
    wchar_t text[128] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 128;
    ::SendMessageW(tabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
    texts.emplace_back(text);
  }
  return texts;
}

// The image of tab `index`: its box as the user sees it (unchecked, checked, fixed).
inline int TabBoxImage(HWND sheet, int index) {
  TCITEMW item{};
  item.mask = TCIF_IMAGE;
  item.iImage = -1;
  ::SendMessageW(SheetTabs(sheet), TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item));
  return item.iImage;
}

// The middle of tab `index`'s box, in the tab control's client coordinates.
inline POINT TabBoxCentre(HWND sheet, int index) {
  RECT place{};
  ::SendMessageW(SheetTabs(sheet), TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&place));
  return POINT{place.left + CCheckTabCtrl::kBoxLeft + CCheckTabCtrl::kBoxSize / 2,
               place.top + CCheckTabCtrl::kBoxTop + CCheckTabCtrl::kBoxSize / 2};
}

// A click on tab `index`'s box, as the pointer's press and release reach the tab control.
inline void ClickTabBox(HWND sheet, int index) {
  const POINT at = TabBoxCentre(sheet, index);
  const HWND tabs = SheetTabs(sheet);
  ::SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  ::SendMessageW(tabs, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

// Switches page `index` on or off by its box, clicking only when it is not so already.
inline void SetPageOn(HWND sheet, int index, bool on) {
  if ((TabBoxImage(sheet, index) == CCheckTabCtrl::kChecked) != on) ClickTabBox(sheet, index);
}

// Sets a check box or a radio button of `page` as a click would, when it is not so already.
inline void SetButton(HWND page, int id, bool on) {
  if ((::IsDlgButtonChecked(page, id) == BST_CHECKED) != on) ::SendDlgItemMessageW(page, id, BM_CLICK, 0, 0);
}

inline void SetPickedDay(HWND page, int id, int year, int month, int day) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = static_cast<WORD>(day);
  ::SendDlgItemMessageW(page, id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
}

// Selects the entry of a combo whose item data is `data`.
inline void SelectComboData(HWND page, int id, int data) {
  const HWND combo = ::GetDlgItem(page, id);
  const auto count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    if (static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, i, 0)) == data) {
      ::SendMessageW(combo, CB_SETCURSEL, i, 0);
      return;
    }
  }
}

// A press on cell `cell` of a row of equal cells `pitch` wide, in the middle of its height.
inline void ClickCell(HWND control, int cell, int pitch) {
  RECT client{};
  ::GetClientRect(control, &client);
  ::SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell * pitch + pitch / 2, client.bottom / 2));
  ::SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(cell * pitch + pitch / 2, client.bottom / 2));
}
