// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's read-only lookup tables: channel values as floats, the distance maps that
// brush dabs are cut from, and 256 x 256 byte tables for 8-bit alpha arithmetic and the 8-bit
// blend modes. Built once when the library loads, read without locks afterwards; the distance
// maps (32 MB) are built by the first caller that needs them, so that every program using the
// library does not pay for them at start.
#pragma once

#include <cstdint>

// A square grid of signed 16-bit entries, row by row.
struct STIETableGrid {
  int32_t side = 0;
  int16_t* entries = nullptr;
};

// 256 row pointers into one 64 KiB block: table[row][column]. The first row pointer is the
// block's address.
using STIEByteTable = uint8_t* [256];

struct STIELookupTables {
  static constexpr int kByteTableCount = 22;
  static constexpr int kBlendTableCount = 17;

  float* ByteToUnit;   // i / 255
  float* ByteToFloat;  // i
  float* WordToUnit;   // i / 65535
  // Ten times each cell's distance from the centre, Euclidean (round) or Chebyshev
  // (square); the odd maps have side 1999 and a centre cell, the even ones side 2000.
  // Empty until BuildDistanceMaps.
  STIETableGrid RoundOddMap;
  STIETableGrid RoundEvenMap;
  STIETableGrid SquareOddMap;
  STIETableGrid SquareEvenMap;
  // Row a, column d: a·d/255 rounded.
  STIEByteTable MulTable;
  // a·(255 − d)/255 rounded.
  STIEByteTable MulComplementTable;
  // 255·a/d capped at 255, 0 for d = 0.
  STIEByteTable RatioTable;
  // 255·d/a capped at 255, 0 for a = 0: row total alpha, column premultiplied sum.
  STIEByteTable QuotientTable;
  // Coverage d accumulated over coverage a; a non-zero d always raises a coverage below 255.
  STIEByteTable UnionTable;
  // Blend modes 1 to 17: row the base value, column the layer value. Empty until
  // BuildBlendTables.
  STIEByteTable BlendTables[kBlendTableCount];

  // Fills every table of the one instance but the blend mode tables and the distance maps;
  // false when memory for one cannot be had (what was built is freed again).
  static bool Build();
  // Fills the blend mode tables unless they are there (only blending by mode reads them, and
  // they took most of the library's start); safe from any thread. False when memory for them
  // cannot be had (the tables stay empty).
  static bool BuildBlendTables();
  // Fills the distance maps unless they are there; safe from any thread. False when memory
  // for them cannot be had (the maps stay empty).
  static bool BuildDistanceMaps();
  // Frees every table and clears its pointer (for a byte table, the first row pointer); a
  // second call finds nothing to free.
  static void Free();
  // The byte table of its number: 0 to 4 the arithmetic tables, 5 to 21 the blend modes.
  STIEByteTable& ByteTable(int number);
};

extern STIELookupTables TIELookupTables;
