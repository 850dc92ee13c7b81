// SPDX-License-Identifier: GPL-3.0-or-later
// Row addressing shared by the primitives: row y of a region whose rows are `step` bytes apart;
// and the size of the thread team for a loop over a region's rows.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace kp::ipp {

template <typename T>
T* Row(T* first, int step, int y) {
  using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(first) + static_cast<int64_t>(y) * step);
}

// Each thread of a team gets at least this many samples: waking a team costs more than
// blending or adding a smaller share (tens of microseconds, far more on a busy machine), so
// small regions such as a caption's glow run on the calling thread.
constexpr int64_t kSamplesPerWorker = 1 << 18;
constexpr int kMaxTeam = 16;

// The threads for `samples` samples spread over `rows` rows: 1 below two workers' share.
inline int Workers(int64_t samples, int rows) {
  const int64_t wanted = samples / kSamplesPerWorker;
  return static_cast<int>(std::max<int64_t>(1, std::min<int64_t>({wanted, rows, omp_get_max_threads(), kMaxTeam})));
}

}  // namespace kp::ipp
