// SPDX-License-Identifier: GPL-3.0-or-later
// The editor page: the editor's background colour, where Save As opens, the selection outline,
// the context menu and the mouse wheel, the zoom a photo opens at, the undo memory, the
// darkening outside the crop frame and the scratch folder.
#pragma once

#include <string>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/color_buttons.h"
#include "klu/controls/ext_div_static_ctrl.h"
#include "klu/controls/float_spin.h"
#include "klu/dialogs/preferences/setup_page.h"

struct EditorValues {
  COLORREF background = RGB(115, 115, 115);
  bool saveAsPreferRegPath = false;  // radio index 1
  bool animateSelection = true, contextMenu = true, mouseWheel = true;
  int zoomType = 0;
  int scratchMB = 2048, undoSteps = 1, cropDarkenPercent = 50;
  std::wstring scratchFolder;
  bool operator==(const EditorValues&) const = default;
};

class CSetupEditorPage : public CSetupValuesPage<EditorValues> {
 public:
  static constexpr UINT kTemplate = 3313;
  static constexpr int kBackgroundId = 22327, kPhotoFolderId = 22333, kRegFolderId = 22334;
  static constexpr int kAnimateId = 22326, kContextMenuId = 22328, kMouseWheelId = 22332, kZoomTypeId = 22338;
  static constexpr int kScratchMBId = 22330, kUndoStepsId = 22331, kCropDarkenId = 22329;
  static constexpr int kScratchFolderId = 22336, kScratchBrowseId = 22335, kDividerId = 22664;
  static constexpr UINT kNotWritableText = 30572;

  CSetupEditorPage() : CSetupValuesPage(kTemplate) {}

  // The darkening's percent from the stored alpha and back, each rounded to the nearest.
  static int PercentFromAlpha(int alpha);
  static int AlphaFromPercent(int percent);
  // Whether a file can be made and removed in the folder.
  static bool CanWriteIn(const std::wstring& folder);

 protected:
  void PrepareControls() override;
  EditorValues FromRecord() override;
  EditorValues FromControls() override;
  void Show(const EditorValues& values) override;
  EditorValues Defaults() override;
  void Store(const EditorValues& now, const EditorValues& start) override;
  void OnControl(UINT id, UINT code) override;

 private:
  void BrowseScratchFolder();

  CButtonColor m_background;
  CSpinEdit m_scratchMB, m_undoSteps, m_cropDarken;
  CKBitmapButton m_browse;
  CExtDivStaticCtrl m_divider;
};
