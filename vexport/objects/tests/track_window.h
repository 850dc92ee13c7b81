// SPDX-License-Identifier: GPL-3.0-or-later
// A 100 x 80 pixel window of the headless host with a screen mapper of 1000 document units a
// pixel, on which the interactive tests create and edit objects.
#pragma once

#include <gtest/gtest.h>

#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "vexport/view/mapper.h"

namespace vexport::test {

struct TrackWindow : ::testing::Test {
  kp::ui::null_host::Scope host;
  HWND window = nullptr;
  CSheetUnit sheet;
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};  // one unit an inch
  view::CScrMapper mapper;
  void SetUp() override {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.lpszClassName = L"VexportTrackTestWindow";
    RegisterClassExW(&window_class);
    window = CreateWindowExW(0, L"VexportTrackTestWindow", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const RECT client{0, 0, 100, 80};
    mapper.OInit(&sheet, &unit, &client);
    mapper.ZoomSet(254, 10, 0);  // 1000 document units a pixel
  }
  void TearDown() override { DestroyWindow(window); }
};

}  // namespace vexport::test
