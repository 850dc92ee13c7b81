// SPDX-License-Identifier: GPL-3.0-or-later
// The setting pages of the output format elements. The Format page chooses the file format,
// the colour mode with its palette and dithering, the information kept and the colour that
// replaces transparency, and hosts the chosen format's option panel; the format selection
// dialog shows the same page alone and drives it through the public operations. The web
// page chooses the quality range and the largest file size of the JPEG written for the web.
#pragma once

#include <memory>
#include <vector>

#include "kba/kim_formats.h"
#include "klu/controls/ext_color_button.h"
#include "klu/controls/themed/ext_combo_box.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/filters/filter_page.h"

class CFormatOptionsDlg;

class CFormatFilterPage : public CFilterPage2 {
 public:
  static constexpr UINT kTemplate = 3053;
  static constexpr int kTransparencyColour = 20350, kKeepAlpha = 20351, kModeList = 20352, kDitheringList = 20353,
                       kFormatList = 20354, kProfileList = 20355, kPaletteList = 20356, kPanelPlace = 20357;

  CFormatFilterPage();
  ~CFormatFilterPage() override;

  BOOL OnInitDialog() override;
  void SaveToElement(CFilterQueue* queue, int position) override;
  void LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) override;
  void UpdateControls() override;
  int ValidateAndApply(CFilterQueue* queue, int position) override;
  void OnPickedColor(COLORREF colour) override;
  void OnOK() override;
  // The colour that is to replace transparency at the next load or validation.
  virtual void SetPendingTranspColor(COLORREF colour);

  // ---- For the hosts ----
  // The output the next load or validation takes; -1 (or 0 for the format) leaves a value.
  void SetPendingOutput(int format, int mode, int dithering, int palette);
  void EnableFormatList(BOOL enable);
  // The option panel's values back to their starting values.
  void ResetOptionsPanel();
  // Shows the output and, with a record, the options the record holds.
  void InitFromFormatInfo(int format, int mode, int dithering, int palette, const tagKbaFormatInfo* info,
                          int profileIndex);
  // The record of the chosen format and options; FALSE for a null record.
  BOOL FillFormatInfo(tagKbaFormatInfo* info);
  void GetListSelections(int* mode, int* palette, int* dithering) const;
  void GetInfoIndex(int* index) const;
  int GetFormat() const { return format_; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

 private:
  void FillFormatList();
  // The colour modes the format offers, then the mode list rebuilt from them.
  void SelectModeSetForFormat(int format);
  void FillColorModes(const std::vector<int>& modes);
  void FillPaletteLists(int mode, bool grey);
  void OnFormatChanged();
  void OnColorModeChanged();
  void OnDitheringChanged();
  void OnPaletteChanged();
  void OnPanelCommand(int id, int code);
  void Reselect();
  void ShowOptionsPanel(int format);
  void UpdateAlphaCheck();
  void ExchangePanel(CDataExchange* pDX);
  CFormatOptionsDlg& Panel();

  std::unique_ptr<CFormatOptionsDlg> panel_;
  CExtComboBox modeList_, formatList_, ditheringList_, paletteList_, profileList_;
  CExtColorButton transparencyButton_;
  int mode_ = 24, palette_ = 0, dithering_ = 2, format_ = 90, profileIndex_ = 0, lzwInterlace_ = 0, jpegQuality_,
      pngQuality_ = 6, tiffCompression_ = 1, tiffColorLayout_ = 0, progressive_ = 0, optimized_ = 0,
      jpegSubsampling_ = 0, hdpSubsampling_ = 0, inverted_ = 0;
  BOOL initialising_ = FALSE;
  COLORREF transparency_ = 0xFFFFFF;
  int keepAlpha_ = 1;
  int pendingMode_ = -1, pendingFormat_ = -1, pendingDithering_ = -1, pendingPalette_ = -1;
  LONG pendingTransparency_ = -1;
  BOOL formatListEnabled_ = TRUE;
  BOOL updating_ = FALSE;
};

class CFormatWebFilterPage : public CFilterPage2 {
 public:
  static constexpr UINT kTemplate = 3140;
  static constexpr int kExif = 21051, kGrey = 21052, kIcc = 21053, kOptimized = 21054, kThumbnail = 21055,
                       kProgressive = 21056, kRename = 21057, kSampling = 21058, kMaxQuality = 21059,
                       kMinQuality = 21060, kSizeKb = 21061;

  CFormatWebFilterPage();
  ~CFormatWebFilterPage() override;

  BOOL OnInitDialog() override;
  void SaveToElement(CFilterQueue* queue, int position) override;
  void LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) override;
  void UpdateControls() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  DECLARE_MESSAGE_MAP()

 private:
  void OnMaxQualityEdited();
  void OnMinQualityEdited();
  void OnProgressiveClicked();
  void OnExifClicked();
  void OnRenameClicked();

  CExtSpinEdit minEdit_, maxEdit_;
  CExtSliderCtrl sizeSlider_;
  int minQ_ = 0, maxQ_ = 0, sizeKb_ = 0, optimized_ = 0, progressive_ = 0, sampling_ = 0, exif_ = 0, thumbnail_ = 0,
      icc_ = 0, grey_ = 0, rename_ = 0;
};

CFilterPage2* CreateFormatFilterPage();
CFilterPage2* CreateFormatWebFilterPage();
