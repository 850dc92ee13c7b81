// SPDX-License-Identifier: GPL-3.0-or-later
// Every test program of the application's start begins with the first start done: the
// first-run wizard, which waits for the user, shows only where a test clears the value itself.
#include <gtest/gtest.h>

#include "platform/win/registry.h"

namespace {

class FirstStartDone final : public testing::Environment {
 public:
  void SetUp() override {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\KELVO\\Kelvo Lumiva 13\\Preferences", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD done = 1;
    ASSERT_EQ(RegSetValueExW(key, L"PreventFirstRunWizard", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&done),
                             sizeof done),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
};

const testing::Environment* const kFirstStartDone = testing::AddGlobalTestEnvironment(new FirstStartDone);

}  // namespace
