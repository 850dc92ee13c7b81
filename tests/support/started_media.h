// SPDX-License-Identifier: GPL-3.0-or-later
// A fixture that starts the support library and the media layer, with one context, for each test.
#pragma once

#include <gtest/gtest.h>

#include "kba/media_context.h"
#include "kba/runtime.h"

class StartedMedia : public ::testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_EQ(KdaInit(), 1);
    context_ = KdaContextCreate_V6W(0, 0);
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override {
    KdaContextClose(context_);
    KdaDone();
    KbaDone();
  }
  tagKdaContext* context_ = nullptr;
};
