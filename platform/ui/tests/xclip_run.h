// SPDX-License-Identifier: GPL-3.0-or-later
// xclip as the other desktop program of the clipboard tests: it runs while this process keeps
// answering the desktop's requests for the clipboard it owns.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

namespace kelvo::test {

// Runs xclip with the arguments (and the input on its standard input when given) while this
// process answers the desktop's requests; its standard output. Only a failing run waits the
// whole 15 seconds.
inline QByteArray RunXclip(const QStringList& arguments, const QByteArray& input = {}) {
  QProcess xclip;
  xclip.start(QStringLiteral("xclip"), arguments);
  if (!xclip.waitForStarted()) return {};
  if (!input.isNull()) {
    xclip.write(input);
    xclip.closeWriteChannel();
  }
  QByteArray out;
  const QDeadlineTimer deadline(15000);
  while (xclip.state() != QProcess::NotRunning && !deadline.hasExpired()) {
    xclip.waitForReadyRead(10);
    out += xclip.readAllStandardOutput();
    QCoreApplication::processEvents();
  }
  return out + xclip.readAllStandardOutput();
}

}  // namespace kelvo::test
