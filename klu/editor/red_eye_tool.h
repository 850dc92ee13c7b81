// SPDX-License-Identifier: GPL-3.0-or-later
// The red-eye tool. In brush mode its strokes are recoloured by the engine's red-eye brush; in
// the automatic red and white-eye modes a click near an eye runs the red-eye detector on a copy
// of the area about the click and writes the corrected square back as one undo step, outlines
// it and shows the estimated values on the option bar. Until anything else changes the picture
// a change of those values undoes the correction and corrects again at the new values.
#pragma once

#include "klu/editor/brush_tool.h"
#include "klu/editor/red_eye_detector.h"

// The engine's red-eye brush: red pixels, or in the advanced setting the pixels near a target
// colour, turned to a darkened grey under the stroke.
class CRERBrush : public CMegaBrush {
 public:
  CRERBrush();
  HRESULT Begin() override;
  int advanced = 0;
  COLORREF colour = RGB(255, 0, 0);
  int tolerance = 0;
  int darken = 0;
};

class CKluEditorTool_RER : public CKluEditorToolBrushSelecting {
 public:
  // The modes: brush, automatic red eye, automatic white eye.
  enum : int { kBrushMode = 0, kRedMode = 1, kWhiteMode = 2 };

  CKluEditorTool_RER();
  ~CKluEditorTool_RER() override;
  // The diameter alone.
  void ShowTabletSettings() override { ShowTabletDialog(kDiameterOnly); }

  void Activate() override;
  void Deactivate() override;
  int SetToolCursor() override;
  void OnMouseMove(unsigned flags, const POINT* point, float pressure) override;
  void OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) override;
  void OnLButtonUp(unsigned flags, const POINT* point, float pressure) override;
  void GetRegistrySubkey(CString& key) override { key = L"\\RER"; }
  void LoadSettings(CString key, int useDefaults, int isLastUsed) override;
  void SaveSettings(CString key, int isLastUsed) override;
  int PickColorAtCursor() override;
  void SetBrushDiameter(int value) override;
  void SetBrushBlur(int value) override;
  int ReleaseOverlays() override;
  void OnDocumentChanged(int isCurrent, unsigned changeFlags, int sizeChanged) override;

  // The option bar's values as the view passes them on: in brush mode they are the brush's,
  // in the automatic modes they change the last correction.
  void OnSizeChanged(int value);
  void OnToleranceChanged(int value);
  void OnDarkenChanged(int value);
  void OnBlurChanged(int value);
  void OnExtentChanged(int value);
  // Whether the detector holds an eye that the automatic values act on.
  bool HasEyePosition() const { return detector_.HasPoint(); }
  bool Advanced() const { return brush_.advanced != 0; }

  // Leaving an automatic mode for the brush forgets the click; with updateBar the brush's
  // values go back to the option bar.
  void SetMode(int mode, int updateBar = 0);
  int Mode() const { return mode_; }
  void SetAdvanced(int on);
  void SetTargetColor(COLORREF colour) { brush_.colour = colour; }
  const CRERBrush& Brush() const { return brush_; }
  // The values the last automatic correction used: pupil size, tolerance, blur, extent, darken.
  void GetAutomaticValues(int* size, int* tolerance, int* blur, int* extent, int* darken) const;
  POINT LastClick() const { return lastClick_; }
  int WorkingSize() const { return workingSize_; }
  // What the last correction changed and outlined, in document pixels, inclusive; empty
  // without one.
  RECT CorrectedSquare() const { return square_; }

 private:
  class IroRERFloating;

  bool Automatic() const { return mode_ != kBrushMode; }
  // The click's area searched and its pupil corrected and written back.
  void FindAndCorrect(POINT client);
  // The detector's corrected copy written into the document at the corner, as one step.
  void WriteBack(int left, int top);
  // The last correction undone and made again at the automatic values.
  void Reapply();
  // Searches the square about the last click at the automatic values and corrects the pupil
  // found; false when nothing was found or written.
  bool CorrectAgain();
  // The document's area as a 24-bit copy, its corner in `corner`; 0 when nothing was copied.
  HIMAGE CopySquare(POINT centre, int side, POINT* corner) const;
  // The outline of the last correction.
  void ShowOverlay();
  void HideOverlay();
  void InvalidateSquare(const RECT& square);
  // The corrected square at the corner and the outline about the click, in document pixels.
  RECT ShownArea(POINT corner) const;
  // The once-only notice that the correction changes the picture visibly.
  void ShowNoticeOnce();
  bool AtRememberedPosition() const;
  void ShowAutomaticValues();
  void PushBrushValues();
  int BarValue(int id, int fallback) const;

  int mode_ = kRedMode;
  int savedPickMode_ = 0;
  int autoSize_ = 0, autoTolerance_ = 0, autoBlur_ = 0, autoExtent_ = 0, autoDarken_ = 0;
  POINT lastClick_{-1, -1};
  int workingSize_ = -1;
  int noticeShown_ = 0;
  int writing_ = 0;
  int undoPosition_ = -2;
  RECT square_{};
  IroRERFloating* overlay_ = nullptr;
  CRERBrush brush_;
  CRedEyeDetector detector_;
  HCURSOR cursor_ = nullptr;
};
