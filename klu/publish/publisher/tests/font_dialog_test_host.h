// SPDX-License-Identifier: GPL-3.0-or-later
// What a test of a dialog with a font list needs beyond the headless host: the page engine
// started by its module object with the font manager that the list shows, as the program makes
// it at its start, and the theme whose fonts the dialogs use.
#pragma once

#include <gtest/gtest.h>

#include "kba/components.h"
#include "kba/orv_global.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/dialog_test_host.h"
#include "platform/com/com.h"

class FontDialogTestHost : public DialogTestHost {
 protected:
  void SetUp() override {
    DialogTestHost::SetUp();
    ASSERT_EQ(KgiCreateInstance(CLSID_CKvdModuleInit, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                reinterpret_cast<void**>(&engine_)),
              S_OK);
    theThemeManager.Initialize(1, 0, 100, 0);
  }
  void TearDown() override {
    theThemeManager.Release();
    if (engine_) engine_->Release();
    DialogTestHost::TearDown();
  }

  IUnknown* engine_ = nullptr;
};
