// SPDX-License-Identifier: GPL-3.0-or-later
// The information input panel: a child dialog below the photos in which the user types the
// title and the description of the current photo and sets its rating and colour label without
// opening a dialog. The owner hands it the location of the current photo; the panel reads the
// four values from the photo's item, writes every change back as soon as the user leaves a
// field, and asks the owner for the next or previous photo on Enter or its two buttons. A
// watch on the file notices when another program changes or removes it meanwhile.
#pragma once

#include <string>

#include "kba/folder_items.h"
#include "klu/controls/dialogs/resize_stack.h"
#include "klu/controls/panels/rating_ctrl.h"
#include "klu/controls/themed/theme_button.h"
#include "klu/controls/themed/theme_edit.h"
#include "klu/controls/themed/theme_static.h"
#include "klu/controls/values/color_label_ctrl.h"
#include "klu/shell/files/file_change_monitor.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxdlg.h"

class CInformationInputPanel : public CDialog, private CFileChangeMonitor {
 public:
  static constexpr UINT kTemplate = 3216;
  // The panel's window id, with which it sends WM_NOTIFY to its parent.
  static constexpr UINT kPanelId = 3216;
  // Notification codes: the next photo (Enter, the next button), the previous photo (Shift+Enter,
  // the previous button), the values were written.
  static constexpr UINT kNextCode = 1;
  static constexpr UINT kPrevCode = 2;
  static constexpr UINT kWrittenCode = 3;
  static constexpr int kDescriptionId = 21471;
  static constexpr int kDescriptionCaptionId = 21472;
  static constexpr int kDividerId = 21473;
  static constexpr int kNextId = 21474;
  static constexpr int kPrevId = 21475;
  static constexpr int kRatingId = 21476;
  static constexpr int kLabelId = 21477;
  static constexpr int kRatingCaptionId = 21478;
  static constexpr int kLabelCaptionId = 21480;
  static constexpr int kTitleId = 21481;
  static constexpr int kTitleCaptionId = 21482;
  static constexpr UINT_PTR kWatchTimer = 1;
  static constexpr UINT kWatchPeriodMs = 1000;

  CInformationInputPanel();
  ~CInformationInputPanel() override;

  // Makes the panel as a hidden child of the parent; FALSE when it cannot be made.
  BOOL CreatePanel(CWnd* parent);
  // Makes the location current, writing the pending edits of the previous one first; a null
  // location, or one whose values cannot be read, empties the panel.
  void SetFile(IKluPath* location);
  // Writes the pending edits, stops watching, forgets the location and empties the values;
  // with `disable` the controls are disabled and refreshed. Nothing without a location.
  void ClearFile(int disable);
  // Nonzero when nothing had to be written or writing succeeded.
  int CommitChanges();
  IKluPath* GetLocation() const { return location_.Get(); }
  // The panel's height as its template gives it, in pixels.
  int GetIdealHeight() const { return idealHeight_; }
  bool IsReadOnly() const { return readOnly_ != 0; }
  // The change watch's tick (the timer calls it every second).
  void CheckFile();
  // Enter and Shift+Enter step, Ctrl+A selects an edit's text, Ctrl+Tab gives the focus back
  // to the owner, Esc asks before unsaved edits are reverted.
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Esc: asks before unsaved edits are reverted; the focus then goes to the owner. The panel
  // never closes itself.
  void OnCancel() override;
  void OnOK() override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Values {
    std::wstring title;
    std::wstring description;
    int rating = 0;
    std::wstring label;
  };
  // Which values differ from the loaded ones, by bit (title 1, description 2, rating 4,
  // label 8), the controls read first.
  int GetChangedFields();
  bool LoadValues();
  void Empty();
  void SetReadOnly();
  // Yes/No about unsaved edits: nonzero when the panel may go on (nothing to lose, or the
  // values were loaded again).
  int ConfirmRevert();
  void FocusAfterStep(int usedId);
  void Notify(UINT code);
  void Step(UINT code, int usedId);
  void EnableValue(int controlId, int captionId, bool enabled);
  void EnableAll(bool enabled);
  void RefreshControls() { UpdateData(FALSE); }
  int AskBusy(UINT textId, UINT type);
  bool HasUnsavedEdits() { return location_ && GetChangedFields() != 0; }
  void OnFileRemoved() override;
  void OnFileChanged() override;
  kp::ComPtr<IKdaItem> CreateItem() const;

  // The template's buttons, edits, captions and divider are replaced or subclassed by the
  // suite's themed controls.
  void MakeThemedControls();

  CResizeStack resize_;
  CExtRatingCtrl rating_;
  CExtColorLabelCtrl label_;
  CThemeButton prevButton_;
  CThemeButton nextButton_;
  CThemeStatic captions_[4];
  CThemeEdit titleEdit_;
  CThemeEdit descriptionEdit_;
  CThemeStaticDiv divider_;
  kp::ComPtr<IKluPath> location_;
  int inTimer_ = 0;
  int busy_ = 0;
  int readOnly_ = 0;
  Values loaded_;
  Values edited_;
  HBRUSH dialogBrush_ = nullptr;
  int idealHeight_ = 0;
};
