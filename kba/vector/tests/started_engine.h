// SPDX-License-Identifier: GPL-3.0-or-later
// Tests that need the engine started: its language texts, options and stock objects.
#pragma once

#include <gtest/gtest.h>

#include "kba/runtime.h"
#include "kba/vector/engine/engine.h"

class StartedEngine : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_EQ(KvdInit(0, nullptr, nullptr), S_OK);
  }
  void TearDown() override {
    KvdDone(0);
    KbaDone();
  }
};
