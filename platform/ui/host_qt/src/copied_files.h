// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's list of copied files besides text/uri-list: its MIME type and its text, a
// first line that says "copy" or "cut" and then one URL a line.
#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

namespace kp::ui::qt_host {

inline constexpr char kCopiedFilesType[] = "x-special/gnome-copied-files";

inline QByteArray CopiedFiles(const QList<QUrl>& urls) {
  QByteArray copied("copy");
  for (const QUrl& url : urls) copied += '\n' + url.toEncoded();
  return copied;
}

inline QList<QUrl> UrlsOfCopiedFiles(const QByteArray& copied) {
  QList<QUrl> urls;
  const QList<QByteArray> lines = copied.split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    if (!lines[i].trimmed().isEmpty()) urls.append(QUrl::fromEncoded(lines[i].trimmed()));
  }
  return urls;
}

}  // namespace kp::ui::qt_host
