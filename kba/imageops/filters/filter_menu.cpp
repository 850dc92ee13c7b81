// SPDX-License-Identifier: GPL-3.0-or-later
// The filter tree as a menu of its categories and filters, the plug-in behind a menu item, and
// its folders in a list box.
#include <cstdint>
#include <new>
#include <string>

#include "kba/imageops/filters/filter_tree.h"
#include "kba/kpi_filter_tree.h"
#include "platform/ui/listbox.h"
#include "platform/ui/menu.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// Numbers the filters of a tree as menu items and later finds a filter again by that number to
// open its plug-in. The number lives in the filter's own record, so a menu choice can be resolved
// until the tree is rebuilt or another menu is created from it. The lookup walks the categories in
// order and returns a pointer into the tree, or null.
const KPITreeFilter* FilterWithId(const KPIFilterTree& tree, int id) {
  for (const KPITreeCategory& category : tree.categories) {
    for (const KPITreeFilter& filter : category.filters) {
      if (filter.menuId == id) return &filter;
    }
  }
  return nullptr;
}

}  // namespace

extern "C" KBA_API HRESULT KPICreateFilterMenu(KPIFilterTree* tree, HMENU menu, int firstId, unsigned lastId) {
  if (!tree || !menu) return E_INVALIDARG;
  try {
    for (KPITreeCategory& category : tree->categories) {
      // Clears the numbers of an earlier menu, so that filters left out once the ids run out
      // cannot be found by an old one.
      for (KPITreeFilter& filter : category.filters) filter.menuId = -1;
    }
    const UINT position = static_cast<UINT>(GetMenuItemCount(menu));
    // Wider than int, so that counting past the largest id does not overflow.
    int64_t next = firstId;
    for (KPITreeCategory& category : tree->categories) {
      const HMENU popup = CreatePopupMenu();
      if (!popup) return S_OK;
      // Each popup goes in at the same position and pushes the earlier ones down. The tree keeps
      // names in descending order, so C, B, A appears as A, B, C; the filters below work alike at
      // position 0.
      InsertMenuW(menu, position, MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
                  kp::Utf8ToWide(category.name).c_str());
      for (KPITreeFilter& filter : category.filters) {
        filter.menuId = static_cast<int>(next);
        InsertMenuW(popup, 0, MF_BYPOSITION | MF_STRING, static_cast<UINT_PTR>(next), kp::Utf8ToWide(filter.name).c_str());
        // The last id is itself used: with 100 to 101, two filters are numbered before this
        // returns.
        if (++next > int64_t{lastId}) return S_OK;
      }
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

extern "C" KBA_API HRESULT KPIMenuOpenPlugIn(KPIFilterTree* tree, int id, KPIPlugInState** state) {
  if (!tree || !state) return E_INVALIDARG;
  *state = nullptr;
  // An id of -1 marks filters without a menu item and would otherwise match the first of them.
  const KPITreeFilter* filter = id == -1 ? nullptr : FilterWithId(*tree, id);
  if (!filter || filter->index < 0) return E_FAIL;
  HRESULT answer = KPIOpenPlugIn(state, filter->path.c_str());
  if (answer != S_OK) return answer;
  // The index counts from 0, so index 2 takes three calls to reach. On success the state stays
  // open for the caller.
  for (int step = 0; step <= filter->index; ++step) {
    answer = KPIEnumFilter(*state);
    if (FAILED(answer)) {
      KPIClosePlugIn(*state);
      *state = nullptr;
      return answer;
    }
  }
  return answer;
}

extern "C" KBA_API HRESULT KPISetLBDir(KPIFilterTree* tree, HWND listBox) {
  if (!tree || !listBox) return E_INVALIDARG;
  try {
    SendMessageW(listBox, LB_RESETCONTENT, 0, 0);
    for (const std::string& folder : tree->folders) {
      const std::wstring text = kp::Utf8ToWide(folder);
      SendMessageW(listBox, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
