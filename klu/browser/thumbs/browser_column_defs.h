// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue of the columns the thumbnail control can show in its header: file properties
// and metadata items, each with its default width, alignment, caption and content. The
// identifiers (the row indexes) are stored in the registry, so their numbering is fixed.
#pragma once

#include <cstdint>

constexpr int kBrowserColumnCount = 76;
constexpr int kBrowserLastColumn = kBrowserColumnCount - 1;

// Flags of a column: bit 31 puts it in the default set; the low two bits align its cells.
constexpr uint32_t kColumnDefault = 0x80000000u;
constexpr uint32_t kColumnAlignLeft = 0;
constexpr uint32_t kColumnAlignRight = 1;
constexpr uint32_t kColumnAlignCenter = 2;
constexpr uint32_t kColumnAlignMask = 3;

// What a column shows.
enum BrowserColumnKind : int {
  kColumnMetadata = 0,       // a metadata value
  kColumnMetadataHits = 1,   // a metadata text with the search hits marked
  kColumnDisplayName = 2,
  kColumnFileSize = 3,
  kColumnExtension = 4,
  kColumnTypeName = 5,
  kColumnCreated = 6,
  kColumnModified = 7,
  kColumnDimensions = 8,
  kColumnMemorySize = 9,
  kColumnFolder = 10,
};

struct SBrowserColumnDef {
  int width;               // default width in pixels
  uint32_t flags;          // kColumnDefault, alignment
  int captionText;         // text of the language module; 0: the metadata item's display name
  int kind;                // BrowserColumnKind
  int infoId;              // the metadata item of the metadata kinds
  uint16_t detailsFlags;   // given to the metadata reader with the item id
};

extern const SBrowserColumnDef kBrowserColumnDefs[kBrowserColumnCount];

// The identifier of a row of the catalogue.
int ColumnIdOf(const SBrowserColumnDef* def);
// The folder model's sort code of the column (ascending); 0 when it cannot sort.
int ColumnSortCode(int id);
// The first column that sorts by the code or its reverse; -1 when none does.
int SortCodeToColumn(int sortCode);
