// SPDX-License-Identifier: GPL-3.0-or-later
// Applying option changes: 50 module windows with 2,000 descendant windows in all, each
// container passing the options message on to its children, on the headless window host.
// The goal is under 10 ms for one ApplyChanges. The peer is Qt sending a custom event to 50
// hidden widgets of the same tree, each widget passing it on to its children.
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/bench_main.h"
#include "kba/registry.h"
#include "klu/shell/options/options_record.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

namespace {

constexpr int kModuleWindows = 50;
constexpr int kDescendantsPerWindow = 40;  // 2,000 in all
constexpr int kChildrenPerPanel = 7;       // panels, each with controls below

LRESULT Forwarding(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_KLU_OPTIONSCHANGED) return DefWindowProcW(hwnd, message, wParam, lParam);
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageW(child, WM_KLU_OPTIONSCHANGED, wParam, lParam);
  }
  return 0;
}

// A module window: a top-level window whose 40 descendants are panels holding controls.
class ModuleWindow : public CWnd {
 public:
  ModuleWindow() {
    CreateEx(0, L"KelvoBenchModule", nullptr, WS_POPUP, 0, 0, 400, 300, nullptr, nullptr);
    int made = 0;
    while (made < kDescendantsPerWindow) {
      HWND panel = CreateWindowExW(0, L"KelvoBenchModule", nullptr, WS_CHILD, 0, 0, 100, 100, m_hWnd, nullptr, nullptr,
                                   nullptr);
      ++made;
      for (int child = 0; child < kChildrenPerPanel && made < kDescendantsPerWindow; ++child, ++made) {
        CreateWindowExW(0, L"KelvoBenchModule", nullptr, WS_CHILD, 0, 0, 10, 10, panel, nullptr, nullptr, nullptr);
      }
    }
  }
  ~ModuleWindow() override { DestroyWindow(); }
};

void ApplyToFiftyWindows(benchmark::State& state) {
  kp::ui::null_host::Scope host;
  WNDCLASSW forwarding{};
  forwarding.lpfnWndProc = Forwarding;
  forwarding.lpszClassName = L"KelvoBenchModule";
  RegisterClassW(&forwarding);
  KbaSetRegRoot("Software\\KelvoOptionsApplyBench");
  CKluCoordinator options;
  std::vector<std::unique_ptr<ModuleWindow>> windows;
  for (int index = 0; index < kModuleWindows; ++index) {
    windows.push_back(std::make_unique<ModuleWindow>());
    options.AddBrowser(windows.back().get());
  }
  for (auto _ : state) {
    options.SetViewerLoop(FALSE);
    options.ApplyChanges(true);
  }
  state.counters["windows"] = kModuleWindows * (kDescendantsPerWindow + 1);
  windows.clear();
  UnregisterClassW(L"KelvoBenchModule", nullptr);
}
BENCHMARK(ApplyToFiftyWindows)->Unit(benchmark::kMillisecond);

// ---- Qt ----

const QEvent::Type kOptionsChanged = static_cast<QEvent::Type>(QEvent::registerEventType());

QApplication& Application() {
  static int argc = 1;
  static char name[] = "options_apply_bench";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
  return application;
}

// A widget that passes the options event on to its child widgets.
class ForwardingWidget : public QWidget {
 public:
  explicit ForwardingWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 protected:
  bool event(QEvent* event) override {
    if (event->type() != kOptionsChanged) return QWidget::event(event);
    for (QObject* child : children()) {
      if (child->isWidgetType()) QCoreApplication::sendEvent(child, event);
    }
    return true;
  }
};

// The same tree as a module window: 40 descendants, panels holding controls.
std::unique_ptr<ForwardingWidget> QtModuleWindow() {
  auto window = std::make_unique<ForwardingWidget>();
  window->resize(400, 300);
  int made = 0;
  while (made < kDescendantsPerWindow) {
    auto* panel = new ForwardingWidget(window.get());
    panel->setGeometry(0, 0, 100, 100);
    ++made;
    for (int child = 0; child < kChildrenPerPanel && made < kDescendantsPerWindow; ++child, ++made) {
      (new ForwardingWidget(panel))->setGeometry(0, 0, 10, 10);
    }
  }
  return window;
}

void QtSendToFiftyWidgets(benchmark::State& state) {
  Application();
  std::vector<std::unique_ptr<ForwardingWidget>> windows;
  for (int index = 0; index < kModuleWindows; ++index) windows.push_back(QtModuleWindow());
  for (auto _ : state) {
    QApplication::processEvents();  // as ApplyChanges lets the pending paints through first
    for (const auto& window : windows) {
      QEvent event(kOptionsChanged);
      QCoreApplication::sendEvent(window.get(), &event);
    }
  }
  state.counters["windows"] = kModuleWindows * (kDescendantsPerWindow + 1);
}
BENCHMARK(QtSendToFiftyWidgets)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarksOffScreen(argc, argv); }
