// SPDX-License-Identifier: GPL-3.0-or-later
// The four plain brush tools: the solid brush paints a colour with a blend mode, the eraser makes
// the stroke's pixels transparent, the smooth brush paints a median-filtered copy of the image,
// and the selection brush paints into the selection, adding to it or taking from it.
#pragma once

#include "klu/editor/brush_tool.h"

// A colour laid over the image through the stroke's coverage with a blend mode.
class CSolidBrush : public CMegaBrush {
 public:
  CSolidBrush();
  HRESULT Begin() override;
  COLORREF colour = 0;
  int blendMode = 0;
};

// The stroke's coverage taken out of the image's alpha; an image without alpha gains it first,
// inside the stroke's edit.
class CEraser : public CMegaBrush {
 public:
  CEraser();
  HRESULT Begin() override;
};

// The image filtered with a median of (2 smoothing + 1) pixels square under the stroke.
class CSmoothBrush : public CMegaBrush {
 public:
  CSmoothBrush();
  HRESULT Begin() override;
  int smoothing = 0;
};

// Paints into the selection itself: value 1 adds coverage, 0 removes it.
class CSelectionBrush : public CMegaBrush {
 public:
  CSelectionBrush();
  HRESULT Begin() override;
  HRESULT Commit() override;
  HRESULT Cancel() override;
  HRESULT DrawDabs(ETIEBrushShape shape, const SKluDab* dabs, int count, int opacityVaries) override;
  float value = 1.0f;
};

class CKluEditorTool_SolidBrush : public CKluEditorToolBrushSelecting {
 public:
  CKluEditorTool_SolidBrush();
  void Activate() override;
  void Deactivate() override;
  void GetRegistrySubkey(CString& key) override { key = L"\\SolidBrush"; }
  void LoadSettings(CString key, int a, int b) override;
  void SaveSettings(CString key, int a) override;
  int PickColorAtCursor() override;

  // From the colour button and the blend-mode combo box.
  void SetColorValue(COLORREF colour);
  void SetBlendModeValue(int mode);
  COLORREF Colour() const { return brush_.colour; }
  int BlendMode() const { return blendMode_; }

 private:
  int blendMode_ = 0;
  CSolidBrush brush_;
};

class CKluEditorTool_Eraser : public CKluEditorToolBrushSelecting {
 public:
  CKluEditorTool_Eraser();
  void Activate() override;
  void GetRegistrySubkey(CString& key) override { key = L"\\Eraser"; }

 private:
  CEraser brush_;
};

class CKluEditorTool_Smooth : public CKluEditorToolBrushSelecting {
 public:
  CKluEditorTool_Smooth();
  void Activate() override;
  void GetRegistrySubkey(CString& key) override { key = L"\\Smooth"; }
  void LoadSettings(CString key, int a, int b) override;
  void SaveSettings(CString key, int a) override;
  // Writes the smoothing to its control and keeps what the control took.
  virtual void SetSmooth(int value);
  void SetSmoothValue(int value) { brush_.smoothing = value; }
  int Smooth() const { return brush_.smoothing; }

 private:
  CSmoothBrush brush_;
};

class CKluEditorTool_SelectionBrush : public CKluEditorToolBrushSelecting {
 public:
  CKluEditorTool_SelectionBrush();
  void Activate() override;
  void OnLButtonUp(unsigned flags, const POINT* point, float pressure) override;
  int OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
  void OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override;
  void UpdateBrushCursor() override;
  // Every option but the opacity.
  void ShowTabletSettings() override;

  // 1 adds, 2 subtracts; a stroke in progress keeps its own until the release.
  void SetMode(int mode);
  int Mode() const { return mode_; }
  float DabValue() const { return brush_.value; }

 private:
  void TakeModeValue();

  CSelectionBrush brush_;
  int mode_ = 1;
  int savedMode_ = 1;
  int ctrlToggle_ = 0;
};
