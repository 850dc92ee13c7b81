// SPDX-License-Identifier: GPL-3.0-or-later
// The main wizard's pictures page: the chooser of the slideshow being edited and the picture
// list of its pictures. Pictures come from the file dialog (several at once, in the formats the
// bitmap core reads) or are dropped on the list from other programs; rows are dragged into a
// new order, which the slideshow's list follows at once, and removed. The page edits the
// project record directly and writes nothing back while it fills its own controls. Next stays
// on the page while a slideshow in use has no pictures.
#pragma once

#include <string>

#include "klu/controls/themed/ext_combo_box.h"
#include "kmo/app/images_list.h"
#include "kmo/app/transition_preview_wnd.h"
#include "kmo/app/wizard_page.h"

class CKmoPImages : public CKmoWizardPage {
 public:
  static constexpr UINT kPictureList = 21539;
  static constexpr UINT kAddButton = 20216, kRemoveButton = 20234, kSlideshowChooser = 20303;
  static constexpr UINT kPreview = 22812, kPreviewButton = 20244;
  // The preview is refreshed (1000), or refreshed and played (1001), this long after the last
  // edit.
  static constexpr UINT kRefreshTimer = 1000, kPlayTimer = 1001, kRestartDelay = 333;

  CKmoPImages();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  void OnAddPictures();
  void OnRemovePictures();
  void OnSlideshowChanged();
  // Appends the picture to the current slideshow with a row of its own and selects that row.
  void AddPicture(const std::wstring& path);
  // The rows follow the current slideshow's pictures in their order.
  void SyncList();
  void FillSlideshowChooser();
  // Writes the state of the selected pictures into the page's controls.
  void ShowSelection(BOOL reload);

  // Prepares the preview with the current row between its neighbours when exactly one row is
  // selected, else with nothing; then plays it when asked.
  void RefreshPreview(BOOL refresh, BOOL play, BOOL force);
  // After an edit: the preview stops and the timer is set again, so that a series of edits
  // refreshes it once.
  void RestartPreview(UINT timer);

  CKmoImagesList& List() { return m_list; }
  CKmoSlideshowTransitionPreviewWnd& Preview() { return m_preview; }
  // The file dialog's filter: every readable format together, then each on its own.
  static std::wstring ImportFilter();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnListNotify(int code, LPARAM lParam);
  SKmoSlideshow& Current();
  // The lengths, the modified mark, the rows, the controls and the status line after a change
  // of the pictures.
  void AfterPicturesChanged();

  void PrepareEmptyPreview();

  CKmoImagesList m_list;
  CKmoSlideshowTransitionPreviewWnd m_preview;
  CExtComboBox m_chooser;
  BOOL m_bUpdating = FALSE;
  BOOL m_bNotInitialised = TRUE;
};
