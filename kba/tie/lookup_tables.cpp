// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/lookup_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <mutex>

#include "kba/tie/aligned_memory.h"
#include "kba/tie/blend_modes.h"

STIELookupTables TIELookupTables{};

namespace {

constexpr int kOddSide = 1999;
constexpr int kFirstBlendTable = 5;  // the byte table number of blend mode 1
constexpr int kEvenSide = 2000;

template <typename T>
T* AllocateArray(size_t count) {
  return static_cast<T*>(TIEAlignedAlloc(count * sizeof(T)));
}

template <typename T>
void FreeArray(T*& block) {
  TIEAlignedFree(block);
  block = nullptr;
}

bool BuildFloatTables(STIELookupTables& tables) {
  tables.ByteToUnit = AllocateArray<float>(256);
  tables.ByteToFloat = AllocateArray<float>(256);
  tables.WordToUnit = AllocateArray<float>(65536);
  if (!tables.ByteToUnit || !tables.ByteToFloat || !tables.WordToUnit) return false;
  for (int i = 0; i < 256; ++i) {
    tables.ByteToUnit[i] = static_cast<float>(i) / 255.0f;
    tables.ByteToFloat[i] = static_cast<float>(i);
  }
  for (int i = 0; i < 65536; ++i) tables.WordToUnit[i] = static_cast<float>(i) / 65535.0f;
  return true;
}

// Fills the upper-left quadrant (rows and columns 0..999) and mirrors each value to the other
// three; the odd map's centre row and column are their own mirrors.
template <typename Distance>
bool BuildMap(STIETableGrid& map, int side, Distance distance) {
  map.side = side;
  map.entries = AllocateArray<int16_t>(static_cast<size_t>(side) * side);
  if (!map.entries) return false;
  const float centre = side == kEvenSide ? 999.5f : 999.0f;
  const int last = side - 1;
  for (int i = 0; i <= 999; ++i) {
    for (int j = 0; j <= 999; ++j) {
      const float dy = centre - static_cast<float>(i);
      const float dx = centre - static_cast<float>(j);
      const auto value = static_cast<int16_t>(static_cast<int>(10.0f * distance(dx, dy) + 0.5f));
      map.entries[i * side + j] = value;
      map.entries[i * side + (last - j)] = value;
      map.entries[(last - i) * side + j] = value;
      map.entries[(last - i) * side + (last - j)] = value;
    }
  }
  return true;
}

void FreeMaps(STIELookupTables& tables) {
  for (STIETableGrid* map : {&tables.RoundOddMap, &tables.RoundEvenMap, &tables.SquareOddMap,
                             &tables.SquareEvenMap})
    FreeArray(map->entries);
}

bool BuildMaps(STIELookupTables& tables) {
  const auto round = [](float dx, float dy) { return std::sqrt(dx * dx + dy * dy); };
  const auto square = [](float dx, float dy) { return std::max(dx, dy); };
  return BuildMap(tables.RoundOddMap, kOddSide, round) &&
         BuildMap(tables.RoundEvenMap, kEvenSide, round) &&
         BuildMap(tables.SquareOddMap, kOddSide, square) &&
         BuildMap(tables.SquareEvenMap, kEvenSide, square);
}

// A table formula's value scaled to a byte: rounded to nearest with ties to even (as
// std::nearbyint rounds in the default mode), anything outside 0..255 (infinity and NaN too)
// stored as 255. The value rounds into 0..255 exactly when it lies in [-0.5, 255.5); there,
// adding and taking away 1.5 * 2^23 leaves no fraction bits, which rounds it without the
// library call that took most of the tables' building at every library start.
uint8_t UnitToByte(float value) {
  constexpr float kRoundingShift = 12582912.0f;
  const float scaled = value * 255.0f;
  if (!(scaled >= -0.5f && scaled < 255.5f)) return 255;
  return static_cast<uint8_t>((scaled + kRoundingShift) - kRoundingShift);
}

uint8_t UnionEntry(int a, int d) {
  int u = d + a * (255 - d) / 255;
  if (u == a && u < 255 && d > 0) ++u;
  return static_cast<uint8_t>(u);
}

// Fills one table: `entry(a, d, b, e)` at row a, column d, where b and e are their unit values.
template <typename Entry>
void FillTable(STIEByteTable& table, const float* unit, Entry entry) {
  for (int a = 0; a < 256; ++a) {
    table[a] = table[0] + 256 * a;
    for (int d = 0; d < 256; ++d) table[a][d] = entry(a, d, unit[a], unit[d]);
  }
}

// Allocates and fills the byte tables numbered first to last - 1; false when memory for one
// cannot be had.
template <typename Fill>
bool BuildByteTables(STIELookupTables& tables, int first, int last, Fill fill) {
  for (int number = first; number < last; ++number) {
    tables.ByteTable(number)[0] = AllocateArray<uint8_t>(256 * 256);
    if (!tables.ByteTable(number)[0]) return false;
  }
  fill(tables.ByteToUnit);
  return true;
}

bool BuildArithmeticTables(STIELookupTables& tables) {
  return BuildByteTables(tables, 0, kFirstBlendTable, [&tables](const float* unit) {
    FillTable(tables.MulTable, unit, [](int, int, float b, float e) { return UnitToByte(e * b); });
    FillTable(tables.MulComplementTable, unit, [](int, int, float b, float e) { return UnitToByte((1.0f - e) * b); });
    FillTable(tables.RatioTable, unit, [](int, int d, float b, float e) { return d == 0 ? 0 : UnitToByte(b / e); });
    FillTable(tables.QuotientTable, unit, [](int a, int, float b, float e) { return a == 0 ? 0 : UnitToByte(e / b); });
    FillTable(tables.UnionTable, unit, [](int a, int d, float, float) { return UnionEntry(a, d); });
  });
}

bool BuildModeTables(STIELookupTables& tables) {
  return BuildByteTables(tables, kFirstBlendTable, STIELookupTables::kByteTableCount, [&tables](const float* unit) {
    for (int mode = 1; mode <= STIELookupTables::kBlendTableCount; ++mode) {
      FillTable(tables.BlendTables[mode - 1], unit, [mode](int, int, float b, float e) {
        return UnitToByte(TIEBlendChannel(static_cast<ETIEImageBlendMode>(mode), b, e));
      });
    }
  });
}

void FreeByteTables(STIELookupTables& tables, int first, int last) {
  for (int number = first; number < last; ++number) FreeArray(tables.ByteTable(number)[0]);
}

std::mutex g_blend_tables_lock;
std::atomic<bool> g_blend_tables_built{false};

// The tables are a precondition of every blend, brush and conversion: a library that cannot
// build them does not start.
const bool g_tables_built = [] {
  if (!STIELookupTables::Build()) {
    std::fputs("kba: no memory for the image engine's lookup tables\n", stderr);
    std::abort();
  }
  std::atexit(STIELookupTables::Free);
  return true;
}();

}  // namespace

