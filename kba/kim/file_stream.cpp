// SPDX-License-Identifier: GPL-3.0-or-later
// Opening files as streams, streams over a caller's FILE, and closing streams of every kind.
#include <memory>
#include <string_view>

#include "kba/kim/buffered_stream.h"
#include "kba/kim/drive_types.h"
#include "kba/kim/info_file.h"
#include "kba/kim/mapped_stream.h"
#include "kba/kim/stream_record.h"
#include "kba/kim_settings.h"
#include "kba/kim_streams.h"
#include "kba/runtime/last_error.h"
#include "platform/win/file_ops.h"
#include "platform/win/stdio_files.h"
#include "platform/win/text.h"
#include "platform/win/volumes.h"

namespace {

// Files worth a mapped view: small ones are read quickly anyway, larger ones would take too
// much address space.
constexpr uint64_t kSmallestMappedFile = 16384;
// 64 shifted by 20 bits is 67108864 bytes; a file of exactly this size is still mapped.
constexpr uint64_t kLargestMappedFile = 64ull << 20;

// Bits of the file-to-stream mode.
constexpr int kMappedRuleMask = 3;
// The two low bits are compared as one number, so 0 and 3 select no mapping. The cache bit is
// independent of them: mode 5 maps suitable remote files and caches the remote files that were not
// mapped.
constexpr int kMapRemoteFiles = 1;
constexpr int kMapAllFiles = 2;
constexpr int kCacheRemoteFiles = 4;

// ---- Kinds 1 and 2: a FILE ----

FILE* FileOf(tagSTREAMCB* stream) { return static_cast<FILE*>(stream->handle); }

int32_t FileRead(tagSTREAMCB* stream, void* buffer, int32_t count) {
  // The count is checked while still signed, because a negative one would become a huge size_t in
  // the call below.
  if (count <= 0 || !buffer) return 0;
  return static_cast<int32_t>(fread(buffer, 1, count, FileOf(stream)));
}

int32_t FileWrite(tagSTREAMCB* stream, const void* buffer, int32_t count) {
  if (count <= 0 || !buffer) return 0;
  return static_cast<int32_t>(fwrite(buffer, 1, count, FileOf(stream)));
}

int32_t FileSeek(tagSTREAMCB* stream, int32_t offset, int32_t origin) {
  fseek(FileOf(stream), offset, origin);
  return 0;
}

uint32_t FileTell(tagSTREAMCB* stream) { return static_cast<uint32_t>(ftell(FileOf(stream))); }

// The record takes over the name buffer, and has to be given to KimCloseFileStream for the buffer
// to be freed.
void FillFileRecord(tagSTREAMCB& stream, FILE* file, std::unique_ptr<wchar_t[]> name, uint32_t kind) {
  stream = {FileRead, FileWrite, FileSeek, FileTell, file, name.release(), kind};
}

// ---- Choosing the kind ----

bool OpensForWriting(std::wstring_view mode) { return mode.find(L'r') == mode.npos || mode.find(L'+') != mode.npos; }

bool IsRemote(const wchar_t* path) { return KimGetPathDriveType(path) == DRIVE_REMOTE; }

bool MappedViewRuleApplies(const wchar_t* path, int file_to_stream_mode) {
  const int rule = file_to_stream_mode & kMappedRuleMask;
  return rule == kMapAllFiles || (rule == kMapRemoteFiles && IsRemote(path));
}

// Removable and optical drives may go away while mapped; sizes outside the range gain nothing.
bool SuitsMappedView(const wchar_t* path) {
  const UINT drive_type = KimCachedDriveType(path);
  if (drive_type == DRIVE_REMOVABLE || drive_type == DRIVE_CDROM) return false;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return false;
  // Joins the two 32-bit halves, so that a file of 4 GB or more is not taken for a small one.
  const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return size >= kSmallestMappedFile && size <= kLargestMappedFile;
}

// Tries the ways of reading in order: the file held by an information call, a mapped view, then a
// FILE with or without a read cache. Writing goes straight to a plain FILE.
int OpenFile(const wchar_t* path, const wchar_t* mode, int32_t offset, tagSTREAMCB* stream, int no_sync) {
  if (!path || !mode || !stream) return KimStreamFailure(kKbaBadArgument);
  const int file_to_stream_mode = KimGetFileToStreamMode();
  const bool writing = OpensForWriting(mode);
  const bool held = !writing && KimInfoFileScope::Holds(path);
  // A mapped view that cannot be opened is no error; the code goes on to open the file as a FILE.
  if (!held && !writing && MappedViewRuleApplies(path, file_to_stream_mode) && SuitsMappedView(path) &&
      KimOpenMappedStream(path, mode, offset, stream, no_sync)) {
    return 1;
  }
  const bool cached = !held && !writing && (file_to_stream_mode & kCacheRemoteFiles) && IsRemote(path);
  // The name is allocated before the sync hook is called and the file opened, so a failed
  // allocation leaves neither to be undone.
  auto name = KimNewStreamName(path);
  // Nothing after the open can throw, so the file cannot be lost.
  KimCallSyncHook(no_sync, writing ? KimFileSyncWriteStart : KimFileSyncReadStart);
  // Reading shuts out writers only, while writing shuts out readers too.
  FILE* file = held ? KimInfoFileScope::Reopen(path) : _wfsopen(path, mode, writing ? _SH_DENYRW : _SH_DENYWR);
  if (!file) {
    // The start hook has already been called, so a failed open has to call the end hook as well.
    KimCallSyncHook(no_sync, KimFileSyncAccessEnd);
    return KimStreamFailure(kKbaCannotOpen);
  }
  FillFileRecord(*stream, file, std::move(name), kKimStreamFile);
  if (cached) KimAttachReadCache(*stream);
  // Goes through the record's own function and not fseek, so that it also suits a stream that was
  // just given a read cache.
  if (offset != 0) stream->seek(stream, offset, SEEK_SET);
  KbaSetLastError(kKbaOk);
  return 1;
}

}  // namespace

