// SPDX-License-Identifier: GPL-3.0-or-later
// The filter dialog's own state beside its public one, shared by its source files.
#pragma once

#include <memory>
#include <vector>

#include "klu/controls/dialogs/modeless_property_sheet.h"
#include "klu/filters/double_preview.h"
#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_page.h"

// What the dialog keeps beside its public state: the pages and their sheet, the preview, the
// flags of the preview cycle and the completion event of a run.
struct CFilterDialog2::Impl {
  CModelessPropertySheet sheet;
  std::vector<std::unique_ptr<CFilterPage2>> pages;
  CDoublePreview2 preview;
  BOOL ownPreview = TRUE, autoPreview = TRUE, settingsChanged = FALSE, initialised = FALSE;
  BOOL histogram = FALSE, blowout = FALSE, histogramTouched = FALSE, blowoutTouched = FALSE;
  BOOL viewHistogram = FALSE, viewBlowout = FALSE, transparent = FALSE;
  int transparency = 85;
  HANDLE completion = nullptr;
  RECT pageArea{};
};
