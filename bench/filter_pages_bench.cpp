// SPDX-License-Identifier: GPL-3.0-or-later
// The setting pages of a chain of 20 filter elements, created and loaded as the filter dialog
// does it, on the headless window host with the application's templates: the registry's page
// of each element added to one property sheet, the sheet created, then each page made active
// and loaded from its element of the queue. Beside it, in the same run, Qt builds as many forms
// off screen, one a page in a tab widget, each with a widget for every control of its page (a
// label for a static text, a check box or push button, a line edit, a combo box with as many
// items, a slider, a spin box), and sets each widget's value. Prints both times, the controls
// made and the ratio; the goal is at most 1.5 times Qt's time and under 100 ms. Run from the
// optimised build: build-release/bench/filter_pages_bench.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/qt_peer.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "klu/filters/filter_page.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/filter_registry.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxsheet.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

constexpr int kElements = 20;

// The kinds of control a page holds, as the Qt forms build them.
enum class Control { Label, Check, Button, Edit, Combo, Slider, Spin };

struct PageShape {
  std::vector<Control> controls;
  std::vector<int> comboItems;  // one a combo box, in order
};

// The first 20 registry rows that make a page of their own.
std::vector<int> ChainRows() {
  std::vector<int> rows;
  for (int row = 0; row < kFilterRegistryRows && static_cast<int>(rows.size()) < kElements; ++row) {
    const sFilterRegistryEntry* entry = GetFilterRegistryEntry(row);
    if (entry->createPage == nullptr) continue;
    std::unique_ptr<CFilterPage2> page(entry->createPage());
    if (page != nullptr) rows.push_back(row);
  }
  return rows;
}

bool Contains(const std::wstring& text, const wchar_t* part) {
  std::wstring lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(), ::towlower);
  return lower.find(part) != std::wstring::npos;
}

Control KindOf(HWND control) {
  wchar_t name[128] = {};
  ::GetClassNameW(control, name, 128);
  const std::wstring cls = name;
  if (Contains(cls, L"combo")) return Control::Combo;
  if (Contains(cls, L"edit")) return Control::Edit;
  if (Contains(cls, L"slider") || Contains(cls, L"trackbar")) return Control::Slider;
  if (Contains(cls, L"spin") || Contains(cls, L"updown")) return Control::Spin;
  if (Contains(cls, L"button")) {
    const auto type = static_cast<UINT>(::GetWindowLongPtrW(control, GWL_STYLE)) & 0x0F;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON ? Control::Button : Control::Check;
  }
  return Control::Label;
}

// Every control of the page, its own children included (a slider's edit, for one).
PageShape ShapeOf(HWND page) {
  PageShape shape;
  ::EnumChildWindows(
      page,
      [](HWND control, LPARAM into) -> BOOL {
        auto& shape = *reinterpret_cast<PageShape*>(into);
        const Control kind = KindOf(control);
        shape.controls.push_back(kind);
        if (kind == Control::Combo)
          shape.comboItems.push_back(static_cast<int>(::SendMessageW(control, CB_GETCOUNT, 0, 0)));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&shape));
  return shape;
}

// The application's templates and texts on the headless host, for the whole run.
struct PagesHost {
  null_host::Scope host;
  HMODULE texts = nullptr;
  HWND owner = nullptr;
  bool ready = false;
  PagesHost() {
    KdaInit();
    KbaSetRegRoot("Software\\KelvoFilterPagesBench");
    ready = kp::ui::RegisterStandardControlClasses() && LoadLanguageResourceDll("KLURes", &texts) == S_OK;
    if (!ready) return;
    AfxSetResourceHandle(texts);
    owner = CreateWindowExW(0, L"Static", nullptr, WS_POPUP | WS_VISIBLE, 100, 80, 600, 400, nullptr, nullptr, nullptr,
                            nullptr);
  }
  ~PagesHost() {
    if (owner != nullptr) DestroyWindow(owner);
    AfxSetResourceHandle(nullptr);
    if (texts != nullptr) FreeLanguageResourceDll(texts);
    KbaDeleteRegKeyRecursiveW(L"", 0);
    KdaDone();
  }
};

// The sheet with the chain's pages, created and loaded; destroyed with the object.
struct LoadedSheet {
  CPropertySheet sheet{L"Pages"};
  std::vector<std::unique_ptr<CFilterPage2>> pages;
  bool made = false;
  LoadedSheet(CFilterQueue& queue, const std::vector<int>& rows, HWND owner) {
    for (const int row : rows) {
      pages.emplace_back(GetFilterRegistryEntry(row)->createPage());
      sheet.AddPage(pages.back().get());
    }
    if (!sheet.Create(CWnd::FromHandle(owner))) return;
    for (size_t i = 0; i < pages.size(); ++i) {
      sheet.SetActivePage(static_cast<int>(i));
      pages[i]->LoadFromElement(&queue, static_cast<int>(i), 0, 0);
    }
    made = std::all_of(pages.begin(), pages.end(), [](const auto& page) { return page->m_hWnd != nullptr; });
  }
  ~LoadedSheet() {
    if (sheet.m_hWnd != nullptr) sheet.DestroyWindow();
  }
};

