// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/thumbs/browser_column_defs.h"

#include <cstdlib>

namespace {

// The folder model's sort codes of the file-property kinds.
struct KindSortCode {
  int kind;
  // The positive, ascending code; the same code negated stands for the reverse order.
  int sortCode;
};
// These codes run from 2 to 12 and metadata codes start at 1000, so one number can never mean both
// a file property and a metadata item. A new code here has to stay out of the metadata range.
constexpr KindSortCode kKindSortCodes[] = {
    {kColumnDisplayName, 2}, {kColumnFileSize, 3}, {kColumnExtension, 4}, {kColumnTypeName, 5},
    {kColumnCreated, 12},    {kColumnModified, 6}, {kColumnDimensions, 10}, {kColumnMemorySize, 11},
    {kColumnFolder, 9},
};

// A metadata item sorts by this base plus its id.
constexpr int kMetadataSortBase = 999;
// With the base this makes 1000 the lowest metadata code.
constexpr int kFirstSortableItem = 1;
// With the base this makes 1180 the highest metadata code. An item above it can still be shown but
// gets no sort code.
constexpr int kLastSortableItem = 181;

// Both kinds take their value from infoId and differ only in the marking of hits, so sorting
// treats them alike.
bool IsMetadataKind(int kind) { return kind == kColumnMetadata || kind == kColumnMetadataHits; }

}  // namespace

