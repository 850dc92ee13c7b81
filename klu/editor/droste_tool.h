// SPDX-License-Identifier: GPL-3.0-or-later
// The Droste tool: the user marks a ring in the photo (a centre with an inner and an outer
// circle) and the spiral centre, the picture inside the ring is repeated into itself along a
// logarithmic spiral and the result replaces the document's picture. The shape is tool state:
// every committed change is a tool-state undo step, the effect one undo step of its own. A
// modeless window beside the view shows the values and a live preview, and applies the effect.
#pragma once

#include <memory>

#include "kba/kim.h"
#include "klu/editor/droste_shape.h"
#include "klu/editor/editor_tools.h"
#include "klu/editor/tool_state.h"

class CDlgEditorDrosteTool;

class CKluEditorTool_Droste : public CKluEditorToolSelecting {
 public:
  CKluEditorTool_Droste();
  ~CKluEditorTool_Droste() override;

  int ReleaseOverlays() override;
  void Activate() override;
  void Deactivate() override;
  void Reset() override { ResetDrosteState(); }
  void OnDocumentChanged(int isCurrent, unsigned changeFlags, int sizeChanged) override;
  int SetToolCursor() override;
  void OnMouseMove(unsigned flags, const POINT* point, float pressure) override;
  void OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) override;
  void OnLButtonUp(unsigned flags, const POINT* point, float pressure) override;
  int OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
  void OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override;
  void OnModuleShow() override;
  void OnModuleHide() override;

  // ---- For the view and the undo steps ----
  void SaveDrosteToSnapshot(SKluToolState& record) const;
  // Kept until the document-changed notice that follows the undo or redo.
  void RestoreDrosteFromSnapshot(const SKluToolState& record);
  // The shape forgotten, without overlay work (another picture or page is shown).
  void ResetDrosteState() { ClearDrosteShape(&current_); }
  bool IsDrosteDialogOpen() const { return dialog_ != nullptr; }
  // A shape is being worked on in the window and not yet applied: the document does not close
  // without asking.
  bool HasPendingFrame() const { return IsDrosteDialogOpen() && current_.valid; }
  const SKluDrosteShape& Shape() const { return current_; }
  int Handle() const { return handle_; }
  CDlgEditorDrosteTool* Dialog() const { return dialog_.get(); }

  // ---- For the window ----
  SIZE GetDrosteImageSize() const;
  SKluDrosteShape GetDrosteForDialog() const { return current_; }
  // The window writes the rotation and the factor straight into it.
  SKluDrosteShape* GetDrosteRecord() { return &current_; }
  void RecordDrosteStep();
  // Points given as fractions of the picture's width and height.
  void SetDrosteFromDialog(const SKluDrosteShape& normalised);
  // The effect on the whole picture as one undo step, the window's progress bar showing it.
  // S_OK when applied, S_FALSE when there was nothing to apply, else the failure (nothing
  // changed then).
  HRESULT ApplyDroste();
  void CloseDrosteDialog(bool recordStep);

  // The document's selection (all selected without one) as an 8-bit grey mask, times the
  // transparency image when one is given; null when it cannot be made.
  HIMAGE BuildDrosteMask(HIMAGE alpha) const;
  // The shape with every x divided by the picture's width and every y by its height.
  SKluDrosteShape Normalised(const SKluDrosteShape& shape) const;

 private:
  class IroDrosteBase;
  class IroDrosteFloating;
  class IroDrosteXor;
  friend class IroDrosteBase;

  SKluToolStatePoint ToImage(POINT client) const;
  SKluToolStatePoint ToView(SKluToolStatePoint image) const;
  int HitTestDroste(POINT client) const;
  void DragDrosteStep(POINT client, bool final);
  void RefreshDroste();
  void CancelDrosteDrag();
  void SetDrosteSettings(const SKluDrosteShape& shape);
  void MakeFloating();
  void DropFloating(bool repaint);
  void MakeXor();
  void DropXor();
  int ArrowKey(unsigned key);
  // Opens the window when it is not open, shows it without activation and gives it the shape.
  void ShowDialogWith(const SKluDrosteShape& shape, bool newMask);
  HRESULT OpenDrosteDialog();
  void PushDrosteToDialog(const SKluDrosteShape& shape, bool newMask);
  void ShowDrosteStatus() const;
  bool Dragging() const { return IsLeftPressed(); }

  IroBase* xor_ = nullptr;
  IroBase* floating_ = nullptr;
  SKluDrosteShape current_, drag_, press_, pending_;
  HCURSOR cursor_ = nullptr;
  int handle_ = kDrosteNewShape;
  std::unique_ptr<CDlgEditorDrosteTool> dialog_;
  // A window closed from its own handler, deleted at the next opening or with the tool.
  std::unique_ptr<CDlgEditorDrosteTool> retired_;
  bool keyChanged_ = false, control_ = false, shift_ = false, restorePending_ = false;
};
