// SPDX-License-Identifier: GPL-3.0-or-later
// The vector units this processor and its operating system support, as the bits of Highway's
// targets, found by the processor's own feature flags: the dispatch of the kernels asks it in
// place of Highway's library, which a process then never maps.
#pragma once

#include <cstdint>

namespace kp::ipp {

// Highway's target bits of every vector unit the processor runs with the operating system
// saving its registers, with the two portable targets, which run everywhere.
int64_t ProcessorVectorTargets();

}  // namespace kp::ipp
