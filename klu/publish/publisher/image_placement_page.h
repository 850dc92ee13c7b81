// SPDX-License-Identifier: GPL-3.0-or-later
// The print publisher's page on which the user checks and corrects where each photo went: one
// page of the publication at a time in the template preview window, the chosen photos in a
// thumbnail list to drag onto frames or to place into the selected frame, the fit and
// orientation of the selected frame's photo, and paging, adding and deleting pages.
#pragma once

#include "klu/publish/publisher/drag_list.h"
#include "klu/publish/publisher/publish_page.h"
#include "klu/publish/publisher/template_preview_window.h"
#include "platform/ui/afx/afxcombo.h"

struct IOrvView;

class CPublishImagePlace : public CPublishPage, public TemplatePreviewListener, public CPlaceImageDragTarget {
 public:
  static constexpr UINT kTemplate = 3276;
  static constexpr UINT kTitleText = 31176, kSubtitleText = 31175;
  static constexpr int kListId = 22001, kFitId = 22004, kOrientationId = 22005, kPreviousId = 22009,
                       kNextId = 22002, kAddPageId = 21999, kDeletePageId = 22000, kPlaceId = 21998,
                       kRemoveId = 22010, kPageTextId = 22003, kPreviewId = 22008, kFitLabelId = 22006,
                       kOrientationLabelId = 22007;

  CPublishImagePlace();
  ~CPublishImagePlace() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  BOOL OnWizardFinish() override;

  // TemplatePreviewListener: the buttons follow the selection and the shown page.
  void UpdateButtons() override;
  void ShowPlacement(int fitMode, int orientation) override;
  // CPlaceImageDragTarget: a photo dragged off the list goes onto the preview's frames.
  void StartImageDrag(int index, const wchar_t* path) override;

  CTemplatePreviewWnd& Preview() { return m_preview; }
  CPlaceImageListCtrl& List() { return m_list; }
  IOrvView* View() const { return m_view; }
  // The shown page (1-based) and the publication's pages.
  int ShownPage() const;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ReleaseView();
  void FillList();
  void ShowPage(int page);
  void SelectFirstFrame();
  int FitMode() const;
  int Orientation() const;
  void GoToPage(int delta);
  void AddPage();
  void DeletePage();
  void PlaceSelected();
  void RemoveSelected();
  void OnChoiceChanged();

  CTemplatePreviewWnd m_preview;
  CPlaceImageListCtrl m_list;
  CComboBox m_fit, m_orientation;
  IOrvView* m_view = nullptr;
};
