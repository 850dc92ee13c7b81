// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/settings/settings_package.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_formats.h"
#include "kba/kim_info.h"
#include "kba/kim_loading.h"
#include "kdrk/settings/param_lib.h"
#include "kdrk/settings/settings_reader.h"
#include "kdrk/settings/settings_text.h"

namespace kdrk {
namespace {

constexpr uint32_t kItemDevelopSettings = 108;
constexpr UINT kMetadataOnlyFlags = 0x100193;
constexpr unsigned kPieceBytes = 64 * 1024;

// A read-only file of the zip reader over bytes in memory.
struct MemoryFile {
  std::string_view bytes;
  size_t position = 0;
};

// The stream handed back is the opaque pointer itself, PackagedMember's MemoryFile, so nothing is
// allocated and CloseMemory has nothing to free.
voidpf ZCALLBACK OpenMemory(voidpf opaque, const char*, int mode) {
  return (mode & ZLIB_FILEFUNC_MODE_WRITE) ? nullptr : opaque;
}

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* file = static_cast<MemoryFile*>(stream);
  // The position never exceeds the size, so the subtraction cannot wrap; at the end the count is
  // 0.
  const size_t count = std::min<size_t>(size, file->bytes.size() - file->position);
  std::memcpy(buffer, file->bytes.data() + file->position, count);
  file->position += count;
  return count;
}

uLong ZCALLBACK WriteMemory(voidpf, voidpf, const void*, uLong) { return 0; }

long ZCALLBACK TellMemory(voidpf, voidpf stream) { return static_cast<long>(static_cast<MemoryFile*>(stream)->position); }

long ZCALLBACK SeekMemory(voidpf, voidpf stream, uLong offset, int origin) {
  auto* file = static_cast<MemoryFile*>(stream);
  size_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = file->position;
  if (origin == ZLIB_FILEFUNC_SEEK_END) base = file->bytes.size();
  // Compared with the room left rather than as a sum, which could overflow. With 100 bytes and
  // position 40, a relative offset of 60 lands on the end, and 61 is refused with the position
  // unchanged.
  if (offset > file->bytes.size() - base) return -1;
  file->position = base + offset;
  return 0;
}

int ZCALLBACK CloseMemory(voidpf, voidpf) { return 0; }

int ZCALLBACK ErrorOfMemory(voidpf, voidpf) { return 0; }

struct ZipCloser {
  void operator()(void* zip) const { unzClose(zip); }
};

// The open member read piece by piece up to the limit; nothing when it passes the limit.
std::optional<std::string> ReadMember(unzFile zip, size_t limit) {
  std::string bytes;
  std::vector<char> piece(kPieceBytes);
  for (;;) {
    const int read = unzReadCurrentFile(zip, piece.data(), kPieceBytes);
    if (read < 0) return std::nullopt;
    if (read == 0) return bytes;
    // Tested before the append, so the string never grows past the limit; exactly the limit is
    // still accepted.
    if (bytes.size() + read > limit) return std::nullopt;
    bytes.append(piece.data(), read);
  }
}

// Item 108 of the photo's metadata; nothing when the photo cannot be read or has none.
std::optional<std::string> DevelopSettingsItem(const wchar_t* photo_path, UINT format) {
  const HIMAGE image = KimLoadImageFromFileW(photo_path, 0, format, kMetadataOnlyFlags, nullptr, nullptr, nullptr);
  if (!image) return std::nullopt;
  const KimImageRef owner(image);
  InfoItemDetails details{};
  details.id = kItemDevelopSettings;
  // Without a buffer the call serves to learn the size and type, which decide the allocation for
  // the second call.
  if (!KimInfoGetDataValue(image, nullptr, &details) || details.size == 0 || details.type != kInfoTypeBlock) {
    return std::nullopt;
  }
  std::string bytes(details.size, '\0');
  if (!KimInfoGetDataValue(image, bytes.data(), &details)) return std::nullopt;
  bytes.resize(std::min<size_t>(bytes.size(), details.size));
  return bytes;
}

}  // namespace

std::optional<std::string> PackagedSettings(std::string_view package) {
  return PackagedMember(package, "settings.xml", kMaxPackagedSettingsBytes);
}

std::optional<std::string> PackagedMember(std::string_view package, const char* member, size_t limit) {
  MemoryFile file{package};
  zlib_filefunc_def functions{OpenMemory, ReadMemory, WriteMemory, TellMemory, SeekMemory, CloseMemory, ErrorOfMemory,
                              &file};
  // Declared after file and functions so that it closes first, while both still exist.
  const std::unique_ptr<void, ZipCloser> zip(unzOpen2("settings package", &functions));
  if (!zip || unzLocateFile(zip.get(), member, 0) != UNZ_OK) return std::nullopt;
  unz_file_info info{};
  if (unzGetCurrentFileInfo(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
      info.uncompressed_size == 0 || info.uncompressed_size > limit) {
    return std::nullopt;
  }
  if (unzOpenCurrentFile(zip.get()) != UNZ_OK) return std::nullopt;
  std::optional<std::string> bytes = ReadMember(zip.get(), limit);
  // minizip reports a checksum mismatch here, once the member was read to its end, so the result
  // of the close counts as much as the bytes.
  const int closed = unzCloseCurrentFile(zip.get());
  if (!bytes || bytes->empty() || closed != UNZ_OK) return std::nullopt;
  return bytes;
}

BOOL CParamLib::LoadFromPhoto(const wchar_t* photo_path) {
  if (!photo_path || !*photo_path) return FALSE;
  const UINT format = KIMGetFormatFileNDAW(photo_path);
  if (!IsDigitalCameraRaw(format)) return FALSE;
  const std::optional<std::string> item = DevelopSettingsItem(photo_path, format);
  if (!item) return FALSE;
  const std::optional<std::string> settings = PackagedSettings(*item);
  if (!settings) return FALSE;
  const CLocaleScope locale;
  return ReadSettingsText(*this, *settings, kAllGroups, 0);
}

}  // namespace kdrk
