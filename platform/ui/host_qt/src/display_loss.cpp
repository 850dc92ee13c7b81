// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/display_loss.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QThread>
#include <atomic>
#include <cstdio>

#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/src/x_connection.h"

namespace kp::ui::qt_host {

namespace {

std::atomic<void (*)()> g_last_words{nullptr};
std::atomic<bool> g_ending{false};
QtMessageHandler g_previous_handler = nullptr;

// A broken xcb connection stays broken: no request reaches the server again.
bool DisplayConnectionBroken() {
  xcb_connection_t* const connection = QtXcbConnection();
  return connection && xcb_connection_has_error(connection) != 0;
}

// Ends the process without running the destructors of its static objects: a run ended from
// inside the message loop leaves windows, threads and the program's own objects alive, and
// their destructors would meet libraries whose static state is already gone.
[[noreturn]] void EndWithoutDisplay() {
  if (void (*const last_words)() = g_last_words.load()) last_words();
  std::fflush(nullptr);
  _exit(1);
}

// The desktop layer reports the broken connection as a message just before it ends the
// process; any message on the host's thread while the connection is broken ends it here.
void OnDesktopMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (g_previous_handler) {
    g_previous_handler(type, context, text);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
  }
  if (!qGuiApp || QThread::currentThread() != qGuiApp->thread() || !DisplayConnectionBroken()) return;
  // Last words that report something come back here: the first time ends the process.
  if (g_ending.exchange(true)) return;
  EndWithoutDisplay();
}

}  // namespace

void WatchDisplayLoss() { g_previous_handler = qInstallMessageHandler(&OnDesktopMessage); }

void SetDisplayLostHandler(void (*last_words)()) { g_last_words.store(last_words); }

}  // namespace kp::ui::qt_host
