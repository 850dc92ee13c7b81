// SPDX-License-Identifier: GPL-3.0-or-later
// The image comparison: a strip of thumbnails of the photos to compare beside the compare
// preview, whose panes show the photos side by side. Choosing a thumbnail shows its photo in
// the active pane; removing one takes it out of the comparison, and removing the last closes
// the dialog. While the user drags the border the preview draws fast, and at full quality one
// second after the first change of the drag. Its size is remembered, the preview's settings too.
#pragma once

#include <string>
#include <vector>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/compare_preview.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/dialogs/preview_resize_delay.h"
#include "klu/controls/lists/compare_images_list.h"

class CCompareImagesDlg : public CExtDialog {
 public:
  static constexpr UINT kTemplate = 3049;
  static constexpr int kListId = 20331, kPreviewId = 20338, kRemoveId = 20340, kOptionsId = 20332;

  // The paths are kept by the caller while the dialog runs.
  CCompareImagesDlg(CWnd* parent, const std::vector<std::wstring>& files);

  // Not owned; lent to the preview for its copy, move and delete commands.
  void SetFileCommands(CompareFileCommands* commands) { fileCommands = commands; }
  CComparePreview& Preview() { return preview; }
  CCompareImagesList& List() { return list; }
  BOOL IsResizing() const { return resizeDelay.IsRunning(); }

  BOOL OnInitDialog() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void SizeThumbnailCells();
  void RegisterResizeRules();
  void OnCurrentChanged();
  void OnRemove();
  void OnOptions();

  const std::vector<std::wstring>& files;
  CCompareImagesList list;
  CComparePreview preview;
  CompareFileCommands* fileCommands = nullptr;
  PreviewResizeDelay resizeDelay{[this](BOOL fast) { preview.SetFastDrawing(fast); }};
};

// The information line's template and the wheel option of the preview.
class CCompareImagesOptionsDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3050;
  static constexpr int kTemplateId = 20334, kTokenId = 20335, kDefaultId = 20333, kWheelId = 20336;
  static constexpr UINT kTokenBitmap = 4045;

  explicit CCompareImagesOptionsDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

  CString infoTemplate;
  int wheelMode = 0;

  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnDefault();
  void OnInsertToken();

  CKBitmapButton tokenButton;
};
