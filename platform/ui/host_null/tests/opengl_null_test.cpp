// SPDX-License-Identifier: GPL-3.0-or-later
// The headless host has no OpenGL: every pixel-format and context call fails cleanly, so
// callers take their drawing path without it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/opengl.h"
#include "platform/ui/user.h"
#include "platform/win/errors.h"

namespace {

// A surface host whose contexts are counted, for the context records' bookkeeping.
class CountingSurfaceHost final : public kp::ui::GlSurfaceHost {
 public:
  // One default format is enough: pixel formats count from 1, so the test below can select format
  // 1.
  std::vector<kp::ui::GlFormat> Formats() override { return {kp::ui::GlFormat{}}; }
  // The context is a heap int, which gives a non-null pointer that DeleteContext must free exactly
  // once.
  void* CreateContext(HWND, const kp::ui::GlFormat&) override { return new int(0); }
  void DeleteContext(void* context) override {
    ++deleted;
    delete static_cast<int*>(context);
  }
  // Letting go of a context takes a while, as a driver's flush does.
  bool MakeCurrent(void* context) override {
    // A null context means letting go. The pause makes it likelier that two deletions of one
    // context overlap.
    if (!context) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
  }
  bool SwapBuffers(void*) override { return true; }
  FARPROC ProcAddress(void*, const char*) override { return nullptr; }

  // Atomic because the deletion can run on either of two threads. It is never reset, so it adds up
  // over the rounds.
  std::atomic<int> deleted{0};
};

TEST(HeadlessOpenGL, ThereIsNoPixelFormatAndNoContext) {
  kp::ui::null_host::Scope host;
  kp::ui::null_host::MessageLog log{L"HeadlessOpenGLLog"};
  const HWND hwnd = CreateWindowExW(0, log.ClassName().c_str(), L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                    100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(hwnd);
  const HDC dc = GetDC(hwnd);
  PIXELFORMATDESCRIPTOR request{};
  request.nSize = sizeof request;
  request.nVersion = 1;
  request.dwFlags = PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  request.cColorBits = 24;

  // Cleared first, so that the error read after ChoosePixelFormat can't be left over from window
  // creation.
  SetLastError(0);
  EXPECT_EQ(ChoosePixelFormat(dc, &request), 0);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  // On success this returns the highest format index, so 0 also says that there are no formats to
  // enumerate.
  EXPECT_EQ(DescribePixelFormat(dc, 1, sizeof request, &request), 0);
  EXPECT_FALSE(SetPixelFormat(dc, 1, &request));
  EXPECT_EQ(GetPixelFormat(dc), 0);
  EXPECT_EQ(wglCreateContext(dc), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr)) << "no context current is always possible";
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(wglGetProcAddress("wglChoosePixelFormatARB"), nullptr);
  EXPECT_FALSE(SwapBuffers(dc));
  ReleaseDC(hwnd, dc);
  DestroyWindow(hwnd);
}

// Two threads deleting one context at once, current on both: exactly one deletes it, the other
// is told the handle is no longer valid.
TEST(HeadlessOpenGL, AContextDeletedOnTwoThreadsAtOnceIsDeletedOnce) {
  kp::ui::null_host::Scope host;
  CountingSurfaceHost surfaces;
  // The previous host is kept to be put back at the end, since the counting one lives on this
  // test's stack.
  kp::ui::GlSurfaceHost* const previous = kp::ui::SetGlSurfaceHost(&surfaces);
  kp::ui::null_host::MessageLog log{L"HeadlessOpenGLDeleteLog"};
  const HWND hwnd = CreateWindowExW(0, log.ClassName().c_str(), L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                    100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(hwnd);
  const HDC dc = GetDC(hwnd);
  ASSERT_TRUE(SetPixelFormat(dc, 1, nullptr));
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    const HGLRC context = wglCreateContext(dc);
    ASSERT_NE(context, nullptr);
    std::atomic<bool> go{false};
    BOOL results[2] = {};
    DWORD errors[2] = {};
    std::atomic<int> made_current{0};
    // Each thread writes only its own slot of results and errors, and the main thread reads them
    // after both joins, so the arrays need no lock.
    const auto remove = [&](int i) {
      if (wglMakeCurrent(dc, context)) ++made_current;
      while (!go) std::this_thread::yield();
      // The last error belongs to the calling thread, so it has to be cleared and read here, not
      // after the join.
      SetLastError(0);
      results[i] = wglDeleteContext(context);
      errors[i] = GetLastError();
    };
    std::thread first(remove, 0), second(remove, 1);
    while (made_current < 2) std::this_thread::yield();
    // Set only once both threads have the context current, so neither can delete it before the
    // other holds it.
    go = true;
    first.join();
    second.join();
    // The total runs across rounds: 1 after round 0, 20 after round 19.
    ASSERT_EQ(surfaces.deleted.load(), round + 1) << "round " << round;
    ASSERT_EQ(results[0] + results[1], 1) << "round " << round;
    // Picks the losing thread's error: results {1, 0} read errors[1], results {0, 1} read
    // errors[0].
    EXPECT_EQ(errors[results[0] ? 1 : 0], ERROR_INVALID_HANDLE);
  }
  EXPECT_FALSE(wglDeleteContext(nullptr));
  ReleaseDC(hwnd, dc);
  DestroyWindow(hwnd);
  kp::ui::SetGlSurfaceHost(previous);
}

}  // namespace
