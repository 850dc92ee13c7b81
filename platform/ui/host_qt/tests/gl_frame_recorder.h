// SPDX-License-Identifier: GPL-3.0-or-later
// Frames read back from the desktop host's OpenGL: a surface host that stands between the
// window layer and the desktop's, passing every call on, and at each swap first reads the back
// buffer of the context current there (once swapped, that buffer's content is undefined).
#pragma once

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>
#include <map>
#include <vector>

#include "platform/ui/opengl.h"
#include "platform/ui/user.h"

#ifndef GL_BGR
#define GL_BGR 0x80E0
#endif

namespace desktop_test {

// A frame as the swap took it: 16-bit blue, green and red samples of each pixel, rows from the
// bottom up, as glReadPixels packs them without padding.
struct SwappedFrame {
  int width = 0, height = 0;
  std::vector<uint16_t> samples;
};

// Stands between the window layer and the desktop's OpenGL host, passing every call on; at each
// swap it first reads the back buffer of the context current there, which holds the whole
// frame its window drew.
class FrameRecorder final : public kp::ui::GlSurfaceHost {
 public:
  FrameRecorder() : desktop_(kp::ui::SetGlSurfaceHost(this)) {}
  ~FrameRecorder() override { kp::ui::SetGlSurfaceHost(desktop_); }
  FrameRecorder(const FrameRecorder&) = delete;
  FrameRecorder& operator=(const FrameRecorder&) = delete;

  std::vector<kp::ui::GlFormat> Formats() override { return desktop_->Formats(); }
  void* CreateContext(HWND hwnd, const kp::ui::GlFormat& format) override {
    return desktop_->CreateContext(hwnd, format);
  }
  void DeleteContext(void* context) override { desktop_->DeleteContext(context); }
  bool MakeCurrent(void* context) override { return desktop_->MakeCurrent(context); }
  bool SwapBuffers(void* context) override {
    frames_[WindowFromDC(wglGetCurrentDC())] = ReadBackBuffer();
    return desktop_->SwapBuffers(context);
  }
  FARPROC ProcAddress(void* context, const char* name) override { return desktop_->ProcAddress(context, name); }

  // The last frame the window swapped, taken away; an empty one when it swapped none since.
  SwappedFrame Take(HWND hwnd) {
    SwappedFrame frame = frames_[hwnd];
    frames_.erase(hwnd);
    return frame;
  }

 private:
  // The viewport's pixels, leaving the context's read and pack settings as they were.
  static SwappedFrame ReadBackBuffer() {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    SwappedFrame frame{viewport[2], viewport[3], {}};
    frame.samples.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 3);
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(viewport[0], viewport[1], frame.width, frame.height, GL_BGR, GL_UNSIGNED_SHORT, frame.samples.data());
    glPopClientAttrib();
    glPopAttrib();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return frame;
  }

  kp::ui::GlSurfaceHost* const desktop_;
  std::map<HWND, SwappedFrame> frames_;
};

}  // namespace desktop_test
