// SPDX-License-Identifier: GPL-3.0-or-later
// The poster side of the vector print dialog: the Poster page, which switches the poster on,
// shows how many sheets the page takes on the chosen printer and picks the corner marks, and
// the sheet chooser, which shows the page under the grid of its sheets and lets the user pick
// the sheets to print. The page engine measures the sheets and prints them.
#pragma once

#include "kba/orv_document.h"
#include "kba/orv_view.h"
#include "klu/publish/print/vector_print_settings.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxsheet.h"

class CKCPrintDialog;

// The chooser's grid: the page drawn by a view of the document, the sheets over it, chosen ones
// outlined in blue, the others covered with a pattern. A click toggles the sheet under it.
class CPrintPreview : public CButton {
 public:
  CPrintPreview() = default;
  ~CPrintPreview() override;

  // Takes over the template's control and makes the view of the document on it, zoomed so that
  // the page and its grid of sheets of `sheet` (document units) fill it with a margin. FALSE
  // without a view.
  BOOL Start(CWnd* dialog, UINT id, IOrvDocument* document, PosterSheetGrid* grid, SIZE sheet);
  // Where the grid lies in the control, in pixels.
  POINT GetOrigin() const { return origin; }
  SIZE GetCellSize() const { return cell; }
  void DrawItem(LPDRAWITEMSTRUCT draw) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void PaintGrid(HDC dc);
  void PaintCell(HDC dc, int column, int row, HBRUSH pattern);
  void Toggle(POINT at);

  IOrvView* view = nullptr;
  PosterSheetGrid* grid = nullptr;
  POINT origin{};
  SIZE cell{};
};

class CBillboardDialog : public CDialog {
 public:
  static constexpr UINT kTemplateId = 3259;

  // The grid is edited in place: the caller hands a copy.
  CBillboardDialog(CWnd* parent, HDC printer, PosterSheetGrid* grid, IOrvDocument* document);

  CPrintPreview& GetPreview() { return preview; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowCount();

  HDC printer;
  PosterSheetGrid* grid;
  IOrvDocument* document;
  CPrintPreview preview;
};

class CPrintPage3 : public CPropertyPage {
 public:
  static constexpr UINT kTemplateId = 3262;
  CPrintPage3() : CPropertyPage(kTemplateId) {}
  ~CPrintPage3() override;
  void Attach(VectorPrintSettings* record, CKCPrintDialog* owner) {
    settings = record;
    dialog = owner;
  }
  const PosterSheetGrid& GetGrid() const { return grid; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void UpdateStates();
  void ShowCornerStyle();
  void ChooseSheets();

  VectorPrintSettings* settings = nullptr;
  CKCPrintDialog* dialog = nullptr;
  PosterSheetGrid grid;
  HBITMAP cornerBitmaps[2] = {};
};

// The poster's grid size, or one sheet's usable size in document units, as the document's
// print operation measures them on the printer; {0, 0} when it cannot.
SIZE MeasurePosterSheets(IOrvDocument* document, HDC printer);
SIZE MeasurePosterSheetSize(IOrvDocument* document, HDC printer);
