// SPDX-License-Identifier: GPL-3.0-or-later
// What the file manager shows: extensions, and only what the mask asks.
#include "platform/shell/shell_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(ShellSettings, ExtensionsAreShownAndOnlyTheMaskedSettingIsWritten) {
  SHELLFLAGSTATE state{};
  state.fRestFlags = 5;
  SHGetSettings(&state, 0);
  EXPECT_EQ(state.fShowExtensions, 0u);
  SHGetSettings(&state, SSF_SHOWEXTENSIONS);
  EXPECT_EQ(state.fShowExtensions, 1u);
  EXPECT_EQ(state.fShowAllObjects, 0u);
  EXPECT_EQ(state.fRestFlags, 5u);
  SHGetSettings(nullptr, SSF_SHOWEXTENSIONS);
}

}  // namespace
