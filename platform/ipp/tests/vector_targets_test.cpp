// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ipp/src/vector_targets.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

namespace {

// The vector units found from this processor's feature flags are the ones Highway's library
// finds for itself, unit for unit.
TEST(VectorTargets, AreTheUnitsHighwaysLibraryFinds) {
  hwy::SetSupportedTargetsForTest(0);
  const int64_t ours = kp::ipp::ProcessorVectorTargets();
  const int64_t library = hwy::SupportedTargets();
  EXPECT_EQ(ours, library) << std::hex << ours << " against " << library;
}

}  // namespace
