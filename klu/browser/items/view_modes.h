// SPDX-License-Identifier: GPL-3.0-or-later
// The cell layout for each view-mode type of the thumbnail control.
#pragma once

#include <memory>

#include "klu/browser/items/browser_item.h"

namespace klu::browser {

// Types: 0, 1, 2, 3, 6, 8 icon views (with `size` for type 6), 5 thumbnails, 7 tiles of a
// `size` picture. The details view (type 4) needs the control's columns and is not made here
// yet; it and every type above 8 give null.
std::unique_ptr<CKluBrowserItem> CreateBrowserItemForViewMode(int type, int size);

}  // namespace klu::browser
