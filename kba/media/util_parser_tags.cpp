// SPDX-License-Identifier: GPL-3.0-or-later
// Element-name cursors for XML parser handlers. Names are compared byte for byte.
#include <cstring>
#include <memory>

#include "kba/media/util.h"

namespace {

bool SameName(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

size_t CountNames(const char* const* names) {
  size_t count = 0;
  while (names && names[count]) ++count;
  return count;
}

}  // namespace

CParserTagPath::CParserTagPath(const char* const* names) : names_(names) {}

BOOL CParserTagPath::Enter(const char* name) {
  const char* next = names_ ? names_[position_ + 1] : nullptr;
  if (!SameName(next, name)) return FALSE;
  ++position_;
  return TRUE;
}

BOOL CParserTagPath::Leave(const char* name) {
  if (!IsCurrent(name)) return FALSE;
  --position_;
  return TRUE;
}

BOOL CParserTagPath::IsCurrent(const char* name) const {
  return position_ >= 0 && SameName(names_[position_], name) ? TRUE : FALSE;
}

CParserTagCounters::CParserTagCounters(const char* const* names)
    : names_(names), count_(CountNames(names)), counters_(std::make_unique<int32_t[]>(count_)) {}

BOOL CParserTagCounters::Enter(const char* name) {
  const size_t index = IndexOf(name);
  if (index == count_) return FALSE;
  ++counters_[index];
  return TRUE;
}

BOOL CParserTagCounters::Leave(const char* name) {
  const size_t index = IndexOf(name);
  if (index == count_) return FALSE;
  if (counters_[index] > 0) --counters_[index];
  return TRUE;
}

BOOL CParserTagCounters::IsInside(const char* name) const {
  const size_t index = IndexOf(name);
  return index < count_ && counters_[index] > 0 ? TRUE : FALSE;
}

size_t CParserTagCounters::IndexOf(const char* name) const {
  size_t index = 0;
  while (index < count_ && !SameName(names_[index], name)) ++index;
  return index;
}
