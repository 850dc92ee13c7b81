// SPDX-License-Identifier: GPL-3.0-or-later
// The print dialog of page-engine documents: the print dialog with the application's template
// 3258, whose standard controls lie hidden behind a child property sheet of four pages:
// General (printer, page range, copies, print to file), Options (print method, resolutions,
// scale, fit, centring, text as curves), Poster (poster_sheets.h) and Marks (colour separations
// and printer's marks). OK has every page that was shown store its choices into the one
// VectorPrintSettings record, which the printing command copies before it prints with the
// dialog's printer.
#pragma once

#include "kba/orv_document.h"
#include "klu/controls/dialogs/modeless_property_sheet.h"
#include "klu/controls/float_spin.h"
#include "klu/publish/print/poster_sheets.h"
#include "klu/publish/print/vector_print_settings.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxprintdlg.h"
#include "platform/ui/afx/afxsheet.h"

class CKCPrintDialog;

// A page of the dialog's sheet, which reads and stores the dialog's record; the controls that
// its switches and combos turn on and off follow them.
class CVectorPrintPage : public CPropertyPage {
 public:
  explicit CVectorPrintPage(UINT templateId) : CPropertyPage(templateId) {}
  void Attach(VectorPrintSettings* record) { settings = record; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Whether the notification of the control changes what is enabled.
  virtual bool ChangesStates(int id, int code) const = 0;
  virtual void UpdateStates() = 0;

  VectorPrintSettings* settings = nullptr;
};

// General: the printer (a copy of the standard printer combo), its texts and properties, the
// page range, the copies and print to file.
class CPrintPage1 : public CPropertyPage {
 public:
  static constexpr UINT kTemplateId = 3260;
  CPrintPage1() : CPropertyPage(kTemplateId) {}
  void Attach(VectorPrintSettings* record, CKCPrintDialog* dialog, int pageCount);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void CopyPrinterTexts();
  void ChoosePrinter();

  VectorPrintSettings* settings = nullptr;
  CKCPrintDialog* dialog = nullptr;
  int pageCount = 1;
  CComboBox printers;
  CSpinEdit fromEdit, toEdit, copiesEdit;
};

// Options: print method and its resolutions, scale or fit, centring, text as curves and the
// document's page-setup option.
class CPrintPage2 : public CVectorPrintPage {
 public:
  static constexpr UINT kTemplateId = 3261;
  CPrintPage2() : CVectorPrintPage(kTemplateId) {}

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  bool ChangesStates(int id, int code) const override;
  void UpdateStates() override;

  CSpinEdit scaleEdit;
};

// Marks: colour separations with their plates, and the document's printer's marks.
class CPrintPage4 : public CVectorPrintPage {
 public:
  static constexpr UINT kTemplateId = 3263;
  CPrintPage4() : CVectorPrintPage(kTemplateId) {}

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  bool ChangesStates(int id, int code) const override;
  void UpdateStates() override;
};

class CKCPrintDialog : public CPrintDialog {
 public:
  // The application's template of the dialog, to be set by the caller with
  // PD_ENABLEPRINTTEMPLATE.
  static constexpr UINT kTemplateId = 3258;

  // The document stays the caller's; the current page is 1-based.
  CKCPrintDialog(int pageCount, int currentPage, IOrvDocument* document);

  // The choices; the printing command copies them after OK and frees the sheet lists.
  const VectorPrintSettings& GetVectorPrintSettings() const { return printSettings; }

  CModelessPropertySheet& GetSheet() { return sheet; }
  // A printer device context of the printer now chosen, or null; the caller deletes it.
  HDC MakePrinterDC();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  friend class CPrintPage1;

  void HideCoveredControls();

  int pageCount;
  int currentPage;
  IOrvDocument* document;
  VectorPrintSettings printSettings;
  CModelessPropertySheet sheet;
  CPrintPage1 general;
  CPrintPage2 options;
  CPrintPage3 poster;
  CPrintPage4 marks;
};