// What the suite's run leaves for Qt's: the shapes of its pages and its time.
struct SuiteRun {
  std::vector<PageShape> shapes;
  double seconds = 0;
};
SuiteRun& LastSuiteRun() {
  static SuiteRun run;
  return run;
}

int ControlCount(const std::vector<PageShape>& shapes) {
  int count = 0;
  for (const PageShape& shape : shapes) count += static_cast<int>(shape.controls.size());
  return count;
}

// The controls of one kind on all the pages.
int KindCount(const std::vector<PageShape>& shapes, Control kind) {
  int count = 0;
  for (const PageShape& shape : shapes)
    count += static_cast<int>(std::count(shape.controls.begin(), shape.controls.end(), kind));
  return count;
}

void FilterPages(benchmark::State& state) {
  PagesHost host;
  const std::vector<int> rows = ChainRows();
  if (!host.ready || static_cast<int>(rows.size()) != kElements) {
    state.SkipWithError("no application texts, or fewer than 20 elements with pages");
    return;
  }
  CFilterQueue queue;
  for (const int row : rows) queue.AddElement(row, 0);
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto sheet = std::make_unique<LoadedSheet>(queue, rows, host.owner);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
    if (!sheet->made) {
      state.SkipWithError("a page was not created");
      return;
    }
    if (LastSuiteRun().shapes.empty())
      for (const auto& page : sheet->pages) LastSuiteRun().shapes.push_back(ShapeOf(page->m_hWnd));
  }
  LastSuiteRun().seconds = total / static_cast<double>(state.iterations());
  state.counters["pages"] = kElements;
  const std::vector<PageShape>& shapes = LastSuiteRun().shapes;
  state.counters["controls"] = ControlCount(shapes);
  const char* names[] = {"labels", "checks", "buttons", "edits", "combos", "sliders", "spins"};
  for (int kind = 0; kind <= static_cast<int>(Control::Spin); ++kind)
    state.counters[names[kind]] = KindCount(shapes, static_cast<Control>(kind));
}

// One form of Qt with a widget for every control of the page, each given a value.
QWidget* BuildForm(const PageShape& shape, int index) {
  auto* form = new QWidget;
  auto* layout = new QFormLayout(form);
  size_t combo = 0;
  for (size_t i = 0; i < shape.controls.size(); ++i) {
    const int value = static_cast<int>(i) + index;
    switch (shape.controls[i]) {
      case Control::Label:
        layout->addRow(new QLabel(QStringLiteral("Setting %1").arg(value)));
        break;
      case Control::Check: {
        auto* check = new QCheckBox(QStringLiteral("Option %1").arg(value));
        check->setChecked(value % 2 == 0);
        layout->addRow(check);
        break;
      }
      case Control::Button:
        layout->addRow(new QPushButton(QStringLiteral("Action %1").arg(value)));
        break;
      case Control::Edit: {
        auto* edit = new QLineEdit;
        edit->setText(QString::number(value));
        layout->addRow(edit);
        break;
      }
      case Control::Combo: {
        auto* box = new QComboBox;
        const int items = shape.comboItems[combo++];
        for (int item = 0; item < items; ++item) box->addItem(QStringLiteral("Choice %1").arg(item));
        box->setCurrentIndex(items > 0 ? value % items : -1);
        layout->addRow(box);
        break;
      }
      case Control::Slider: {
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, 100);
        slider->setValue(value % 100);
        layout->addRow(slider);
        break;
      }
      case Control::Spin: {
        auto* spin = new QSpinBox;
        spin->setRange(0, 1000);
        spin->setValue(value);
        layout->addRow(spin);
        break;
      }
    }
  }
  return form;
}

void QtForms(benchmark::State& state) {
  const SuiteRun suite = LastSuiteRun();
  if (suite.shapes.empty()) {
    state.SkipWithError("no page shapes: the pages' benchmark did not run");
    return;
  }
  QtPeerApplication();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto tabs = std::make_unique<QTabWidget>();
    tabs->setAttribute(Qt::WA_DontShowOnScreen);
    for (size_t i = 0; i < suite.shapes.size(); ++i)
      tabs->addTab(BuildForm(suite.shapes[i], static_cast<int>(i)), QStringLiteral("Filter %1").arg(i));
    tabs->show();
    for (int i = 0; i < tabs->count(); ++i) tabs->setCurrentIndex(i);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
  }
  const double qt = total / static_cast<double>(state.iterations());
  state.counters["controls"] = ControlCount(suite.shapes);
  state.counters["suite_ms"] = suite.seconds * 1e3;
  state.counters["ratio"] = qt > 0 ? suite.seconds / qt : 0;
}

BENCHMARK(FilterPages)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(30))->UseManualTime();
BENCHMARK(QtForms)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(30))->UseManualTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarksOffScreen(argc, argv); }