STIEByteTable& STIELookupTables::ByteTable(int number) {
  switch (number) {
    case 0: return MulTable;
    case 1: return MulComplementTable;
    case 2: return RatioTable;
    case 3: return QuotientTable;
    case 4: return UnionTable;
    default: return BlendTables[number - 5];
  }
}

bool STIELookupTables::Build() {
  STIELookupTables& tables = TIELookupTables;
  if (BuildFloatTables(tables) && BuildArithmeticTables(tables)) return true;
  Free();
  return false;
}

bool STIELookupTables::BuildBlendTables() {
  if (g_blend_tables_built.load(std::memory_order_acquire)) return true;
  std::lock_guard lock(g_blend_tables_lock);
  STIELookupTables& tables = TIELookupTables;
  if (g_blend_tables_built.load(std::memory_order_relaxed)) return true;
  if (tables.ByteToUnit && BuildModeTables(tables)) {
    g_blend_tables_built.store(true, std::memory_order_release);
    return true;
  }
  FreeByteTables(tables, kFirstBlendTable, kByteTableCount);
  return false;
}

bool STIELookupTables::BuildDistanceMaps() {
  static std::mutex building;
  std::lock_guard lock(building);
  STIELookupTables& tables = TIELookupTables;
  if (tables.SquareEvenMap.entries) return true;
  if (BuildMaps(tables)) return true;
  FreeMaps(tables);
  return false;
}

void STIELookupTables::Free() {
  STIELookupTables& tables = TIELookupTables;
  FreeArray(tables.ByteToUnit);
  FreeArray(tables.ByteToFloat);
  FreeArray(tables.WordToUnit);
  FreeMaps(tables);
  {
    std::lock_guard lock(g_blend_tables_lock);
    g_blend_tables_built.store(false, std::memory_order_relaxed);
  }
  FreeByteTables(tables, 0, kByteTableCount);
}
