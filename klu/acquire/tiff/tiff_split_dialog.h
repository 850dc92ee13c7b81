// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog that writes every page of a multipage TIFF file as a file of its own in the TIFF
// file's folder, named by a prefix (with a history) and a counter from Start by Step with at
// least Digits digits, in an output format chosen in the format dialog; its settings live
// under "Dialogs\TIFFSplit" and are saved by OK. A file that cannot be read, pages that cannot
// be converted and pages that cannot be written are said; a page file is written under a
// temporary name and takes its place only when complete.
#pragma once

#include <string>
#include <vector>

#include "kba/kim_image_ref.h"
#include "klu/acquire/tiff/page_output_format.h"
#include "klu/controls/float_spin.h"
#include "klu/controls/values/history_combo_box.h"
#include "platform/ui/afx/afxdlg.h"

class CDlgTiffSplit : public CDialog {
 public:
  static constexpr UINT kTemplate = 3360;
  static constexpr int kDigitsId = 22733, kDefaultsId = 22732, kFormatId = 22734, kFormatNameId = 22735,
                       kPrefixId = 22736, kStartId = 22737, kStepId = 22738;
  static constexpr UINT kDefaultPrefixText = 31374;
  static constexpr const wchar_t* kHistoryName = L"TIFFSplitPrefix";
  static constexpr const wchar_t* kSettingsKey = L"Dialogs\\TIFFSplit";

  // Loads the file with all its pages.
  CDlgTiffSplit(CWnd* parent, const wchar_t* tiffPath);
  ~CDlgTiffSplit() override;

  BOOL OnInitDialog() override;
  void OnOK() override;

  int GetPageCount() const;
  const tagKbaFormatInfo& GetSaveSettings() const { return output_.info; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void LoadSettings();
  void SaveSettings();
  void ShowValues();
  void ReadValues();
  void OnFormat();
  void OnDefaults();
  // Writes the pages from the last to the first.
  void WritePages(const std::wstring& prefix);
  // Writes page k (from 1) as the file; a page that cannot be converted or written is said.
  void WritePage(int page, const std::wstring& path);

  std::wstring path_, folder_, name_;
  KimImageRef image_;
  CHistoryComboBox prefix_;
  CSpinEdit start_, step_, digits_;
  int startValue_ = 0, stepValue_ = 1, digitsValue_ = 3;
  PageOutputFormat output_;
};
