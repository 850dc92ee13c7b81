// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt application of a benchmark that runs a Qt peer off screen, made on first use. It is
// never destroyed: among the exit handlers it would go after Qt's own objects and crash.
#pragma once

#include <QApplication>

inline QApplication& QtPeerApplication() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QApplication* const application = new QApplication(argc, argv);
  return *application;
}
