// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences sheet opened with every page made and shown in turn through its page list,
// each page painted, then closed, on the headless window host. The goal is under 300 ms and at
// most one and a half times the peer: a Qt dialog with a list and a stacked widget holding as
// many pages with as many controls, each page made current through the list and grabbed off
// screen.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <vector>

#include "bench/bench_main.h"
#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/preferences/setup_sheet.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/button.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace {

namespace host = kp::ui::null_host;

// The controls of each page, counted in the first run; the peer's pages get as many.
std::vector<int>& ControlsPerPage() {
  static std::vector<int> counts;
  return counts;
}

int Children(HWND window) {
  int count = 0;
  for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) ++count;
  return count;
}

// Shows every page through the list, paints the sheet each time and closes it.
void ShowEveryPage() {
  const HWND window = ::FindWindowExW(nullptr, nullptr, nullptr, LoadText(CSetupSheet::kCaption).c_str());
  auto* sheet = dynamic_cast<CSetupSheet*>(CWnd::FromHandlePermanent(window));
  if (sheet == nullptr) return;
  auto* list = dynamic_cast<CPreferencesList*>(CWnd::FromHandlePermanent(::GetDlgItem(window, CSetupSheet::kPageListId)));
  std::vector<int> counts;
  for (int row = 0; row < list->GetItemCount(); ++row) {
    list->SetCurSel(row, TRUE, TRUE);
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    counts.push_back(Children(sheet->GetActivePage()->m_hWnd));
  }
  if (ControlsPerPage().empty()) ControlsPerPage() = counts;
  ::SendDlgItemMessageW(window, IDCANCEL, BM_CLICK, 0, 0);
}

void SheetWithEveryPageShown(benchmark::State& state) {
  host::Scope scope;
  KbaSetRegRoot("Software\\KelvoSetupSheetBench");
  kp::ui::RegisterStandardControlClasses();
  HMODULE texts = nullptr;
  if (LoadLanguageResourceDll("KLURes", &texts) != S_OK) {
    state.SkipWithError("the application's texts are missing");
    return;
  }
  AfxSetResourceHandle(texts);
  theThemeManager.Initialize(0, 0, 100, 0);
  CKluCoordinator options;
  SetShellObjects({.coordinator = &options});
  for (auto _ : state) {
    host::WhenIdle(ShowEveryPage);
    OpenPreferences(nullptr, 0);
  }
  state.counters["pages"] = static_cast<double>(ControlsPerPage().size());
  SetShellObjects({});
  theThemeManager.Release();
  AfxSetResourceHandle(nullptr);
  FreeLanguageResourceDll(texts);
  KbaDeleteRegKeyW(nullptr, nullptr);
}
BENCHMARK(SheetWithEveryPageShown)->Unit(benchmark::kMillisecond);

// ---- Qt ----

QApplication& Application() {
  static int argc = 1;
  static char name[] = "setup_sheet_bench";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
  return application;
}

void QtDialogWithEveryPageShown(benchmark::State& state) {
  Application();
  if (ControlsPerPage().empty()) {
    state.SkipWithError("the sheet's benchmark runs first and counts the controls");
    return;
  }
  for (auto _ : state) {
    QDialog dialog;
    auto* layout = new QHBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    auto* pages = new QStackedWidget(&dialog);
    layout->addWidget(list);
    layout->addWidget(pages);
    for (size_t page = 0; page < ControlsPerPage().size(); ++page) {
      list->addItem(QStringLiteral("Page %1").arg(page));
      auto* widget = new QWidget;
      auto* column = new QVBoxLayout(widget);
      for (int control = 0; control < ControlsPerPage()[page]; ++control) {
        if (control % 2) {
          column->addWidget(new QCheckBox(QStringLiteral("Option %1").arg(control)));
        } else {
          column->addWidget(new QLabel(QStringLiteral("Setting %1").arg(control)));
        }
      }
      pages->addWidget(widget);
    }
    QObject::connect(list, &QListWidget::currentRowChanged, pages, &QStackedWidget::setCurrentIndex);
    dialog.resize(640, 480);
    for (int row = 0; row < list->count(); ++row) {
      list->setCurrentRow(row);
      benchmark::DoNotOptimize(dialog.grab());
    }
  }
}
BENCHMARK(QtDialogWithEveryPageShown)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarksOffScreen(argc, argv); }
