// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/unique_id.h"

#include <atomic>

namespace {
std::atomic<uint32_t> g_last_id{0};
}  // namespace

uint32_t TIENextUniqueId() {
  // fetch_add returns the value before the addition, so the first stamp is 1.
  uint32_t id = g_last_id.fetch_add(1) + 1;
  if (id == 0) id = g_last_id.fetch_add(1) + 1;
  return id;
}
