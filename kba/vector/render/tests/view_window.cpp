// SPDX-License-Identifier: GPL-3.0-or-later
// A view of a 1,000-rectangle page document in a window on the desktop: xdotool turns the
// wheel over it and drags both scroll bars, the program zooms in and out, and after each step
// the settled window, as the X server shows it, must equal a plain drawing of the same area (the
// page's background and every object drawn once onto a memory bitmap, with no render thread, no
// buffer and no scrolling), pixel for pixel by ImageMagick. Writes the last screenshot to the path it is given
// and exits 0 only when every step matched.

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "kba/components.h"
#include "kba/orv_document.h"
#include "kba/runtime.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/render/draw_context.h"
#include "kba/vector/render/page_background.h"
#include "kba/vector/render/paint.h"
#include "kba/vector/render/tests/view_scene.h"
#include "tests/support/dib_canvas.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/messages.h"
#include "platform/ui/scroll.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/tests/xdotool_run.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kTickMs = 250;
constexpr int kShownTicks = 4;     // ticks the window is left to show itself
constexpr int kMaxTicks = 400;     // the script gives up after this many
constexpr int kTriesPerStep = 40;  // ticks a step's frame may take to reach the screen
constexpr int kLeft = 60, kTop = 60, kWidth = 640, kHeight = 480;

IOrvView* g_view = nullptr;

LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_view) {
    MSG msg{window, message, wParam, lParam, 0, {}};
    if (message == WM_PAINT || message == WM_SIZE || message == WM_VSCROLL || message == WM_HSCROLL ||
        message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) {
      g_view->ProcessMessage(&msg);
      return 0;
    }
  }
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The page's background and every object of it drawn once at the view's present zoom and place,
// as PPM.
bool DrawPlainly(CPaint::XOrvView* view, CKWDoc* data, IUnknown* identity, const std::string& ppm) {
  RECT client{};
  view->GetClient(&client);
  const int width = client.right - client.left, height = client.bottom - client.top;
  DibCanvas canvas(width, height);
  IOrvMapper* mapper = nullptr;
  if (view->CreateViewMapper(&mapper, 0) != S_OK) return false;
  tagDEVICETYPE type{};
  view->GetDeviceType(&type);
  uint32_t state = 0;
  view->GetDrawState(&state);
  RECT sheet{};
  view->Owner()->GetMapper()->GetSheetRect(&sheet);
  DrawPageBackground(canvas.dc(), mapper, &type, state, data, &client, data->GetPageRect(), &sheet);
  IOrvDrawContext* context = nullptr;
  KvdCreateDrawContext(&context, 0, canvas.dc(), mapper, identity, nullptr, &type, 0, 0, 0, nullptr);
  mapper->Release();
  if (!context) return false;
  CStdServer* objects = CKWDoc::PageOf(data->GetPage(1))->Layer(0)->Objects();
  for (CStdNode* node = objects->GetFirst(); node; node = objects->GetNext(node)) CKWDoc::HolderOf(node)->Draw(context);
  context->Release();
  GdiFlush();
  std::ofstream out(ppm, std::ios::binary);
  out << "P6\n" << width << ' ' << height << "\n255\n";
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = canvas.At(x, y);
      const char rgb[3] = {static_cast<char>(p & 0xFF), static_cast<char>(p >> 8 & 0xFF),
                           static_cast<char>(p >> 16 & 0xFF)};
      out.write(rgb, 3);
    }
  }
  return static_cast<bool>(out);
}

XdotoolRun g_xdotool;

void RunXdotool(std::vector<std::string> arguments) { g_xdotool.Start(std::move(arguments)); }

struct Step {
  const char* what;
  std::function<void()> send;
};

struct Script {
  HWND window = nullptr;
  CPaint::XOrvView* view = nullptr;
  CKWDoc* data = nullptr;
  IUnknown* identity = nullptr;
  std::string screenshot;
  std::vector<Step> steps;
  size_t step = 0;
  bool sent = false;
  int tries = 0;
  int ticks = 0;
  tagSCROLLDATA before{};
  tagORVZOOMSTATE zoom_before{};
  std::vector<std::string> failures;

