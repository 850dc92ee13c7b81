// SPDX-License-Identifier: GPL-3.0-or-later
// Side files that travel with an image file: the XMP side-car of a camera RAW file.
#include <memory>
#include <string>
#include <vector>

#include "kba/kim/load_context.h"
#include "kba/kim_formats.h"
#include "kba/kim_settings.h"
#include "kba/kim_streams.h"
#include "kba/metadata/image_records.h"

namespace {

// The name with its extension replaced (or, without one, followed) by `extension`.
std::wstring SideFileName(const wchar_t* name, const wchar_t* extension) {
  std::wstring path(name);
  const size_t dot = path.find_last_of(L'.');
  const size_t slash = path.find_last_of(L"/\\");
  if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) path.erase(dot);
  return path + extension;
}

// The whole content of a file read through a stream; false when it cannot be read whole.
bool ReadWholeFile(const std::wstring& path, std::vector<BYTE>& bytes) {
  tagSTREAMCB stream{};
  if (!KimOpenFileStream(path.c_str(), L"rb", 0, &stream, 0)) return false;
  bool whole = false;
  if (stream.seek(&stream, 0, 2) == 0) {
    const uint32_t length = stream.tell(&stream);
    if (length < INT32_MAX && stream.seek(&stream, 0, 0) == 0) {
      bytes.resize(length);
      whole = stream.read(&stream, bytes.data(), static_cast<int32_t>(length)) == static_cast<int32_t>(length);
    }
  }
  KimCloseFileStream(&stream, 0);
  return whole;
}

void LoadXmpSideCar(const wchar_t* name, tagKimLoadContext* context) {
  std::vector<BYTE> bytes;
  if (!ReadWholeFile(SideFileName(name, L".xmp"), bytes)) return;
  std::unique_ptr<KimXMPData> previous(context->xmp);
  context->xmp = KimXMPData::Create(bytes.data(), static_cast<int32_t>(bytes.size())).release();
}

}  // namespace

void KimLoadSideFiles(const wchar_t* name, UINT format_id, tagKimLoadContext* context) {
  if (!name || !context) return;
  if ((context->flags & KIMLOAD_XMP) && KimGetReadFromAdobeXMP() && IsDigitalCameraRaw(format_id)) {
    LoadXmpSideCar(name, context);
  }
}
