// SPDX-License-Identifier: GPL-3.0-or-later
// The manual point correction of two neighbouring photos of a panorama: the photos side by side
// (row layout) or one above the other (column layout), each with the pair's matched points. A
// point added in one photo gets its counterpart in the other found by patch matching (or placed
// by the mean offset of the existing pairs); a dropped point can snap onto the best match of
// its counterpart; points are deleted one by one or all at once. OK hands the points back.
#pragma once

#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/wizards/panorama/panorama_data.h"
#include "klu/wizards/panorama/point_matcher.h"
#include "klu/wizards/panorama_wizard/correct_image_view.h"

class CManualCorrect : public CExtDialog {
 public:
  static constexpr UINT kRowTemplate = 3243, kColumnTemplate = 3244;
  static constexpr UINT kFirstPlaceholder = 21582, kSecondPlaceholder = 21583;
  static constexpr UINT kZoomIn = 21588, kZoomOut = 21590, kZoom2 = 21589, kZoomFit = 21587;
  static constexpr UINT kDeletePoint = 21581, kDeleteAll = 21580, kSnapCheck = 21579;

  explicit CManualCorrect(UINT templateId, CWnd* parent = nullptr);
  ~CManualCorrect() override;

  // Shows the dialog on the two records; on OK the first view's points become first's next
  // points and the second view's second's previous points, and 1 is answered; else 0 and the
  // records stay as they were.
  int Run(CWnd* parent, sPanoramaImage* first, sPanoramaImage* second, CPanoramaData* project);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  CCorrectImage firstView, secondView;
  CPointMatcher matcher;
  sPanoramaImage* firstImage = nullptr;
  sPanoramaImage* secondImage = nullptr;
  CPanoramaData* project = nullptr;
  int snapPoints = 1;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  bool IsColumn() const { return templateId_ == kColumnTemplate; }
  // The two views share the room the placeholders had, across or down the dialog.
  void LayoutViews();
  // The mean of int(first - second + 0.5) over the pairs both views hold, per axis.
  POINT MeanOffset() const;
  void SetMatcherImages();
  void OnPointAdded();
  void OnPointDropped(int index, int view);
  void SelectBoth(int index);
  void DeleteSelected();
  void DeleteAll();
  void Zoom(UINT command);
  // The first view scrolled to its far right (row) or bottom and right (column).
  void ScrollFirstToEnd();

  UINT templateId_;
  RECT viewArea_{};  // the placeholders' union, as distances from the client edges
  int viewGap_ = 0;
};
