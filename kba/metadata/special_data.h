// SPDX-License-Identifier: GPL-3.0-or-later
// The special-data section of an image: the raw marker blocks of its file that are carried
// from load to save unchanged.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_metadata.h"

struct tagSpecialDataBlock {
  uint32_t marker = 0;  // for JPEG files the marker code, e.g. 0xFFE6 for APP6
  std::vector<BYTE> data;
};

struct KimSpecialDataSection {
  uint32_t format_id = 0;  // the format the blocks belong to
  std::list<tagSpecialDataBlock> blocks;
};

// Frees every block of *section; with `delete_section` also the section, leaving *section
// null. 0 for a null section, else 1.
int KimFreeSpecialDataSection(KimSpecialDataSection** section, int delete_section);

// Replaces the target's section by a copy of the source's (none when the source has none).
// Nonzero on success; 0 for invalid images or when memory fails (the target unchanged).
int KimTransferSpecialData(HIMAGE source, HIMAGE target);
