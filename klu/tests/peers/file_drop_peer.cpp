// SPDX-License-Identifier: GPL-3.0-or-later
// Another desktop program that takes dropped files, for the drag-source tests.
//   file_drop_peer <x> <y>
// shows a small window at (x, y) and prints "ready" once it is on the screen, "entered" when a
// drag comes over it. A drop of
// addresses is taken as a copy: it prints "format <type>" for each type the drag offers,
// "uri <address>" for each address of text/uri-list, "copied <line>" for each line of
// x-special/gnome-copied-files, then "dropped"; the window then lists the file names and prints
// "shown" once they are painted. Exits 3 when nothing was dropped within 60 s.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kPatienceMs = 60000;

void Say(const QString& line) {
  std::puts(line.toUtf8().constData());
  std::fflush(stdout);
}

class DropWindow : public QRasterWindow {
 protected:
  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (event->type() == QEvent::DragEnter) Say(QStringLiteral("entered"));
        if (!drag->mimeData()->hasUrls()) return true;
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
      }
      case QEvent::Drop:
        Take(static_cast<QDropEvent*>(event));
        return true;
      default:
        return QRasterWindow::event(event);
    }
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), size()), names_.isEmpty() ? QColor(60, 140, 90) : QColor(250, 250, 240));
    painter.setPen(names_.isEmpty() ? Qt::white : Qt::black);
    const QString text = names_.isEmpty() ? QStringLiteral("drop photos here") : names_.join(QLatin1Char('\n'));
    painter.drawText(QRect(QPoint(8, 8), size() - QSize(16, 16)), Qt::AlignCenter, text);
    if (!ready_) {
      ready_ = true;
      Say(QStringLiteral("ready"));
    }
    if (!names_.isEmpty() && !shown_) {
      shown_ = true;
      Say(QStringLiteral("shown"));
    }
  }

 private:
  void Take(QDropEvent* drop) {
    const QMimeData* mime = drop->mimeData();
    for (const QString& type : mime->formats()) Say(QStringLiteral("format ") + type);
    for (const QUrl& url : mime->urls()) {
      Say(QStringLiteral("uri ") + QString::fromUtf8(url.toEncoded()));
      names_.append(url.fileName());
    }
    for (const QByteArray& line : mime->data(QStringLiteral("x-special/gnome-copied-files")).split('\n')) {
      Say(QStringLiteral("copied ") + QString::fromUtf8(line));
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    Say(QStringLiteral("dropped"));
    update();
  }

  QStringList names_;
  bool ready_ = false;
  bool shown_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc < 3) return 2;
  DropWindow window;
  window.setFlags(Qt::FramelessWindowHint);
  window.setGeometry(std::atoi(argv[1]), std::atoi(argv[2]), 260, 200);
  window.show();
  QTimer::singleShot(kPatienceMs, &application, [] { QCoreApplication::exit(3); });
  return application.exec();
}
