// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>

#include "kba/registry.h"
#include "platform/win/registry.h"

namespace {

constexpr const char kRoot[] = "Software\\KELVO\\Settings";

void StoreInt(const char* name, int32_t value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KELVO\\Settings\\Preferences", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

struct IntCase {
  const char* what;
  bool set_root;
  bool stored;
  int32_t stored_value;
  int def, min, max;
  int expected;
};

void PrintTo(const IntCase& c, std::ostream* out) { *out << c.what; }

class LoadRegInt : public testing::TestWithParam<IntCase> {
 protected:
  void TearDown() override { KbaSetRegRoot(nullptr); }
};

}  // namespace

TEST_P(LoadRegInt, ClampsAsStoredOrDefault) {
  const IntCase& c = GetParam();
  StoreInt("Other", 1);  // the root and settings key exist
  if (c.stored) StoreInt("Value", c.stored_value);
  if (c.set_root) KbaSetRegRoot(kRoot);
  EXPECT_EQ(KbaLoadRegInt("Preferences", "Value", c.def, c.min, c.max, 0), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadRegInt,
    testing::Values(IntCase{"nothing stored, clamped default", true, false, 0, 500, 10, 100, 100},
                    IntCase{"no root, default unclamped", false, true, 50, 500, 10, 100, 500},
                    IntCase{"equal bounds never clamp", true, true, -7, 0, 0, 0, -7},
                    IntCase{"stored value raised to min", true, true, 5, 50, 10, 100, 10},
                    IntCase{"stored value inside range", true, true, 42, 50, 10, 100, 42}));

TEST(LoadRegBOOL, NeverClamps) {
  StoreInt("Flag", 7);
  KbaSetRegRoot(kRoot);
  EXPECT_EQ(KbaLoadRegBOOL("Preferences", "Flag", 0, 0), 7);
  EXPECT_EQ(KbaLoadRegBOOL("Preferences", "Missing", 1, 0), 1);
  EXPECT_EQ(KbaIsRegRootSet(), 1);
  KbaSetRegRoot(nullptr);
  EXPECT_EQ(KbaIsRegRootSet(), 0);
}
