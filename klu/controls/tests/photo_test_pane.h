// SPDX-License-Identifier: GPL-3.0-or-later
// A small image pane for the holders' tests and real windows: it keeps a zoom (0 fits) and two
// scroll offsets (-1 centres), draws its image scaled into the place they give, frames itself
// when active or highlighted, writes its file's name as its information line, and reports the
// mouse to its holder as an image pane does: a press activates it, a drag pans, a double click
// toggles actual size and fit, the wheel zooms or is taken by the holder, the right button
// asks for the holder's menu and the held middle button shows the holder's compare image.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>

#include "kba/kim.h"
#include "kba/kim_drawing.h"
#include "klu/controls/ext_histogram_wnd.h"
#include "klu/controls/preview_windows.h"
#include "klu/utils/control_window.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

// A wheel turn over a pane, as an image pane reports it: the holder may take it, else the
// pane's holder zooms around the point under the cursor.
inline void ReportWheel(CPreviewHolder* holder, CPreviewPane* pane, WPARAM wParam, LPARAM lParam) {
  const short delta = static_cast<short>(HIWORD(wParam));
  POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ::ScreenToClient(pane->PaneWindow(), &at);
  if (holder->OnPaneWheel(pane, delta, at)) return;
  delta > 0 ? holder->ZoomIn(&at, pane) : holder->ZoomOut(&at, pane);
}

class PhotoTestPane : public CWnd, public CPreviewPane {
 public:
  static constexpr COLORREF kBackground = RGB(0x30, 0x30, 0x30);
  static constexpr COLORREF kActiveFrame = RGB(0x20, 0x80, 0xF0);
  static constexpr COLORREF kHighlightFrame = RGB(0xF0, 0xA0, 0x20);

  ~PhotoTestPane() override { SetImage(0, FALSE, FALSE); }

  // ---- What the test reads ----
  BOOL active = FALSE, highlighted = FALSE, fileMode = FALSE;
  BOOL histogramShown = FALSE, blowoutShown = FALSE, infoBarShown = FALSE;
  CString registryKey, infoTemplate;
  int scrolls = 0;
  CExtHistogramWnd histogramWnd;

