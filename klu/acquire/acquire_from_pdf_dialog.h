// SPDX-License-Identifier: GPL-3.0-or-later
// The modal dialog that takes the images out of PDF files, or the JPEG streams out of files of
// any kind, into a target folder: the default folder or one chosen in a combo with a history.
// It runs the files one by one with a progress bar, a status line and a live Cancel button, and
// tells the number of files written.
#pragma once

#include <string>
#include <vector>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/templates/template_editors.h"
#include "klu/controls/values/spin_edit.h"
#include "platform/ui/afx/afxdlg.h"

class CAcquireFromPDF : public CDialog {
 public:
  static constexpr UINT kTemplate = 3002;
  static constexpr int kBrowseId = 20008, kCheckId = 20009, kFolderLabelId = 20010, kFolderId = 20011;
  static constexpr int kPixelLimitId = 20012, kProgressId = 20013, kDefaultFolderId = 20014;
  static constexpr int kCustomFolderId = 20015, kStatusId = 20016, kPixelLimitLabelId = 22624;
  // The modes: rendering the images of PDF files, or finding JPEG streams in any file.
  static constexpr int kPDFMode = 0, kJPEGMode = 1;

  // The default folder is `folder`, or the folder of the first file when that is empty. The
  // files stay the caller's and must outlive the dialog.
  CAcquireFromPDF(CWnd* parent, const wchar_t* folder, const std::vector<std::wstring>& files, int mode);

  BOOL OnInitDialog() override;
  const std::wstring& DefaultFolder() const { return defaultFolder_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void ReadControls();
  void SaveSettings();
  void UpdateFolderControls();
  void OnBrowse();
  void OnFolderChosen();
  // The full target folder ending in a separator, made when missing; empty after telling why not.
  std::wstring PrepareTarget();
  bool MayOverwriteEarlierOutput(const std::wstring& target);
  void DisableControls();
  // The number of files written from one source, or its error told in the status line.
  int AcquireOne(const std::wstring& source, const std::wstring& target);
  void ShowFailure(int result, const std::wstring& source);
  void WaitShowingFailure();

  std::wstring defaultFolder_;
  std::wstring targetText_;
  const std::vector<std::wstring>& files_;
  const int mode_;
  volatile bool cancelled_ = false;
  bool running_ = false;
  int customPath_ = 0;
  BOOL check_ = TRUE;
  int pixelLimit_ = 10;
  CPathTemplateCombo folder_;
  CExtSpinEdit pixelLimitEdit_;
  CKBitmapButton browse_;
};
