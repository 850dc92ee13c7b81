// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt application of a benchmark that runs a Qt peer off screen, made on first use. It is
// never destroyed: among the exit handlers it would go after Qt's own objects and crash.
#pragma once

#include <QApplication>
#include <QListView>

inline QApplication& QtPeerApplication() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QApplication* const application = new QApplication(argc, argv);
  return *application;
}

// The icon view a scrolling benchmark measures: uniform cells of `grid` with icons of `icon`,
// scrolled by pixels, shown at `size` with its first paint done.
inline void ShowIconView(QListView& view, QAbstractItemModel* model, QSize icon, QSize grid, QSize size) {
  view.setViewMode(QListView::IconMode);
  view.setIconSize(icon);
  view.setGridSize(grid);
  view.setUniformItemSizes(true);
  view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view.setResizeMode(QListView::Adjust);
  view.setModel(model);
  view.resize(size);
  view.show();
  QApplication::processEvents();
}
