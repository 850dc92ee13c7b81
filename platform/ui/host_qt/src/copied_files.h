// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's list of copied files besides text/uri-list: its MIME type and its text, a
// first line that says "copy" or "cut" and then one URL a line. The process's clipboard says
// which one through "Preferred DropEffect": move alone is a cut, anything else a copy.
#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <cstdint>

namespace kp::ui::qt_host {

inline constexpr char kCopiedFilesType[] = "x-special/gnome-copied-files";

inline constexpr wchar_t kPreferredEffectName[] = L"Preferred DropEffect";
inline constexpr uint32_t kEffectCopy = 1;  // DROPEFFECT_COPY
inline constexpr uint32_t kEffectMove = 2;  // DROPEFFECT_MOVE

inline QByteArray CopiedFiles(const QList<QUrl>& urls, bool cut = false) {
  QByteArray copied(cut ? "cut" : "copy");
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

// Whether the list is a cut (its first line says so).
inline bool IsCutOfCopiedFiles(const QByteArray& copied) { return copied.split('\n').value(0).trimmed() == "cut"; }

}  // namespace kp::ui::qt_host
