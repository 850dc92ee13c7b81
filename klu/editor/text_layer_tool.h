// SPDX-License-Identifier: GPL-3.0-or-later
// The text and the symbol layer tools: a click on the photo puts a floating text layer there,
// drawn by the engine from its text record, with the settings window beside it for as long as
// the layer lives. The text's information fields are filled from the photo's metadata; each
// change of the settings is one undo step, and quick changes merge into one. Moving and shaping
// are the floating layer tool's; scaling an upright frame changes the font size instead.
#pragma once

#include <memory>

#include "klu/editor/floating_layer_tool.h"
#include "klu/editor/text_layer_dialog.h"

class CKluEditorTool_PasteLayerText_Base : public CKluEditorTool_PasteLayerSelecting, public IPasteLayerTextTool {
 public:
  CKluEditorTool_PasteLayerText_Base(int cursorKind, BOOL symbolMode);
  ~CKluEditorTool_PasteLayerText_Base() override;

  // A new layer at the document point, or centred in what the view shows: E_UNEXPECTED while
  // the window is open or the document holds a temporary layer.
  HRESULT CreateTextLayer(const POINT* at);
  // The record from the window, its fields expanded, written to the layer.
  HRESULT ApplyDialogText(CKluImageDocument::EditTransaction* edit);
  // The template with its fields filled from the photo's metadata.
  HRESULT ExpandTemplate(STIELayer_FloatingText_TextInfo* info);
  virtual void RefreshText(bool show);
  // A colour picked from the image, for the window's colour button in pick mode.
  void ForwardPickedColour(COLORREF colour);
  CDlgEditorPasteLayerText* SettingsWindow() const { return window_.get(); }

  void OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) override;
  void OnLButtonUp(unsigned flags, const POINT* point, float pressure) override;
  void OnDocumentChanged(int isCurrent, unsigned changeFlags, int sizeChanged) override;
  void OnModuleShow() override;
  void OnModuleHide() override;
  int Commit() override;
  void Discard() override;
  void OnGeometryChanged() override;
  void DragScale(SKluFloatingDrag& drag) override;

  // ---- For the settings window ----
  void ApplySettings(BOOL changed, BOOL lineSpacingChanged) override;
  void CommitFromDialog() override;
  void DiscardFromDialog() override;
  void CloseSettingsWindow() override;
  void SetPickColourMode(BOOL on) override;
  IKdaItem* ImageItem() override;

 private:
  // The window built and created modeless, hidden; false when it could not be made.
  bool OpenSettingsWindow();
  // The window after an undo or redo: made and shown for a layer of the tool's, closed without.
  void FollowRestoredState();
  HRESULT FillNewLayer(CKluImageDocument::EditTransaction* edit, const POINT* at);

  const BOOL symbolMode_;
  std::unique_ptr<CDlgEditorPasteLayerText> window_;
  // A window that ended itself: deleted once its own message is answered.
  std::unique_ptr<CDlgEditorPasteLayerText> closed_;
  int lastTextStep_ = -1;
  bool ownStep_ = false;
};

class CKluEditorTool_PasteLayerText_Text : public CKluEditorTool_PasteLayerText_Base {
 public:
  CKluEditorTool_PasteLayerText_Text() : CKluEditorTool_PasteLayerText_Base(17, FALSE) {}
  int GetToolId() override { return kToolPasteText; }
  bool HasOwnLayer() override { return LayerIs(TIETemporaryLayer_FloatingText); }
};

class CKluEditorTool_PasteLayerText_Symbol : public CKluEditorTool_PasteLayerText_Base {
 public:
  CKluEditorTool_PasteLayerText_Symbol() : CKluEditorTool_PasteLayerText_Base(18, TRUE) {}
  int GetToolId() override { return kToolPasteSymbol; }
  bool HasOwnLayer() override { return LayerIs(TIETemporaryLayer_FloatingSymbol); }
};
