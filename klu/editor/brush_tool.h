// SPDX-License-Identifier: GPL-3.0-or-later
// What every painting tool of the editor shares: a stroke of round dabs laid along the pointer's
// path at a spacing, painted into the engine's temporary brush layer (or the selection) inside
// one edit that ends as one undo step at the release, or is put back with Escape. The brush
// object of the concrete tool decides what the engine does with the painted coverage; the tool
// keeps the five settings (diameter, opacity, flow, blur, spacing), their keys, the outline at
// the pointer and colour picking.
#pragma once

#include <string>

#include "kba/tie_brush.h"
#include "klu/editor/editor_tools.h"
#include "klu/editor/image_document.h"
#include "klu/shell/aligned_array.h"

class CKluEditorReBar;

using SKluDab = STIEBrushDrawer_DrawCircles_Circle;
using CKluDabArray = CAlignedArray<SKluDab>;

// The settings that follow the pen's pressure, in the order of the brush's flags.
enum : int {
  kPressureDiameter = 0,
  kPressureOpacity,
  kPressureFlow,
  kPressureBlur,
  kPressureSpacing,
  kPressureFlagCount,
};

// The five brush settings: the diameter in pixels, the rest in percent (blur and spacing of the
// diameter).
struct SKluBrushSettings {
  int diameter = 10;
  int opacity = 100;
  int flow = 100;
  int blur = 0;
  int spacing = 0;
};

// Appends the dabs of one stroke segment from a to b (document pixels) to `out`. With `first`
// one dab lands at a and the next is due one spacing step on; otherwise dabs land one step apart
// along the segment, the first where the distance carried from the previous segment runs out.
// `carry` is minus the distance still to go before the next dab. A negative pressure turns every
// pressure flag off. Throws std::bad_alloc when the array cannot grow.
void PlaceStrokeDabs(const SKluBrushSettings& settings, const int pressureFlags[kPressureFlagCount], POINT a, POINT b,
                     float pressure, float lastPressure, bool first, float& carry, CKluDabArray& out);

// The brush of a painting tool: opens the stroke's edit, hands the dabs to the engine and ends
// the edit as one undo step or puts it back.
class CMegaBrush {
 public:
  explicit CMegaBrush(unsigned undoTextId);
  // Keeps the pen-pressure flags under the brush's tablet key.
  virtual ~CMegaBrush();
  CMegaBrush(const CMegaBrush&) = delete;
  CMegaBrush& operator=(const CMegaBrush&) = delete;

  // Opens the stroke's edit and makes what it paints into; the edit stays open only on success.
  virtual HRESULT Begin() = 0;
  // Blends the stroke into the image and records it as a step; on failure the edit stays open.
  virtual HRESULT Commit();
  // Drops the stroke and puts the image back as it was before the press.
  virtual HRESULT Cancel();
  virtual HRESULT DrawDabs(ETIEBrushShape shape, const SKluDab* dabs, int count, int opacityVaries);
  virtual int IsActive() const { return transaction_ != nullptr ? 1 : 0; }
  // Ends a stroke that cannot be committed: the edit is put back, which takes the stroke's layer
  // away with everything else the stroke changed, so that the view shows the document as it is.
  HRESULT Abandon();

  void SetDocument(CKluImageDocument* document) { document_ = document; }
  CKluImageDocument* Document() const { return document_; }
  unsigned UndoTextId() const { return undoTextId_; }
  // The tablet key "Rebars\EditorRebar\Tablet\<name>", and the flags read from it.
  void SetRegistryName(const wchar_t* name);
  const std::wstring& RegistryKey() const { return registryKey_; }
  void GetTabletFlags(int flags[kPressureFlagCount]) const;
  void SetTabletFlags(const int flags[kPressureFlagCount]);
  const int* PressureFlags() const { return pressureFlags_; }

 protected:
  // Opens the stroke's edit of these kinds.
  HRESULT OpenEdit(int kinds);
  // Opens an edit of the image and the temporary layer and makes the engine's brush layer of
  // the configuration; when the layer cannot be made the edit is put back.
  HRESULT BeginLayer(const STIEBrushToolConfig& config);
  // Makes the layer inside the open edit, or puts the edit back and answers the failure.
  HRESULT MakeLayer(const STIEBrushToolConfig& config);

  CKluImageDocument* document_ = nullptr;
  CKluImageDocument::EditTransaction* transaction_ = nullptr;

