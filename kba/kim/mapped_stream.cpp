// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/mapped_stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "kba/kim/stream_record.h"
#include "kba/kim_settings.h"
#include "platform/win/file_handles.h"
#include "platform/win/file_mapping.h"
#include "platform/win/sync.h"

namespace {

struct MappedView {
  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE mapping = nullptr;
  const BYTE* base = nullptr;
  const BYTE* pointer = nullptr;  // the next byte to read, never outside [base, end]
  const BYTE* end = nullptr;      // base plus the file size
  DWORD size_low = 0;
  DWORD size_high = 0;

  int64_t Size() const { return end - base; }
  int64_t Position() const { return pointer - base; }
};

MappedView& ViewOf(tagSTREAMCB* stream) { return *static_cast<MappedView*>(stream->handle); }

void Release(MappedView& view) {
  if (view.base) UnmapViewOfFile(view.base);
  if (view.mapping) CloseHandle(view.mapping);
  if (view.file != INVALID_HANDLE_VALUE) CloseHandle(view.file);
}

// Opens the file sharing it with readers only and maps all of it; false when any step fails.
bool MapWholeFile(const wchar_t* path, MappedView& view) {
  view.file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (view.file == INVALID_HANDLE_VALUE) return false;
  view.size_low = GetFileSize(view.file, &view.size_high);
  // The mapping takes the size just read, so the view and its end agree even when the file
  // grows meanwhile; a file that shrank meanwhile fails here.
  view.mapping = CreateFileMappingW(view.file, nullptr, PAGE_READONLY, view.size_high, view.size_low, nullptr);
  if (!view.mapping) return false;
  view.base = static_cast<const BYTE*>(MapViewOfFile(view.mapping, FILE_MAP_READ, 0, 0, 0));
  if (!view.base) return false;
  view.pointer = view.base;
  view.end = view.base + ((static_cast<uint64_t>(view.size_high) << 32) | view.size_low);
  return true;
}

// Plain binary reading. Files have no text mode here, so 'b' is not required.
bool IsPlainRead(std::wstring_view mode) {
  return mode.find(L'r') != mode.npos && mode.find_first_of(L"+t") == mode.npos;
}

int32_t MappedRead(tagSTREAMCB* stream, void* buffer, int32_t count) {
  MappedView& view = ViewOf(stream);
  if (count <= 0 || !buffer || view.pointer < view.base || view.pointer >= view.end) return 0;
  const auto moved = static_cast<int32_t>(std::min<int64_t>(count, view.end - view.pointer));
  // A file cut shorter by someone else reads as ended.
  if (!kp::CopyFromView(buffer, view.pointer, moved)) return 0;
  view.pointer += moved;
  return moved;
}

int32_t MappedWrite(tagSTREAMCB*, const void*, int32_t) { return 0; }

int32_t MappedSeek(tagSTREAMCB* stream, int32_t offset, int32_t origin) {
  MappedView& view = ViewOf(stream);
  int64_t target = 0;
  switch (origin) {
    case SEEK_SET:
      target = std::max(offset, 0);
      break;
    case SEEK_CUR:
      target = view.Position() + offset;
      break;
    case SEEK_END:
      target = view.Size() + std::min(offset, 0);
      break;
    default:
      return -1;
  }
  view.pointer = view.base + std::clamp<int64_t>(target, 0, view.Size());
  return 0;
}

uint32_t MappedTell(tagSTREAMCB* stream) { return static_cast<uint32_t>(ViewOf(stream).Position()); }

int OpenMapped(const wchar_t* path, const wchar_t* mode, int32_t offset, tagSTREAMCB* stream, int no_sync) {
  if (!path || !mode || !stream) return KimStreamFailure(kKbaBadArgument);
  if (!IsPlainRead(mode)) return KimStreamFailure(kKbaUnsupported);
  auto name = KimNewStreamName(path);
  auto view = std::make_unique<MappedView>();
  KimCallSyncHook(no_sync, KimFileSyncReadStart);
  if (!MapWholeFile(path, *view)) {
    Release(*view);
    KimCallSyncHook(no_sync, KimFileSyncAccessEnd);
    return KimStreamFailure(kKbaCannotOpen);
  }
  *stream = {MappedRead, MappedWrite, MappedSeek, MappedTell, view.release(), name.release(), kKimStreamMapped};
  if (offset != 0) stream->seek(stream, offset, SEEK_SET);
  return 1;
}

}  // namespace

int KimOpenMappedStream(const wchar_t* path, const wchar_t* mode, int32_t offset, tagSTREAMCB* stream,
                        int no_sync) {
  try {
    return OpenMapped(path, mode, offset, stream, no_sync);
  } catch (...) {
    return KimStreamFailure(kKbaOutOfMemory);
  }
}

void KimReleaseMappedView(tagSTREAMCB& stream) {
  const std::unique_ptr<MappedView> view(static_cast<MappedView*>(stream.handle));
  stream.handle = nullptr;
  if (view) Release(*view);
}
