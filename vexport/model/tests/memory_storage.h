// SPDX-License-Identifier: GPL-3.0-or-later
// A new compound storage in memory for a document's faces to work on.
#pragma once

#include <gtest/gtest.h>

#include "platform/com/storage.h"

namespace vexport::test {

inline IStorage* MemoryStorage() {
  ILockBytes* bytes = nullptr;
  EXPECT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
  IStorage* storage = nullptr;
  EXPECT_EQ(StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &storage),
            S_OK);
  bytes->Release();
  return storage;
}

}  // namespace vexport::test