  // The window's client area in a screenshot against the plain drawing: differing pixels.
  long Mismatch() {
    const std::string plain = screenshot + ".plain.ppm";
    if (!kp::ui::qt_host::GrabScreenPng(screenshot) || !DrawPlainly(view, data, identity, plain)) return -1;
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    RECT client{};
    view->GetClient(&client);
    const std::string crop = std::to_string(client.right) + "x" + std::to_string(client.bottom) + "+" +
                             std::to_string(origin.x) + "+" + std::to_string(origin.y);
    const std::string window_png = screenshot + ".window.png";
    std::string output;
    if (!OutputOf({"convert", screenshot, "-crop", crop, "+repage", window_png}, output)) return -1;
    // compare prints the count on standard error and exits 1 when the pictures differ.
    OutputOf({"sh", "-c", "compare -metric AE '" + window_png + "' '" + plain + "' null: 2>&1; true"}, output);
    return output.empty() ? -1 : std::stol(output);
  }

  void Tick() {
    if (++ticks > kMaxTicks) {
      failures.push_back("the script ran out of time");
      PostQuitMessage(0);
      return;
    }
    if (ticks < kShownTicks) return;
    if (step >= steps.size()) {
      PostQuitMessage(0);
      return;
    }
    if (!sent) {
      view->GetScrollData(&before);
      view->GetZoomState(&zoom_before);
      steps[step].send();
      sent = true;
      tries = 0;
      return;
    }
    if (!g_xdotool.Done()) return;
    view->Synchronize();
    tagSCROLLDATA now{};
    view->GetScrollData(&now);
    tagORVZOOMSTATE zoom{};
    view->GetZoomState(&zoom);
    // A step is seen once the view has moved or zoomed (the first step shows the page as it is).
    const bool changed = step == 0 || now.x_pos != before.x_pos || now.y_pos != before.y_pos ||
                         zoom.zoom.right - zoom.zoom.left != zoom_before.zoom.right - zoom_before.zoom.left;
    const long mismatch = changed ? Mismatch() : -2;
    if (mismatch == 0 && ColoursOf(screenshot + ".window.png") < 4) {
      failures.push_back(std::string(steps[step].what) + ": the page's rectangles are out of view");
      PostQuitMessage(0);
      return;
    }
    if (mismatch == 0) {
      std::fprintf(stderr, "view_window: %s: the window equals the plain drawing at %d,%d\n", steps[step].what,
                   now.x_pos, now.y_pos);
      ++step;
      sent = false;
      return;
    }
    if (++tries > kTriesPerStep) {
      failures.push_back(std::string(steps[step].what) + (changed ? ": " + std::to_string(mismatch) + " pixels differ"
                                                                   : ": the view did not move"));
      PostQuitMessage(0);
    }
  }
};

Script* g_script = nullptr;

// The middle of a scroll bar's thumb on the screen.
POINT ThumbOf(HWND window, LONG object) {
  SCROLLBARINFO info{};
  info.cbSize = sizeof info;
  if (!GetScrollBarInfo(window, object, &info)) return {};
  const int middle = (info.xyThumbTop + info.xyThumbBottom) / 2;
  if (object == OBJID_VSCROLL) return {(info.rcScrollBar.left + info.rcScrollBar.right) / 2, info.rcScrollBar.top + middle};
  return {info.rcScrollBar.left + middle, (info.rcScrollBar.top + info.rcScrollBar.bottom) / 2};
}

// Each move waits a little, so that the program has taken the press before the pointer goes on.
void Drag(POINT from, int dx, int dy) {
  RunXdotool({"mousemove", std::to_string(from.x), std::to_string(from.y), "sleep", "0.2", "mousedown", "1", "sleep",
              "0.2", "mousemove", std::to_string(from.x + dx / 2), std::to_string(from.y + dy / 2), "sleep", "0.2",
              "mousemove", std::to_string(from.x + dx), std::to_string(from.y + dy), "sleep", "0.2", "mouseup", "1"});
}

