// SPDX-License-Identifier: GPL-3.0-or-later
// The effect brush: strokes paint one of five tonal effects (brightness, gamma, contrast,
// saturation, sharpening) computed by the engine's brush layer over the whole image. Each effect
// has a brush of its own that keeps its strength, so that switching the effect brings back the
// strength last used with it.
#pragma once

#include "klu/editor/brush_tool.h"

// One effect at a strength within the effect's range.
class CToneBrush : public CMegaBrush {
 public:
  // Loads the strength kept under the value name (20 when absent).
  CToneBrush(int effect, unsigned undoTextId, const wchar_t* strengthValue, int lowest, int highest);
  // Keeps the strength under its value name.
  ~CToneBrush() override;
  HRESULT Begin() override;

  int Strength() const { return strength_; }
  void SetStrength(int strength) { strength_ = strength; }
  int LowestStrength() const { return lowest_; }
  int HighestStrength() const { return highest_; }

 private:
  const int effect_;
  const wchar_t* const strengthValue_;
  int strength_ = 20;
  const int lowest_, highest_;
};

class CBrightnessBrush : public CToneBrush {
 public:
  CBrightnessBrush();
};
class CGammaBrush : public CToneBrush {
 public:
  CGammaBrush();
};
class CContrastBrush : public CToneBrush {
 public:
  CContrastBrush();
};
class CSaturationBrush : public CToneBrush {
 public:
  CSaturationBrush();
};
class CSharpenBrush : public CToneBrush {
 public:
  CSharpenBrush();
};

class CKluEditorTool_EffectBrush : public CKluEditorToolBrushSelecting {
 public:
  // Loads the effect last chosen; keeps it when it goes.
  CKluEditorTool_EffectBrush();
  ~CKluEditorTool_EffectBrush() override;

  void Activate() override;
  void GetRegistrySubkey(CString& key) override { key = L"\\EffectBrush"; }
  void LoadSettings(CString key, int a, int b) override;
  void SaveSettings(CString key, int a) override;

  // 0 brightness, 1 gamma, 2 contrast, 3 saturation, 4 sharpen (another value: brightness); the
  // strength slider then shows the effect's strength within the effect's range.
  void SetEffectMode(int mode);
  void SetStrength(int strength);
  int EffectMode() const { return mode_; }
  int Strength() const { return strength_; }

 private:
  CToneBrush& BrushOf(int mode);

  CBrightnessBrush brightness_;
  CGammaBrush gamma_;
  CContrastBrush contrast_;
  CSaturationBrush saturation_;
  CSharpenBrush sharpen_;
  int mode_ = 0;
  int strength_ = 50;
};
