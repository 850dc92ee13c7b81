// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the start benchmark: a minimal Qt program that shows one painted window and
// waits to be ended.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

namespace {

class Window : public QRasterWindow {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor(64, 64, 64)); }
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  Window window;
  window.setTitle(QStringLiteral("qt_window_peer"));
  window.resize(1024, 768);
  window.show();
  return QGuiApplication::exec();
}
