// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/mime_formats.h"

#include <QImage>
#include <QUrl>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/objects.h"
#include "platform/ui/host_qt/src/copied_files.h"

namespace kp::ui::qt_host {
namespace {

constexpr char kRegisteredPrefix[] = "application/x-kelvo-";

// ---- Packed DIBs ----

// What a packed DIB's header says, in one shape for the 12-byte header and the longer ones.
struct DibShape {
  size_t header_size = 0;
  LONG width = 0;
  LONG height = 0;  // negative: top-down
  WORD bit_count = 0;
  DWORD compression = BI_RGB;
  size_t colors = 0;
  size_t color_size = 4;
};

std::optional<DibShape> ReadDibShape(const std::vector<uint8_t>& dib) {
  DibShape shape;
  DWORD header_size = 0;
  if (dib.size() < sizeof header_size) return std::nullopt;
  std::memcpy(&header_size, dib.data(), sizeof header_size);
  shape.header_size = header_size;
  if (header_size == sizeof(BITMAPCOREHEADER) && dib.size() >= header_size) {
    BITMAPCOREHEADER core{};
    std::memcpy(&core, dib.data(), sizeof core);
    shape.width = core.bcWidth;
    shape.height = core.bcHeight;
    shape.bit_count = core.bcBitCount;
    shape.color_size = 3;
  } else if (header_size >= sizeof(BITMAPINFOHEADER) && dib.size() >= header_size) {
    BITMAPINFOHEADER header{};
    std::memcpy(&header, dib.data(), sizeof header);
    shape.width = header.biWidth;
    shape.height = header.biHeight;
    shape.bit_count = header.biBitCount;
    shape.compression = header.biCompression;
    shape.colors = header.biClrUsed;
  } else {
    return std::nullopt;
  }
  if (shape.colors == 0 && shape.bit_count <= 8) shape.colors = size_t{1} << shape.bit_count;
  if (shape.width <= 0 || shape.height == 0 || shape.colors > 256) return std::nullopt;
  return shape;
}

// Where the pixels start: after the header, the masks that follow a 40-byte BI_BITFIELDS
// header, and the colour table.
size_t PixelOffset(const DibShape& shape) {
  const bool masks = shape.header_size == sizeof(BITMAPINFOHEADER) && shape.compression == BI_BITFIELDS;
  return shape.header_size + (masks ? 12 : 0) + shape.colors * shape.color_size;
}

// Whether the DIB holds all its rows (compressed forms are left to the DIB functions).
bool HoldsAllRows(const std::vector<uint8_t>& dib, const DibShape& shape) {
  const size_t offset = PixelOffset(shape);
  if (offset > dib.size()) return false;
  if (shape.compression != BI_RGB && shape.compression != BI_BITFIELDS) return true;
  const uint64_t stride = (uint64_t(shape.width) * shape.bit_count + 31) / 32 * 4;
  return stride * uint64_t(std::abs(shape.height)) <= dib.size() - offset;
}

// The DIB's pixels, read through a 32-bit DIB section so that every depth and colour table
// the core's DIB functions read is read. A null image when the bytes are no DIB.
QImage ImageOfDib(const std::vector<uint8_t>& dib) {
  const std::optional<DibShape> shape = ReadDibShape(dib);
  if (!shape || !HoldsAllRows(dib, *shape)) return {};
  const LONG width = shape->width;
  const LONG height = std::abs(shape->height);
  BITMAPINFO target{};
  target.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  target.bmiHeader.biWidth = width;
  target.bmiHeader.biHeight = -height;  // top-down, as QImage rows are
  target.bmiHeader.biPlanes = 1;
  target.bmiHeader.biBitCount = 32;
  target.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP section = CreateDIBSection(nullptr, &target, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section) return {};
  const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
  const int rows = SetDIBits(nullptr, section, 0, static_cast<UINT>(height), dib.data() + PixelOffset(*shape), info,
                             DIB_RGB_COLORS);
  QImage image;
  if (rows == height) {
    image = QImage(width, height, QImage::Format_RGB32);
    const auto* from = static_cast<const uint32_t*>(bits);
    for (LONG y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
      for (LONG x = 0; x < width; ++x) row[x] = 0xFF000000u | from[size_t(y) * size_t(width) + size_t(x)];
    }
  }
  DeleteObject(section);
  return image;
}

std::vector<uint8_t> DibOfImage(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = image.width();
  header.biHeight = image.height();
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  const size_t row_bytes = size_t{4} * static_cast<size_t>(image.width());
  header.biSizeImage = static_cast<DWORD>(row_bytes * static_cast<size_t>(image.height()));
  std::vector<uint8_t> dib(sizeof header + header.biSizeImage);
  std::memcpy(dib.data(), &header, sizeof header);
  uint8_t* out = dib.data() + sizeof header;
  for (int y = image.height() - 1; y >= 0; --y, out += row_bytes) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const uint32_t pixel = row[x] & 0x00FFFFFF;
      std::memcpy(out + size_t{4} * static_cast<size_t>(x), &pixel, 4);
    }
  }
  return dib;
}

