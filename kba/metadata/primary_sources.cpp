// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/primary_sources.h"

#include <atomic>

namespace {

// Holds two process-wide settings in atomics, so threads can set and read them without a lock; a
// refused value leaves the old one standing.
std::atomic<int> g_primary_source_read = 0;
std::atomic<int> g_primary_source_write = 0;

bool IsSingleSource(int source) {
  return source == kInfoSourceExif || source == kInfoSourceIptc || source == kInfoSourceXmp;
}

}  // namespace

int KimInfoSetPrimarySourceRead(int source) {
  if (!IsSingleSource(source)) return 0;
  g_primary_source_read = source;
  return 1;
}

int KimInfoGetPrimarySourceRead() { return g_primary_source_read; }

int KimInfoSetPrimarySourceWrite(int target) {
  // Partial sets such as 3 (EXIF and IPTC) are refused.
  if (target != kInfoAllSources) return 0;
  g_primary_source_write = target;
  return 1;
}

int KimInfoGetPrimarySourceWrite() { return g_primary_source_write; }
