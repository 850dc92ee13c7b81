// SPDX-License-Identifier: GPL-3.0-or-later
// The exported metafile functions: metafile DCs made and closed, and the metafiles' bytes.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/metafile.h"
#include "platform/gdi/src/device_context.h"
#include "platform/gdi/src/metafile_recorder.h"
#include "platform/win/file_replace.h"
#include "platform/win/src/kernel_handles.h"
#include "platform/win/text.h"

using kp::gdi::DeviceContext;
using kp::kernel::Guarded;

namespace {

// A closed metafile: its bytes, in the object table as OBJ_METAFILE or OBJ_ENHMETAFILE.
class Metafile final : public kp::gdi::Object {
 public:
  Metafile(DWORD type, std::vector<BYTE> bytes) : type_(type), bytes_(std::move(bytes)) {}
  DWORD Type() const override { return type_; }
  int Describe(int, void*) const override { return 0; }
  const std::vector<BYTE>& Bytes() const { return bytes_; }

 private:
  DWORD type_;
  std::vector<BYTE> bytes_;
};

HDC InsertDC(std::unique_ptr<kp::gdi::MetafileRecorder> recorder, LPCWSTR file) {
  if (file && *file) recorder->SetFile(kp::WideToUtf8(file));
  auto dc = DeviceContext::CreateMetafile(std::move(recorder));
  return dc ? static_cast<HDC>(kp::gdi::InsertObject(std::move(dc))) : nullptr;
}

// Closes a metafile DC of `dc_type`: the metafile of `type`, written to the DC's file when it
// has one; the DC is deleted either way.
HGDIOBJ Close(HDC handle, DWORD dc_type, DWORD type) {
  const auto dc = kp::gdi::LookupDC(handle);
  if (!dc || !dc->Recorder() || dc->Recorder()->DcType() != dc_type) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const std::unique_ptr<kp::gdi::MetafileRecorder> recorder = dc->TakeRecorder();
  kp::gdi::RemoveObject(handle);
  std::vector<BYTE> bytes = recorder->Finish();
  if (!recorder->File().empty()) {
    const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (const int failed = kp::ReplaceFileContent(recorder->File(), content); failed != 0) {
      SetLastError(kp::Win32ErrorFromErrno(failed));
      return nullptr;
    }
  }
  return kp::gdi::InsertObject(std::make_shared<Metafile>(type, std::move(bytes)));
}

BOOL Delete(HGDIOBJ handle, DWORD type) {
  const auto metafile = kp::gdi::LookupObjectAs<Metafile>(handle);
  if (!metafile || metafile->Type() != type) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return kp::gdi::RemoveObject(handle) ? TRUE : FALSE;
}

UINT CopyBytes(HGDIOBJ handle, DWORD type, UINT size, void* data) {
  const auto metafile = kp::gdi::LookupObjectAs<Metafile>(handle);
  if (!metafile || metafile->Type() != type) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const std::vector<BYTE>& bytes = metafile->Bytes();
  if (!data) return static_cast<UINT>(bytes.size());
  if (size < bytes.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(bytes.begin(), bytes.end(), static_cast<BYTE*>(data));
  return static_cast<UINT>(bytes.size());
}

// The two strings of a description with their NULs and the final one.
std::u16string DescriptionStrings(LPCWSTR description) {
  std::u16string text;
  if (!description) return text;
  for (int part = 0; part < 2; ++part) {
    for (; *description; ++description) text.push_back(static_cast<char16_t>(*description <= 0xFFFF ? *description : 0xFFFD));
    text.push_back(u'\0');
    ++description;
  }
  text.push_back(u'\0');
  return text;
}

}  // namespace

extern "C" KPLATFORM_API HDC CreateMetaFileW(LPCWSTR file) {
  return Guarded<HDC>(nullptr, [&] { return InsertDC(kp::gdi::CreateWmfRecorder(file && *file), file); });
}

extern "C" KPLATFORM_API HMETAFILE CloseMetaFile(HDC dc) {
  return Guarded<HMETAFILE>(nullptr, [&] { return static_cast<HMETAFILE>(Close(dc, OBJ_METADC, OBJ_METAFILE)); });
}

extern "C" KPLATFORM_API BOOL DeleteMetaFile(HMETAFILE metafile) {
  return Guarded<BOOL>(FALSE, [&] { return Delete(metafile, OBJ_METAFILE); });
}

extern "C" KPLATFORM_API UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID data) {
  return Guarded<UINT>(0, [&] { return CopyBytes(metafile, OBJ_METAFILE, size, data); });
}

extern "C" KPLATFORM_API HDC CreateEnhMetaFileW(HDC reference, LPCWSTR file, const RECT* frame, LPCWSTR description) {
  return Guarded<HDC>(nullptr, [&]() -> HDC {
    // A memory DC answers for the screen.
    HDC device = reference ? reference : CreateCompatibleDC(nullptr);
    const SIZE pixels{GetDeviceCaps(device, HORZRES), GetDeviceCaps(device, VERTRES)};
    const SIZE millimetres{GetDeviceCaps(device, HORZSIZE), GetDeviceCaps(device, VERTSIZE)};
    if (!reference) DeleteDC(device);
    if (pixels.cx <= 0 || millimetres.cx <= 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    std::optional<RECT> picture;
    if (frame) picture = *frame;
    return InsertDC(kp::gdi::CreateEmfRecorder(picture, pixels, millimetres, DescriptionStrings(description)), file);
  });
}

extern "C" KPLATFORM_API HENHMETAFILE CloseEnhMetaFile(HDC dc) {
  return Guarded<HENHMETAFILE>(nullptr, [&] {
    return static_cast<HENHMETAFILE>(Close(dc, OBJ_ENHMETADC, OBJ_ENHMETAFILE));
  });
}

extern "C" KPLATFORM_API BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) {
  return Guarded<BOOL>(FALSE, [&] { return Delete(metafile, OBJ_ENHMETAFILE); });
}

extern "C" KPLATFORM_API UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* data) {
  return Guarded<UINT>(0, [&] { return CopyBytes(metafile, OBJ_ENHMETAFILE, size, data); });
}