// ---- Text and file lists ----

// The units of a NUL-terminated text of `Char`s in `bytes` from `offset` on (up to the end).
// It reads up to the terminator only, so that walking a long list of names stays linear.
template <typename Char>
std::basic_string<Char> TerminatedText(const std::vector<uint8_t>& bytes, size_t offset = 0) {
  std::basic_string<Char> text;
  for (size_t at = offset; at < bytes.size() && bytes.size() - at >= sizeof(Char); at += sizeof(Char)) {
    Char unit{};
    std::memcpy(&unit, bytes.data() + at, sizeof unit);
    if (unit == Char{}) break;
    text.push_back(unit);
  }
  return text;
}

std::vector<uint8_t> WideBytes(const std::wstring& text) {
  std::vector<uint8_t> bytes((text.size() + 1) * sizeof(wchar_t), 0);
  std::memcpy(bytes.data(), text.data(), text.size() * sizeof(wchar_t));
  return bytes;
}

// DROPFILES: the offset of the list, the drop point, the non-client flag, the wide flag.
struct DropFiles {
  DWORD pFiles;
  POINT pt;
  BOOL fNC;
  BOOL fWide;
};
static_assert(sizeof(DropFiles) == 20);

// The paths of a DROPFILES list: NUL-terminated names one after the other, an empty name at
// the end; wide names when fWide is set, UTF-8 otherwise.
QList<QUrl> UrlsOfDropFiles(const std::vector<uint8_t>& bytes) {
  QList<QUrl> urls;
  DropFiles header{};
  if (bytes.size() < sizeof header) return urls;
  std::memcpy(&header, bytes.data(), sizeof header);
  size_t offset = header.pFiles;
  while (offset < bytes.size()) {
    QString path;
    if (header.fWide) {
      const std::wstring name = TerminatedText<wchar_t>(bytes, offset);
      offset += (name.size() + 1) * sizeof(wchar_t);
      path = QString::fromStdWString(name);
    } else {
      const std::string name = TerminatedText<char>(bytes, offset);
      offset += name.size() + 1;
      path = QString::fromStdString(name);
    }
    if (path.isEmpty()) break;
    urls.append(QUrl::fromLocalFile(path));
  }
  return urls;
}

std::vector<uint8_t> DropFilesOf(const QList<QUrl>& urls) {
  std::wstring list;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    list += url.toLocalFile().toStdWString();
    list += L'\0';
  }
  if (list.empty()) return {};
  const DropFiles header{sizeof(DropFiles), {0, 0}, FALSE, TRUE};
  std::vector<uint8_t> bytes(sizeof header);
  std::memcpy(bytes.data(), &header, sizeof header);
  const std::vector<uint8_t> names = WideBytes(list);  // the closing NUL ends the list
  bytes.insert(bytes.end(), names.begin(), names.end());
  return bytes;
}

QString RegisteredType(const std::wstring& name) {
  return QString::fromLatin1(kRegisteredPrefix) +
         QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdWString(name)));
}

