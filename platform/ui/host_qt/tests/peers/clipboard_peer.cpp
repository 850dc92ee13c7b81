// SPDX-License-Identifier: GPL-3.0-or-later
// Another desktop program for the clipboard tests.
//   clipboard_peer put-image <png> | put-files <path>... | put-text <utf8> | put-data <type> <hex>
//     puts it on the desktop's clipboard, prints "ready" and serves it until another program
//     takes the clipboard or 20 s have passed;
//   clipboard_peer get-image <out.png> | get-files | get-text | get-data <type>
//     writes the image, prints the local paths (one a line), the text or the data of the MIME
//     type in hexadecimal; exits with 1 when the clipboard holds none.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/ui/host_qt/src/copied_files.h"

namespace {

constexpr int kServeMs = 20000;

int Serve(QGuiApplication& application, QMimeData* mime) {
  QClipboard* const clipboard = QGuiApplication::clipboard();
  clipboard->setMimeData(mime, QClipboard::Clipboard);
  QObject::connect(clipboard, &QClipboard::dataChanged, &application, [&] {
    if (!clipboard->ownsClipboard()) application.quit();
  });
  QTimer::singleShot(kServeMs, &application, &QGuiApplication::quit);
  std::puts("ready");
  std::fflush(stdout);
  return application.exec();
}

void Print(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
  std::fflush(stdout);
}

QList<QUrl> CopiedUrls(const QMimeData& mime) {
  if (mime.hasUrls()) return mime.urls();
  return kp::ui::qt_host::UrlsOfCopiedFiles(mime.data(QString::fromLatin1(kp::ui::qt_host::kCopiedFilesType)));
}

int Get(const char* what, const char* out_path) {
  const QMimeData* const mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
  if (!mime) return 1;
  if (std::strcmp(what, "get-image") == 0) {
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    return !out_path || image.isNull() || !image.save(QString::fromLocal8Bit(out_path), "PNG") ? 1 : 0;
  }
  if (std::strcmp(what, "get-files") == 0) {
    QString list;
    for (const QUrl& url : CopiedUrls(*mime)) {
      if (url.isLocalFile()) list += url.toLocalFile() + QLatin1Char('\n');
    }
    Print(list);
    return list.isEmpty() ? 1 : 0;
  }
  if (std::strcmp(what, "get-data") == 0) {
    const QString type = QString::fromLatin1(out_path ? out_path : "");
    if (!mime->hasFormat(type)) return 1;
    Print(QString::fromLatin1(mime->data(type).toHex()));
    return 0;
  }
  if (!mime->hasText()) return 1;
  Print(mime->text());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc < 2) return 2;
  const char* const what = argv[1];
  if (std::strncmp(what, "get-", 4) == 0) return Get(what, argc > 2 ? argv[2] : nullptr);
  auto mime = std::make_unique<QMimeData>();
  if (std::strcmp(what, "put-image") == 0 && argc == 3) {
    mime->setImageData(QImage(QString::fromLocal8Bit(argv[2])));
  } else if (std::strcmp(what, "put-files") == 0) {
    QList<QUrl> urls;
    for (int i = 2; i < argc; ++i) urls.append(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i])));
    mime->setUrls(urls);
    mime->setData(QString::fromLatin1(kp::ui::qt_host::kCopiedFilesType), kp::ui::qt_host::CopiedFiles(urls));
  } else if (std::strcmp(what, "put-text") == 0 && argc == 3) {
    mime->setText(QString::fromUtf8(argv[2]));
  } else if (std::strcmp(what, "put-data") == 0 && argc == 4) {
    mime->setData(QString::fromLatin1(argv[2]), QByteArray::fromHex(argv[3]));
  } else {
    return 2;
  }
  return Serve(application, mime.release());  // the clipboard takes it
}
