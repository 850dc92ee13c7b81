// SPDX-License-Identifier: GPL-3.0-or-later
// The multi-line tooltip as callers outside the dialogs library reach it: by its exported
// names, and nothing of its own code beside them.
#include <gtest/gtest.h>

#include "kba/runtime.h"
#include "platform/win/module.h"

namespace {

// Looks each name up in the loaded module with GetProcAddress, then makes and frees a tip through
// the two plain functions found that way.
TEST(MultiLineToolTipExports, TheAllocationAndTheTextAndMarginMethodsAreExportedAlone) {
  KbaLoadKbaDlgs();
  // Finds only a module that is already loaded, hence the load call before it.
  const HMODULE library = GetModuleHandleA("KBADLGS.DLL");
  ASSERT_NE(library, nullptr);
  for (const char* name : {"KwgAllocateMultiLineToolTip", "KwgFreeMultiLineToolTip",
                           "_ZN20CKwgMultiLineToolTip14SetToolTipTextEPKw",
                           "_ZN20CKwgMultiLineToolTip12GetMarginAuxEP4RECT",
                           "_ZN20CKwgMultiLineToolTip12SetMarginAuxEP4RECT",
                           "_ZN20CKwgMultiLineToolTip25GetToolTipPlaceholderTextEv"}) {
    EXPECT_NE(GetProcAddress(library, name), nullptr) << name;
  }
  // These names must give null, so exporting either of them by accident fails the test.
  for (const char* name : {"_ZN20CKwgMultiLineToolTip7OnPaintEv",
                           "_ZN7kbadlgs13SplitTipLinesESt17basic_string_viewIwSt11char_traitsIwEE"}) {
    EXPECT_EQ(GetProcAddress(library, name), nullptr) << name;
  }
  using Allocate = void* (*)();
  using Free = void (*)(void*);
  const auto allocate = reinterpret_cast<Allocate>(GetProcAddress(library, "KwgAllocateMultiLineToolTip"));
  const auto release = reinterpret_cast<Free>(GetProcAddress(library, "KwgFreeMultiLineToolTip"));
  // Stops the test here if a lookup failed, before a null pointer is called.
  ASSERT_TRUE(allocate && release);
  void* tip = allocate();
  EXPECT_NE(tip, nullptr);
  release(tip);
  // Freeing null must do no harm; the check is that the call returns.
  release(nullptr);
}

}  // namespace
