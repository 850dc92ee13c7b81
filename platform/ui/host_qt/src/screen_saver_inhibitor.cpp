// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/screen_saver_inhibitor.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QFileInfo>
#include <QString>
#include <QVariant>
#include <cstdlib>

namespace kp::ui::qt_host {

namespace {

// Holds at most one screen saver inhibition, named by the cookie the service returned for it. A
// request to inhibit connects to the session bus if needed, calls the service and keeps the
// cookie; ending it sends that cookie back over the same connection. Both calls block the calling
// thread, and a failure is not reported to the caller.
constexpr char kConnectionName[] = "kelvo-screen-saver";
constexpr char kService[] = "org.freedesktop.ScreenSaver";
constexpr char kPath[] = "/org/freedesktop/ScreenSaver";
constexpr char kInterface[] = "org.freedesktop.ScreenSaver";
// A service that does not answer within this time is taken as absent.
constexpr int kCallTimeoutMs = 2000;

// Empty when neither variable leads to a bus. With XDG_RUNTIME_DIR as /run/user/1000 and a bus
// socket in it, the result is unix:path=/run/user/1000/bus.
QString SessionBusAddress() {
  if (const char* const address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != '\0') {
    return QString::fromLocal8Bit(address);
  }
  const char* const runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return {};
  const QString socket = QString::fromLocal8Bit(runtime) + QStringLiteral("/bus");
  return QFileInfo(socket).exists() ? QStringLiteral("unix:path=") + socket : QString();
}

QDBusMessage Call(const char* method) {
  return QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                                        QLatin1String(method));
}

}  // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor() : bus_(QString()) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
  // The release goes out over the connection, so it has to come before the disconnect.
  UnInhibit();
  Disconnect();
}

// The connection closes once its last reference is gone, so the member lets go of it first.
void ScreenSaverInhibitor::Disconnect() {
  bus_ = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus(QLatin1String(kConnectionName));
}

void ScreenSaverInhibitor::Set(bool inhibit) {
  if (inhibit) {
    Inhibit();
  } else {
    UnInhibit();
  }
}

bool ScreenSaverInhibitor::Connect() {
  if (bus_.isConnected()) return true;
  // A connection of an earlier session that has gone away is dropped before a new one is made.
  Disconnect();
  const QString address = SessionBusAddress();
  if (address.isEmpty()) return false;
  bus_ = QDBusConnection::connectToBus(address, QLatin1String(kConnectionName));
  return bus_.isConnected();
}

void ScreenSaverInhibitor::Inhibit() {
  // A held cookie makes a repeated request a no-op; every failure below leaves it unset, so the
  // next request tries again.
  if (cookie_ || !Connect()) return;
  const QString program = QCoreApplication::applicationName();
  QDBusMessage call = Call("Inhibit");
  call << (program.isEmpty() ? QStringLiteral("kelvo") : program) << QStringLiteral("Showing pictures");
  const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return;
  // A failed conversion also yields 0, so the flag, not the value, decides whether there is a
  // cookie.
  bool number = false;
  const uint32_t cookie = reply.arguments().front().toUInt(&number);
  if (number) cookie_ = cookie;
}

void ScreenSaverInhibitor::UnInhibit() {
  if (!cookie_) return;
  const uint32_t cookie = *cookie_;
  // Forgotten before the call, so a lost connection or failed call still leaves the object ready
  // to inhibit anew.
  cookie_.reset();
  if (!bus_.isConnected()) return;
  QDBusMessage call = Call("UnInhibit");
  call << cookie;
  bus_.call(call, QDBus::Block, kCallTimeoutMs);
}

}  // namespace kp::ui::qt_host
