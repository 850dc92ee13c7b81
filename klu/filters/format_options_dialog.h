// SPDX-License-Identifier: GPL-3.0-or-later
// The option panel of an output format, which the Format element's setting page embeds as a
// modeless child: one panel each for GIF, TIFF, JPEG and PNG, and one shared by HD Photo and
// JPEG XR, swapped as the chosen format changes. The values live in the fields below, so they
// survive a change of panel; the page reads them after every change the panel tells it of (a
// WM_COMMAND sent to the page: EN_CHANGE with the id of a slider or of a chosen compression or
// subsampling, 0 with the id of a check box or of the colour space).
#pragma once

#include <memory>

#include "klu/controls/values/slider_ctrl.h"
#include "platform/ui/afx/afxdlg.h"

class CFormatOptionsDlg : public CDialog {
 public:
  // Panels.
  static constexpr UINT kHdPhotoPanel = 3167, kJpegPanel = 3168, kGifPanel = 3169, kPngPanel = 3170,
                        kTiffPanel = 3172;
  // Controls.
  static constexpr int kHdProgressive = 21227, kHdSubsampling = 21228, kHdQuality = 21229, kJpegOptimized = 21230,
                       kJpegProgressive = 21231, kJpegSubsampling = 21232, kJpegQuality = 21233, kInterlace = 21234,
                       kPngLevel = 21235, kTiffPredictor = 21237, kTiffInverted = 21238, kTiffColorSpace = 21239,
                       kTiffCompression = 21240, kTiffQuality = 21241;
  // Colour codes of the output.
  static constexpr int kBlackWhite = 1, kGrey16 = 16, kTrueColour = 24, kGrey8 = 35, kColour48 = 48;

  CFormatOptionsDlg();
  ~CFormatOptionsDlg() override;

  // Shows the panel of the format (20 GIF, 30 TIFF, 90 JPEG, 100 PNG, 210 HD Photo, 290 JPEG
  // XR) in the page at (x, y), taking the shown panel's values first; another format removes
  // the panel. Answers 1.
  int ShowForFormat(UINT formatId, int colorCode, CWnd* page, int x, int y);
  // The output's colour code: the TIFF panel offers the compressions and colour spaces it allows.
  void SetColorCode(int code);
  void SetJpegColorCode(int code);
  void SetHdpColorCode(int code);
  void DisableInvert();
  // Enables the panel's controls by the values chosen.
  void UpdateEnables();
  UINT GetPanel() const { return panel_; }

  // The values, as the Format page stores them in its element.
  int interlace = 0, quality = 80, tiffCompression = 1, tiffColorSpace = 0, inverted = 0, progressive = 0,
      optimized = 0, jpegSubsampling = 0, hdpSubsampling = 0, pngLevel = 6, invertEnabled = 1, colorCode = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void DestroyPanel();
  void BuildPanel(UINT panel, CWnd* page, int x, int y);
  void FillTiffCombos();
  void UpdateTiffEnables();
  // The item data of the combo's selection; `none` without one.
  int SelectedData(int id, int none) const;
  // Selects the combo's item with the data, else its first; whether the selection changed.
  bool SelectData(int id, int data);
  void OnControl(int id, int code);
  void Notify(int id, int code);
  void Enable(int id, bool on);

  std::unique_ptr<CExtSliderCtrl> slider_;
  UINT panel_ = 0;
  BOOL setup_ = FALSE;
};
