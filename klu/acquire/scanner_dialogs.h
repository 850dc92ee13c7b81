// SPDX-License-Identifier: GPL-3.0-or-later
// The two dialogs that prepare a scan through the scanner bridge; both only collect and store
// settings, the caller starts the scan. CDlgScanner chooses the source and the native transfer
// (the editor's acquire command); CScanDialog also chooses where the pages go: left to the
// caller (target 0), numbered image files in a folder (1) or one PDF document (2), with the
// name templates, counters, the image format and the PDF settings.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "klu/acquire/pdf_config_dialog.h"
#include "klu/acquire/tiff/page_output_format.h"
#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/templates/template_editors.h"
#include "klu/controls/values/spin_edit.h"
#include "platform/ui/afx/afxdlg.h"

class CTwainHelper;

// The bridge's source names when it runs (none otherwise).
std::vector<std::wstring> ScannerSourceNames(CTwainHelper& bridge);
// Fills the combo with the names in order and selects the one equal to `last` (letter case
// counts), else the first.
void FillScannerSources(HWND combo, const std::vector<std::wstring>& names, const std::wstring& last);

// The source and native-mode choice, stored under "Preferences".
class CDlgScanner : public CDialog {
 public:
  static constexpr UINT kTemplate = 3073;
  static constexpr int kSourceId = 20017, kNativeModeId = 20007;

  CDlgScanner(CTwainHelper& bridge, CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;

  int SourceIndex() const { return sourceIndex_; }  // -1 when none was chosen
  const std::wstring& SourceName() const { return sourceName_; }
  BOOL NativeMode() const { return nativeMode_; }

 private:
  CTwainHelper& bridge_;
  int sourceIndex_ = -1;
  std::wstring sourceName_;
  BOOL nativeMode_ = FALSE;
};

class CScanDialog : public CDialog {
 public:
  static constexpr UINT kTemplate = 3040;
  static constexpr int kSourceId = 22118, kNativeModeId = 22112;
  static constexpr int kNoFileId = 22120, kFilesId = 22119, kPdfId = 22121;
  static constexpr int kFolderId = 22113, kBrowseId = 22101, kTemplateId = 22116, kTokensId = 22103;
  static constexpr int kFormatId = 22111, kStartId = 22107, kStepId = 22109, kDigitsId = 22105;
  static constexpr int kPdfFolderId = 22114, kPdfBrowseId = 22102, kPdfTemplateId = 22117, kPdfTokensId = 22104;
  static constexpr int kPdfSettingsId = 22115, kPdfStartId = 22108, kPdfStepId = 22110, kPdfDigitsId = 22106;
  static constexpr UINT kBadFolderText = 30989, kFolderNotWritableText = 30991;
  static constexpr const wchar_t* kSettingsKey = L"Dialogs\\Scan";
  static constexpr const wchar_t* kPdfSettingsKey = L"Dialogs\\AcquireToPDF";

  // Where the pages of each target go and how they are named.
  struct Counter {
    int start = 1, step = 1, digits = 5;
  };

  // Both target folders start as the folder the browser shows.
  CScanDialog(CTwainHelper& bridge, const wchar_t* folder, CWnd* parent);
  ~CScanDialog() override;

  BOOL OnInitDialog() override;

  // A PDF file name template: kept when it ends in ".pdf" after a counter token, else any
  // ".pdf" ending taken off, a counter token just before the end too, and "{C}.pdf" added.
  static std::wstring MakePdfTemplate(const std::wstring& text);

  int Target() const { return target_; }
  int SourceIndex() const { return sourceIndex_; }
  const std::wstring& SourceName() const { return sourceName_; }
  BOOL NativeMode() const { return nativeMode_; }
  const std::wstring& Folder() const { return folder_; }
  const std::wstring& PdfFolder() const { return pdfFolder_; }
  const std::wstring& Template() const { return template_; }
  const std::wstring& PdfTemplate() const { return pdfTemplate_; }
  const Counter& ImageCounter() const { return counter_; }
  const Counter& PdfCounter() const { return pdfCounter_; }
  const PageOutputFormat& Format() const { return format_; }
  int SpecificFlags() const { return specificFlags_; }
  int ExtendedInfo() const { return extendedInfo_; }
  const CPDFConfigDlg& PdfSettings() const { return *pdfSettings_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void LoadSettings();
  void SaveFormat() const;
  void SaveCounters() const;
  void MakeControls();
  void ShowValues();
  void ReadControls();
  void UpdateEnabling();
  void Browse(int editId);
  // Whether the target's folder can take files; says why not and keeps the dialog otherwise.
  bool CheckFolder(int editId, const std::wstring& folder);

  CTwainHelper& bridge_;
  int target_ = 0;
  int sourceIndex_ = -1;
  std::wstring sourceName_;
  BOOL nativeMode_ = FALSE;
  std::wstring folder_, pdfFolder_, template_, pdfTemplate_;
  Counter counter_, pdfCounter_;
  PageOutputFormat format_;
  int specificFlags_ = 0, extendedInfo_ = 0;
  std::unique_ptr<CPDFConfigDlg> pdfSettings_;
  CPathTemplateCombo templates_, pdfTemplates_;
  CPathTemplateButton tokens_, pdfTokens_;
  CKBitmapButton browse_, pdfBrowse_;
  CExtSpinEdit start_, step_, digits_, pdfStart_, pdfStep_, pdfDigits_;
};