 private:
  const unsigned undoTextId_;
  std::wstring registryKey_;
  int pressureFlags_[kPressureFlagCount] = {};
};

// The option-bar controls of a brush tool's settings: diameter, blur, opacity, flow, spacing;
// 0 where the tool has none.
struct SKluBrushControls {
  int diameter = 0, blur = 0, opacity = 0, flow = 0, spacing = 0;
};

class CKluEditorToolBrush : public CKluEditorTool {
 public:
  ~CKluEditorToolBrush() override;

  int ReleaseOverlays() override;
  void Activate() override;
  void Deactivate() override;
  int SetToolCursor() override;
  void OnMouseMove(unsigned flags, const POINT* point, float pressure) override;
  void OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) override;
  void OnLButtonUp(unsigned flags, const POINT* point, float pressure) override;
  int OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
  void OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override;
  void OnResume() override;
  void LoadSettings(CString key, int, int) override;
  void SaveSettings(CString key, int) override;

  // Reads the document pixel under the pointer as the picked colour and ends pick mode; 0 when
  // the pointer is outside the document.
  virtual int PickColorAtCursor();
  // Each writes the value to the tool's control and keeps what the control took; without a
  // control for the setting nothing changes.
  virtual void SetBrushDiameter(int value);
  virtual void SetBrushBlur(int value);
  virtual void SetBrushOpacity(int value);
  virtual void SetBrushFlow(int value);
  virtual void SetBrushSpacing(int value);
  virtual void UpdateBrushCursor();
  // The tablet dialog on the current brush's five pressure flags, all offered.
  virtual void ShowTabletSettings();

  // The view's plain stores, from the option bar's controls.
  void SetDiameterValue(int value);
  void SetOpacityValue(int value) { settings_.opacity = value; }
  void SetFlowValue(int value) { settings_.flow = value; }
  void SetBlurValue(int value) { settings_.blur = value; }
  void SetSpacingValue(int value) { settings_.spacing = value; }
  void SetPickMode(int on) { pickMode_ = on; }

  void SetCurrentBrush(CMegaBrush* brush);
  CMegaBrush* GetCurrentBrush() const { return brush_; }
  const SKluBrushSettings& Settings() const { return settings_; }
  const SKluBrushControls& Controls() const { return controls_; }
  COLORREF PickedColor() const { return pickedColor_; }
  int PickMode() const { return pickMode_; }
  int CtrlPick() const { return ctrlPick_; }
  bool IsStroking() const { return brush_ != nullptr && brush_->IsActive(); }
  IroMouseCursor_Circle* Outline() const { return outline_; }

 protected:
  CKluEditorToolBrush(SKluBrushControls controls, int pickingEnabled);

  // Adds the dabs from the last stroke point to the client point and hands them to the brush.
  void DrawStrokeSegment(POINT point, float pressure, bool first);
  // Ends a stroke's holds on the view: the drag timer, the outline animation, the histogram.
  void EndStrokeHolds();
  // Writes a setting to its control and reads back what the control kept; the value clamped to
  // the range when the view has no option bar.
  int ThroughControl(int id, int value, int minimum, int maximum) const;
  void SetCtrlPick(int on) { ctrlPick_ = on; }
  // The tablet dialog offering the options whose flags are set (null: all).
  void ShowTabletDialog(const int* available);
  static constexpr int kDiameterOnly[kPressureFlagCount] = {1, 0, 0, 0, 0};
  static constexpr int kAllButOpacity[kPressureFlagCount] = {1, 0, 1, 1, 1};
  // The view's option bar once its window exists, else null.
  CKluEditorReBar* OptionBar() const;
  IroMouseCursor_Circle* outline_ = nullptr;

 private:
  // The diameter or another setting one key step up or down.
  static int DiameterStep(int diameter, bool up);
  int ChangeSettingByKey(bool up);

  CMegaBrush* brush_ = nullptr;
  SKluBrushSettings settings_;
  const SKluBrushControls controls_;
  const int pickingEnabled_;
  float lastPressure_ = 0;
  SKluAnchoredPoint lastStroke_;
  int pickMode_ = 0;
  int ctrlPick_ = 0;
  COLORREF pickedColor_ = 0;
  float carry_ = 0;
};

// A brush tool that shows the selection's outline.
class CKluEditorToolBrushSelecting : public CKluEditorToolBrush {
 public:
  int UsesSelection() override { return 1; }

 protected:
  using CKluEditorToolBrush::CKluEditorToolBrush;
};
