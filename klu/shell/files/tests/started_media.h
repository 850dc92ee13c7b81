// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests on real folders of the folder model share: the support library and the media
// services started, with a media context, on the headless host.
#pragma once

#include <gtest/gtest.h>

#include "kba/media_context.h"
#include "kba/runtime.h"
#include "platform/ui/host_null.h"

class StartedMediaTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_EQ(1, KdaInit());
    context_ = KdaContextCreate_V6W(0, 0);
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override {
    KdaContextClose(context_);
    KdaDone();
    KbaDone();
  }

  kp::ui::null_host::Scope host_;
  tagKdaContext* context_ = nullptr;
};
