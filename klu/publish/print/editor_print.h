// SPDX-License-Identifier: GPL-3.0-or-later
// The photo print dialog: the print dialog (printer, its properties, copies, print to file)
// with the application's template 3082, which adds a page preview and the photo's size, place,
// paper turn and caption, kept as named presets under "Dialogs\Print". It prints nothing: after
// OK the printing command reads the image, printable and caption rectangles (micrometres on
// the physical sheet), the orientation to force and the settings, and the dialog's DEVMODE and
// printer already carry a paper turned for the photo.
#pragma once

#include <string>

#include "kba/kim.h"
#include "klu/controls/dialogs/resize_stack.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/publish/print/photo_print_settings.h"
#include "klu/publish/print/print_image_preview.h"
#include "klu/shell/presets/preset_store.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxprintdlg.h"

class CEditorPrint : public CPrintDialog, public CPresetManager {
 public:
  static constexpr UINT kTemplateId = 3082;

  // The image stays the caller's; the path (or null) is copied.
  CEditorPrint(CWnd* parent, HIMAGE image, const wchar_t* path);
  ~CEditorPrint() override;

  const PhotoPrintSettings& GetSettings() const { return settings; }
  RECT GetImageRect() const { return imageRect; }
  RECT GetPrintableRect() const { return printableRect; }
  RECT GetCaptionRect() const { return captionRect; }
  // 0 to leave the printer's orientation, else DMORIENT_PORTRAIT or DMORIENT_LANDSCAPE.
  int GetForcedOrientation() const { return forcedOrientation; }
  CPrintImagePreview& GetPreview() { return preview; }

  void LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) override;
  void SaveSettings(CString key, BOOL isLastUsed) override;
  void OnPresetApplied() override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateControls();
  void AnchorControls();
  void RestoreWindowSize();
  void ReadPrinterGeometry();
  bool MakePrinterMetrics(PrinterPageMetrics* metrics);
  void OnSettingsChanged();
  void RefreshFromSettings();
  void UpdateEditValues();
  void UpdateControlStates();
  void LinkAspect(bool widthEdited);
  void MoveImageTo(int kind);
  void ExpandCaption();
  void ChooseCaptionFont();
  void PickCaptionField();
  void ShowPlacedSize();
  void ShowPlacedCorner();
  int UnitFactor() const { return PhotoPrintUnitFactor(settings.units); }
  // The sizing grip in the bottom-right corner.
  bool OverGrip(POINT client) const;
  bool HandleGripMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

  HIMAGE image;
  std::wstring path;
  PhotoPrintSettings settings;
  CPrintImagePreview preview;
  RECT imageRect{}, printableRect{}, captionRect{};
  BOOL rotated = FALSE;
  int forcedOrientation = 0;
  RECT openingRect{};
  BOOL saveSizeAtClose = TRUE;
  RECT gripRect{};
  bool draggingGrip = false;
  POINT gripOffset{};  // from the cursor to the window's bottom-right corner
  int filling = 1;

  // Values of the controls in the display unit.
  float width = 0, height = 0, left = 0, top = 0;
  CExtSpinEdit widthEdit, heightEdit, leftEdit, topEdit;
  CComboBox presetCombo, fitCombo, alignCombo, unitsCombo, captionPosCombo, captionAlignCombo;
  CResizeStack resizeStack;
};
