// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/lookup_tables.h"

#include <algorithm>
#include <atomic>
#include <cmath>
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
// adding and taking away 1.5 * 2^23 leaves no fraction bits, which rounds it without a
// library call, so that the compiler can work the fixed tables out.
constexpr uint8_t UnitToByte(float value) {
  constexpr float kRoundingShift = 12582912.0f;
  const float scaled = value * 255.0f;
  if (!(scaled >= -0.5f && scaled < 255.5f)) return 255;
  return static_cast<uint8_t>((scaled + kRoundingShift) - kRoundingShift);
}

constexpr uint8_t UnionEntry(int a, int d) {
  int u = d + a * (255 - d) / 255;
  if (u == a && u < 255 && d > 0) ++u;
  return static_cast<uint8_t>(u);
}

template <size_t count>
constexpr std::array<float, count> Units() {
  std::array<float, count> units{};
  for (size_t i = 0; i < count; ++i) units[i] = static_cast<float>(i) / static_cast<float>(count - 1);
  return units;
}

// A table of `entry(a, d, b, e)` at row a, column d, where b and e are their unit values.
template <typename Entry>
constexpr STIEFixedTable FixedTable(Entry entry) {
  constexpr std::array<float, 256> unit = Units<256>();
  STIEFixedTable table{};
  for (int a = 0; a < 256; ++a) {
    for (int d = 0; d < 256; ++d) table[a][d] = entry(a, d, unit[a], unit[d]);
  }
  return table;
}

// Fills one table the same way, into the 64 KiB block of its first row pointer.
template <typename Entry>
void FillTable(STIEByteTable& table, const float* unit, Entry entry) {
  for (int a = 0; a < 256; ++a) {
    table[a] = table[0] + 256 * a;
    for (int d = 0; d < 256; ++d) table[a][d] = entry(a, d, unit[a], unit[d]);
  }
}

void FreeBlendTables(STIELookupTables& tables) {
  for (STIEByteTable& table : tables.BlendTables) FreeArray(table[0]);
}

// Allocates and fills the blend mode tables; false when memory for one cannot be had.
bool BuildModeTables(STIELookupTables& tables) {
  for (STIEByteTable& table : tables.BlendTables) {
    table[0] = AllocateArray<uint8_t>(256 * 256);
    if (!table[0]) return false;
  }
  for (int mode = 1; mode <= STIELookupTables::kBlendTableCount; ++mode) {
    FillTable(tables.BlendTables[mode - 1], tables.ByteToUnit.data(), [mode](int, int, float b, float e) {
      return UnitToByte(TIEBlendChannel(static_cast<ETIEImageBlendMode>(mode), b, e));
    });
  }
  return true;
}

std::mutex g_blend_tables_lock;
std::atomic<bool> g_blend_tables_built{false};

}  // namespace

constexpr std::array<float, 256> STIELookupTables::ByteToUnit = Units<256>();
constexpr std::array<float, 256> STIELookupTables::ByteToFloat = [] {
  std::array<float, 256> values{};
  for (int i = 0; i < 256; ++i) values[i] = static_cast<float>(i);
  return values;
}();
constexpr std::array<float, 65536> STIELookupTables::WordToUnit = Units<65536>();
constexpr STIEFixedTable STIELookupTables::MulTable =
    FixedTable([](int, int, float b, float e) { return UnitToByte(e * b); });
constexpr STIEFixedTable STIELookupTables::MulComplementTable =
    FixedTable([](int, int, float b, float e) { return UnitToByte((1.0f - e) * b); });
constexpr STIEFixedTable STIELookupTables::RatioTable =
    FixedTable([](int, int d, float b, float e) { return d == 0 ? uint8_t{0} : UnitToByte(b / e); });
constexpr STIEFixedTable STIELookupTables::QuotientTable =
    FixedTable([](int a, int, float b, float e) { return a == 0 ? uint8_t{0} : UnitToByte(e / b); });
constexpr STIEFixedTable STIELookupTables::UnionTable =
    FixedTable([](int a, int d, float, float) { return UnionEntry(a, d); });

bool STIELookupTables::BuildBlendTables() {
  if (g_blend_tables_built.load(std::memory_order_acquire)) return true;
  std::lock_guard lock(g_blend_tables_lock);
  STIELookupTables& tables = TIELookupTables;
  if (g_blend_tables_built.load(std::memory_order_relaxed)) return true;
  if (BuildModeTables(tables)) {
    g_blend_tables_built.store(true, std::memory_order_release);
    return true;
  }
  FreeBlendTables(tables);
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
  FreeMaps(tables);
  std::lock_guard lock(g_blend_tables_lock);
  g_blend_tables_built.store(false, std::memory_order_relaxed);
  FreeBlendTables(tables);
}
