// SPDX-License-Identifier: GPL-3.0-or-later
// The pages of property sheets: their handles, templates, titles and windows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"

// A page handle: the caller's record, copied with the bytes it added after it.
struct KpPropertySheetPage {
  std::vector<std::byte> bytes;
  PROPSHEETPAGEW& Record() { return *reinterpret_cast<PROPSHEETPAGEW*>(bytes.data()); }
};

namespace kp::ui {

// The page's template as a child panel of the sheet: no caption, frame or visibility of its
// own, DS_CONTROL so that the sheet's keyboard interface reaches its controls.
std::optional<DialogSpec> PageSpec(HPROPSHEETPAGE page);
// The size of the page's client area in pixels, by its template and font; empty without one.
SIZE PageSize(HPROPSHEETPAGE page);
// The tab text: PSP_USETITLE's text or string, else the template's caption.
std::wstring PageTitle(HPROPSHEETPAGE page);
// The template id of a page named by resource, 0 otherwise.
WORD PageTemplateId(HPROPSHEETPAGE page);
// Makes the page's window, hidden, as a child of the sheet (PSPCB_CREATE may refuse); null
// when it cannot be made.
HWND CreatePageWindow(HWND sheet, HPROPSHEETPAGE page);

}  // namespace kp::ui
