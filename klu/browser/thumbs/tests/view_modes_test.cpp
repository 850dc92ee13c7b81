// SPDX-License-Identifier: GPL-3.0-or-later
// The view modes' item-class types and the text of an empty view, read from the real
// language module.
#include "klu/browser/thumbs/view_modes.h"

#include <gtest/gtest.h>

#include <string>

#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/module.h"

namespace {

// Pins two lookups: ItemTypeForViewMode, where eight mode numbers give an item type and others
// give -1, and EmptyFolderTextId, whose text ids must also load as real strings from the language
// module.
TEST(ViewModes, EachModeHasItsItemTypeAndOtherNumbersNone) {
  const int expected[] = {2, 0, 8, 4, 5, 3, 6, 7};
  for (int mode = 0; mode < 8; ++mode) EXPECT_EQ(ItemTypeForViewMode(mode), expected[mode]) << mode;
  for (const int mode : {-1, 8, 100}) EXPECT_EQ(ItemTypeForViewMode(mode), -1) << mode;
}

TEST(ViewModes, AnEmptyViewSaysWhetherNothingMatchesOrTheFolderIsEmpty) {
  struct Case {
    const char* name;
    EmptyFolderState state;
    UINT text;
  };
  // The flags stand in the order source allows text, search, search still running, catalogue
  // query, filter with conditions. The first must be TRUE for any text to appear.
  const Case cases[] = {
      {"plain folder", {TRUE, FALSE, FALSE, FALSE, FALSE}, kTextFolderEmpty},
      {"source allows no text", {FALSE, FALSE, FALSE, FALSE, FALSE}, 0},
      {"finished search", {TRUE, TRUE, FALSE, FALSE, FALSE}, kTextNoItemMatches},
      {"search still running", {TRUE, TRUE, TRUE, FALSE, FALSE}, 0},
      {"catalogue query", {TRUE, FALSE, FALSE, TRUE, FALSE}, kTextNoItemMatches},
      {"filter with conditions", {TRUE, FALSE, FALSE, FALSE, TRUE}, kTextNoItemMatches},
  };
  const HMODULE texts = LoadLibraryW(L"KLURes.res");
  ASSERT_NE(texts, nullptr);
  AfxSetResourceHandle(texts);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UINT id = EmptyFolderTextId(c.state);
    EXPECT_EQ(id, c.text);
    // An id of 0 means that no text is shown, so there is no string to load.
    if (id) EXPECT_FALSE(LoadText(id).empty());
  }
  // Clears the handle before the module is unloaded, so that later lookups don't use a freed
  // module.
  AfxSetResourceHandle(nullptr);
  FreeLibrary(texts);
}

}  // namespace
