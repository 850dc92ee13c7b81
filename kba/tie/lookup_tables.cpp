// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/lookup_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "kba/tie/aligned_memory.h"
#include "kba/tie/blend_modes.h"

STIELookupTables TIELookupTables{};

namespace {

constexpr int kOddSide = 1999;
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

// A table formula's value scaled to a byte: rounded to nearest with ties to even, anything
// outside 0..255 (infinity and NaN too) stored as 255.
uint8_t UnitToByte(float value) {
  const float scaled = std::nearbyint(value * 255.0f);
  if (!(scaled >= 0.0f && scaled <= 255.0f)) return 255;
  return static_cast<uint8_t>(scaled);
}

uint8_t UnionEntry(int a, int d) {
  int u = d + a * (255 - d) / 255;
  if (u == a && u < 255 && d > 0) ++u;
  return static_cast<uint8_t>(u);
}

// The entry of table `number` at row a, column d; b and e are their unit values.
uint8_t ByteEntry(int number, int a, int d, float b, float e) {
  switch (number) {
    case 0: return UnitToByte(e * b);
    case 1: return UnitToByte((1.0f - e) * b);
    case 2: return d == 0 ? 0 : UnitToByte(b / e);
    case 3: return a == 0 ? 0 : UnitToByte(e / b);
    case 4: return UnionEntry(a, d);
    default: return UnitToByte(TIEBlendChannel(static_cast<ETIEImageBlendMode>(number - 4), b, e));
  }
}

bool BuildByteTables(STIELookupTables& tables) {
  for (int number = 0; number < STIELookupTables::kByteTableCount; ++number) {
    tables.ByteTable(number)[0] = AllocateArray<uint8_t>(256 * 256);
    if (!tables.ByteTable(number)[0]) return false;
  }
  for (int a = 0; a < 256; ++a) {
    const float b = tables.ByteToUnit[a];
    for (int number = 0; number < STIELookupTables::kByteTableCount; ++number) {
      STIEByteTable& table = tables.ByteTable(number);
      table[a] = table[0] + 256 * a;
      for (int d = 0; d < 256; ++d) table[a][d] = ByteEntry(number, a, d, b, tables.ByteToUnit[d]);
    }
  }
  return true;
}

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
  if (BuildFloatTables(tables) && BuildByteTables(tables)) return true;
  Free();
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
  for (int number = 0; number < kByteTableCount; ++number) FreeArray(tables.ByteTable(number)[0]);
}
