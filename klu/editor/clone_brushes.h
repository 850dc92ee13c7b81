// SPDX-License-Identifier: GPL-3.0-or-later
// The clone and healing tools: Ctrl+click sets a source point, and strokes paint the image's
// pixels from the source plus the offset fixed at the first stroke (at every stroke's start when
// not aligned). The healing brush's engine layer then fits the copied patch into its
// surroundings as the stroke is committed. A cross over the source pixel follows the pointer
// while painting.
#pragma once

#include "klu/editor/brush_tool.h"

// The image under a dab comes from the dab's place moved by the offset.
class CSourceBrush : public CMegaBrush {
 public:
  CSourceBrush(int engineKind, unsigned undoTextId, const wchar_t* registryName);
  HRESULT Begin() override;
  int offsetX = 0, offsetY = 0;
  int blendMode = 0;

 private:
  const int engineKind_;
};

class CCloneBrush : public CSourceBrush {
 public:
  CCloneBrush();
};

class CHealingBrush : public CSourceBrush {
 public:
  CHealingBrush();
};

// What the clone and healing tools share; `healing` ends a stroke with the wait cursor while the
// engine fits the patch.
class CKluEditorToolSourceBrush : public CKluEditorToolBrushSelecting {
 public:
  ~CKluEditorToolSourceBrush() override;

  void Activate() override;
  void Deactivate() override;
  int SetToolCursor() override;
  void OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) override;
  void OnLButtonUp(unsigned flags, const POINT* point, float pressure) override;
  int ReleaseOverlays() override;
  void LoadSettings(CString key, int a, int b) override;
  void SaveSettings(CString key, int a) override;

  // Each writes the value to its control and keeps what the control took.
  virtual void SetAligned(int aligned);
  virtual void SetBlendMode(int mode);
  // The view's plain stores; a change of the alignment frees the offset.
  void SetAlignedValue(int aligned);
  void SetBlendModeValue(int mode) { blendMode_ = mode; }

  int Aligned() const { return aligned_; }
  int BlendMode() const { return blendMode_; }
  POINT SourcePoint() const { return source_; }
  POINT Offset() const { return POINT{brush_.offsetX, brush_.offsetY}; }
  IroMouseCursor_Cross* SourceMarker() const { return marker_; }

 protected:
  CKluEditorToolSourceBrush(CSourceBrush& brush, SKluBrushControls controls, int alignedControl, int blendControl,
                            unsigned captionId, bool healing);

 private:
  void UpdateSourceMarker();
  void DropSourceMarker();

  CSourceBrush& brush_;
  const int alignedControl_, blendControl_;
  const unsigned captionId_;
  const bool healing_;
  int blendMode_ = 0;
  int aligned_ = 1;
  int offsetSet_ = 0;
  POINT source_{-1, -1};
  IroMouseCursor_Cross* marker_ = nullptr;
};

class CKluEditorTool_Clone : public CKluEditorToolSourceBrush {
 public:
  CKluEditorTool_Clone();
  void GetRegistrySubkey(CString& key) override { key = L"\\Clone"; }

 private:
  CCloneBrush brush_;
};

class CKluEditorTool_Healing : public CKluEditorToolSourceBrush {
 public:
  CKluEditorTool_Healing();
  void GetRegistrySubkey(CString& key) override { key = L"\\Healing"; }

 private:
  CHealingBrush brush_;
};
