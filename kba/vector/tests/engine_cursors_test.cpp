// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's tool cursors, as the tools load them from the engine's language module,
// against their cursor files read by icotool.
#include <gtest/gtest.h>

#include <string>

#include "kba/runtime.h"
#include "kba/vector/engine/engine.h"
#include "platform/ui/cursor.h"
#include "tests/support/cursor_files.h"

namespace {

TEST(EngineCursors, TheToolsCursorsAreTheModulesOwnAndMatchTheirFiles) {
  KbaInit();
  ASSERT_EQ(KvdInit(0, nullptr, nullptr), 0);
  for (const unsigned id : {1116u, 1117u, 1118u, 1133u, 1401u, 1421u, 1446u, 1626u, 1627u, 1682u, 1688u, 1695u, 1711u}) {
    SCOPED_TRACE(id);
    const HCURSOR cursor = LoadCursorW(KvdGetResourceInstExt(), MAKEINTRESOURCEW(id));
    ASSERT_NE(cursor, nullptr);
    kelvo::test::ExpectCursorMatchesFile(cursor, std::string(KBA_CURSOR_FOLDER "/cursor") + std::to_string(id) + ".cur");
  }
  KvdDone(0);
}

}  // namespace