// The row index is the column's identifier, so a new row goes at the end and the count grows with
// it; inserting or moving a row would give stored layouts other columns. The count must match the
// rows, because missing initialisers would leave zeroed rows that read as metadata item 0. Row 0
// must stay the display name, which the header control refuses to hide. The default set is shown
// in row order.
const SBrowserColumnDef kBrowserColumnDefs[kBrowserColumnCount] = {
    {160, kColumnDefault | kColumnAlignLeft, 30195, kColumnDisplayName, 0, 0},  // 0
    {55, kColumnDefault | kColumnAlignRight, 30191, kColumnFileSize, 0, 0},  // 1
    {50, kColumnAlignLeft, 30190, kColumnExtension, 0, 0},  // 2
    {120, kColumnAlignLeft, 30198, kColumnTypeName, 0, 0},  // 3
    {100, kColumnDefault | kColumnAlignLeft, 31042, kColumnCreated, 0, 0},  // 4
    {100, kColumnDefault | kColumnAlignLeft, 30194, kColumnModified, 0, 0},  // 5
    {90, kColumnAlignLeft, 0, kColumnMetadata, 85, 0},  // 6
    {75, kColumnAlignRight, 0, kColumnMetadata, 86, 0},  // 7
    {100, kColumnDefault | kColumnAlignLeft, 30188, kColumnDimensions, 0, 0},  // 8
    {70, kColumnAlignLeft, 0, kColumnMetadata, 99, 0},  // 9
    {70, kColumnAlignLeft, 0, kColumnMetadata, 100, 0},  // 10
    {50, kColumnAlignLeft, 0, kColumnMetadata, 101, 0},  // 11
    {100, kColumnAlignLeft, 0, kColumnMetadata, 53, 0},  // 12
    {70, kColumnAlignLeft, 0, kColumnMetadata, 54, 0},  // 13
    {70, kColumnAlignLeft, 0, kColumnMetadata, 90, 0},  // 14
    {60, kColumnAlignRight, 0, kColumnMetadata, 55, 0},  // 15
    {70, kColumnAlignRight, 30192, kColumnMemorySize, 0, 0},  // 16
    {50, kColumnAlignLeft, 0, kColumnMetadata, 1, 0x100},  // 17
    {65, kColumnDefault | kColumnAlignRight, 0, kColumnMetadata, 16, 0},  // 18
    {45, kColumnDefault | kColumnAlignRight, 0, kColumnMetadata, 17, 0},  // 19
    {30, kColumnDefault | kColumnAlignRight, 0, kColumnMetadata, 21, 0},  // 20
    {45, kColumnDefault | kColumnAlignRight, 0, kColumnMetadata, 23, 0},  // 21
    {120, kColumnDefault | kColumnAlignLeft, 0, kColumnMetadata, 27, 0x100},  // 22
    {80, kColumnAlignLeft, 0, kColumnMetadata, 80, 0},  // 23
    {40, kColumnDefault | kColumnAlignLeft, 0, kColumnMetadata, 15, 0x100},  // 24
    {80, kColumnAlignLeft, 0, kColumnMetadata, 61, 0},  // 25
    {45, kColumnAlignRight, 0, kColumnMetadata, 104, 0},  // 26
    {80, kColumnDefault | kColumnAlignRight, 0, kColumnMetadata, 19, 0},  // 27
    {80, kColumnAlignRight, 0, kColumnMetadata, 81, 0},  // 28
    {80, kColumnAlignRight, 0, kColumnMetadata, 20, 0},  // 29
    {60, kColumnAlignRight, 0, kColumnMetadata, 22, 0},  // 30
    {45, kColumnAlignRight, 0, kColumnMetadata, 18, 0},  // 31
    {70, kColumnAlignLeft, 0, kColumnMetadata, 24, 0},  // 32
    {120, kColumnAlignLeft, 0, kColumnMetadata, 25, 0x100},  // 33
    {80, kColumnAlignLeft, 0, kColumnMetadata, 33, 0},  // 34
    {150, kColumnAlignLeft, 0, kColumnMetadata, 26, 0},  // 35
    {80, kColumnAlignLeft, 0, kColumnMetadata, 34, 0},  // 36
    {80, kColumnAlignLeft, 0, kColumnMetadata, 28, 0},  // 37
    {80, kColumnAlignLeft, 0, kColumnMetadata, 29, 0},  // 38
    {80, kColumnAlignLeft, 0, kColumnMetadata, 30, 0},  // 39
    {80, kColumnAlignLeft, 0, kColumnMetadata, 31, 0},  // 40
    {110, kColumnAlignLeft, 0, kColumnMetadata, 32, 0},  // 41
    {150, kColumnAlignLeft, 0, kColumnMetadata, 35, 0},  // 42
    {100, kColumnAlignLeft, 0, kColumnMetadata, 36, 0},  // 43
    {75, kColumnAlignLeft, 0, kColumnMetadata, 37, 0},  // 44
    {80, kColumnAlignLeft, 0, kColumnMetadata, 77, 0},  // 45
    {80, kColumnAlignLeft, 0, kColumnMetadata, 79, 0},  // 46
    {80, kColumnAlignLeft, 0, kColumnMetadata, 78, 0},  // 47
    {120, kColumnAlignRight, 0, kColumnMetadata, 82, 0},  // 48
    {120, kColumnAlignRight, 0, kColumnMetadata, 83, 0},  // 49
    {100, kColumnAlignRight, 0, kColumnMetadata, 84, 0},  // 50
    {200, kColumnAlignLeft, 30196, kColumnFolder, 0, 0},  // 51
    {150, kColumnDefault | kColumnAlignLeft, 0, kColumnMetadataHits, 4, 0x800},  // 52
    {100, kColumnDefault | kColumnAlignLeft, 0, kColumnMetadataHits, 9, 0x200},  // 53
    {100, kColumnDefault | kColumnAlignLeft, 0, kColumnMetadataHits, 5, 0x800},  // 54
    {100, kColumnAlignLeft, 0, kColumnMetadata, 87, 0x800},  // 55
    {100, kColumnAlignLeft, 0, kColumnMetadata, 46, 0x800},  // 56
    {100, kColumnAlignLeft, 0, kColumnMetadata, 41, 0x800},  // 57
    {100, kColumnAlignLeft, 0, kColumnMetadata, 8, 0x800},  // 58
    {80, kColumnAlignLeft, 0, kColumnMetadata, 91, 0},  // 59
    {80, kColumnAlignLeft, 0, kColumnMetadata, 92, 0},  // 60
    {100, kColumnAlignLeft, 0, kColumnMetadata, 42, 0x800},  // 61
    {100, kColumnAlignLeft, 0, kColumnMetadata, 43, 0x800},  // 62
    {100, kColumnAlignLeft, 0, kColumnMetadata, 44, 0x800},  // 63
    {100, kColumnAlignLeft, 0, kColumnMetadata, 45, 0x800},  // 64
    {100, kColumnAlignLeft, 0, kColumnMetadata, 105, 0x800},  // 65
    {250, kColumnAlignLeft, 0, kColumnMetadataHits, 6, 0x800},  // 66
    {100, kColumnAlignLeft, 0, kColumnMetadata, 107, 0},  // 67
    {100, kColumnAlignLeft, 0, kColumnMetadata, 38, 0x800},  // 68
    {100, kColumnAlignLeft, 0, kColumnMetadata, 47, 0x800},  // 69
    {100, kColumnAlignLeft, 0, kColumnMetadata, 48, 0x800},  // 70
    {100, kColumnAlignLeft, 0, kColumnMetadata, 50, 0x800},  // 71
    {100, kColumnAlignLeft, 0, kColumnMetadata, 51, 0x800},  // 72
    {100, kColumnAlignLeft, 0, kColumnMetadata, 49, 0x800},  // 73
    {100, kColumnAlignLeft, 0, kColumnMetadata, 178, 0x800},  // 74
    {100, kColumnAlignLeft, 0, kColumnMetadata, 179, 0x800},  // 75
};

