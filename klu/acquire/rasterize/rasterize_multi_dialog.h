// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog that sets up the rasterizing of every page of a vector document into image files:
// the destination folder and the file name with a page counter (each with a history), the save
// format chosen in the format dialog, and the pixel size from a resolution or typed in pixels
// at the page's proportions. It only collects and checks the settings, kept under
// "Dialogs\RasterizeMulti"; its caller renders the pages and writes them under the names it
// builds. The caller passes the document's page count and page rectangle (thousandths of a
// millimetre).
#pragma once

#include <memory>
#include <string>

#include "klu/acquire/rasterize/rasterize_sizes.h"
#include "klu/acquire/tiff/page_output_format.h"
#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/float_spin.h"
#include "klu/controls/values/history_combo_box.h"
#include "platform/ui/afx/afxdlg.h"

class CRasterizeMultiDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3282;
  static constexpr int kBrowseId = 22037, kDigitsId = 22038, kStartId = 22039, kStepId = 22040,
                       kFromResolutionId = 22041, kDpi150Id = 22042, kDpi75Id = 22043, kDpiCustomId = 22044,
                       kCustomDpiId = 22045, kNameId = 22046, kFolderId = 22047, kFormatId = 22048,
                       kFormatNameId = 22049, kHeightId = 22050, kPageCountId = 22051, kInPixelsId = 22052,
                       kPreviewId = 22053, kWidthId = 22054;
  static constexpr UINT kBrowseBitmap = 4019, kBrowseTitleText = 31364, kNotCreatedText = 31208,
                        kFilesExistText = 31210, kDefaultNameText = 31374;
  static constexpr const wchar_t* kSettingsKey = L"Dialogs\\RasterizeMulti";

  CRasterizeMultiDlg(CWnd* parent, int pageCount, const RECT& pageRect);
  ~CRasterizeMultiDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;

  // The file name of page `page` (from 1) into the buffer (MAX_PATH characters), without the
  // folder when `nameOnly`.
  void MakeFileName(int page, wchar_t* buffer, BOOL nameOnly) const;

  // What the caller takes after OK: the format info, bit depth, palette and dithering in
  // `output`.
  PageOutputFormat output;
  int pixelWidth = 0, pixelHeight = 0;
  float outputDpi = 150;
  int dpiType = 1, sizeType = 0;
  float customDpi = 300;
  RasterNaming naming;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void LoadSettings();
  void SaveSettings();
  void ReadNaming();
  void UpdatePixelSize();
  void UpdateControlStates();
  void UpdateNamePreview();
  void OnPixelEdit(int id);
  void OnRadio(int id);
  // The radio buttons of the resolution and of the size kind as the values stand.
  void ShowChoices();
  void OnFormat();
  void OnBrowse();
  void ShowPixels();

  const RasterPage page_;
  CHistoryComboBox folder_, name_;
  CKBitmapButton browse_;
  CSpinEdit start_, step_, digits_, custom_, width_, height_;
  bool updating_ = true;
};
