// SPDX-License-Identifier: GPL-3.0-or-later
// The main application's resource module loaded from beside the tests and made the module
// that texts and dialogs come from, for as long as the object lives.
#pragma once

#include <gtest/gtest.h>

#include "platform/ui/afx/afxdlg.h"
#include "platform/win/module.h"

class KluLanguageModule {
 public:
  KluLanguageModule() : module_(LoadLibraryW(L"KLURes.res")) {
    EXPECT_NE(module_, nullptr) << "the resource module lies beside the tests";
    AfxSetResourceHandle(module_);
  }
  ~KluLanguageModule() {
    AfxSetResourceHandle(nullptr);
    if (module_) FreeLibrary(module_);
  }
  KluLanguageModule(const KluLanguageModule&) = delete;
  KluLanguageModule& operator=(const KluLanguageModule&) = delete;

 private:
  HMODULE module_;
};
