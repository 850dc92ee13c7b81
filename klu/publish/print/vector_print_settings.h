// SPDX-License-Identifier: GPL-3.0-or-later
// The choices of printing a page-engine document, as the vector print dialog's pages leave them
// for the printing command: the pages, copies, scale, fit and centring, the print method and its
// resolutions, colour separations and the poster with its chosen sheets. The stored choices
// live under "Dialogs\Print", each held to its range when read.
#pragma once

#include <vector>

#include "kba/orv_document.h"
#include "kba/orv_print.h"
#include "platform/win/types.h"

struct VectorPrintSettings {
  HDC printerDC = nullptr;  // the printing command's, never set by the dialog
  int scale = 100;          // per cent, 1..999
  BOOL allPages = TRUE;
  BOOL pageRange = FALSE;
  BOOL selectionOnly = FALSE;
  BOOL fitToPage = FALSE;
  BOOL center = FALSE;
  BOOL textAsCurves = FALSE;
  int fromPage = 1;  // 1-based
  int toPage = 1;
  int copies = 1;
  BOOL separations = FALSE;
  BOOL sepC = FALSE, sepM = FALSE, sepY = FALSE, sepK = FALSE;
  BOOL poster = FALSE;
  BOOL allSheets = FALSE;
  int corners = 0;  // the poster's corner marks: 0 corner angles, 1 crosses
  int sheetCount = 0;
  // `sheetCount` column and row numbers (1-based) of the chosen sheets, when not all are; they
  // belong to the record's reader, who frees them with FreePosterSheetLists.
  int* sheetColumns = nullptr;
  int* sheetRows = nullptr;
  int printMethod = 5;     // 1..5
  int dpiType = 1;         // resolution index of print method 5, 0..4
  int imageReduceDpi = 1;  // resolution index images are reduced to, 0..4
  IOrvDocument* document = nullptr;
};

// The settings key and its values.
inline constexpr wchar_t kVectorPrintKey[] = L"Dialogs\\Print";
inline constexpr wchar_t kVectorPrintCopies[] = L"copies";
inline constexpr wchar_t kVectorPrintSelection[] = L"selection";
inline constexpr wchar_t kVectorPrintScale[] = L"scale";
inline constexpr wchar_t kVectorPrintFit[] = L"tofit";
inline constexpr wchar_t kVectorPrintCenter[] = L"center";
inline constexpr wchar_t kVectorPrintTextAsCurves[] = L"textAsCurves";
inline constexpr wchar_t kVectorPrintDpiType[] = L"DPIType";
inline constexpr wchar_t kVectorPrintImageReduceDpi[] = L"ImageReduceDPI";
inline constexpr wchar_t kVectorPrintSeparations[] = L"separations";
inline constexpr wchar_t kVectorPrintCorners[] = L"corners";

// The plate values in the order of sepC, sepM, sepY, sepK.
inline constexpr const wchar_t* kVectorPrintPlates[4] = {L"sep_C", L"sep_M", L"sep_Y", L"sep_K"};

// The record as the dialog opens with it: the stored choices held to their ranges, one copy,
// the current page as the range, print method 5 and no poster, whatever was stored.
VectorPrintSettings LoadVectorPrintSettings(int currentPage, IOrvDocument* document);

// The page-range choice: 0 all pages, 1 the range, 2 the selection.
int VectorPageChoice(const VectorPrintSettings& settings);
void SetVectorPageChoice(VectorPrintSettings& settings, int choice);

// Dots per inch of a resolution index: 200, 300, 400, 600, or 0 (no fixed resolution) for 4.
int VectorPrintResolution(int index);

// The poster's sheets, columns across and rows down, in row-major order; a sheet that is not
// chosen is left out of the print.
class PosterSheetGrid {
 public:
  // A grid of that size with every sheet chosen.
  void Reset(int columns, int rows);
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // Column and row from 0.
  bool Chosen(int column, int row) const { return chosen_[static_cast<size_t>(row * columns_ + column)] != 0; }
  void Toggle(int column, int row);
  void ChooseAll(bool chosen);
  int ChosenCount() const;

 private:
  int columns_ = 0, rows_ = 0;
  std::vector<int> chosen_;
};

// Stores the confirmed poster choice: all sheets, or the count and lists of the chosen ones
// (row-major, 1-based) in new arrays; lists held before are freed first.
void StorePosterSheets(const PosterSheetGrid& grid, VectorPrintSettings& settings);
// Frees the lists that StorePosterSheets made.
void FreePosterSheetLists(VectorPrintSettings& settings);

// The page engine's print parameters of the record: range, copies, scale or fit and centring,
// separations and plates, the selection, the resolutions, and the poster with its corner marks
// and chosen sheets. The sheet lists stay the record's.
tagORVPRINTPARAMS VectorPrintParams(const VectorPrintSettings& settings);
