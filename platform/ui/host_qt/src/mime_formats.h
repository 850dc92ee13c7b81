// SPDX-License-Identifier: GPL-3.0-or-later
// The window layer's data formats as MIME data and back, for the desktop's clipboard and
// drags:
//   CF_UNICODETEXT (else CF_TEXT)   text/plain (UTF-8)
//   CF_DIB                          an image (application/x-qt-image: every desktop program
//                                   gets image/png and the other image types Qt offers)
//   CF_HDROP                        text/uri-list and x-special/gnome-copied-files
//   registered formats              application/x-kelvo-<percent-encoded name>, raw bytes
// Images come back as 32-bit BI_RGB bottom-up DIBs, local file URLs as a DROPFILES list of
// wide paths.
#pragma once

#include <QMimeData>
#include <memory>
#include <vector>

#include "platform/ui/clipboard.h"

namespace kp::ui::qt_host {

std::unique_ptr<QMimeData> MimeOf(const std::vector<ClipboardItem>& items);
std::vector<ClipboardItem> ItemsOf(const QMimeData& mime);

}  // namespace kp::ui::qt_host
