// SPDX-License-Identifier: GPL-3.0-or-later
// The folder tree navigator on the headless host expanding a folder of 5,000 sub-folders: the
// master tree makes the folder's node, lists it and the tree inserts an item per sub-folder;
// then the node is dropped again and the tree collapses the folder, deleting its 5,000 items one
// by one, so every round lists the folder afresh.
// The floor is readdir of the same folder in the same run; the master tree making and listing
// the node without any tree listening shows the folder model's share. Best of five; prints
// milliseconds and ours/floor. The goal is under 200 ms for the expansion and under 100 ms for
// the collapse. Run from the optimised build:
// build-release/bench/folder_tree_bench.
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_run.h"
#include "kba/folder_tree.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "klu/browser/navigator_window.h"
#include "klu/browser/navigators/shell_navigator.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

const int kFolders = BenchWork(5000, 50);
const int kRounds = BenchWork(5, 1);

// The sub-folders readdir finds, as the floor's work.
int ReadSubFolders(const fs::path& folder) {
  DIR* listing = opendir(folder.c_str());
  int found = 0;
  while (const dirent* entry = listing ? readdir(listing) : nullptr) {
    if (entry->d_type == DT_DIR && entry->d_name[0] != '.') ++found;
  }
  if (listing) closedir(listing);
  return found;
}

int CountChildren(const CTreeCtrl& tree, HTREEITEM parent) {
  int count = 0;
  for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item)) ++count;
  return count;
}

// The master tree alone making the folder's node and listing it, its node dropped between
// rounds (not timed).
double ModelListingMs(tagKdaContext* context, const fs::path& folder) {
  IKdaTree* master = KdaContextGetMasterTree(context);
  kp::ComPtr<IKluPath> path;
  KluCreateShellPathFromPath(kp::Utf8ToWide(folder.string()).c_str(), path.Put());
  KdaTreeNode* parent = nullptr;
  KDAITEM entry = nullptr;
  if (!master || FAILED(master->GetNodeForPath(path.Get(), &parent, &entry))) return -1;
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    if (KdaTreeNode* known = nullptr; master->FindChild(parent, entry, &known) == S_OK) master->RemoveNode(known);
    const auto start = std::chrono::steady_clock::now();
    KdaTreeNode* made = nullptr;
    master->GetOrCreateChild(parent, entry, &made);
    KdaCheckForEvents(0);
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  const fs::path root = BenchFolder() / "pictures";
  const fs::path big = root / "big";
  for (int i = 0; i < kFolders; ++i) fs::create_directories(big / ("folder_" + std::to_string(i)));
  KdaInit();
  double ours = 0, collapse = 0, floor = 0, model = 0;
  int shown = 0, left = 0, read = 0;
  {
    kp::ui::null_host::Scope host;
    kp::ui::RegisterStandardControlClasses();
    tagKdaContext* context = KdaContextCreate_V6W(0, 0);
    CKluCoordinator coordinator;
    SetShellObjects({.coordinator = &coordinator, .mediaContext = context});
    SetAppMediaContext(context);
    coordinator.SetMyPicturesFolder(kp::Utf8ToWide(root.string()).c_str());
    const HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 600, nullptr, nullptr,
                                        nullptr, nullptr);
    {
      // The navigator window hands the tree its notifications back, as in the browser.
      CKluNavigator navigator;
      navigator.CreateIn(CWnd::FromHandle(parent), 1);
      CKluNavigatorShell tree;
      tree.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 600}, &navigator, 1);
      tree.SetOwner(&navigator);
      tree.SetRoot(3);
      const HTREEITEM item = tree.GetChildItem(tree.GetRootItem());
      IKdaTree* master = KdaContextGetMasterTree(context);
      ours = collapse = 1e30;
      for (int round = 0; round < kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        tree.Expand(item, TVE_EXPAND);
        ours = std::min(ours, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        shown = CountChildren(tree, item);
        const CKluNavigatorShell::ItemRecord* record = tree.RecordOf(item);
        if (!record || !record->node) break;
        start = std::chrono::steady_clock::now();
        master->RemoveNode(record->node);
        collapse =
            std::min(collapse, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        left = CountChildren(tree, item);
      }
      tree.DestroyWindow();
      navigator.DestroyWindow();
    }
    model = ModelListingMs(context, big);
    floor = BestOfMs(kRounds, [&] { read = ReadSubFolders(big); });
    DestroyWindow(parent);
    SetAppMediaContext(nullptr);
    SetShellObjects({});
    KdaContextClose(context);
  }
  KdaDone();

  std::printf("expanding a folder of %d sub-folders (%d items shown, %d read, %d left after the collapse), best of %d, "
              "milliseconds\n",
              kFolders, shown, read, left, kRounds);
  std::printf("  readdir                  %8.1f\n", floor);
  std::printf("  master tree listing      %8.1f  (%.1f x readdir)\n", model, model / floor);
  std::printf("  tree expansion           %8.1f  (%.1f x readdir; goal under 200 ms)\n", ours, ours / floor);
  std::printf("  tree collapse            %8.1f  (%.1f x readdir; goal under 100 ms)\n", collapse, collapse / floor);
  return 0;
}
