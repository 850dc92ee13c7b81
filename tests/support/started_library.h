// SPDX-License-Identifier: GPL-3.0-or-later
// A fixture that starts the support library (and with it the bitmap core) for each test.
#pragma once

#include <gtest/gtest.h>

#include "kba/runtime.h"

class StartedLibrary : public ::testing::Test {
 protected:
  void SetUp() override { KbaInit(); }
  void TearDown() override { KbaDone(); }
};
