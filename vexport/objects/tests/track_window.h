// SPDX-License-Identifier: GPL-3.0-or-later
// A 100 x 80 pixel window of the headless host with a screen mapper of 1000 document units a
// pixel, on which the interactive tests create and edit objects.
#pragma once

#include <gtest/gtest.h>

#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "vexport/view/mapper.h"
#include "vexport/view/tests/test_window.h"

namespace vexport::test {

struct TrackWindow : ::testing::Test {
  kp::ui::null_host::Scope host;
  HWND window = nullptr;
  CSheetUnit sheet;
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};  // one unit an inch
  view::CScrMapper mapper;
  void SetUp() override {
    window = vexport::test::MakeTestWindow(100, 80);
    ASSERT_NE(window, nullptr);
    const RECT client{0, 0, 100, 80};
    mapper.OInit(&sheet, &unit, &client);
    mapper.ZoomSet(254, 10, 0);  // 1000 document units a pixel
  }
  void TearDown() override { DestroyWindow(window); }
};

}  // namespace vexport::test
