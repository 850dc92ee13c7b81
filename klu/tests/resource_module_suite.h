// SPDX-License-Identifier: GPL-3.0-or-later
// A test suite's language module: the support library started with a registry root of the
// suite's own, and a resource module of the test folder as the resource handle.
#pragma once

#include <gtest/gtest.h>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace resource_module_suite {

inline HMODULE Open(const char* registryRoot, const char* moduleName) {
  KbaInit();
  KbaSetRegRoot(registryRoot);
  const HMODULE module = LoadLibraryW(kp::Utf8ToWide((kelvo::test::TestBinDir() / moduleName).string()).c_str());
  EXPECT_NE(module, nullptr) << moduleName;
  AfxSetResourceHandle(module);
  return module;
}

inline void Close(HMODULE module) {
  AfxSetResourceHandle(nullptr);
  if (module) FreeLibrary(module);
  KbaDone();
}

}  // namespace resource_module_suite
