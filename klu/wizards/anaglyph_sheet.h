// SPDX-License-Identifier: GPL-3.0-or-later
// The anaglyph wizard: a red and cyan 3D picture made from a stereo pair. The user picks two
// photos, one side-by-side stereo file or one multi-picture file, matches details of the two
// views, aligns, colours and crops the anaglyph over a preview and saves it or opens it in the
// editor. The browser's anaglyph command and the program's one-shot anaglyph start run it.
#pragma once

#include "klu/wizards/anaglyph/anaglyph_pages.h"
#include "klu/wizards/anaglyph/stereo_pair.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"

struct IKdaFolder;
struct tagKdaContext;

class CAnaglyphSheet : public CExtWizard {
 public:
  // The browser passes its folder and media context; the start mode no folder.
  CAnaglyphSheet(CWnd* parent, UINT startPage, const wchar_t* key, UINT options, tagKdaContext* context,
                 IKdaFolder* folder);
  ~CAnaglyphSheet() override;
  BOOL OnInitDialog() override;

  CAnaglyphImageSelect imagePage;
  CAnaglyphSetPoints pointsPage;
  CAnaglyphCreateAnaglyph anaglyphPage;
  CAnaglyphFinish finishPage;
  AnaglyphData data{};
  CString registryKey;
};

// The browser's anaglyph command: the wizard on the browser's folder and context, modally.
INT_PTR RunAnaglyphWizard(HWND parent, const wchar_t* key, UINT options, tagKdaContext* context, IKdaFolder* folder);
