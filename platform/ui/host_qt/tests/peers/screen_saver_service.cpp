// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the session's screen saver service on the bus at DBUS_SESSION_BUS_ADDRESS: it
// answers Inhibit with a new cookie and UnInhibit with nothing, and writes each call to its
// output as one line ("Inhibit <cookie> <application> <sender>", "UnInhibit <cookie> <sender>").
// It writes "ready" once it owns the service's name, and runs until it is killed.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QVariant>
#include <cstdio>

namespace {

class ScreenSaverService final : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QLatin1String("org.freedesktop.ScreenSaver")) return false;
    const QList<QVariant> arguments = message.arguments();
    const QByteArray sender = message.service().toUtf8();
    if (message.member() == QLatin1String("Inhibit") && arguments.size() == 2) {
      const uint cookie = next_cookie_++;
      std::printf("Inhibit %u %s %s\n", cookie, arguments[0].toString().toUtf8().constData(), sender.constData());
      std::fflush(stdout);
      connection.send(message.createReply(QVariant::fromValue(cookie)));
      return true;
    }
    if (message.member() == QLatin1String("UnInhibit") && arguments.size() == 1) {
      std::printf("UnInhibit %u %s\n", arguments[0].toUInt(), sender.constData());
      std::fflush(stdout);
      connection.send(message.createReply());
      return true;
    }
    return false;
  }

 private:
  uint next_cookie_ = 7001;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  ScreenSaverService service;
  if (!bus.isConnected() || !bus.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &service) ||
      !bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"))) {
    std::fprintf(stderr, "screen_saver_service: cannot serve on the session bus\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
