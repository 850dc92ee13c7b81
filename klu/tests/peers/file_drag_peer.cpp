// SPDX-License-Identifier: GPL-3.0-or-later
// Another desktop program that drags files, for the list's and the browser's drop tests.
//   file_drag_peer [--copied-only] [--block <marker>] <x> <y> <path>...
// shows a small window at (x, y) and prints "ready" once it is on the screen; a press of the
// left button in it starts a drag of the paths as the desktop's file managers offer them
// (text/uri-list and x-special/gnome-copied-files, or only the latter), with one address that
// is no local file among them. With --block the drag offers as well the block the browser's
// controls drag their own items in, under its registered name, with the marker given and one
// item handle (1, 2...) a path: handles that mean nothing outside this program. While the drag
// runs it prints "dragging" once its loop reads the pointer, and "taken" or "refused" whenever
// the window under the pointer changes what a drop there would do. Prints the action the drop
// took ("copy", "move", "link" or "none") and exits 0 when the drop was taken, 1 when not, 3
// when nobody pressed within 30 s.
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
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

constexpr int kPatienceMs = 30000;
constexpr char kBlockName[] = "{1C964572-77D5-4db3-8122-2681B7CDA356}";

// The block's header (marker, count, kind 1 for files, a reserved word) and its handles.
QByteArray OwnBlock(uint32_t marker, int count) {
  const uint32_t header[4] = {marker, static_cast<uint32_t>(count), 1, 0};
  QByteArray block(reinterpret_cast<const char*>(header), sizeof header);
  for (uint64_t handle = 1; handle <= static_cast<uint64_t>(count); ++handle) {
    block.append(reinterpret_cast<const char*>(&handle), sizeof handle);
  }
  return block;
}

// One line for the test that drives this program, which reads it at once.
void Say(const char* line) {
  std::puts(line);
  std::fflush(stdout);
}

struct Options {
  bool copiedOnly = false;
  bool block = false;
  uint32_t marker = 0;
};

class DragWindow : public QRasterWindow {
 public:
  DragWindow(QList<QUrl> urls, Options options) : urls_(std::move(urls)), options_(options) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), size()), QColor(40, 120, 200));
    painter.setPen(Qt::white);
    painter.drawText(QRect(QPoint(0, 0), size()), Qt::AlignCenter, QStringLiteral("files"));
    if (!ready_) {
      ready_ = true;
      Say("ready");
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    auto* mime = new QMimeData;
    if (!options_.copiedOnly) mime->setUrls(urls_);
    QByteArray copied("copy");
    for (const QUrl& url : urls_) copied += '\n' + url.toEncoded();
    mime->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    if (options_.block) {
      mime->setData(QStringLiteral("application/x-kelvo-") + QUrl::toPercentEncoding(QString::fromLatin1(kBlockName)),
                    OwnBlock(options_.marker, static_cast<int>(urls_.size())));
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    QTimer::singleShot(0, drag, [] { Say("dragging"); });
    QObject::connect(drag, &QDrag::actionChanged,
                     [](Qt::DropAction now) { Say(now == Qt::IgnoreAction ? "refused" : "taken"); });
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction);
    const char* name = action == Qt::CopyAction   ? "copy"
                       : action == Qt::MoveAction ? "move"
                       : action == Qt::LinkAction ? "link"
                                                  : "none";
    Say(name);
    QCoreApplication::exit(action == Qt::IgnoreAction ? 1 : 0);
  }

 private:
  QList<QUrl> urls_;
  Options options_;
  bool ready_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  Options options;
  int first = 1;
  for (; first < argc; ++first) {
    if (std::strcmp(argv[first], "--copied-only") == 0) {
      options.copiedOnly = true;
    } else if (std::strcmp(argv[first], "--block") == 0 && first + 1 < argc) {
      options.block = true;
      options.marker = static_cast<uint32_t>(std::strtoul(argv[++first], nullptr, 0));
    } else {
      break;
    }
  }
  if (argc < first + 3) return 2;
  QList<QUrl> urls;
  for (int i = first + 2; i < argc; ++i) {
    urls.append(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i])));
    if (i == first + 2) urls.append(QUrl(QStringLiteral("https://example.org/photo.jpg")));
  }
  DragWindow window(urls, options);
  window.setFlags(Qt::FramelessWindowHint);
  window.setGeometry(std::atoi(argv[first]), std::atoi(argv[first + 1]), 160, 120);
  window.show();
  QTimer::singleShot(kPatienceMs, &application, [] { QCoreApplication::exit(3); });
  return application.exec();
}
