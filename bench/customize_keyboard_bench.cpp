// SPDX-License-Identifier: GPL-3.0-or-later
// Switching the customize sheet's keyboard page between the browser's and the editor's
// commands: the page's command list refilled from the command table's menus and painted, on
// the headless host, beside Qt's QListView refilled with the same rows and rendered off
// screen, in the same run. One frame is one switch painted to the end; the benchmarks report
// the median and the 99th percentile frame. The goal: under one 60 Hz frame (16.7 ms).
#include <QApplication>
#include <QImage>
#include <QListView>
#include <QStandardItemModel>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/frame_times.h"
#include "bench/qt_peer.h"
#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/customize/customize_ui_sheet.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace {

// Frames of a run; a few in the smallest-work mode.
const int kFrames = BenchWork(200, 4);

// The customize sheet made modeless on its keyboard page, with the application's texts and
// command table.
class KeyboardPage {
 public:
  KeyboardPage() {
    kp::ui::RegisterStandardControlClasses();
    KbaSetRegRoot("Software\\KelvoCustomizeKeyboardBench");
    KbaDeleteRegKeyW(nullptr, nullptr);
    theThemeManager.Initialize(0, 0, 100, 0);
    LoadLanguageResourceDll("KLURes", &texts_);
    AfxSetResourceHandle(texts_);
    CCommandTable::Initialize();
    SetShellObjects({.coordinator = &coordinator_});
    frame_.CreateEx(0, nullptr, L"Bench", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700, nullptr, nullptr);
    sheet_ = std::make_unique<CCustomizeUISheet>(&frame_, CCustomizeUISheet::kKeyboardPage, 0);
    if (!sheet_->Create(&frame_)) std::fprintf(stderr, "customize_keyboard_bench: the sheet was not made\n"), std::abort();
    sheet_->SetActivePage(CCustomizeUISheet::kKeyboardPage);
  }
  ~KeyboardPage() {
    sheet_->DestroyWindow();
    sheet_.reset();
    frame_.DestroyWindow();
    SetShellObjects({});
    CCommandTable::Shutdown(false);
    theThemeManager.Release();
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(texts_);
    KbaDeleteRegKeyW(nullptr, nullptr);
  }
  // Shows the other command set and paints the list.
  void Switch() {
    CCustomizeKeyboardPg& page = sheet_->KeyboardPage();
    CWnd* combo = page.GetDlgItem(CCustomizeKeyboardPg::kCommandSetCombo);
    set_ = 1 - set_;
    combo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(set_));
    page.SendMessage(WM_COMMAND, MAKEWPARAM(CCustomizeKeyboardPg::kCommandSetCombo, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo->m_hWnd));
    page.CommandList().UpdateWindow();
  }
  // The rows of both sets, as the page shows them.
  std::vector<std::vector<std::wstring>> Rows() {
    std::vector<std::vector<std::wstring>> sets;
    for (int i = 0; i < 2; ++i) {
      Switch();
      std::vector<std::wstring> rows;
      CKeyboardListCtrl& list = sheet_->KeyboardPage().CommandList();
      for (int row = 0; row < list.GetItemCount(); ++row) rows.emplace_back(list.GetItemText(row));
      sets.push_back(rows);
    }
    return sets;
  }

 private:
  HINSTANCE texts_ = nullptr;
  CKluCoordinator coordinator_;
  CWnd frame_;
  std::unique_ptr<CCustomizeUISheet> sheet_;
  int set_ = 0;
};

void KeyboardPageSwitch(benchmark::State& state) {
  kp::ui::null_host::Scope host;
  KeyboardPage page;
  FrameTimes times;
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame) times.Time([&] { page.Switch(); });
  }
  times.Report(state);
}

void QtListViewSwitch(benchmark::State& state) {
  std::vector<std::vector<std::wstring>> sets;
  {
    kp::ui::null_host::Scope host;
    KeyboardPage page;
    sets = page.Rows();
  }
  QtPeerApplication();
  QStandardItemModel model;
  QListView view;
  view.setUniformItemSizes(true);
  view.setModel(&model);
  view.resize(260, 280);
  view.show();
  QApplication::processEvents();
  QImage target(view.viewport()->size(), QImage::Format_RGB32);
  FrameTimes times;
  int set = 0;
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame) {
      times.Time([&] {
        set = 1 - set;
        model.clear();
        for (const std::wstring& row : sets[static_cast<size_t>(set)]) {
          model.appendRow(new QStandardItem(QString::fromStdWString(row)));
        }
        view.viewport()->render(&target);
      });
    }
  }
  times.Report(state);
}

BENCHMARK(KeyboardPageSwitch)->Iterations(BenchIterations(1))->Unit(benchmark::kMillisecond);
BENCHMARK(QtListViewSwitch)->Iterations(BenchIterations(1))->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarksOffScreen(argc, argv); }
