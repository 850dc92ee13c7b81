// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the class library's window tests: a resource module compiled from a
// script and set as the library's resource handle, an owner window, and the loops that run
// the messages the tests inject.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>

#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace afx_test {

// Actions run one each time a modal loop waits.
inline void WhenIdle(std::initializer_list<std::function<void()>> actions) {
  for (const auto& action : actions) kp::ui::null_host::WhenIdle(action);
}

// The loop a program runs beside modeless windows: each message first goes through
// PreTranslateMessage of its window and the windows above it.
inline void PumpWithPreTranslate() {
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (CWnd::WalkPreTranslateTree(nullptr, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// A test on the headless host with the resources of `script` and an owner window.
class ResourceTest : public testing::Test {
 protected:
  explicit ResourceTest(const char* script) : script_(script) {}
  void SetUp() override {
    const std::filesystem::path dir = kelvo::test::MakeTempDir();
    const kelvo::test::RunResult result = kelvo::test::CompileResources(dir, script_, "resources");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    module_ = LoadLibraryW(kp::Utf8ToWide((dir / "resources.res").string()).c_str());
    ASSERT_NE(module_, nullptr);
    AfxSetResourceHandle(module_);
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                                nullptr));
  }
  void TearDown() override {
    owner_.DestroyWindow();
    AfxSetResourceHandle(nullptr);
    if (module_ != nullptr) FreeLibrary(module_);
  }

  kp::ui::null_host::Scope host_;
  HMODULE module_ = nullptr;
  CWnd owner_;

 private:
  const char* script_;
};

}  // namespace afx_test
