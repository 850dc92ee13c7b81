// SPDX-License-Identifier: GPL-3.0-or-later
// The main wizard's pictures page: the chooser of the slideshow being edited and the picture
// list of its pictures. Pictures come from the file dialog (several at once, in the formats the
// bitmap core reads) or are dropped on the list from other programs; rows are dragged into a
// new order, which the slideshow's list follows at once, removed, and moved to another
// slideshow. A settings sheet beside the list holds the image settings and the pan-and-zoom
// settings of the selected pictures. The page edits the project record directly and writes
// nothing back while it fills its own controls. Next stays on the page while a slideshow in use
// has no pictures.
#pragma once

#include <string>
#include <vector>

#include "klu/controls/dialogs/sizeable_property_sheet.h"
#include "klu/controls/themed/ext_combo_box.h"
#include "kmo/app/image_settings_page.h"
#include "kmo/app/images_list.h"
#include "kmo/app/pan_zoom_page.h"
#include "kmo/app/transition_preview_wnd.h"
#include "kmo/app/wizard_page.h"

class CKmoPImages : public CKmoWizardPage {
 public:
  static constexpr UINT kPictureList = 21539;
  static constexpr UINT kAddButton = 20216, kRemoveButton = 20234, kMoveButton = 20245, kSlideshowChooser = 20303;
  static constexpr UINT kPreview = 22812, kPreviewButton = 20244, kSettingsSheet = 22714;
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
  // The other slideshows in use as a menu below the move button; the selected pictures go to
  // the end of the chosen one.
  void OnMovePictures();
  void MovePictures(int slideshow);
  void OnSlideshowChanged();
  // Appends the picture to the current slideshow with a row of its own and selects that row;
  // the caller lays the list out once after its last picture (SyncList).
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

  // The editor's rectangles become every selected picture's custom motion; answers 1.
  LRESULT OnCustomPanZoom();
  // The chosen ready-made motion (or the custom one, keeping their rectangles) for every
  // selected picture.
  void OnPanZoomModeChanged();

  // The image settings' values for every selected picture; a spin's commit that only repeats
  // its value (focus lost, button let go) changes nothing.
  void OnLengthChanged();
  void OnTransitionDurationChanged();
  void OnTitleChanged();
  void OnSubtitleChanged();
  // A group heading, or no choice, changes nothing.
  void OnTransitionChanged();
  // The fit mode, and the rectangles of every motion that is not the custom one.
  void OnFitModeChanged();
  // The information-field dialog on the edit's text with the first selected picture as its
  // sample; then the edit's text, changed or not, goes to every selected picture.
  void OnInsertTitleField();
  void OnInsertSubtitleField();
  // The current slideshow's colour around its pictures, its title and subtitle looks, and its
  // menu picture (the single selected picture).
  void OnBackgroundColor();
  void OnTitleFont();
  void OnSubtitleFont();
  void OnUseAsMenuPicture();

  CKmoImagesList& List() { return m_list; }
  CKmoSlideshowTransitionPreviewWnd& Preview() { return m_preview; }
  CKmoPImages_PanZoom& PanZoomPage() { return m_panZoom; }
  CKmoPImages_Image& ImagePage() { return m_image; }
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
  void CreateSettingsSheet();
  std::vector<SKmoImageFile*> SelectedImages();
  // The image settings show the selected pictures' common values, each empty where they differ.
  void ShowImageSettings(const std::vector<SKmoImageFile*>& selected);
  // The pan-and-zoom controls show the selected pictures' common motion.
  void ShowPanZoom(const std::vector<SKmoImageFile*>& selected, BOOL reload);
  // The list, the project's changed mark, the controls and the preview after an edit of the
  // selected pictures' motion.
  void AfterPanZoomEdit();
  void OnSpinChanged(CSpinEdit& spin, double SKmoImageFile::*value, UINT timer);
  void OnCaptionChanged(UINT edit, std::wstring SKmoImageFile::*caption);
  void OnInsertField(UINT edit, void (CKmoPImages::*changed)());
  void InsertInformationField(const std::wstring& path, tagKdaContext* context, HWND edit);
  void EditCaptionFonts(SKmoTextParams& first, SKmoTextParams& second);

  CKmoImagesList m_list;
  CKmoSlideshowTransitionPreviewWnd m_preview;
  CExtComboBox m_chooser;
  CSizeablePropertySheet m_sheet;
  CKmoPImages_Image m_image;
  CKmoPImages_PanZoom m_panZoom;
  CPropertyPage* m_lastSubPage = nullptr;
  BOOL m_bUpdating = FALSE;
  BOOL m_bNotInitialised = TRUE;
};
