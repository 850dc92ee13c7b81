// SPDX-License-Identifier: GPL-3.0-or-later
// The filter dialog's own state beside its public one, shared by its source files.
#pragma once

#include <memory>
#include <vector>

#include "klu/controls/dialogs/modeless_property_sheet.h"
#include "klu/filters/double_preview.h"
#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_list_ctrl.h"
#include "klu/filters/filter_page.h"
#include "klu/filters/mass_file_wnd2.h"
#include "klu/shell/presets/preset_store.h"
#include "platform/ui/afx/afxcombo.h"

// What the dialog keeps beside its public state: the pages and their sheet, the preview, the
// flags of the preview cycle and the completion event of a run.
// The chain presets and the active page's presets: the dialog loads and saves through them.
class CFilterChainPresets : public CPresetManager {
 public:
  explicit CFilterChainPresets(CFilterDialog2& dialog) : dialog_(dialog) {}
  void LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) override;
  void SaveSettings(CString key, BOOL isLastUsed) override;
  void OnPresetApplied() override;

 private:
  CFilterDialog2& dialog_;
};

class CFilterPagePresets : public CPresetManager {
 public:
  explicit CFilterPagePresets(CFilterDialog2& dialog) : dialog_(dialog) {}
  void LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) override;
  void SaveSettings(CString key, BOOL isLastUsed) override;
  void OnPresetApplied() override {}

 private:
  CFilterDialog2& dialog_;
};

struct CFilterDialog2::Impl {
  explicit Impl(CFilterDialog2& dialog) : chainPresets(dialog), pagePresets(dialog) {}
  std::unique_ptr<CModelessPropertySheet> sheet = std::make_unique<CModelessPropertySheet>();
  CFilterChainPresets chainPresets;
  CFilterPagePresets pagePresets;
  CComboBox chainCombo, pageCombo;
  CFilterListCtrl chainList;
  CMassFileWnd2 fileList;
  std::vector<std::unique_ptr<CFilterPage2>> pages;
  CDoublePreview2 preview;
  BOOL ownPreview = TRUE, autoPreview = TRUE, settingsChanged = FALSE, initialised = FALSE;
  BOOL histogram = FALSE, blowout = FALSE, histogramTouched = FALSE, blowoutTouched = FALSE;
  BOOL viewHistogram = FALSE, viewBlowout = FALSE, transparent = FALSE;
  int transparency = 85;
  HANDLE completion = nullptr;
  BOOL sizing = FALSE;  // the sizing timer runs
  RECT pageArea{};
  // The children are anchored to the window's edges for sizing.
  BOOL anchored = FALSE;
  // Where the last page sheet stood, and the page area's placeholder then: a new sheet stands
  // there, moved as the placeholder moved since.
  BOOL sheetPlaced = FALSE;
  RECT sheetPlace{};
  POINT placeholderAtPlace{};
};
