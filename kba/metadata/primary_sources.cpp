// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/primary_sources.h"

namespace {

// Source bits: 1, 2 and 4 name one metadata source each; 7 is all three.
constexpr int kAllSources = 7;

int g_primary_source_read = 0;
int g_primary_source_write = 0;

bool IsSingleSource(int source) { return source == 1 || source == 2 || source == 4; }

}  // namespace

int KimInfoSetPrimarySourceRead(int source) {
  if (!IsSingleSource(source)) return 0;
  g_primary_source_read = source;
  return 1;
}

int KimInfoGetPrimarySourceRead() { return g_primary_source_read; }

int KimInfoSetPrimarySourceWrite(int target) {
  if (target != kAllSources) return 0;
  g_primary_source_write = target;
  return 1;
}

int KimInfoGetPrimarySourceWrite() { return g_primary_source_write; }