// Works by pointer distance, so the definition must be an element of the catalogue itself; the
// address of a copy would give a meaningless number.
int ColumnIdOf(const SBrowserColumnDef* def) { return static_cast<int>(def - kBrowserColumnDefs); }

int ColumnSortCode(int id) {
  if (id < 0 || id > kBrowserLastColumn) return 0;
  const SBrowserColumnDef& def = kBrowserColumnDefs[id];
  if (IsMetadataKind(def.kind)) {
    const bool sortable = def.infoId >= kFirstSortableItem && def.infoId <= kLastSortableItem;
    // Column 18 shows metadata item 16 and so sorts by 999 + 16 = 1015.
    return sortable ? kMetadataSortBase + def.infoId : 0;
  }
  // The match is by kind, not by identifier: column 5 has the kind kColumnModified and gets code
  // 6.
  for (const KindSortCode& pair : kKindSortCodes) {
    if (pair.kind == def.kind) return pair.sortCode;
  }
  return 0;
}

// Undoes ColumnSortCode for either direction: 6 and -6 both lead to column 5. The sign is dropped
// here, so a caller that needs the direction has to keep the original code.
int SortCodeToColumn(int sortCode) {
  const int code = std::abs(sortCode);
  // Scans the catalogue in identifier order, so when several rows match, the lowest identifier
  // wins.
  const auto first = [](auto matches) {
    for (int id = 0; id < kBrowserColumnCount; ++id) {
      if (matches(kBrowserColumnDefs[id])) return id;
    }
    return -1;
  };
  for (const KindSortCode& pair : kKindSortCodes) {
    // The file property codes are tried first; code 3, for instance, means kColumnFileSize and
    // leads to column 1.
    if (pair.sortCode == code) return first([&](const SBrowserColumnDef& def) { return def.kind == pair.kind; });
  }
  const int infoId = code - kMetadataSortBase;
  // Rejects numbers that are neither a file property code nor a metadata code. Code 0, meaning no
  // sorting, becomes -999 here and ends as -1.
  if (infoId < kFirstSortableItem || infoId > kLastSortableItem) return -1;
  // Code 1085 gives item 86 and so column 7. A code within the range may still have no row: 1001
  // gives item 2, which no column shows, and the result is -1.
  return first([&](const SBrowserColumnDef& def) { return IsMetadataKind(def.kind) && def.infoId == infoId; });
}
