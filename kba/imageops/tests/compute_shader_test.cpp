// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_compute_shader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kba/imageops/dx_library.h"
#include "kba/kim/image_object.h"

namespace {

// Without a compute-shader library the level is 0, a run answers -1 and leaves the destination
// alone, and the binding stays unbound through reset and release.
TEST(ComputeShader, AbsentLibraryAnswersNotPresent) {
  KimAIPResetDXLibrary();
  EXPECT_EQ(KimAIPLoadDXLibrary(), nullptr);
  EXPECT_EQ(KimDXGetSupportedCSLevel(), 0);
  const KimImageRef source(KIMCreateImage(8, 8, 24)), destination(KIMCreateImage(8, 8, 24));
  std::memset(KIMGetBits(destination.Get()), 5, KIMSizeImage(destination.Get()));
  float constants[4] = {1, 2, 3, 4};
  EXPECT_EQ(KimDXApplyComputeShader(source.Get(), destination.Get(), 64, 64, 16, 16, "void main() {}", constants, 4, 0,
                                    1, nullptr, nullptr),
            -1);
  EXPECT_EQ(KIMGetBits(destination.Get())[7], 5);
  KimAIPFreeDXLibrary();
  EXPECT_EQ(KimAIPLoadDXLibrary(), nullptr);
  EXPECT_EQ(KimAIPDXInterface().size, 32u);
  EXPECT_EQ(KimAIPDXInterface().flags, 0u);
  EXPECT_EQ(KimAIPDXInterface().applyComputeShader, nullptr);
}

}  // namespace
