// SPDX-License-Identifier: GPL-3.0-or-later
// Panels of detail and geometry: sharpening (unsharp mask), noise reduction, vignetting
// correction, and the transform panel's free rotation, which follows a rotation made in the
// preview without telling anyone.
#pragma once

#include "kdrk/panels/base_panel_group.h"

namespace kdrk {

class CSharpnessPanelGroup : public CBasePanelGroup {
 public:
  CSharpnessPanelGroup();
  void CreateControls(CParamLib* settings) override;
};

class CNoisePanelGroup : public CBasePanelGroup {
 public:
  CNoisePanelGroup();
  void CreateControls(CParamLib* settings) override;
};

class CVignettingCorrectionPanelGroup : public CBasePanelGroup {
 public:
  CVignettingCorrectionPanelGroup();
  void CreateControls(CParamLib* settings) override;
};

class CTransformPanelGroup : public CBasePanelGroup {
 public:
  CTransformPanelGroup();
  void CreateControls(CParamLib* settings) override;
  void OnSettingChanged(CParamLib* settings, UINT id) override;
};

}  // namespace kdrk
