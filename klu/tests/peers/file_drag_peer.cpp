// SPDX-License-Identifier: GPL-3.0-or-later
// Another desktop program that drags files, for the list's drop test.
//   file_drag_peer [--copied-only] <x> <y> <path>...
// shows a small window at (x, y) and prints "ready" once it is on the screen; a press of the
// left button in it starts a drag of the paths as the desktop's file managers offer them
// (text/uri-list and x-special/gnome-copied-files, or only the latter), with one address that
// is no local file among them. Prints the action the drop took ("copy", "move", "link" or "none") and exits 0
// when the drop was taken, 1 when not, 3 when nobody pressed within 30 s.
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr int kPatienceMs = 30000;

class DragWindow : public QRasterWindow {
 public:
  DragWindow(QList<QUrl> urls, bool copiedOnly) : urls_(std::move(urls)), copiedOnly_(copiedOnly) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), size()), QColor(40, 120, 200));
    painter.setPen(Qt::white);
    painter.drawText(QRect(QPoint(0, 0), size()), Qt::AlignCenter, QStringLiteral("files"));
    if (!ready_) {
      ready_ = true;
      std::puts("ready");
      std::fflush(stdout);
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    auto* mime = new QMimeData;
    if (!copiedOnly_) mime->setUrls(urls_);
    QByteArray copied("copy");
    for (const QUrl& url : urls_) copied += '\n' + url.toEncoded();
    mime->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction);
    const char* name = action == Qt::CopyAction   ? "copy"
                       : action == Qt::MoveAction ? "move"
                       : action == Qt::LinkAction ? "link"
                                                  : "none";
    std::puts(name);
    std::fflush(stdout);
    QCoreApplication::exit(action == Qt::IgnoreAction ? 1 : 0);
  }

 private:
  QList<QUrl> urls_;
  bool copiedOnly_;
  bool ready_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  const bool copiedOnly = argc > 1 && std::strcmp(argv[1], "--copied-only") == 0;
  const int first = copiedOnly ? 2 : 1;
  if (argc < first + 3) return 2;
  QList<QUrl> urls;
  for (int i = first + 2; i < argc; ++i) {
    urls.append(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i])));
    if (i == first + 2) urls.append(QUrl(QStringLiteral("https://example.org/photo.jpg")));
  }
  DragWindow window(urls, copiedOnly);
  window.setFlags(Qt::FramelessWindowHint);
  window.setGeometry(std::atoi(argv[first]), std::atoi(argv[first + 1]), 160, 120);
  window.show();
  QTimer::singleShot(kPatienceMs, &application, [] { QCoreApplication::exit(3); });
  return application.exec();
}
