// SPDX-License-Identifier: GPL-3.0-or-later
// The display texts of reserved names from the engine's language module, kept once loaded.
#include "kba/vector/engine/reserved_names.h"

#include <gtest/gtest.h>

#include "kba/runtime.h"
#include "kba/vector/engine/engine.h"

namespace {

// Checks that the base layer's reserved name gives its text, that the text keeps one address until
// reservedNameFreeTexts, and that it can be fetched again afterwards. The library is started
// before the engine and stopped after it, with the texts given up before either stops.
TEST(ReservedNames, TheBaseLayerShowsItsTextAndOtherNamesNone) {
  KbaInit();
  ASSERT_EQ(KvdInit(0, nullptr, nullptr), 0);
  const char* text = nullptr;
  ASSERT_EQ(reservedNameGetText("@#!BASE_LAYER", &text), S_OK);
  EXPECT_STREQ(text, "Base Layer");
  const char* again = nullptr;
  EXPECT_EQ(reservedNameGetText("@#!BASE_LAYER", &again), S_OK);
  EXPECT_EQ(again, text) << "kept, not loaded again";
  for (const char* name : {"@#!", "BASE_LAYER", "@#!OTHER", "@#!base_layer", ""}) {
    // A start value other than null shows that a miss clears the caller's pointer itself.
    const char* none = "untouched";
    EXPECT_EQ(reservedNameGetText(name, &none), S_FALSE) << name;
    EXPECT_EQ(none, nullptr) << name;
  }
  EXPECT_EQ(reservedNameGetText(nullptr, &text), E_INVALIDARG);
  EXPECT_EQ(reservedNameGetText("@#!BASE_LAYER", nullptr), E_INVALIDARG);
  reservedNameFreeTexts();
  ASSERT_EQ(reservedNameGetText("@#!BASE_LAYER", &again), S_OK);
  EXPECT_STREQ(again, "Base Layer");
  reservedNameFreeTexts();
  KvdDone(0);
  KbaDone();
}

}  // namespace
