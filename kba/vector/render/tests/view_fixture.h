// SPDX-License-Identifier: GPL-3.0-or-later
// Views of a real page document on windows of the headless host, made through the document's
// view server, with helpers to photograph their windows and compare them with ImageMagick.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/vector/document/tests/document_fixture.h"
#include "kba/vector/render/paint.h"
#include "kba/vector/render/paint_server.h"
#include "kba/vector/render/tests/view_scene.h"
#include "kba/vector/render/tests/whole_pixels.h"
#include "platform/ui/host_null.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace kelvo::test {

inline constexpr int kWidth = 400, kHeight = 300;

inline LRESULT PlainProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window, message, wparam, lparam);
}

// A document with four solid fills whose views are made on windows of the headless host.
class ViewTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    ASSERT_EQ(document_->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&server_)), S_OK);
    fills_ = SolidFills(document_, {RGB(200, 30, 40), RGB(20, 140, 60), RGB(30, 60, 200), RGB(240, 200, 0)});
    ASSERT_EQ(fills_.size(), 4u);
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = PlainProc;
    window_class.lpszClassName = L"ViewTestWindow";
    RegisterClassW(&window_class);
    dir_ = MakeTempDir("views");
  }
  void TearDown() override {
    for (IOrvView* view : views_) view->Release();
    KvdSetViewClock(nullptr);
    for (HWND window : windows_) DestroyWindow(window);
    if (server_) server_->Release();
    DocumentTest::TearDown();
  }

  HWND NewWindow(DWORD style = 0) {
    HWND window = CreateWindowExW(0, L"ViewTestWindow", L"", WS_POPUP | WS_VISIBLE | style, 0, 0, kWidth, kHeight,
                                  nullptr, nullptr, nullptr, nullptr);
    windows_.push_back(window);
    return window;
  }
  // A view of page 1 on a new window, made by the document's view server.
  CPaint::XOrvView* Show(uint32_t page = 1, DWORD style = 0) {
    IOrvView* view = nullptr;
    EXPECT_EQ(server_->CreateView(&view, NewWindow(style), 0), S_OK);
    if (!view) return nullptr;
    views_.push_back(view);
    EXPECT_EQ(view->SetCurrentPage(page), S_OK);
    return static_cast<CPaint::XOrvView*>(view);
  }
  // Whole pixels: 100 per inch, 254 document units each, the view's corner at `corner`.
  static void WholePixels(CPaint::XOrvView* view, POINT corner) { EXPECT_TRUE(ShowWholePixels(view, corner)); }
  std::string Photograph(IOrvView* view, const std::string& name) {
    HWND window = nullptr;
    view->GetHWND(&window);
    const std::string png = (dir_ / (name + ".png")).string();
    EXPECT_TRUE(kp::ui::null_host::DumpSurfacePng(window, png));
    return png;
  }
  // The count of differing pixels, by ImageMagick.
  static long Difference(const std::string& a, const std::string& b) {
    const RunResult run = RunProgram("/usr/bin/compare", {"-metric", "AE", a, b, "null:"});
    return run.err.empty() ? -1 : std::stol(run.err);
  }
  static std::string PixelAt(const std::string& png, int x, int y) {
    return RunProgram("/usr/bin/convert",
                      {png, "-format", "%[hex:p{" + std::to_string(x) + "," + std::to_string(y) + "}]", "info:"})
        .out;
  }
  // The page's area the scenes fill: the page less 10 mm.
  RECT Scene() const {
    RECT page = *data_->GetPageRect();
    InflateRect(&page, -10000, -10000);
    return page;
  }
  int Boxes(int count, uint32_t seed = 7) { return AddBoxes(document_, count, Scene(), fills_, seed); }
  // The tool events that views sent to the document, by code.
  long Events(uint32_t code) {
    return std::count_if(observer_.reports.begin(), observer_.reports.end(),
                         [code](const Report& r) { return !r.view && r.code == code; });
  }

  IOrvViewServer* server_ = nullptr;
  std::vector<uint32_t> fills_;
  std::vector<IOrvView*> views_;
  std::vector<HWND> windows_;
  std::filesystem::path dir_;
  kp::ui::null_host::Scope host_;
};

}  // namespace kelvo::test
