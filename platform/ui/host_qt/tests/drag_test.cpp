// SPDX-License-Identifier: GPL-3.0-or-later
// Drags on the desktop: the process's drag runs as the desktop's drag with its image under
// the pointer and reaches the drop target of another of its windows, driven by input sent
// through the X server.
#include <gtest/gtest.h>

#include <QTimer>
#include <QWindow>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/tests/desktop_test_support.h"
#include "platform/ui/keys.h"
#include "platform/ui/ole.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"

namespace {

// The window procedure sets this on a left button press. The test clears it, sends the press and
// pumps until it is true, so the drag starts only after the window has received the press.
bool g_pressed = false;

LRESULT DragWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) g_pressed = true;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The drop target of the right window: takes copies and keeps what was dropped.
class Target : public IDropTarget {
 public:
  // The reference counts are constants and Release deletes nothing, because the test keeps this
  // object on its stack.
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  // The effect arrives as what the source allows and is masked down to copy: copy and move (1 | 2
  // = 3) become 1.
  HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    ++entered;
    *effect &= DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect &= DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT DragLeave() override { return S_OK; }
  HRESULT Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) override {
    // Kept without a reference of its own. The test only compares the address, while its own
    // pointer still holds the object.
    dropped = data;
    at = point;
    *effect &= DROPEFFECT_COPY;
    return S_OK;
  }
  int entered = 0;
  IDataObject* dropped = nullptr;
  POINTL at{};
};

// Never asked while the desktop runs the drag.
class Source : public IDropSource {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT QueryContinueDrag(BOOL, DWORD) override { return S_OK; }
  HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// Both calls register the same class. The second registration fails because the name exists, and
// the window is then made from the first one. At x 100 and 420 the 240 wide windows span 100 to
// 339 and 420 to 659, so they don't overlap.
HWND MakeWindow(const wchar_t* name, int x) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DragWindowProc;
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = L"KelvoDragTest";
  RegisterClassW(&window_class);
  const HWND hwnd = CreateWindowExW(0, L"KelvoDragTest", name, WS_POPUP | WS_VISIBLE | WS_BORDER, x, 100, 240, 240,
                                    nullptr, nullptr, nullptr, nullptr);
  UpdateWindow(hwnd);
  return hwnd;
}

// A drag image: a blue square with a translucent orange centre, its hot spot at the bottom.
void AddDragImage(IDataObject* data) {
  BITMAPINFO info{};
  // The negative height puts the top row first, so y * 64 + x counts from the top left. At 32 bits
  // a pixel the rows have no padding.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 64, -64, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* pixels = static_cast<uint32_t*>(bits);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // True for 17 to 47 on both axes, a square of 31 by 31 pixels.
      const bool centre = x > 16 && x < 48 && y > 16 && y < 48;
      pixels[y * 64 + x] = centre ? 0x80FF8000u : 0xFF2040C0u;
    }
  }
  kp::ComPtr<IDragSourceHelper> helper;
  ASSERT_EQ(CreateDragSourceHelper(helper.Put()), S_OK);
  SHDRAGIMAGE image{{64, 64}, {32, 60}, bitmap, CLR_INVALID};
  ASSERT_EQ(helper->InitializeFromBitmap(&image, data), S_OK);
  DeleteObject(bitmap);
}

std::vector<uint8_t> DropList(const std::wstring& name) {
  // The first null ends the name and the second ends the list. They are added as single characters
  // because a string literal would stop at its first null.
  const std::wstring list = name + L'\0' + L'\0';
  std::vector<uint8_t> bytes(sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
  // The first field is the offset of the names, which start right after the header. The last one
  // marks them as wide characters.
  const DROPFILES header{sizeof(DROPFILES), {0, 0}, FALSE, TRUE};
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + sizeof header, list.data(), list.size() * sizeof(wchar_t));
  return bytes;
}

}  // namespace

TEST(DesktopDrag, DropsOntoAnotherWindowWithTheImageUnderThePointer) {
  kp::ui::qt_host::Scope host;
  const HWND left = MakeWindow(L"source", 100);
  const HWND right = MakeWindow(L"target", 420);
  // Both windows must be on the screen before input is sent, since the X server delivers it by
  // what lies under the pointer.
  ASSERT_TRUE(desktop_test::PumpUntil([&] {
    const QWindow* a = desktop_test::DesktopWindowOf(left);
    const QWindow* b = desktop_test::DesktopWindowOf(right);
    return a && b && a->isExposed() && b->isExposed();
  }));
  Target target;
  ASSERT_EQ(RegisterDragDrop(right, &target), S_OK);
  const kp::ComPtr<IDataObject> data =
      kp::ui::MakeItemsDataObject({{CF_HDROP, {}, DropList(L"/photos/a.jpg")}});
  AddDragImage(data.Get());

  g_pressed = false;
  ASSERT_TRUE(kp::ui::qt_host::FakeMouse({220, 220}, 1, true));
  ASSERT_TRUE(desktop_test::PumpUntil([] { return g_pressed; }));

  // While the desktop runs the drag: moves onto the target, a picture, the release.
  const std::string screenshot = desktop_test::ScreenshotPath("drag_onto_window");
  bool grabbed = false;
  // The timers are set beforehand because DoDragDrop returns only when the drag ends, and they
  // fire from the event loop running meanwhile. The first move stays inside the left window (300
  // is below 340), the next two are over the right one.
  QTimer::singleShot(200, [] { kp::ui::qt_host::FakeMouse({300, 230}, 0, false); });
  QTimer::singleShot(400, [] { kp::ui::qt_host::FakeMouse({520, 230}, 0, false); });
  QTimer::singleShot(600, [] { kp::ui::qt_host::FakeMouse({540, 240}, 0, false); });
  // Falls between the last move and the release, so the drag is still running. The captured locals
  // outlive the call because DoDragDrop blocks.
  QTimer::singleShot(900, [&] { grabbed = kp::ui::qt_host::GrabScreenPng(screenshot); });
  QTimer::singleShot(1100, [] { kp::ui::qt_host::FakeMouse({540, 240}, 1, false); });
  Source source;
  DWORD effect = 0;
  EXPECT_EQ(DoDragDrop(data.Get(), &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
  // The source offered move as well, so this shows that the target's choice came back.
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  EXPECT_GE(target.entered, 1);
  EXPECT_EQ(target.dropped, data.Get());  // the process's own drag brings its own data object
  EXPECT_EQ(target.at.x, 540);
  EXPECT_EQ(target.at.y, 240);
  EXPECT_TRUE(grabbed);

  // Ends the registration while the window still exists and before the target goes out of scope.
  RevokeDragDrop(right);
  DestroyWindow(left);
  DestroyWindow(right);
}
