// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/filterhost/filter_progress.h"

#include <algorithm>

// Holds back progress reports until their percentage reaches a rising mark kept between calls.
void FilterProgress::Report(int32_t done, int32_t total) {
  const uint32_t count = static_cast<uint32_t>(std::max(done, 0));
  if (count < last_) threshold_ = 0;
  last_ = count;
  if (!post_ || total <= 0) return;
  // 64 bits, because 2000000000 * 100 overflows 32.
  const uint64_t percent = uint64_t{count} * 100 / static_cast<uint32_t>(total);
  if (percent < threshold_) return;
  post_(count, static_cast<uint32_t>(total));
  // After 100 the mark is 101, so a repeated final report stays back.
  threshold_ += threshold_ < 95 ? 5 : threshold_ < 99 ? 2 : 1;
}

void PostFilterProgress(void* user, int32_t done, int32_t total) {
  static_cast<FilterProgress*>(user)->Report(done, total);
}
