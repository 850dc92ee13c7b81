// SPDX-License-Identifier: GPL-3.0-or-later
// The application's language module beside the test program, as the resource module of the
// framework while the object lives: the dialogs that controls open come from its templates.
#pragma once

#include <gtest/gtest.h>

#include "platform/ui/afx/afxdlg.h"
#include "platform/win/module.h"

class LanguageModule {
 public:
  LanguageModule() : module_(LoadLibraryW(L"KLURes.res")) {
    EXPECT_NE(module_, nullptr);
    AfxSetResourceHandle(module_);
  }
  ~LanguageModule() {
    AfxSetResourceHandle(nullptr);
    if (module_ != nullptr) FreeLibrary(module_);
  }
  LanguageModule(const LanguageModule&) = delete;
  LanguageModule& operator=(const LanguageModule&) = delete;

 private:
  HMODULE module_;
};