int KimOpenFileStream(const wchar_t* path, const wchar_t* mode, int32_t offset, tagSTREAMCB* stream, int no_sync) {
  try {
    return OpenFile(path, mode, offset, stream, no_sync);
  } catch (...) {
    return KimStreamFailure(kKbaOutOfMemory);
  }
}

int KimOpenFileStreamA(const char* path, const char* mode, int32_t offset, tagSTREAMCB* stream, int no_sync) {
  try {
    const std::wstring wide_path = path ? kp::Utf8ToWide(path) : std::wstring();
    const std::wstring wide_mode = mode ? kp::Utf8ToWide(mode) : std::wstring();
    // Null arguments are passed on as null, because an empty string would get past the argument
    // check in OpenFile.
    return KimOpenFileStream(path ? wide_path.c_str() : nullptr, mode ? wide_mode.c_str() : nullptr, offset, stream,
                             no_sync);
  } catch (...) {
    return KimStreamFailure(kKbaOutOfMemory);
  }
}

int KimAttachFileStream(FILE* file, tagSTREAMCB* stream, const wchar_t* name) {
  if (!file || !stream) return KimStreamFailure(kKbaBadArgument);
  try {
    // The kind kKimStreamAttached makes KimCloseFileStream leave the FILE open for its owner and
    // skip the end hook, as no start hook was called here.
    FillFileRecord(*stream, file, KimNewStreamName(name), kKimStreamAttached);
  } catch (...) {
    return KimStreamFailure(kKbaOutOfMemory);
  }
  KbaSetLastError(kKbaOk);
  return 1;
}

void KimCloseFileStream(tagSTREAMCB* stream, int no_sync) {
  if (!stream) {
    KimStreamFailure(kKbaBadArgument);
    return;
  }
  const uint32_t kind = stream->kind & kKimStreamKindMask;
  // Only a mapped stream may come without a handle. Closing clears the record, so closing it a
  // second time ends here with kKbaBadArgument.
  if (kind != kKimStreamMapped && !stream->handle) {
    KimStreamFailure(kKbaBadArgument);
    return;
  }
  // The cache has to be detached first, since that is what gives back the FILE to close.
  if (kind == kKimStreamBuffered) fclose(KimDetachReadCache(*stream));
  if (kind == kKimStreamFile) fclose(FileOf(stream));
  if (kind == kKimStreamMapped) KimReleaseMappedView(*stream);
  // Follows the release of the file, so that the host hears of the end only when the access is
  // over. For the hooks to pair up, no_sync must be the same as at the open.
  if (kind != kKimStreamAttached) KimCallSyncHook(no_sync, KimFileSyncAccessEnd);
  // Only the kinds built here carry a name buffer of ours.
  if (kind >= kKimStreamFile && kind <= kKimStreamMapped) delete[] stream->name;
  *stream = tagSTREAMCB{};
  KbaSetLastError(kKbaOk);
}
