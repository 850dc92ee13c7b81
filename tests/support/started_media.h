// SPDX-License-Identifier: GPL-3.0-or-later
// A fixture that starts the support library and the media layer, with one context, for each test.
#pragma once

#include <gtest/gtest.h>

#include "kba/media_context.h"
#include "tests/support/started_library.h"

class StartedMedia : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    ASSERT_EQ(KdaInit(), 1);
    context_ = KdaContextCreate_V6W(0, 0);
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override {
    KdaContextClose(context_);
    KdaDone();
    StartedLibrary::TearDown();
  }
  tagKdaContext* context_ = nullptr;
};
