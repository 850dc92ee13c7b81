// SPDX-License-Identifier: GPL-3.0-or-later
// A fixture that starts the support library (and with it the bitmap core) for each test.
#pragma once

#include <gtest/gtest.h>

#include "kba/kim_settings.h"
#include "kba/runtime.h"

class StartedLibrary : public ::testing::Test {
 protected:
  void SetUp() override { KbaInit(); }
  void TearDown() override { KbaDone(); }
};

// The same with the bitmap core knowing camera RAW formats (operating mode 1).
class StartedCameraRawLibrary : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    KimSetOperatingMode(1);
  }
  void TearDown() override {
    KimSetOperatingMode(0);
    StartedLibrary::TearDown();
  }
};
