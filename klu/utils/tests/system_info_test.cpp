// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/system_info.h"

#include <gtest/gtest.h>

#include "platform/ui/host_null.h"

TEST(SystemInfo, VersionTestsAnswerTheNewerFeaturesAndTheHeadlessHostDoesNotCompose) {
  EXPECT_TRUE(IsVistaOrLater());
  EXPECT_TRUE(IsWinXPOrLater());
  EXPECT_FALSE(IsCompositionEnabled());
  const kp::ui::null_host::Scope host;
  EXPECT_FALSE(IsCompositionEnabled());
}
