// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/shared_palette.h"

#include <cstddef>
#include <vector>

#include "kba/kim/palettes.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/palette.h"

namespace {

// Provides a 64-colour cube computed at compile time and one GDI palette shared through a global
// handle. The handle is null until KimCreateSharedPalette has run and again after
// KimDeleteSharedPalette, so users must fetch it between the two.
constexpr WORD kPaletteVersion = 0x300;
constexpr int kPaletteEntries = 256;

constexpr BYTE CubeLevel(int index) { return static_cast<BYTE>(index * 85); }

constexpr std::array<RGBQUAD, 64> MakeColorCube64() {
  std::array<RGBQUAD, 64> cube = {};
  // RGBQUAD starts with blue, so the lowest two bits pick blue, the next two green and the top two
  // red: 27 gives blue 255, green 170, red 85.
  for (int i = 0; i < 64; ++i) cube[i] = {CubeLevel(i & 3), CubeLevel((i >> 2) & 3), CubeLevel(i >> 4), 0};
  return cube;
}

constexpr std::array<RGBQUAD, 64> kColorCube64 = MakeColorCube64();

HPALETTE g_shared_palette = nullptr;

}  // namespace

const std::array<RGBQUAD, 64>& KimColorCube64() { return kColorCube64; }

HPALETTE KimGetSharedPalette() { return g_shared_palette; }

void KimCreateSharedPalette() {
  std::array<RGBQUAD, kPaletteEntries> table = {};
  KimWriteDefaultPalette(table.data(), kPaletteEntries);
  // LOGPALETTE declares one entry; the description holds all of them.
  std::vector<BYTE> storage(offsetof(LOGPALETTE, palPalEntry) + kPaletteEntries * sizeof(PALETTEENTRY));
  auto* description = reinterpret_cast<LOGPALETTE*>(storage.data());
  description->palVersion = kPaletteVersion;
  description->palNumEntries = kPaletteEntries;
  auto* entries = reinterpret_cast<PALETTEENTRY*>(storage.data() + offsetof(LOGPALETTE, palPalEntry));
  for (int i = 0; i < kPaletteEntries; ++i) entries[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
  // CreatePalette copies the description, so the buffer may go; on failure the handle is null.
  g_shared_palette = CreatePalette(description);
}

void KimDeleteSharedPalette() {
  if (g_shared_palette) DeleteObject(g_shared_palette);
  g_shared_palette = nullptr;
}
