// SPDX-License-Identifier: GPL-3.0-or-later
// One idle update pass over the browser's commands with 10,000 photos selected: the browser's
// navigation bar and the Manager's main and user bars (working for the browser) take the states
// of their commands, and the context menu of a selection is updated, on the headless host. The
// peer, in the same run, is a Qt QToolBar with as many QActions, each enabled by a predicate over
// the same selection's counts. Median of 50 passes; prints milliseconds and ours/peer. The goal
// is under 2 ms and within twice Qt's. Run from the optimised build:
// build-rel/bench/command_update_bench.
#include <QAction>
#include <QToolBar>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_run.h"
#include "bench/qt_peer.h"
#include "kba/folder_api.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/commands/browser_menus.h"
#include "klu/browser/manager_rebar.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const int kPhotos = BenchWork(10000, 200);
const int kPasses = BenchWork(50, 3);
constexpr double kGoalMs = 2.0;
constexpr wchar_t kSettingsKey[] = L"Software\\KelvoCommandUpdateBench";

double MedianMs(const std::function<void()>& work) {
  const std::vector<double> times = SortedTimesMs(kPasses, work);
  return times[times.size() / 2];
}

void MakeFolder(const fs::path& folder) {
  fs::create_directories(folder);
  for (int i = 0; i < kPhotos; ++i) std::ofstream(folder / ("IMG_" + std::to_string(i) + ".jpg")) << 'x';
}

// The commands one pass updates: the bars' entries and the menu's items, sub-menus included.
int CountMenuItems(HMENU menu) {
  int count = 0;
  for (int index = 0; index < GetMenuItemCount(menu); ++index) {
    const HMENU sub = GetSubMenu(menu, index);
    count += sub ? CountMenuItems(sub) : 1;
  }
  return count;
}

int CountBarEntries(CKluNavigationReBar& rebar, std::initializer_list<int> bars) {
  int count = 0;
  for (const int bar : bars) {
    if (CExtToolBarCtrl* control = rebar.GetToolBar(bar)) count += static_cast<int>(control->Entries().size());
  }
  return count;
}

// Volatile so the peer's work is not optimised away.
volatile int g_sink = 0;

}  // namespace

int main() {
  // The Qt peer draws off screen, without a display.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // A folder of its own rather than the run's shared one, whose scope would shut the library
  // down during the program's exit, after the platform's registry handles have gone.
  std::string pattern = (fs::temp_directory_path() / "kelvo-command-update-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("command_update_bench: mkdtemp");
    return 1;
  }
  const fs::path run = pattern, folder = run / "photos";
  MakeFolder(folder);
  KbaInit();
  KdaInit();
  double ours = 0, peer = 0;
  int commands = 0, menuItems = 0, selected = 0;
  {
    kp::ui::null_host::Scope host;
    kp::ui::RegisterStandardControlClasses();
    // Settings an earlier run left (a bar's stored layout) would change the work measured.
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
    KbaSetRegRoot("Software\\KelvoCommandUpdateBench");
    theThemeManager.Initialize(0, 0, 100, 0);
    HINSTANCE texts = nullptr;
    if (LoadLanguageResourceDll("KLURes", &texts) != S_OK) {
      std::fprintf(stderr, "command_update_bench: the application's texts did not load\n");
      return 1;
    }
    AfxSetResourceHandle(texts);
    CCommandTable::Initialize();
    tagKdaContext* context = KdaContextCreate_V6W(0, 0);
    CKluCoordinator coordinator;
    SetShellObjects({.coordinator = &coordinator, .mediaContext = context});
    SetAppMediaContext(context);
    CWnd frame;
    frame.CreateEx(0, nullptr, L"Main", WS_POPUP | WS_VISIBLE, 0, 0, 1600, 900, nullptr, nullptr);
    {
      CKluBrowser browser;
      browser.CreateIn(&frame, 1);
      CKluManagerReBar manager;
      manager.Create(RECT{0, 0, 1600, 60}, &frame, CKluManagerReBar::kControlId, &browser);
      browser.BrowseToPath(kp::Utf8ToWide(folder.string()).c_str());
      const auto deadline = Clock::now() + std::chrono::minutes(5);
      while ((browser.Folder().GetCounts().items < kPhotos || !browser.Folder().GetFolder()->IsComplete()) &&
             Clock::now() < deadline) {
        KdaCheckForEvents(0);
        kp::ui::null_host::PumpMessages();
      }
      browser.Folder().SelectAll();
      KdaCheckForEvents(0);
      kp::ui::null_host::PumpMessages();
      selected = browser.Folder().GetCounts().selected;
      HMENU root = nullptr;
      const HMENU menu = LoadBrowserMenu(kContextMenuSelected, &root);
      menuItems = CountMenuItems(menu);
      commands = menuItems + CountBarEntries(manager, {CKluManagerReBar::kMainToolBar,
                                                                  CKluManagerReBar::kUserToolBar}) +
                 CountBarEntries(browser.GetReBar(), {CKluBrowserReBar::kNavigateToolBar});
      // What the application's idle pass sends its main window's windows, then the menu's update.
      ours = MedianMs([&] {
        frame.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        UpdateMenuCommands(menu, browser.GetSafeHwnd());
      });
      DestroyMenu(root);
      manager.DestroyWindow();
      browser.DestroyWindow();
    }
    frame.DestroyWindow();
    SetAppMediaContext(nullptr);
    SetShellObjects({});
    KdaContextClose(context);
    CCommandTable::Shutdown(false);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(texts);
    theThemeManager.Release();
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
  }
  {
    QtPeerApplication();
    QToolBar bar;
    std::vector<QAction*> actions;
    for (int i = 0; i < commands; ++i) actions.push_back(bar.addAction(QString::number(i)));
    bar.show();
    QApplication::processEvents();
    // The selection's counts as the browser keeps them: how many are selected, of which kinds.
    const std::vector<int> kinds = {selected, selected, 0, selected / 2};
    peer = MedianMs([&] {
      for (size_t i = 0; i < actions.size(); ++i) {
        const int need = kinds[i % kinds.size()];
        actions[i]->setEnabled(selected > 0 && need <= selected);
      }
      g_sink = g_sink + static_cast<int>(actions.size());
    });
  }
  KdaDone();
  KbaDone();
  std::printf("command update pass, %d photos selected, %d commands (%d of the context menu): ours %.1f us, "
              "Qt QToolBar %.1f us, ours/peer %.1f (goal under %.0f us and within 2x)\n",
              selected, commands, menuItems, ours * 1000, peer * 1000, peer > 0 ? ours / peer : 0.0, kGoalMs * 1000);
  std::error_code ignored;
  fs::remove_all(run, ignored);
  return 0;
}
