// SPDX-License-Identifier: GPL-3.0-or-later
// The modal dialog that sets up a PDF file the suite writes: the document information, the text
// export, how images, page data and fonts are compressed, image resampling and whether the file
// opens in a reader afterwards. Each caller gives its own settings key; in image-only mode the
// controls about vector content are disabled and resampling starts off.
#pragma once

#include <string>

#include "klu/controls/values/spin_edit.h"
#include "platform/ui/afx/afxdlg.h"

class CPDFConfigDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3249;
  static constexpr int kTitleId = 21677, kSubjectId = 21676, kKeywordsId = 21653, kAuthorId = 21644;
  // The text export radio group: its first button is choice 0, the next choice 1.
  static constexpr int kTextExportId = 21651, kTextAsCurvesId = 21681;
  static constexpr int kTrueColourId = 21645, kOtherImagesId = 21647, kViewResultId = 21679;
  static constexpr int kSmoothId = 21675, kCompressPageDataId = 21648, kCompressFontsId = 21646;
  static constexpr int kZipLevelId = 21680, kTransparencyDpiId = 21678, kResampleDpiId = 21654;
  static constexpr int kResampleMethodId = 21655, kJpegQualityId = 21652, kDefaultsId = 21650;
  static constexpr int kFontsLabelId = 22657, kTextExportLabelId = 21649, kTransparencyLabelId = 22616;

  // The choices as the settings store them: combo indices, 0/1 switches and the JPEG quality.
  struct Values {
    int textExportMethod = 0;
    int trueColourCompression = 0;  // 0 JPEG, 1 ZIP, 2 none
    int otherCompression = 0;       // 0 ZIP, 1 none
    BOOL viewResult = TRUE;
    BOOL smoothBitmaps = TRUE;
    BOOL compressPageData = TRUE;
    BOOL compressFonts = TRUE;
    int zipLevel = 1;          // index into 1, 6, 9
    int transparencyDpi = 1;   // index into 96, 150, 300, 600
    int resampleDpi = 2;       // index into none, 96, 150, 300, 600
    int resampleMethod = 3;
    int jpegQuality = 90;
  };

  // Reads the settings under `key` (which must outlive the dialog), the defaults where missing.
  CPDFConfigDlg(CWnd* parent, const wchar_t* key, BOOL imageOnly);

  BOOL OnInitDialog() override;

  const std::wstring& Title() const { return title_; }
  const std::wstring& Subject() const { return subject_; }
  const std::wstring& Keywords() const { return keywords_; }
  const std::wstring& Author() const { return author_; }
  const Values& Settings() const { return values_; }
  // The transparency resolution of vector parts in dots per inch.
  int TransparencyDpi() const;

  // Fills the PDF writer's compression record: page data, 24-bit and other image filters
  // (0 none, 1 Flate, 2 DCT), fonts, ZIP level, JPEG quality, resampling method and resolution.
  template <class Record>
  void ToCompressionTypes(Record& record) const {
    record.content = values_.compressPageData ? 1 : 0;
    record.true_colour = kTrueColourFilters[values_.trueColourCompression];
    record.other_images = kOtherFilters[values_.otherCompression];
    record.fonts = values_.compressFonts ? 1 : 0;
    record.level = kZipLevels[values_.zipLevel];
    record.jpeg_quality = values_.jpegQuality;
    record.resampling = values_.resampleMethod;
    record.resolution_limit = kResampleDpis[values_.resampleDpi];
  }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  static constexpr int kTrueColourFilters[] = {2, 1, 0};
  static constexpr int kOtherFilters[] = {1, 0};
  static constexpr int kZipLevels[] = {1, 6, 9};
  static constexpr int kResampleDpis[] = {0, 96, 150, 300, 600};

  Values DefaultValues() const;
  void LoadSettings();
  void SaveSettings() const;
  void ShowValues();
  void ReadControls();

  const wchar_t* const key_;
  const BOOL imageOnly_;
  std::wstring title_, subject_, keywords_, author_;
  Values values_;
  CExtSpinEdit quality_;
};
