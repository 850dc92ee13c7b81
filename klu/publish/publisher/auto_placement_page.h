// SPDX-License-Identifier: GPL-3.0-or-later
// The print publisher's page on which the user chooses how the photos go into the frames (as
// they are, turned to their frames, or not at all) and how each fills its frame (trim, fit,
// stretch). Next builds the publication from the template and places the photos while a
// progress window counts them; a failure or a cancel keeps the user on the page.
#pragma once

#include "klu/publish/publisher/layout_preview.h"
#include "klu/publish/publisher/publish_page.h"

class CPublishAutoPlace : public CPublishPage {
 public:
  static constexpr UINT kTemplate = 3277;
  static constexpr UINT kTitleText = 60562, kSubtitleText = 60563;
  // The placement method's radios (place, place turned, do not place) and the fitting's (trim,
  // fit, stretch).
  static constexpr int kMethodIds[3] = {22020, 22021, 22022};
  static constexpr int kFittingIds[3] = {22023, 22024, 22025};
  static constexpr int kPreviewId = 22026, kNoticeId = 22028;

  CPublishAutoPlace();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  // The preview shows the publication's template.
  void RefreshPreview() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The choices: the placement method (0 place, 1 turned, 2 none) and the fitting (0 trim, 1
  // fit, 2 stretch).
  int method = 1;
  int fitting = 1;

  CPublishLayoutPreview& Preview() { return m_preview; }

 private:
  BOOL PlaceWithProgress();

  CPublishLayoutPreview m_preview;
};
