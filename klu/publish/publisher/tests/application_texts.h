// SPDX-License-Identifier: GPL-3.0-or-later
// The application's texts (the language module beside the tests) as the resource handle, for
// as long as the object lives.
#pragma once

#include <gtest/gtest.h>

#include "platform/ui/afx/afxdlg.h"
#include "platform/win/module.h"

class ApplicationTexts {
 public:
  ApplicationTexts() : module_(LoadLibraryW(L"KLURes.res")) {
    EXPECT_NE(module_, nullptr);
    AfxSetResourceHandle(module_);
  }
  ~ApplicationTexts() {
    AfxSetResourceHandle(nullptr);
    if (module_) FreeLibrary(module_);
  }
  ApplicationTexts(const ApplicationTexts&) = delete;
  ApplicationTexts& operator=(const ApplicationTexts&) = delete;

 private:
  HMODULE module_;
};
