// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's read-only lookup tables: channel values as floats and the 256 x 256 byte tables
// of 8-bit alpha arithmetic, worked out when the library is compiled, so that a program using
// the library pays nothing for them at start; the distance maps that brush dabs are cut from
// (32 MB) and the 8-bit blend mode tables, built by the first caller that needs them. Read
// without locks.
#pragma once

#include <array>
#include <cstdint>

// A square grid of signed 16-bit entries, row by row.
struct STIETableGrid {
  int32_t side = 0;
  int16_t* entries = nullptr;
};

// 256 row pointers into one 64 KiB block: table[row][column]. The first row pointer is the
// block's address.
using STIEByteTable = uint8_t* [256];
// A byte table fixed when the library is compiled: table[row][column].
using STIEFixedTable = std::array<std::array<uint8_t, 256>, 256>;

struct STIELookupTables {
  static constexpr int kBlendTableCount = 17;

  static const std::array<float, 256> ByteToUnit;    // i / 255
  static const std::array<float, 256> ByteToFloat;   // i
  static const std::array<float, 65536> WordToUnit;  // i / 65535
  // Ten times each cell's distance from the centre, Euclidean (round) or Chebyshev
  // (square); the odd maps have side 1999 and a centre cell, the even ones side 2000.
  // Empty until BuildDistanceMaps.
  STIETableGrid RoundOddMap;
  STIETableGrid RoundEvenMap;
  STIETableGrid SquareOddMap;
  STIETableGrid SquareEvenMap;
  // Row a, column d: a·d/255 rounded.
  static const STIEFixedTable MulTable;
  // a·(255 − d)/255 rounded.
  static const STIEFixedTable MulComplementTable;
  // 255·a/d capped at 255, 0 for d = 0.
  static const STIEFixedTable RatioTable;
  // 255·d/a capped at 255, 0 for a = 0: row total alpha, column premultiplied sum.
  static const STIEFixedTable QuotientTable;
  // Coverage d accumulated over coverage a; a non-zero d always raises a coverage below 255.
  static const STIEFixedTable UnionTable;
  // Blend modes 1 to 17: row the base value, column the layer value. Empty until
  // BuildBlendTables.
  STIEByteTable BlendTables[kBlendTableCount];

  // Fills the blend mode tables unless they are there (only blending by mode reads them);
  // safe from any thread. False when memory for them cannot be had (the tables stay empty).
  static bool BuildBlendTables();
  // Fills the distance maps unless they are there; safe from any thread. False when memory
  // for them cannot be had (the maps stay empty).
  static bool BuildDistanceMaps();
  // Frees the blend mode tables and the distance maps and clears their pointers (for a byte
  // table, the first row pointer); a second call finds nothing to free.
  static void Free();
};

extern STIELookupTables TIELookupTables;
