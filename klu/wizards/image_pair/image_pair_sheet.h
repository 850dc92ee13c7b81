// SPDX-License-Identifier: GPL-3.0-or-later
// The image-pair wizard: two photos of one scene become a matched pair. The user ticks the two
// photos, marks matching points on both, checks and corrects the alignment over a live overlay,
// optionally tones either photo sepia, and saves both cut to their common area at one size, with
// reduced copies. The browser's image-pair command runs it over its folder.
#pragma once

#include "klu/wizards/image_pair/image_pair_finish.h"
#include "klu/wizards/image_pair/image_pair_pages.h"

struct IKdaFolder;
struct tagKdaContext;

class CRQDSheet : public CExtWizard {
 public:
  CRQDSheet(CWnd* parent, tagKdaContext* context, IKdaFolder* folder);
  ~CRQDSheet() override;
  BOOL OnInitDialog() override;

  CRQDStart startPage;
  CRQDImageSelect imagePage;
  CRQDWizardSetPoints pointsPage;
  CRQDCreatePair pairPage;
  CRQDFinish finishPage;
  PairData data{};
};

// The browser's image-pair command: the wizard on the browser's folder and context, modally.
INT_PTR RunImagePairWizard(HWND parent, tagKdaContext* context, IKdaFolder* folder);
