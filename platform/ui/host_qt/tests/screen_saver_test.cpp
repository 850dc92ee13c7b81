// SPDX-License-Identifier: GPL-3.0-or-later
// The screen saver setting on the desktop host: turning it off inhibits the session's screen
// saver through the session bus, turning it on ends that inhibition; without a bus, or without
// the service on it, the setting changes in memory only. The bus is a private one the test
// starts, and the service a stand-in of the test's own (tests/peers/screen_saver_service.cpp)
// that writes down every call.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>
#include <string>

#include "platform/ui/host_qt.h"
#include "platform/ui/sysmetrics.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kWaitMs = 15000;  // only a failing test waits this long

// An environment variable set (or unset, for nullopt) while the object lives.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A program whose output the test reads line by line; killed at the end.
class Program {
 public:
  ~Program() {
    process_.kill();
    process_.waitForFinished();
  }
  bool Start(const QString& program, const QStringList& arguments, const QString& busAddress = {}) {
    if (!busAddress.isEmpty()) {
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
      process_.setProcessEnvironment(environment);
    }
    process_.start(program, arguments);
    return process_.waitForStarted();
  }
  // The next line of output without its end; empty when none came in time.
  QString NextLine(int waitMs = kWaitMs) {
    const QDeadlineTimer deadline(waitMs);
    while (!process_.canReadLine() && !deadline.hasExpired() && process_.state() == QProcess::Running) {
      process_.waitForReadyRead(20);
    }
    return process_.canReadLine() ? QString::fromUtf8(process_.readLine()).trimmed() : QString();
  }

 private:
  QProcess process_;
};

BOOL ScreenSaverActive() {
  BOOL active = -1;
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
  return active;
}

void SetScreenSaverActive(BOOL active) { ASSERT_TRUE(SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, active, nullptr, 0)); }

class ScreenSaverTest : public testing::Test {
 protected:
  void SetUp() override {
    daemon_path_ = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon_path_.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed (tools/install-deps adds it)";
  }
  void TearDown() override { EXPECT_TRUE(SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0)); }

  // A private session bus in a folder of its own, which starts no services by itself; its
  // address, empty when it could not be started.
  QString StartBus() {
    const QString config = QDir(bus_dir_.path()).filePath(QStringLiteral("session.conf"));
    QFile file(config);
    if (!bus_dir_.isValid() || !file.open(QIODevice::WriteOnly)) return {};
    file.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                              "<policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                              "<allow own=\"*\"/>"
                              "</policy></busconfig>\n")
                   .arg(bus_dir_.path())
                   .toUtf8());
    file.close();
    if (!bus_.Start(daemon_path_, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                   QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")})) {
      return {};
    }
    return bus_.NextLine();
  }
  bool StartService(const QString& address) {
    const QString peer = QString::fromStdString((kelvo::test::TestBinDir() / "screen_saver_service").string());
    return service_.Start(peer, {}, address) && service_.NextLine() == QLatin1String("ready");
  }

  QString daemon_path_;
  QTemporaryDir bus_dir_;
  Program bus_;
  Program service_;
  QTemporaryDir runtime_;
  kp::ui::qt_host::Scope host_;
};

TEST_F(ScreenSaverTest, TurningItOffInhibitsItOnTheSessionBusUntilItIsTurnedOn) {
  const QString address = StartBus();
  ASSERT_FALSE(address.isEmpty());
  ASSERT_TRUE(StartService(address));
  const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", address.toStdString());

  SetScreenSaverActive(FALSE);
  const QStringList inhibit = service_.NextLine().split(QLatin1Char(' '));
  ASSERT_EQ(inhibit.size(), 4) << inhibit.join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(inhibit[0], QLatin1String("Inhibit"));
  EXPECT_FALSE(inhibit[2].isEmpty());  // the application's name
  EXPECT_FALSE(ScreenSaverActive());
  // Off again is no second inhibition.
  SetScreenSaverActive(FALSE);

  SetScreenSaverActive(TRUE);
  const QStringList uninhibit = service_.NextLine().split(QLatin1Char(' '));
  ASSERT_EQ(uninhibit.size(), 3) << uninhibit.join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(uninhibit[0], QLatin1String("UnInhibit"));
  EXPECT_EQ(uninhibit[1], inhibit[1]);  // the cookie Inhibit gave
  EXPECT_EQ(uninhibit[2], inhibit[3]);  // from the same connection, which the service watches
  EXPECT_TRUE(ScreenSaverActive());
  EXPECT_TRUE(service_.NextLine(300).isEmpty());
}

TEST_F(ScreenSaverTest, WithoutABusOrItsServiceTheSettingChangesInMemoryOnly) {
  ASSERT_TRUE(runtime_.isValid());
  const QString address = StartBus();
  ASSERT_FALSE(address.isEmpty());
  struct Case {
    const char* what;
    std::optional<std::string> bus;
  };
  const Case cases[] = {
      {"no session bus at all", std::nullopt},
      {"a bus that is gone", "unix:path=" + QDir(runtime_.path()).filePath(QStringLiteral("gone")).toStdString()},
      {"a bus without the service", address.toStdString()},
  };
  // The user's runtime folder holds no session socket either.
  const ScopedEnv runtime("XDG_RUNTIME_DIR", runtime_.path().toStdString());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", c.bus);
    SetScreenSaverActive(FALSE);
    EXPECT_FALSE(ScreenSaverActive());
    SetScreenSaverActive(TRUE);
    EXPECT_TRUE(ScreenSaverActive());
  }
}

}  // namespace
