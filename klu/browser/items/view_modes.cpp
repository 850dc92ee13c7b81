// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/items/view_modes.h"

#include <new>

#include "klu/browser/items/details_view.h"
#include "klu/browser/items/glass_views.h"
#include "klu/browser/items/thumbnail_view.h"

namespace klu::browser {

std::unique_ptr<CKluBrowserItem> CreateBrowserItemForViewMode(int type, int size,
                                                              const CKluBrowserColumnArray* columns) {
  switch (type) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 6:
    case 8:
      return std::unique_ptr<CKluBrowserItem>(new (std::nothrow) CKluBrowserItem_Icons(type, size));
    case 4:
      if (!columns) return nullptr;
      return std::unique_ptr<CKluBrowserItem>(new (std::nothrow) CKluBrowserItem_Details(*columns));
    case 5:
      return std::unique_ptr<CKluBrowserItem>(new (std::nothrow) CKluBrowserItem_Thumbnail());
    case 7:
      return std::unique_ptr<CKluBrowserItem>(
          new (std::nothrow) CKluBrowserItem_ExtraTiles(static_cast<int>(size * 2.5 + 0.5), size));
    default:
      return nullptr;
  }
}

}  // namespace klu::browser
