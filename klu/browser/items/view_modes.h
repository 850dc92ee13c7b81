// SPDX-License-Identifier: GPL-3.0-or-later
// The cell layout for each view-mode type of the thumbnail control.
#pragma once

#include <memory>

#include "klu/browser/items/browser_item.h"

class CKluBrowserColumnArray;

namespace klu::browser {

// Types: 0, 1, 2, 3, 6, 8 icon views (with `size` for type 6), 4 the details view over the
// control's columns, 5 thumbnails, 7 tiles of a `size` picture. The details view without
// columns and every type above 8 give null.
std::unique_ptr<CKluBrowserItem> CreateBrowserItemForViewMode(int type, int size,
                                                              const CKluBrowserColumnArray* columns = nullptr);

}  // namespace klu::browser
