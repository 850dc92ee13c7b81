// SPDX-License-Identifier: GPL-3.0-or-later
// Panels that shape tones and colours: the tone curve, colour (hue, saturation, vibrance),
// grey scale (the channel mix) and the local tone mapping of the highlights or the shadows,
// whose exposure slider shows only with the hidden preference set.
#pragma once

#include "kdrk/panels/base_panel_group.h"
#include "kdrk/panels/tone_curve_ctrl.h"

namespace kdrk {

// The curve control edits the tone-curve block; one change of it is one write.
class CToneCurvePanelGroup : public CBasePanelGroup {
 public:
  CToneCurvePanelGroup();
  void CreateControls(CParamLib* settings) override;
  void LoadFromSettings(CParamLib* settings, int flags) override;
  void OnGroupReset() override;
  void UpdateEnabling() override;
  CThemeToneCurve& Curve() { return curve_; }

 protected:
  BOOL OnControl(UINT id, UINT code) override;

 private:
  CThemeToneCurve curve_;
  BOOL supported_ = FALSE;
};

class CColorPanelGroup : public CBasePanelGroup {
 public:
  CColorPanelGroup();
  void CreateControls(CParamLib* settings) override;
};

class CGrayScalePanelGroup : public CBasePanelGroup {
 public:
  CGrayScalePanelGroup();
  void CreateControls(CParamLib* settings) override;
};

// The highlights panel (`lights`) or the shadows panel, whose parameters each have the id of
// the highlights one plus one.
class CHDRPanelGroup : public CBasePanelGroup {
 public:
  explicit CHDRPanelGroup(BOOL lights);
  void CreateControls(CParamLib* settings) override;
  BOOL ShowsEv() const { return ev_shown_; }

 protected:
  void ResetUnbound(CParamLib& defaults) override;

 private:
  UINT Id(UINT lights_id) const { return lights_ ? lights_id : lights_id + 1; }

  BOOL lights_;
  BOOL ev_shown_ = FALSE;
};

}  // namespace kdrk
