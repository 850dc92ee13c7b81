// SPDX-License-Identifier: GPL-3.0-or-later
// Filling a tree view with 1,000 and 10,000 folder names under one expanded root on the
// headless host, then painting it once, beside Qt's QTreeView over a QStandardItemModel
// filled the same way and rendered off screen, in the same run. Filling must cost a constant
// time per item, whatever the number already there.
#include <QApplication>
#include <QImage>
#include <QStandardItemModel>
#include <QTreeView>
#include <cstdlib>
#include <string>

#include "bench/bench_main.h"
#include "bench/qt_peer.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/user.h"

namespace {

constexpr int kWidth = 400, kHeight = 800;

HTREEITEM Insert(HWND tree, HTREEITEM parent, const std::wstring& text) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<wchar_t*>(text.c_str());
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

// Arguments: the number of folders.
void TreeViewFill(benchmark::State& state) {
  kp::ui::null_host::Scope host;
  kp::ui::RegisterStandardControlClasses();
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const HWND tree = CreateWindowExW(0, WC_TREEVIEWW, nullptr, WS_POPUP | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES,
                                      0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    const HTREEITEM root = Insert(tree, TVI_ROOT, L"Photos");
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(Insert(tree, root, L"2024")));
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    for (int i = 0; i < count; ++i) Insert(tree, root, L"Folder " + std::to_wstring(i));
    UpdateWindow(tree);
    DestroyWindow(tree);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void QtTreeViewFill(benchmark::State& state) {
  QtPeerApplication();
  const int count = static_cast<int>(state.range(0));
  QImage target(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    QStandardItemModel model;
    QTreeView view;
    view.setModel(&model);
    view.resize(kWidth, kHeight);
    view.show();
    auto* root = new QStandardItem(QStringLiteral("Photos"));
    model.appendRow(root);
    root->appendRow(new QStandardItem(QStringLiteral("2024")));
    view.expand(root->index());
    for (int i = 0; i < count; ++i) root->appendRow(new QStandardItem(QStringLiteral("Folder %1").arg(i)));
    view.viewport()->render(&target);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void Arguments(benchmark::internal::Benchmark* bench) {
  bench->Arg(1000)->Arg(10000)->ArgNames({"folders"})->Unit(benchmark::kMillisecond);
}
BENCHMARK(TreeViewFill)->Apply(Arguments);
BENCHMARK(QtTreeViewFill)->Apply(Arguments);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarksOffScreen(argc, argv); }
