// SPDX-License-Identifier: GPL-3.0-or-later
// The Droste tool's modeless window: the effect's eight values in spin fields, a live preview
// of the effect on a reduced copy of the picture, and the progress of the effect, also of the
// full-size run when the tool applies it. It reopens where it was last closed.
#pragma once

#include "kba/kim.h"
#include "kba/kim_droste.h"
#include "kba/kim_image_ref.h"
#include "klu/controls/pictures/droste_image_preview.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/editor/droste_shape.h"
#include "platform/ui/afx/afxdlg.h"

class CKluEditorTool_Droste;

// The message the tool sends when the window is to close without applying.
constexpr UINT WM_KLU_DROSTE_CLOSE = 0x80A1;

class CDlgEditorDrosteTool : public CDialog {
 public:
  static constexpr UINT kTemplate = 3077;
  enum : int {
    kCentreX = 20642,
    kCentreY = 20643,
    kInner = 20644,
    kOuter = 20645,
    kSpiralX = 20635,
    kSpiralY = 20636,
    kRotation = 20641,
    kFactor = 20646,
    kPlaceholder = 20638,
    kProgress = 20640,
  };

  // The window holds a reference to the picture and the mask until it has started.
  CDlgEditorDrosteTool(CWnd* parent, CKluEditorTool_Droste* tool, HIMAGE source, HIMAGE mask);
  ~CDlgEditorDrosteTool() override;

  BOOL OnInitDialog() override;

  // The tool's shape in picture pixels and as fractions of the picture's size; nothing happens
  // when the preview already shows it, unless forced.
  void SetFromTool(const SKluDrosteShape& pixels, const SKluDrosteShape& normalised, bool force);
  void SetMask(HIMAGE mask);
  // The effect with this window's progress bar.
  void RunDroste(HIMAGE source, HIMAGE result, HIMAGE mask, const KimDrosteSettings& settings);

  // What the preview shows and works from.
  HIMAGE PreviewResult() const { return result_.Get(); }
  HIMAGE PreviewSource() const { return reduced_.Get(); }
  HIMAGE PreviewMask() const { return reducedMask_.Get(); }
  const SKluDrosteShape& PreviewShape() const { return preview_; }
  float FieldValue(int id);
  int ProgressPosition() const;
  int ProgressMaximum() const { return progressMaximum_; }

  void OnOK() override;
  void OnCancel() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  static int Progress(int row, int height, void* user);
  CExtSpinEdit& Field(int id);
  void MakeFields();
  void MakePreview();
  // Where the preview window shows a picture of the source's size.
  RECT PreviewBox() const;
  void ShowFields(const SKluDrosteShape& pixels);
  void PointFieldChanged(int id);
  void ValueFieldChanged(int id);
  void TakePreviewShape(const SKluDrosteShape& normalised);
  void RenderPreview();
  void SavePosition();
  // Ends the window and lets the tool close it.
  void Finish(bool apply, bool recordStep);

  CKluEditorTool_Droste* tool_;
  KimImageRef source_, mask_;
  CExtSpinEdit fields_[8];
  CDrosteImagePreview previewWindow_;
  KimImageRef reduced_, result_, reducedMask_;
  SKluDrosteShape preview_;
  int filling_ = 0;
  int progressMaximum_ = 0;
  bool finishing_ = false;
};
