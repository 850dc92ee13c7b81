// SPDX-License-Identifier: GPL-3.0-or-later
// What a test of a dialog with a font list needs beyond the headless host: the page engine
// started by its module object with the font manager that the list shows, as the program makes
// it at its start, and the theme whose fonts the dialogs use.
#pragma once

#include <gtest/gtest.h>

#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/dialog_test_host.h"
#include "tests/support/started_page_engine.h"

class FontDialogTestHost : public DialogTestHost {
 protected:
  void SetUp() override {
    DialogTestHost::SetUp();
    ASSERT_EQ(engine_.Start(), S_OK);
    theThemeManager.Initialize(1, 0, 100, 0);
  }
  void TearDown() override {
    theThemeManager.Release();
    engine_.Stop();
    DialogTestHost::TearDown();
  }

  kelvo::test::StartedPageEngine engine_;
};
