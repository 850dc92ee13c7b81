// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/mail_preparation.h"

#include <sys/stat.h>
#include <time.h>
#include <zlib.h>

#include <minizip/zip.h>

#include <fstream>
#include <set>

#include "kba/kim_format_ids.h"
#include "kba/kim_formats.h"
#include "platform/win/text.h"

namespace {

// Does the arithmetic and the packing for a mail run. The size and estimate functions are pure
// calculations and can be called in any order, while WriteMailArchive does the file work: for an
// entry it picks a free name, takes date and permissions through EntryInfo, and streams the bytes
// in blocks through CopyInto. A file that fails does not stop the ones after it, but the result is
// then FALSE.
constexpr uint64_t kRawAllowance = 104857600;
constexpr size_t kCopyBlock = 1048576;

// An index other than 0 or 2 gets zlib's default level, and so does the -1 of a list without a
// selection.
int ZipLevel(int levelIndex) {
  if (levelIndex == 0) return 1;
  if (levelIndex == 2) return 9;
  return Z_DEFAULT_COMPRESSION;
}

// The entry's date: the file's modification time in local time.
zip_fileinfo EntryInfo(const std::string& path) {
  zip_fileinfo info{};
  struct stat facts{};
  // A failed stat leaves the fields zero and is not reported here; the entry is still tried.
  if (stat(path.c_str(), &facts) != 0) return info;
  struct tm local{};
  localtime_r(&facts.st_mtime, &local);
  info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
  info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
  info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
  info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
  info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
  // tm_year counts from 1900, while the entry takes the full year. The month counts from 0 on both
  // sides and is passed as it is.
  info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
  // The file's permissions, as a Unix archiver writes them.
  info.external_fa = static_cast<uLong>(facts.st_mode & 0xFFFF) << 16;
  return info;
}

bool CopyInto(zipFile zip, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string block(kCopyBlock, '\0');
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto got = static_cast<unsigned>(in.gcount());
    if (got > 0 && zipWriteInFileInZip(zip, block.data(), got) != ZIP_OK) return false;
  }
  // The last read usually comes up short and fails the stream, so its bytes are written before the
  // loop tests it. Reaching the end is success; stopping for another reason is a read error.
  return in.eof();
}

}  // namespace

ReducedSize ReduceIntoBox(int width, int height, int boxWidth, int boxHeight) {
  if (width <= boxWidth && height <= boxHeight) return {width, height};
  const double w = width, h = height, bw = boxWidth, bh = boxHeight;
  // The side that exceeds the box by the larger factor decides. 4000 x 3000 in 800 x 800 gives
  // factors 5 and 3.75, so the width becomes 800 and the height 3000 / 4000 * 800 = 600.
  if (width > boxWidth && (height <= boxHeight || w / bw > h / bh)) {
    return {boxWidth, static_cast<int>(h / w * bw + 0.5)};
  }
  return {static_cast<int>(w / h * bh + 0.5), boxHeight};
}

uint64_t EstimateMailBytes(const std::vector<MailFileFacts>& files, const MailOptions& options) {
  uint64_t total = 0;
  bool raw = false;
  for (const MailFileFacts& file : files) {
    raw = raw || (file.picture && IsDigitalCameraRaw(file.format));
    if (!file.picture) {
      total += file.size;
    } else if (options.resize) {
      // Widened before multiplying, since two sides of 65535 times 3 do not fit 32 bits. An 800 x
      // 800 box counts 1920000 bytes, or 960000 as JPEG.
      const uint64_t box = static_cast<uint64_t>(options.boxWidth) * static_cast<uint64_t>(options.boxHeight) * 3;
      total += options.convertToJpeg ? box / 2 : box;
    } else {
      const bool compressed =
          file.format == kKimFormatJPEG || file.format == kKimFormatHDP || file.format == kKimFormatJXR;
      total += options.convertToJpeg && !compressed ? file.size / 2 : file.size;
    }
  }
  // Added once for the run, however many raw files it has.
  if (raw) total += kRawAllowance;
  // Doubled because the archive lies in the folder beside the prepared files.
  return options.zip ? total * 2 : total;
}

std::wstring MailArchiveName(const std::wstring& typed) {
  if (typed.size() >= 4 && kp::ToLowerSimple(typed.substr(typed.size() - 4)) == L".zip") return typed;
  return typed + L".zip";
}

BOOL WriteMailArchive(const std::wstring& archive, const std::vector<MailArchiveEntry>& entries, int levelIndex,
                      const std::string& comment) {
  const zipFile zip = zipOpen64(kp::WideToUtf8(archive).c_str(), APPEND_STATUS_CREATE);
  if (!zip) return FALSE;
  std::set<std::wstring> names;
  bool complete = true;
  for (const MailArchiveEntry& entry : entries) {
    const std::string path = kp::WideToUtf8(entry.path);
    const size_t slash = entry.path.rfind(L'/');
    const std::wstring own = slash == std::wstring::npos ? entry.path : entry.path.substr(slash + 1);
    // Files of equal name from different folders must not collide: the second "a.jpg" goes in as
    // "a (1).jpg".
    const std::wstring name = FreeName(own, [&](const std::wstring& n) { return names.count(n) > 0; });
    names.insert(name);
    const zip_fileinfo info = EntryInfo(path);
    const bool opened =
        zipOpenNewFileInZip64(zip, kp::WideToUtf8(name).c_str(), &info, nullptr, 0, nullptr, 0,
                              entry.comment.empty() ? nullptr : entry.comment.c_str(), Z_DEFLATED,
                              ZipLevel(levelIndex), 1) == ZIP_OK;
    const bool copied = opened && CopyInto(zip, path);
    if (opened) zipCloseFileInZip(zip);
    complete = complete && copied;
  }
  // Closed even after a failed entry, since zipClose also releases the handle.
  const bool closed = zipClose(zip, comment.empty() ? nullptr : comment.c_str()) == ZIP_OK;
  return complete && closed ? TRUE : FALSE;
}
