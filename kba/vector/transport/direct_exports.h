// SPDX-License-Identifier: GPL-3.0-or-later
// The file exports a page document makes itself, chosen by the path's extension before any
// plug-in is asked: Windows metafiles (with the placeable header or without), enhanced
// metafiles and PDF documents, rendered by the document. Every file is written beside its
// target under another name and renamed onto it once it is whole, so a failing export never
// destroys the file that was there.
#pragma once

#include <cstdint>

#include "kba/orv_document.h"

class CKWDoc;

struct DirectExportJob {
  IOrvDocument* document = nullptr;
  CKWDoc* data = nullptr;
  const wchar_t* path = nullptr;
  int32_t page = 0;
  uint32_t selection_only = 0;
  // Option ids and their values (an integer, or the address of a wide string); either may be
  // absent, and the last occurrence of an id wins.
  const uint32_t* option_ids = nullptr;
  const intptr_t* option_values = nullptr;
  uint32_t option_count = 0;
  RECT bounds{};       // document units, filled by the export
  uint32_t flags = 0;  // bit 0: the selection alone
  uint32_t no_dialog = 0;
  bool handled = false;  // an export took the path
};

// Job flag bit 0.
constexpr uint32_t kExportJobSelection = 0x1;

// The export of the path's extension: S_FALSE when none takes it (handled stays false);
// otherwise the export's answer, a failure after the user was told.
HRESULT KvdDirectExport(DirectExportJob& job);

// The 22-byte placeable header of a Windows metafile of `width` × `height` document units
// (25400 a inch), halved together with its units per inch while either side is above 32000.
void KvdPlaceableHeader(int32_t width, int32_t height, uint8_t (&header)[22]);
