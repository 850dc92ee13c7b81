// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/media_video_surface.h"

#include <cstring>
#include <mutex>

#include "platform/gdi/blit.h"
#include "platform/ui/messages.h"
#include "platform/ui/queue.h"
#include "platform/ui/styles.h"

namespace {

constexpr wchar_t kClassName[] = L"KdaVideoWindow";
// Posted by the video thread: a new frame is there to paint.
constexpr UINT kFrameArrived = WM_USER + 1;

LRESULT VideoWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* surface = reinterpret_cast<CKdaVideoSurface*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  const bool input = (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
                     (message >= WM_KEYFIRST && message <= WM_KEYLAST);
  if (input && surface && surface->drain()) {
    PostMessageW(surface->drain(), message, wParam, lParam);
    return 0;
  }
  switch (message) {
    case kFrameArrived:
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the frame covers the whole window
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      const HDC dc = BeginPaint(window, &paint);
      RECT client{};
      GetClientRect(window, &client);
      if (dc && surface) surface->Paint(dc, client);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

bool RegisterVideoWindowClass() {
  static const bool registered = [] {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = VideoWindowProc;
    window_class.lpszClassName = kClassName;
    return RegisterClassW(&window_class) != 0;
  }();
  return registered;
}

}  // namespace

CKdaVideoSurface::~CKdaVideoSurface() {
  notify_ = nullptr;
  if (window_) DestroyWindow(window_);
}

void CKdaVideoSurface::OnFrame(const kp::media::VideoFrame& frame) {
  {
    std::lock_guard hold(lock_);
    width_ = frame.width;
    height_ = frame.height;
    const size_t row = size_t(frame.width) * 4;
    pixels_.resize(row * frame.height);
    for (int y = 0; y < frame.height; ++y) {
      std::memcpy(pixels_.data() + size_t(frame.height - 1 - y) * row, frame.pixels + ptrdiff_t(y) * frame.stride,
                  row);
    }
  }
  if (const HWND window = notify_) PostMessageW(window, kFrameArrived, 0, 0);
}

HIMAGE CKdaVideoSurface::Image() {
  std::lock_guard hold(lock_);
  const HIMAGE image = width_ > 0 ? KIMCreateImage(width_, height_, 32) : 0;
  if (!image) return 0;
  const int stride = KIMGetScanBytes(image);
  for (int y = 0; y < height_; ++y) {
    std::memcpy(KIMGetBits(image) + ptrdiff_t(y) * stride, pixels_.data() + size_t(y) * width_ * 4,
                size_t(width_) * 4);
  }
  return image;
}

bool CKdaVideoSurface::SetOwner(HWND owner) {
  if (!owner) return window_ != nullptr;
  if (window_) return SetParent(window_, owner) != nullptr;
  if (!RegisterVideoWindowClass()) return false;
  window_ = CreateWindowExW(0, kClassName, L"", WS_CHILD, 0, 0, 0, 0, owner, nullptr, nullptr, nullptr);
  if (!window_) return false;
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  notify_ = window_;
  return true;
}

bool CKdaVideoSurface::Place(int left, int top, int width, int height) {
  return window_ && MoveWindow(window_, left, top, width, height, TRUE);
}

bool CKdaVideoSurface::Show(bool visible) {
  if (!window_) return false;
  ShowWindow(window_, visible ? SW_SHOW : SW_HIDE);
  return true;
}

void CKdaVideoSurface::Paint(HDC dc, const RECT& client) {
  std::lock_guard hold(lock_);
  if (width_ <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width_;
  info.bmiHeader.biHeight = height_;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  StretchDIBits(dc, client.left, client.top, client.right - client.left, client.bottom - client.top, 0, 0, width_,
                height_, pixels_.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}