bool IsPreferredEffect(const std::wstring& name) {
  return QString::fromStdWString(name).compare(QString::fromWCharArray(kPreferredEffectName), Qt::CaseInsensitive) == 0;
}

// Whether the items' "Preferred DropEffect" says move alone (the files are cut).
bool PrefersMove(const std::vector<ClipboardItem>& items) {
  for (const ClipboardItem& item : items) {
    if (!IsPreferredEffect(item.name) || item.bytes.size() < sizeof(uint32_t)) continue;
    uint32_t effect = 0;
    std::memcpy(&effect, item.bytes.data(), sizeof effect);
    return effect == kEffectMove;
  }
  return false;
}

std::vector<uint8_t> EffectBytes(uint32_t effect) {
  std::vector<uint8_t> bytes(sizeof effect);
  std::memcpy(bytes.data(), &effect, sizeof effect);
  return bytes;
}

}  // namespace

std::unique_ptr<QMimeData> MimeOf(const std::vector<ClipboardItem>& items) {
  auto mime = std::make_unique<QMimeData>();
  const bool cut = PrefersMove(items);
  for (const ClipboardItem& item : items) {
    if (item.format == CF_UNICODETEXT) {
      mime->setText(QString::fromStdWString(TerminatedText<wchar_t>(item.bytes)));
    } else if (item.format == CF_TEXT && !mime->hasText()) {
      mime->setText(QString::fromStdString(TerminatedText<char>(item.bytes)));
    } else if (item.format == CF_DIB) {
      if (const QImage image = ImageOfDib(item.bytes); !image.isNull()) mime->setImageData(image);
    } else if (item.format == CF_HDROP) {
      const QList<QUrl> urls = UrlsOfDropFiles(item.bytes);
      if (urls.isEmpty()) continue;
      mime->setUrls(urls);
      mime->setData(QString::fromLatin1(kCopiedFilesType), CopiedFiles(urls, cut));
    } else if (!item.name.empty()) {
      mime->setData(RegisteredType(item.name), QByteArray(reinterpret_cast<const char*>(item.bytes.data()),
                                                           static_cast<qsizetype>(item.bytes.size())));
    }
  }
  return mime;
}

std::vector<ClipboardItem> ItemsOf(const QMimeData& mime) {
  std::vector<ClipboardItem> items;
  if (mime.hasImage()) {
    const QImage image = qvariant_cast<QImage>(mime.imageData());
    if (!image.isNull()) items.push_back({CF_DIB, {}, DibOfImage(image)});
  }
  QList<QUrl> urls = mime.hasUrls() ? mime.urls() : UrlsOfCopiedFiles(mime.data(QString::fromLatin1(kCopiedFilesType)));
  if (std::vector<uint8_t> files = DropFilesOf(urls); !files.empty()) items.push_back({CF_HDROP, {}, std::move(files)});
  if (mime.hasText()) items.push_back({CF_UNICODETEXT, {}, WideBytes(mime.text().toStdWString())});
  const QString prefix = QString::fromLatin1(kRegisteredPrefix);
  bool has_effect = false;
  for (const QString& type : mime.formats()) {
    if (!type.startsWith(prefix)) continue;
    const QString name = QUrl::fromPercentEncoding(type.mid(prefix.size()).toLatin1());
    const QByteArray data = mime.data(type);
    items.push_back({0, name.toStdWString(), std::vector<uint8_t>(data.begin(), data.end())});
    has_effect = has_effect || IsPreferredEffect(items.back().name);
  }
  // Another program's list says copy or cut in its first line.
  const QString copied_type = QString::fromLatin1(kCopiedFilesType);
  if (!has_effect && mime.hasFormat(copied_type) && !urls.isEmpty()) {
    const bool cut = IsCutOfCopiedFiles(mime.data(copied_type));
    items.push_back({0, kPreferredEffectName, EffectBytes(cut ? kEffectMove : kEffectCopy)});
  }
  return items;
}

}  // namespace kp::ui::qt_host