int Run(const std::string& screenshot) {
  KbaInit();
  int status = 1;
  {
    kp::ui::qt_host::Scope host;
    int32_t message = 0;
    if (KvdInit(kKvdThreadScreenDC, nullptr, &message) != S_OK) throw std::runtime_error("the engine did not start");
    IUnknown* ui_manager = KvdGetGlobalUIManager(1);
    IOrvDocument* document = kelvo::test::NewPageDocument();
    if (!document) throw std::runtime_error("no document");
    CKWDoc* data = KvdGetKWDocFromIUnknownNR(document);
    RECT scene = *data->GetPageRect();
    InflateRect(&scene, -10000, -10000);
    const std::vector<uint32_t> fills = kelvo::test::SolidFills(
        document, {RGB(200, 30, 40), RGB(20, 140, 60), RGB(30, 60, 200), RGB(240, 200, 0), RGB(120, 0, 160)});
    if (kelvo::test::AddBoxes(document, 1000, scene, fills, 42) != 1000) throw std::runtime_error("the page was not filled");

    WNDCLASSW window_class{};
    window_class.lpfnWndProc = Proc;
    window_class.lpszClassName = L"PageViewWindow";
    RegisterClassW(&window_class);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(screenshot).parent_path(), ignored);
    HWND window = CreateWindowExW(0, L"PageViewWindow", L"Page view", WS_POPUP | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL,
                                  kLeft, kTop, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    if (!window) throw std::runtime_error("the window could not be made");
    IOrvViewServer* server = nullptr;
    document->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&server));
    IOrvView* made_view = nullptr;
    if (!server || server->CreateView(&made_view, window, 0) != S_OK) throw std::runtime_error("no view");
    auto* view = static_cast<CPaint::XOrvView*>(made_view);
    // The page frame only: what the window shows is the objects over paper.
    view->SetDrawState(0x10);
    // Unsmoothed, as the plain drawing is: smoothed edges that lie exactly between two samples
    // may come out a shade apart once scrolled, which the views' own tests allow for.
    view->SetRedrawQuality(5);
    view->EnableScroll(window, SB_HORZ, window, SB_VERT);
    view->SetCurrentPage(1);
    view->Zoom(6, nullptr);
    view->Zoom(6, nullptr);
    g_view = view;

    Script script;
    script.window = window;
    script.view = view;
    script.data = data;
    script.identity = document;
    script.screenshot = screenshot;
    const POINT centre = CentreOf(window);
    script.steps = {
        {"the page shown", [] {}},
        {"the wheel turned down three notches",
         [centre] {
           RunXdotool({"mousemove", std::to_string(centre.x), std::to_string(centre.y), "click", "--repeat", "3", "5"});
         }},
        {"the vertical bar dragged up", [window] { Drag(ThumbOf(window, OBJID_VSCROLL), 0, -12); }},
        {"the horizontal bar dragged left", [window] { Drag(ThumbOf(window, OBJID_HSCROLL), -10, 0); }},
        {"the wheel turned up a notch",
         [centre] { RunXdotool({"mousemove", std::to_string(centre.x), std::to_string(centre.y), "click", "4"}); }},
        {"zoomed in", [view] { view->Zoom(6, nullptr); }},
        {"zoomed out twice",
         [view] {
           view->Zoom(7, nullptr);
           view->Zoom(7, nullptr);
         }},
    };
    g_script = &script;
    SetTimer(window, 1, kTickMs, [](HWND, UINT, UINT_PTR, DWORD) {
      if (g_script) g_script->Tick();
    });
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    g_script = nullptr;
    g_view = nullptr;
    KillTimer(window, 1);
    made_view->Release();
    server->Release();
    DestroyWindow(window);
    document->Release();
    if (ui_manager) ui_manager->Release();
    KvdDone(0);
    for (const std::string& failure : script.failures) std::fprintf(stderr, "view_window: %s\n", failure.c_str());
    status = script.failures.empty() ? 0 : 1;
  }
  KbaDone();
  return status;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "view_window", Run); }
