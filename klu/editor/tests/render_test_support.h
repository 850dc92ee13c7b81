// SPDX-License-Identifier: GPL-3.0-or-later
// What the drawing tests share: a real tiled document opened on a picture (with a selection
// when asked), a headless window that paints through a renderer and routes the document's
// notices to it as the editor view does, and the window's pixels read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/tie_document.h"
#include "klu/editor/view_renderer.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace render_test {

inline STIEImageDataBufferEx Describe(void* pixels, int width, int height, TIEImageBufferType type, POINT at = {}) {
  STIEImageDataBufferEx buffer;
  buffer.nWidth = width;
  buffer.nHeight = height;
  buffer.eType = type;
  buffer.nStride = width * TIEBytesPerPixel(type);
  buffer.pData = pixels;
  buffer.rcROI = RECT{0, 0, width - 1, height - 1};
  buffer.ptPosition = at;
  return buffer;
}

// A document over a picture, closed and released at the end.
class TestDocument {
 public:
  // `pixels` in the type's layout, top row first; `alpha` in `alphaType`, or empty for none.
  TestDocument(std::vector<uint8_t> pixels, int width, int height, TIEImageBufferType type,
               std::vector<uint8_t> alpha = {}, TIEImageBufferType alphaType = TIEImageBufferType_Gray8)
      : pixels_(std::move(pixels)), alpha_(std::move(alpha)) {
    folder_ = kelvo::test::MakeTempDir("tie");
    document_ = CTIEDocument::New(folder_.wstring().c_str(), L"Editor\\Test", 1);
    if (!document_) return;
    STIEImageDataBufferEx image = Describe(pixels_.data(), width, height, type);
    STIEImageDataBufferEx alpha_buffer = Describe(alpha_.data(), width, height, alphaType);
    opened_ = document_->Document_Open(&image, alpha_.empty() ? nullptr : &alpha_buffer);
  }
  ~TestDocument() {
    if (!document_) return;
    document_->Document_SetCallback(nullptr, nullptr);
    document_->Document_Close();
    document_->Release();
  }
  TestDocument(const TestDocument&) = delete;
  TestDocument& operator=(const TestDocument&) = delete;

  CTIEDocument* Get() const { return document_; }
  HRESULT Opened() const { return opened_; }
  // Replaces the selection by an 8-bit mask of the given size placed at `at`.
  HRESULT Select(std::vector<uint8_t> mask, int width, int height, POINT at = {}) {
    STIEImageDataBufferEx buffer = Describe(mask.data(), width, height, TIEImageBufferType_Gray8, at);
    return document_->Selection_Operation(&buffer, static_cast<ETIESelectionOperation>(0));
  }

 private:
  std::filesystem::path folder_;
  std::vector<uint8_t> pixels_;
  std::vector<uint8_t> alpha_;
  CTIEDocument* document_ = nullptr;
  HRESULT opened_ = E_FAIL;
};

// A window whose WM_PAINT paints through the renderer, with the document's notices routed to
// the renderer as the view routes them (the zoomed image's readiness with the view's rectangles).
class RendererWindow {
 public:
  RendererWindow(int width, int height) {
    static const ATOM atom = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = &RendererWindow::Proc;
      wc.lpszClassName = L"KelvoEditorRendererTest";
      return RegisterClassExW(&wc);
    }();
    (void)atom;
    hwnd_ = CreateWindowExW(0, L"KelvoEditorRendererTest", L"", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                            nullptr, nullptr, nullptr);
    if (hwnd_) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~RendererWindow() {
    if (CTIEDocument* shown = renderer.Document()) shown->Document_SetCallback(nullptr, nullptr);
    renderer.Detach();
    if (hwnd_) DestroyWindow(hwnd_);
  }
  RendererWindow(const RendererWindow&) = delete;
  RendererWindow& operator=(const RendererWindow&) = delete;

  HWND Hwnd() const { return hwnd_; }
  RECT Client() const {
    RECT client{};
    GetClientRect(hwnd_, &client);
    return RECT{0, 0, client.right - 1, client.bottom - 1};
  }

  // Shows the document in the image rectangle (inclusive client coordinates).
  HRESULT Show(CTIEDocument* document, const RECT& image) {
    document_ = document;
    image_ = image;
    document->Document_SetCallback(&RendererWindow::Notice, this);
    return renderer.SetDocument(document, image, Client());
  }
  void Repaint() {
    InvalidateRect(hwnd_, nullptr, FALSE);
    UpdateWindow(hwnd_);
  }
  // The client area as a 24-bit image read from the window.
  HIMAGE Grab() const {
    const RECT c = Client();
    const int width = c.right + 1, height = c.bottom + 1;
    const HIMAGE image = KIMCreateImage(width, height, 24);
    const kp::gdi::BitmapDC target(KIMGetBitmap(image));
    const HDC window = GetDC(hwnd_);
    BitBlt(target.Get(), 0, 0, width, height, window, 0, 0, SRCCOPY);
    ReleaseDC(hwnd_, window);
    return image;
  }

  IrViewRenderer renderer;
  std::vector<int> reasons;

 private:
  static void Notice(ETIECallbackReason reason, void* data, void* user) {
    auto* self = static_cast<RendererWindow*>(user);
    switch (reason) {
      case TIECallback_Closed:
        self->renderer.ReleaseDocument();
        break;
      case TIECallback_ZoomedCreated:
        self->renderer.OnZoomedImageReady(static_cast<STIESizeChange*>(data)->size, self->document_, self->image_,
                                          self->Client());
        break;
      case TIECallback_LayersUpdating:
        self->renderer.QueryChangedArea(static_cast<STIELayersUpdating*>(data));
        break;
      case TIECallback_ZoomedTileDone:
        self->renderer.CountPendingUpdate();  // on the engine's workers
        return;
      case TIECallback_LayersUpdated:
        self->renderer.FlushPendingUpdates();
        break;
      default:
        break;
    }
    self->reasons.push_back(reason);
  }

  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<RendererWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message != WM_PAINT || !self) return DefWindowProcW(hwnd, message, wParam, lParam);
    PAINTSTRUCT paint{};
    BeginPaint(hwnd, &paint);
    const RECT& p = paint.rcPaint;
    if (p.right > p.left && p.bottom > p.top) {
      self->renderer.Paint(RECT{p.left, p.top, p.right - 1, p.bottom - 1}, nullptr);
    }
    EndPaint(hwnd, &paint);
    return 0;
  }

  HWND hwnd_ = nullptr;
  CTIEDocument* document_ = nullptr;
  RECT image_{};
};

// Pixel (x, y) of a 24-bit image as 0xRRGGBB, y from the top.
inline uint32_t PixelOf(HIMAGE image, int x, int y) {
  const BYTE* p = KIMGetBits(image) + static_cast<ptrdiff_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image) + x * 3;
  return static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
}

// Whether two 24-bit images of one size hold the same pixels.
inline bool SamePixels(HIMAGE a, HIMAGE b) {
  return KIMWidth(a) == KIMWidth(b) && KIMHeight(a) == KIMHeight(b) &&
         std::memcmp(KIMGetBits(a), KIMGetBits(b), KIMSizeImage(a)) == 0;
}

}  // namespace render_test
