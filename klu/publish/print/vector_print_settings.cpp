// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/print/vector_print_settings.h"

#include <algorithm>

#include "kba/registry.h"

namespace {

// Carries the print choices from the registry to the page engine through one plain record. The
// stored values are read into it, the poster grid's marks become its sheet lists, and
// VectorPrintParams finally turns its fields into engine values and flag bits. The lists are raw
// arrays: StorePosterSheets replaces them, and the engine parameters only point at them, so
// FreePosterSheetLists has to wait until printing is over.
int LoadInt(const wchar_t* name, int def, int minimum, int maximum) {
  return KbaLoadRegIntW(kVectorPrintKey, name, def, minimum, maximum, 0);
}

BOOL LoadBool(const wchar_t* name) { return KbaLoadRegBOOLW(kVectorPrintKey, name, FALSE, 0) ? TRUE : FALSE; }

}  // namespace

VectorPrintSettings LoadVectorPrintSettings(int currentPage, IOrvDocument* document) {
  VectorPrintSettings settings;
  settings.scale = LoadInt(kVectorPrintScale, 100, 1, 999);
  // The stored number goes through the setter so that the three page flags change together and
  // exactly one of them is on.
  SetVectorPageChoice(settings, LoadInt(kVectorPrintSelection, 0, 0, 2));
  settings.fitToPage = LoadBool(kVectorPrintFit);
  settings.center = LoadBool(kVectorPrintCenter);
  settings.textAsCurves = LoadBool(kVectorPrintTextAsCurves);
  settings.fromPage = settings.toPage = currentPage;
  settings.separations = LoadBool(kVectorPrintSeparations);
  // Pairs each field with the registry name at the same index of kVectorPrintPlates. Reordering
  // one list alone would load a plate's choice into another plate.
  BOOL* plates[4] = {&settings.sepC, &settings.sepM, &settings.sepY, &settings.sepK};
  for (int i = 0; i < 4; ++i) *plates[i] = LoadBool(kVectorPrintPlates[i]);
  settings.corners = LoadInt(kVectorPrintCorners, 0, 0, 1);
  settings.dpiType = LoadInt(kVectorPrintDpiType, 1, 0, 4);
  settings.imageReduceDpi = LoadInt(kVectorPrintImageReduceDpi, 1, 0, 4);
  settings.document = document;
  return settings;
}

// The flags are tested in order, and selectionOnly is not read: a record with neither allPages nor
// pageRange counts as a selection.
int VectorPageChoice(const VectorPrintSettings& settings) {
  if (settings.allPages) return 0;
  return settings.pageRange ? 1 : 2;
}

void SetVectorPageChoice(VectorPrintSettings& settings, int choice) {
  settings.allPages = choice == 0;
  settings.pageRange = choice == 1;
  settings.selectionOnly = choice == 2;
}

// The range test also covers negative numbers, so index 1 gives 300 while -1 and 4 both give 0.
int VectorPrintResolution(int index) {
  constexpr int kResolutions[] = {200, 300, 400, 600};
  return index >= 0 && index < 4 ? kResolutions[index] : 0;
}

// Discards earlier choices. Negative sizes become 0 and leave an empty grid; 3 columns by 2 rows
// give six cells, each 1.
void PosterSheetGrid::Reset(int columns, int rows) {
  columns_ = std::max(columns, 0);
  rows_ = std::max(rows, 0);
  chosen_.assign(static_cast<size_t>(columns_ * rows_), 1);
}

// The cell is found row by row: in a grid 3 wide, column 2 of row 1 is cell 1 * 3 + 2 = 5. Nothing
// is checked here, so the caller must stay inside the grid.
void PosterSheetGrid::Toggle(int column, int row) {
  int& cell = chosen_[static_cast<size_t>(row * columns_ + column)];
  cell = !cell;
}

void PosterSheetGrid::ChooseAll(bool chosen) { std::fill(chosen_.begin(), chosen_.end(), chosen ? 1 : 0); }

