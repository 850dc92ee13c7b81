// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/clipboard_bridge.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>
#include <QThread>
#include <memory>
#include <vector>

#include "platform/ui/clipboard.h"
#include "platform/ui/host_qt/src/mime_formats.h"

namespace kp::ui::qt_host {
namespace {

class DesktopClipboard final : public QObject, public ClipboardBridge {
 public:
  // Whatever the desktop holds at the start is another program's; it is read only when a
  // thread opens the clipboard, so that starting never waits for another program.
  DesktopClipboard() {
    QClipboard* const clipboard = QGuiApplication::clipboard();
    foreign_ = !clipboard->ownsClipboard();
    // Another program's contents are news for the clipboard viewers; the process's own
    // publishing told them already when it closed the clipboard.
    connect(clipboard, &QClipboard::dataChanged, this, [this] {
      foreign_ = !QGuiApplication::clipboard()->ownsClipboard();
      if (foreign_) NotifyClipboardViewers();
    });
  }

  void Publish(std::vector<ClipboardItem> items) override {
    if (!OnQtThread()) return;
    QGuiApplication::clipboard()->setMimeData(MimeOf(items).release(), QClipboard::Clipboard);
    foreign_ = false;
  }

  bool HasForeignContents() override { return OnQtThread() && foreign_; }

  std::vector<ClipboardItem> Import() override {
    if (!OnQtThread()) return {};
    foreign_ = false;
    const QMimeData* const mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return mime ? ItemsOf(*mime) : std::vector<ClipboardItem>{};
  }

 private:
  bool OnQtThread() const { return QThread::currentThread() == thread(); }

  bool foreign_ = false;
};

std::unique_ptr<DesktopClipboard> g_clipboard;

}  // namespace

void InstallDesktopClipboard() {
  if (g_clipboard) return;
  g_clipboard = std::make_unique<DesktopClipboard>();
  SetClipboardBridge(g_clipboard.get());
}

void RemoveDesktopClipboard() {
  if (!g_clipboard) return;
  SetClipboardBridge(nullptr);
  g_clipboard.reset();
}

}  // namespace kp::ui::qt_host
