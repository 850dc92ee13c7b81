// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "kba/kim_settings.h"

namespace {

// Checks that sync hooks reach the installed handlers and pass over null ones. The handlers append
// letters to g_calls, so its text gives the order of the calls.
std::string g_calls;
void ReadStart() { g_calls += "r"; }
void WriteStart() { g_calls += "w"; }
void AccessEnd() { g_calls += "e"; }

void CallAllHooks() {
  KimFileSyncReadStart();
  KimFileSyncAccessEnd();
  KimFileSyncWriteStart();
  KimFileSyncAccessEnd();
}

}  // namespace

TEST(FileSync, HooksCallTheInstalledHandlers) {
  g_calls.clear();
  KimSetFileSyncHandlers(ReadStart, WriteStart, AccessEnd);
  CallAllHooks();
  EXPECT_EQ(g_calls, "rewe");
  // Installed handlers outlast the test, so they are removed here.
  KimSetFileSyncHandlers(nullptr, nullptr, nullptr);
}

TEST(FileSync, MissingHandlersAreSkipped) {
  g_calls.clear();
  KimSetFileSyncHandlers(nullptr, WriteStart, nullptr);
  CallAllHooks();
  // Four hooks ran, but only the write start had a handler.
  EXPECT_EQ(g_calls, "w");
  KimSetFileSyncHandlers(nullptr, nullptr, nullptr);
  CallAllHooks();
  EXPECT_EQ(g_calls, "w");
}
