// SPDX-License-Identifier: GPL-3.0-or-later
// The print publisher's page on which the user chooses what to make: a layout from a template,
// photos with texts, a calendar or a paper saver, each with its picture. Next rebuilds the
// wizard's pages for the choice, which is kept for the next run.
#pragma once

#include <array>

#include "kba/kim.h"
#include "klu/controls/ext_image_static.h"
#include "klu/publish/publisher/publish_page.h"

class CPublishType : public CPublishPage {
 public:
  static constexpr UINT kTemplate = 3280;
  static constexpr UINT kTitleText = 31194, kSubtitleText = 31193;
  // The choices' radios (in the order of the types) and pictures.
  static constexpr std::array<int, 4> kRadioIds{21978, 21976, 21975, 21977};
  static constexpr std::array<int, 4> kPictureIds{22613, 22624, 22635, 22646};

  CPublishType();
  ~CPublishType() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The chosen publication type; -1 until the page opens.
  int type = -1;
  const CExtImageStatic& Picture(int index) const { return m_pictures[static_cast<size_t>(index)]; }

 private:
  void ShowPictures();

  std::array<CExtImageStatic, 4> m_pictures;
  HIMAGE m_strip = 0;
};
