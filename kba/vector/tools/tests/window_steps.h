// SPDX-License-Identifier: GPL-3.0-or-later
// What the window programs of the tools share: a page view on a window of the desktop, pointer
// input through xdotool, and a script of steps run one a timer tick once the window shows on the
// X server, each sending its input, waiting until its effect shows in the document and then
// checking it.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kba/orv_document.h"
#include "kba/runtime.h"
#include "kba/orv_view.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/render/paint.h"
#include "kba/vector/render/tests/view_scene.h"
#include "kba/vector/render/tests/whole_pixels.h"
#include "klu/tests/child_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"
#include "kba/orv_tool_host.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/tests/xdotool_run.h"
#include "tests/support/window_manager.h"

// One step: what the program changes and the input it sends, the state that shows the step
// has been taken, and what is wrong once it has (empty when nothing).
struct Step {
  const char* what;
  std::function<void()> send;
  std::function<bool()> done;
  std::function<std::string()> check = [] { return std::string(); };
};

// The tool that stands for the style bars: it answers the current fill (10) and pen (12).
class CurrentStyles final : public IOrvTool {
 public:
  CurrentStyles(uint32_t fill, uint32_t pen) : fill_(fill), pen_(pen) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOrvTool) ? this : nullptr;
    if (!*out) return E_NOINTERFACE;
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT OnEvent(IOrvTool* sender, uint32_t code, void* data) override {
    if (code == kToolStarted) return S_OK;
    if (!sender || code != 432) return S_FALSE;
    auto* query = static_cast<tagORVEVENT_STYLEQUERY*>(data);
    if (query->kind != 10 && query->kind != 12) return S_FALSE;
    query->answer = query->kind == 10 ? fill_ : pen_;
    return S_OK;
  }

 private:
  const uint32_t fill_, pen_;
};

// The objects of the first page's first layer.
inline size_t PageObjectCount(IOrvDocument* document) {
  IOrvObjectEnum* objects = nullptr;
  if (FAILED(document->CreateObjectEnum(1, 0, &objects)) || !objects) return 0;
  size_t count = 0;
  tagOBJECTDATA object{};
  while (objects->Next(&object) == S_OK) ++count;
  objects->Release();
  return count;
}

// The view of a page document's first page on a top-level window of the desktop, at whole
// pixels from the document's origin; the window's messages go to the view.
class DesktopPageView {
 public:
  DesktopPageView(IOrvDocument* document, const wchar_t* title, const RECT& place) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = Proc;
    window_class.lpszClassName = L"DesktopPageView";
    RegisterClassW(&window_class);
    window_ = CreateWindowExW(0, L"DesktopPageView", title, WS_POPUP | WS_VISIBLE, place.left, place.top,
                              place.right - place.left, place.bottom - place.top, nullptr, nullptr, nullptr, nullptr);
    if (!window_) throw std::runtime_error("the window could not be made");
    document->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&server_));
    IOrvView* made = nullptr;
    if (!server_ || server_->CreateView(&made, window_, 0) != S_OK) throw std::runtime_error("no view");
    view_ = static_cast<CPaint::XOrvView*>(made);
    view_->SetDrawState(0x10);
    view_->SetCurrentPage(1);
    if (!ShowWholePixels(view_, {0, 0})) throw std::runtime_error("the view did not take its zoom");
    shown_ = view_;
  }
  ~DesktopPageView() {
    view_->Synchronize();
    shown_ = nullptr;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    view_->Release();
    server_->Release();
    DestroyWindow(window_);
  }
  DesktopPageView(const DesktopPageView&) = delete;
  DesktopPageView& operator=(const DesktopPageView&) = delete;

  HWND window() const { return window_; }
  CPaint::XOrvView* view() const { return view_; }

 private:
  static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (shown_) {
      MSG msg{window, message, wParam, lParam, 0, {}};
      if (shown_->ProcessMessage(&msg) != S_FALSE || message == WM_PAINT) return 0;
    }
    if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    return 0;
  }

  static inline IOrvView* shown_ = nullptr;
  HWND window_ = nullptr;
  IOrvViewServer* server_ = nullptr;
  CPaint::XOrvView* view_ = nullptr;
};

// The pointer through the X server, in a window's client pixels.
class XdotoolPointer {
 public:
  XdotoolPointer(HWND window, XdotoolRun& xdotool) : window_(window), xdotool_(xdotool) {}

  POINT Screen(POINT pixel) const {
    ClientToScreen(window_, &pixel);
    return pixel;
  }
  // Moves there first, then runs the rest of the script.
  void At(POINT pixel, std::vector<std::string> then) {
    const POINT at = Screen(pixel);
    std::vector<std::string> script{"mousemove", std::to_string(at.x), std::to_string(at.y), "sleep", "0.1"};
    script.insert(script.end(), then.begin(), then.end());
    xdotool_.Start(std::move(script));
  }
  void Click(POINT pixel) { At(pixel, {"click", "1"}); }
  // Press, four moves on the way, release; each waits a little so that the program has taken
  // the one before.
  void Drag(POINT from, POINT to) {
    const POINT a = Screen(from), b = Screen(to);
    std::vector<std::string> script{"mousedown", "1"};
    for (int i = 1; i <= 4; ++i) {
      for (const std::string& word : {std::string("sleep"), std::string("0.1"), std::string("mousemove"),
                                      std::to_string(a.x + (b.x - a.x) * i / 4),
                                      std::to_string(a.y + (b.y - a.y) * i / 4)}) {
        script.push_back(word);
      }
    }
    for (const char* word : {"sleep", "0.1", "mouseup", "1"}) script.push_back(word);
    At(from, std::move(script));
  }

