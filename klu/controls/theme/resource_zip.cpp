// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/theme/resource_zip.h"

#include <minizip/unzip.h>

#include <string>
#include <vector>

#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "kba/kim_metadata.h"
#include "kba/kim_streams.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

// Finds a zip archive beside the running program and hands out its items as raw bytes or decoded
// images. Open stores the unzip handle that the size and read calls share; each of them first
// locates its item by name, which makes it the handle's current file. LoadImage asks for the size,
// reads the whole item into a buffer and passes it to LoadImageFromMemory, which decodes it
// through a memory stream.
constexpr int kCrcError = -105;  // UNZ_CRCERROR

// The folder of the running program with the name appended, in UTF-8 for minizip.
std::string ProgramFolderPath(const wchar_t* name) {
  wchar_t module[260]{};
  const DWORD length = GetModuleFileNameW(nullptr, module, 260);
  std::wstring path(module, length);
  // Keeps everything up to and including the last slash: "/opt/klu/app" becomes "/opt/klu/".
  // Without a slash the path is emptied and the name stands alone.
  path.resize(path.rfind(L'/') == std::wstring::npos ? 0 : path.rfind(L'/') + 1);
  path += name;
  return kp::WideToUtf8(path);
}

}  // namespace

BOOL CResourceZip::Open(const wchar_t* name) {
  if (!name) return FALSE;
  // Lets go of an archive opened earlier; a null name returns before this and leaves it open.
  Close();
  zip_ = unzOpen(ProgramFolderPath(name).c_str());
  open_ = zip_ != nullptr ? TRUE : FALSE;
  return open_;
}

void CResourceZip::Close() {
  if (zip_) unzClose(zip_);
  zip_ = nullptr;
  open_ = FALSE;
}

int CResourceZip::GetItemSize(const wchar_t* name) {
  if (!open_ || !name) return -1;
  if (unzLocateFile(zip_, kp::WideToUtf8(name).c_str(), 0) != UNZ_OK) return -1;
  unz_file_info info{};
  if (unzGetCurrentFileInfo(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return -1;
  return static_cast<int>(info.uncompressed_size);
}

int CResourceZip::ReadItem(const wchar_t* name, void* buffer, int size) {
  if (!open_ || !name || !buffer || size < 0) return 0;
  if (unzLocateFile(zip_, kp::WideToUtf8(name).c_str(), 0) != UNZ_OK) return 0;
  if (unzOpenCurrentFile(zip_) != UNZ_OK) return 0;
  const int read = unzReadCurrentFile(zip_, buffer, static_cast<unsigned>(size));
  // minizip reports a wrong checksum only here, and only after the item was read to its end, so a
  // shorter read cannot detect damage.
  const int closed = unzCloseCurrentFile(zip_);
  if (read < 0 || closed == kCrcError) return 0;
  return read;
}

HIMAGE CResourceZip::LoadImage(const wchar_t* name, UINT flags) {
  const int size = GetItemSize(name);
  if (size < 0) return 0;
  std::vector<BYTE> buffer(static_cast<size_t>(size));
  // A short or failed read is refused, so a partial picture never reaches the decoder.
  if (ReadItem(name, buffer.data(), size) != size) return 0;
  return LoadImageFromMemory(buffer.data(), size, KIMGetFormatFileNDAW(name), flags);
}

// The memory stream keeps its position between 0 and the block's size: a seek before the
// start or past the end fails instead of letting the next read copy from outside the block.
HIMAGE LoadImageFromMemory(const void* data, int size, UINT format, UINT flags) {
  if (!data || size <= 0) return 0;
  tagSTREAMCB stream{};
  if (!KimOpenMemoryStream(static_cast<BYTE*>(const_cast<void*>(data)), static_cast<uint32_t>(size), &stream, 0)) {
    return 0;
  }
  const HIMAGE image = KdaLoadImageFromStream(&stream, format, nullptr, 0, 1, static_cast<int>(flags));
  // Closed whether or not the decoding gave an image.
  KimCloseMemoryStream(&stream);
  return image;
}