  void SetRegistryKey(const CString& key) override { registryKey = key; }
  BOOL Create(CWnd* parent, CPreviewHolder* owner, const RECT& r, BOOL infoBar, BOOL, BOOL histogram) override {
    holder_ = owner;
    infoBarShown = infoBar;
    histogramShown = histogram;
    if (!RegisterControlClass(L"KLU_TEST_PHOTOPANE", CS_DBLCLKS)) return FALSE;
    return CreateEx(0, L"KLU_TEST_PHOTOPANE", L"", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                    r.bottom - r.top, parent->m_hWnd, nullptr);
  }
  HWND PaneWindow() const override { return m_hWnd; }
  void SetImage(HIMAGE image, BOOL repaint, BOOL owned) override {
    if (image_ != image && owned_) KIMDeleteImage(image_);
    image_ = image;
    owned_ = owned;
    if (repaint) Repaint();
  }
  void SetPath(const wchar_t* path) override { path_ = path ? path : L""; }
  void SetFastDrawing(BOOL) override {}
  void ZoomIn(POINT*) override { SetZoom(std::min(Scale() * 2.0f, 16.0f), nullptr); }
  void ZoomOut(POINT*) override { SetZoom(std::max(Scale() / 2.0f, 1.0f / 128.0f), nullptr); }
  void SetZoom(float zoom, POINT*) override {
    if (!image_) return;
    zoom_ = zoom;
    Repaint();
  }
  void ScrollTo(int x, int y) override {
    x_ = x;
    y_ = y;
    ++scrolls;
    Repaint();
  }
  void ShowHistogram(BOOL show) override { histogramShown = show; }
  void ShowBlowout(BOOL show) override { blowoutShown = show; }
  void ShowInfoBar(BOOL show) override { infoBarShown = show; }
  void SetFileMode(BOOL on) override { fileMode = on; }
  void SetInfoTemplate(const CString& text) override { infoTemplate = text; }
  void SetActive(BOOL on) override {
    active = on;
    Repaint();
  }
  void SetHighlight(BOOL on) override {
    highlighted = on;
    Repaint();
  }
  const wchar_t* GetPath() const override { return path_.empty() ? nullptr : path_.c_str(); }
  BOOL HasImage() const override { return image_ != 0; }
  BOOL GetImageSize(int* width, int* height) const override {
    *width = image_ ? KIMWidth(image_) : 0;
    *height = image_ ? KIMHeight(image_) : 0;
    return image_ != 0;
  }
  HIMAGE GetDisplayImage() override { return image_; }
  BOOL GetFitZoom(float* scale) override {
    *scale = FitScale();
    return *scale < 1.0f;
  }
  RECT GetImageRect() override {
    const RECT c = Client();
    const float s = Scale();
    const int w = image_ ? static_cast<int>(KIMWidth(image_) * s) : 0;
    const int h = image_ ? static_cast<int>(KIMHeight(image_) * s) : 0;
    const int left = Place(x_, w, c.right);
    const int top = Place(y_, h, c.bottom);
    return RECT{left, top, left + w, top + h};
  }
  float GetZoom() const override { return zoom_; }
  void GetView(float* zoom, int* x, int* y) const override {
    *zoom = zoom_;
    *x = x_;
    *y = y_;
  }
  void SetView(float zoom, int x, int y) override {
    zoom_ = zoom;
    x_ = x;
    y_ = y;
  }
  void InvalidateImage(BOOL update) override {
    if (!m_hWnd) return;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    if (update) ::UpdateWindow(m_hWnd);
  }
  CExtHistogramWnd* GetHistogramWnd() override { return &histogramWnd; }
  // The image drawn in place of the pane's own while the middle button is held.
  HIMAGE ShownInstead() const { return instead_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message) {
      case WM_ERASEBKGND: return TRUE;
      case WM_LBUTTONDOWN:
        if (!active) holder_->ActivatePane(this);
        dragFrom_ = p;
        dragStart_ = POINT{-GetImageRect().left, -GetImageRect().top};
        dragging_ = image_ != 0;
        ::SetCapture(m_hWnd);
        return 0;
      case WM_MOUSEMOVE:
        if (dragging_ && (wParam & MK_LBUTTON)) {
          holder_->OnPaneScrolled(this, dragStart_.x - (p.x - dragFrom_.x), dragStart_.y - (p.y - dragFrom_.y));
        } else if (middle_) {
          instead_ = holder_->GetCompareImage(this, p);
          Repaint();
        }
        return 0;
      case WM_LBUTTONUP:
        dragging_ = FALSE;
        ::ReleaseCapture();
        return 0;
      case WM_LBUTTONDBLCLK: holder_->SetZoom(zoom_ == 1.0f ? 0.0f : 1.0f, nullptr); return 0;
      case WM_RBUTTONUP: holder_->OnPaneContextMenu(this, p); return 0;
      case WM_MBUTTONDOWN:
        if (!active) holder_->ActivatePane(this);
        middle_ = TRUE;
        instead_ = holder_->GetCompareImage(this, p);
        ::SetCapture(m_hWnd);
        Repaint();
        return 0;
      case WM_MBUTTONUP:
        if (GetPath() && image_) holder_->EndCompareImage();
        middle_ = FALSE;
        instead_ = 0;
        ::ReleaseCapture();
        Repaint();
        return 0;
      case WM_MOUSEWHEEL:
        if (image_) ReportWheel(holder_, this, wParam, lParam);
        return 0;
      case WM_HISTOGRAM_HIDE: holder_->OnHistogramToggle(); return 0;
      default: break;
    }
    if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  RECT Client() const {
    RECT c{};
    if (m_hWnd) ::GetClientRect(m_hWnd, &c);
    return c;
  }
  float FitScale() const {
    const RECT c = Client();
    if (!image_ || c.right <= 0 || c.bottom <= 0) return 1.0f;
    const float sx = static_cast<float>(c.right) / KIMWidth(image_);
    const float sy = static_cast<float>(c.bottom) / KIMHeight(image_);
    return std::min({sx, sy, 1.0f});
  }
  float Scale() const { return zoom_ == 0.0f ? FitScale() : zoom_; }
  // Centred when the image is narrower than the pane or the offset is -1; else the offset,
  // kept inside the image (stored back, as the offsets are clamped).
  int Place(int& offset, int drawn, int room) {
    if (drawn <= room) return (room - drawn) / 2;
    if (offset == -1) return -(drawn - room) / 2;
    offset = std::clamp(offset, 0, drawn - room);
    return -offset;
  }
  void Repaint() {
    if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  void Paint(HDC dc) {
    RECT c = Client();
    const HBRUSH back = CreateSolidBrush(kBackground);
    FillRect(dc, &c, back);
    DeleteObject(back);
    if (const HIMAGE shown = instead_ ? instead_ : image_) {
      RECT r = GetImageRect();
      KIMBitBlt(dc, &r, shown, &r, 2, SRCCOPY, 0);
    }
    if (infoBarShown && !path_.empty()) {
      const std::wstring name = std::filesystem::path(path_).filename().wstring();
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
      TextOutW(dc, 6, 4, name.c_str(), static_cast<int>(name.size()));
    }
    if (active || highlighted) {
      const HBRUSH frame = CreateSolidBrush(highlighted ? kHighlightFrame : kActiveFrame);
      for (int i = 0; i < 3; ++i) {
        RECT f{c.left + i, c.top + i, c.right - i, c.bottom - i};
        FrameRect(dc, &f, frame);
      }
      DeleteObject(frame);
    }
  }

  CPreviewHolder* holder_ = nullptr;
  HIMAGE image_ = 0;
  BOOL owned_ = FALSE;
  std::wstring path_;
  float zoom_ = 0.0f;
  int x_ = -1, y_ = -1;
  BOOL dragging_ = FALSE;
  POINT dragFrom_{}, dragStart_{};
  BOOL middle_ = FALSE;
  HIMAGE instead_ = 0;
};
