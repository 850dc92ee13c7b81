// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences page of camera RAW files: the embedded large previews, the automatic white
// balance and the interpolation of the RAW loaders, the outside program that converts RAW files
// to DNG (only its path is kept), DNG demosaicing, JPEG files opened in the RAW converter and
// closing it after a save.
#pragma once

#include <string>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/dialogs/preferences/setup_page.h"

struct RawValues {
  std::wstring converter;
  BOOL demosaic = TRUE;
  BOOL largeThumb = TRUE;
  int interpolation = 3;
  BOOL autoWB = FALSE;
  BOOL jpgInKdrk = FALSE;
  BOOL autoClose = TRUE;
  BOOL hiddenSetting = FALSE;
  // The converter path compares without regard to case.
  bool operator==(const RawValues& other) const;
};

// Without an options record the page shows the defaults and commits nothing.
class CSetupRawPage : public CSetupValuesPage<RawValues> {
 public:
  static constexpr UINT kTemplate = 3335;
  static constexpr int kLargeThumbId = 22452, kAutoWBId = 22445, kInterpolationId = 22446;
  static constexpr int kConverterId = 22448, kBrowseId = 22447, kDemosaicId = 22449;
  static constexpr int kJpgInKdrkId = 22443, kAutoCloseId = 22444, kHiddenSettingId = 22453;
  static constexpr UINT kProgramFilter = 30554;

  CSetupRawPage() : CSetupValuesPage(kTemplate) {}

 protected:
  void PrepareControls() override;
  RawValues FromRecord() override;
  RawValues FromControls() override;
  void Show(const RawValues& values) override;
  // The hidden setting has no default: it keeps its box.
  RawValues Defaults() override;
  void Store(const RawValues& now, const RawValues& start) override;
  void OnControl(UINT id, UINT code) override;

 private:
  void Browse();

  CKBitmapButton browseButton;
};
