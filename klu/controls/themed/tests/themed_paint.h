// SPDX-License-Identifier: GPL-3.0-or-later
// What the themed-control tests share: a control painted into a memory bitmap through
// WM_PRINTCLIENT (as its parent's background shows under it), the look object's own drawing
// of a state painted the same way, and the pixels of an area of either.
#pragma once

#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"

namespace themed_test {

// A memory DC with a bitmap of the given size, compatible with the screen.
class Canvas {
 public:
  Canvas(int width, int height) {
    const HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, width, height);
    old_ = SelectObject(dc_, bitmap_);
    ReleaseDC(nullptr, screen);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC dc() const { return dc_; }
  std::vector<COLORREF> Pixels(const RECT& area) const {
    std::vector<COLORREF> out;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) out.push_back(GetPixel(dc_, x, y));
    return out;
  }
  int Count(const RECT& area, const std::function<bool(COLORREF)>& match) const {
    int count = 0;
    for (const COLORREF pixel : Pixels(area)) count += match(pixel) ? 1 : 0;
    return count;
  }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

inline void PrintClient(HWND hwnd, HDC dc) {
  SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
}

// The pixels of `area` as the control paints itself.
inline std::vector<COLORREF> Shown(HWND hwnd, const RECT& area) {
  RECT client{};
  GetClientRect(hwnd, &client);
  Canvas canvas(client.right, client.bottom);
  PrintClient(hwnd, canvas.dc());
  return canvas.Pixels(area);
}

// The pixels of `area` as `draw` paints a canvas of the control's client size.
inline std::vector<COLORREF> Drawn(HWND hwnd, const RECT& area, const std::function<void(HDC)>& draw) {
  RECT client{};
  GetClientRect(hwnd, &client);
  Canvas canvas(client.right, client.bottom);
  draw(canvas.dc());
  return canvas.Pixels(area);
}

// Within the tolerance that anti-aliased text edges need.
inline bool Near(COLORREF a, COLORREF b, int tolerance = 12) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) {
      return false;
    }
  }
  return true;
}

// Anti-aliased text shows its colour only in its darkest pixels; this finds them.
constexpr int kTextTolerance = 60;

// How many pixels of `area` of the painted control are near the colour.
inline int ShownNear(HWND hwnd, const RECT& area, COLORREF colour, int tolerance = 12) {
  RECT client{};
  GetClientRect(hwnd, &client);
  Canvas canvas(client.right, client.bottom);
  PrintClient(hwnd, canvas.dc());
  return canvas.Count(area, [&](COLORREF pixel) { return Near(pixel, colour, tolerance); });
}

// A visible top-level window at (100, 100), 300 by 200, that writes down the WM_COMMAND
// messages it receives, attached to a CWnd for the controls' Create.
class CommandOwner {
 public:
  explicit CommandOwner(const wchar_t* className) : log_(className) {
    log_.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      if (message == WM_COMMAND) {
        commands.push_back(wParam);
        senders.push_back(lParam);
      }
      return std::nullopt;
    });
    hwnd = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                           nullptr, nullptr, nullptr);
    wnd.Attach(hwnd);
  }
  ~CommandOwner() {
    wnd.Detach();
    DestroyWindow(hwnd);
  }
  CommandOwner(const CommandOwner&) = delete;
  CommandOwner& operator=(const CommandOwner&) = delete;
  const std::wstring& ClassName() const { return log_.ClassName(); }
  // The messages received so far, of the given kinds.
  std::vector<UINT> Messages(const std::vector<UINT>& only) const { return log_.Messages(only); }

  HWND hwnd = nullptr;
  CWnd wnd;
  std::vector<WPARAM> commands;
  std::vector<LPARAM> senders;

 private:
  kp::ui::null_host::MessageLog log_;
};

// A point of a window's client area in screen coordinates.
inline POINT ScreenPoint(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return p;
}

}  // namespace themed_test