 private:
  HWND window_;
  XdotoolRun& xdotool_;
};

class StepRunner {
 public:
  static constexpr int kShownTicks = 10;     // ticks the window is left to show itself
  static constexpr int kTicksPerStep = 100;  // ticks a step's effect may take to show
  // Ticks the X server may take to show the window at all: the first window programs of a
  // run, started together on a machine at its busiest, have waited over a minute for it.
  static constexpr int kMapTicks = 1800;

  // `title` is the window's caption, as xdotool finds it; `program` names the lines it prints.
  StepRunner(const char* program, const char* title, IOrvView* view, XdotoolRun& xdotool)
      : program_(program), title_(title), view_(view), xdotool_(xdotool) {}

  void SetSteps(std::vector<Step> steps) { steps_ = std::move(steps); }
  std::vector<std::string>& failures() { return failures_; }

  // Runs one tick of the script; false once it has ended.
  bool Tick() {
    if (++ticks_ < kShownTicks) return true;
    // A loaded machine may take longer to map the window: input waits until the X server shows it.
    if (!shown_) {
      std::string found;
      shown_ = OutputOf({"xdotool", "search", "--onlyvisible", "--name", "^" + title_ + "$"}, found) && !found.empty();
      if (!shown_ && ticks_ < kShownTicks + kMapTicks) return true;
      if (!shown_) {
        failures_.push_back("the window was not shown");
        return false;
      }
    }
    if (step_ >= steps_.size()) return false;
    const Step& step = steps_[step_];
    if (!sent_) {
      step.send();
      sent_ = true;
      waited_ = 0;
      return true;
    }
    if (!xdotool_.Done()) return true;
    view_->Synchronize();
    if (!step.done()) {
      if (++waited_ <= kTicksPerStep) return true;
      failures_.push_back(std::string("no effect: ") + step.what);
      return false;
    }
    const std::string wrong = step.check();
    std::fprintf(stderr, "%s: %s%s\n", program_.c_str(), step.what, wrong.empty() ? "" : ": wrong");
    if (!wrong.empty()) {
      failures_.push_back(std::string(step.what) + ": " + wrong);
      return false;
    }
    ++step_;
    sent_ = false;
    return true;
  }

 private:
  const std::string program_, title_;
  IOrvView* view_;
  XdotoolRun& xdotool_;
  std::vector<Step> steps_;
  size_t step_ = 0;
  bool sent_ = false;
  int ticks_ = 0;
  bool shown_ = false;
  int waited_ = 0;
  std::vector<std::string> failures_;
};

// Runs the window's message loop with `tick` called every `tick_ms` until it answers false.
inline void RunTicks(HWND window, UINT tick_ms, std::function<bool()> tick) {
  static std::function<bool()> running;
  running = std::move(tick);
  SetTimer(window, 1, tick_ms, [](HWND, UINT, UINT_PTR, DWORD) {
    if (running && !running()) PostQuitMessage(0);
  });
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  KillTimer(window, 1);
  running = nullptr;
}

// The session of a tools window program: the window manager, the support library, the Qt host,
// the page engine and a new page document, ended in the reverse order. `run` answers what went
// wrong, which the session prints; 0 when nothing did.
inline int RunDesktopSession(const char* program,
                             const std::function<std::vector<std::string>(IOrvDocument*)>& run) {
  window_program::Child manager({"openbox", "--sm-disable"});
  if (!manager.Started()) {
    std::fprintf(stderr, "%s: openbox did not start\n", program);
    return 1;
  }
  // A window mapped while the manager is still taking the screen may never be shown: the
  // windows come only once it has announced itself on the root window.
  if (!window_program::WaitFor(std::chrono::minutes(1), kelvo::test::WindowManagerRunning)) {
    std::fprintf(stderr, "%s: the window manager did not take the screen\n", program);
    return 1;
  }
  KbaInit();
  std::vector<std::string> failures;
  {
    kp::ui::qt_host::Scope host;
    int32_t message = 0;
    if (KvdInit(kKvdThreadScreenDC, nullptr, &message) != S_OK) throw std::runtime_error("the engine did not start");
    IUnknown* ui_manager = KvdGetGlobalUIManager(1);
    IOrvDocument* document = kelvo::test::NewPageDocument();
    if (!document) throw std::runtime_error("no document");
    failures = run(document);
    document->Release();
    if (ui_manager) ui_manager->Release();
    KvdDone(0);
  }
  KbaDone();
  for (const std::string& failure : failures) std::fprintf(stderr, "%s: %s\n", program, failure.c_str());
  return failures.empty() ? 0 : 1;
}