int PosterSheetGrid::ChosenCount() const {
  return static_cast<int>(std::count_if(chosen_.begin(), chosen_.end(), [](int cell) { return cell != 0; }));
}

// Walks the grid by rows and writes matching entries to both arrays. In a 3 by 2 grid with only
// the first and last sheets chosen, the count is 2, the columns are 1, 3 and the rows 1, 2.
void StorePosterSheets(const PosterSheetGrid& grid, VectorPrintSettings& settings) {
  FreePosterSheetLists(settings);
  const int count = grid.ChosenCount();
  // An empty grid also counts as all sheets, since 0 equals 0. In that case and when every sheet
  // is chosen, the lists stay null and the count 0.
  settings.allSheets = count == grid.Columns() * grid.Rows();
  if (settings.allSheets) return;
  // Handed to the record's reader, who frees them with FreePosterSheetLists.
  settings.sheetCount = count;
  settings.sheetColumns = new int[static_cast<size_t>(count)];
  settings.sheetRows = new int[static_cast<size_t>(count)];
  int at = 0;
  for (int row = 0; row < grid.Rows(); ++row) {
    for (int column = 0; column < grid.Columns(); ++column) {
      if (!grid.Chosen(column, row)) continue;
      settings.sheetColumns[at] = column + 1;
      settings.sheetRows[at] = row + 1;
      ++at;
    }
  }
}

// Clearing the pointers and the count makes a second call on the same record harmless. A copy of
// the record holds the same pointers, so the arrays may be freed through one of the copies only.
void FreePosterSheetLists(VectorPrintSettings& settings) {
  delete[] settings.sheetColumns;
  delete[] settings.sheetRows;
  settings.sheetColumns = settings.sheetRows = nullptr;
  settings.sheetCount = 0;
}

tagORVPRINTPARAMS VectorPrintParams(const VectorPrintSettings& settings) {
  tagORVPRINTPARAMS params{};
  params.reserved = 60;
  // Fitting overrules the scale: a record with scale 50 and fitToPage set still sends 100.
  params.zoom = settings.fitToPage ? 100.0f : static_cast<float>(settings.scale);
  // Raised to 1 before the cast, because a negative count would turn into a huge unsigned one.
  params.copies = static_cast<uint32_t>(std::max(settings.copies, 1));
  params.first_page = static_cast<uint32_t>(settings.fromPage);
  params.last_page = static_cast<uint32_t>(settings.toPage);
  params.raster_resolution = static_cast<uint32_t>(VectorPrintResolution(settings.dpiType));
  params.image_resolution = static_cast<uint32_t>(VectorPrintResolution(settings.imageReduceDpi));
  // Bits are only ever added. The plate bits also depend on separations, so plates chosen earlier
  // have no effect while separations are off.
  const auto set = [&params](BOOL on, uint32_t bits) {
    if (on) params.flags |= bits;
  };
  set(settings.fitToPage, kPrintFit);
  set(settings.center, kPrintCentre);
  set(settings.selectionOnly, kPrintSelection);
  set(settings.separations, kPrintSeparations);
  set(settings.separations && settings.sepC, kPrintPlateCyan);
  set(settings.separations && settings.sepM, kPrintPlateMagenta);
  set(settings.separations && settings.sepY, kPrintPlateYellow);
  set(settings.separations && settings.sepK, kPrintPlateBlack);
  if (!settings.poster) return params;
  params.flags |= kPrintPoster;
  set(settings.corners == 1, kPrintTileCrosses);
  // With all sheets the tile count and pointers keep the zeros they were initialised with.
  if (settings.allSheets) return params;
  params.flags |= kPrintChosenTiles | kPrintTileLists;
  params.tile_count = static_cast<uint32_t>(settings.sheetCount);
  // Borrowed, not copied: the record's arrays must outlive every use of these parameters.
  params.tile_columns = settings.sheetColumns;
  params.tile_rows = settings.sheetRows;
  return params;
}
