// SPDX-License-Identifier: GPL-3.0-or-later
// Image streams: the stream record through which every image reader and writer reads and
// writes, opening and closing files as streams, streams over a caller's FILE, adapters over
// an OLE IStream, the current-stream primitives of the older BMP and BMI code, and the
// share-mode file opens of the codecs.
//
// Open, attach and close set the per-thread last error (KbaError codes): 0 on success,
// kKbaBadArgument for missing arguments, kKbaUnsupported for a mapped open in a mode other
// than plain binary reading, kKbaCannotOpen when the file cannot be opened or mapped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "kba/export.h"
#include "platform/win/types.h"

struct IStream;
struct tagSTREAMCB;

// The four callbacks of a stream. Counts and offsets are 32-bit; a read or write answers the
// bytes moved (0 for a negative count); seek origins are those of fseek (0 from the start,
// 1 from the current position, 2 from the end) and a seek answers 0.
using KimStreamReadProc = int32_t (*)(tagSTREAMCB* stream, void* buffer, int32_t count);
using KimStreamWriteProc = int32_t (*)(tagSTREAMCB* stream, const void* buffer, int32_t count);
using KimStreamSeekProc = int32_t (*)(tagSTREAMCB* stream, int32_t offset, int32_t origin);
using KimStreamTellProc = uint32_t (*)(tagSTREAMCB* stream);

// Kinds of stream that the library builds (the low four bits of `kind`); 0 in a cleared record.
constexpr uint32_t kKimStreamFile = 1;      // a FILE opened by the stream
constexpr uint32_t kKimStreamAttached = 2;  // a FILE that the caller opened and keeps
constexpr uint32_t kKimStreamBuffered = 3;  // a FILE opened for reading behind a read cache
constexpr uint32_t kKimStreamMapped = 4;    // a file mapped whole into memory, read-only
constexpr uint32_t kKimStreamKindMask = 0xF;

// Characters of a stream's name buffer, terminator included.
constexpr size_t kKimStreamNameLength = 260;

// A stream. The record belongs to the caller (usually a local variable); the stream owns its
// name buffer, its cache or view record and, except for attached files, its file. Callers
// outside the library may fill a record with callbacks of their own for the stream load and
// save entry points, which only call the four callbacks.
struct tagSTREAMCB {
  KimStreamReadProc read;
  KimStreamWriteProc write;
  KimStreamSeekProc seek;
  KimStreamTellProc tell;
  void* handle;   // the FILE, read-cache record or mapped-view record, by kind
  wchar_t* name;  // the path the stream was opened from (kKimStreamNameLength characters)
  uint32_t kind;
};

// Opens a file as a stream ("rb", "wb", "r+b", ...) and moves to `offset` when it is not 0.
// A mode without 'r', or with '+', writes: the file is opened with reading and writing by
// others denied. Otherwise it reads, with writing by others denied: by the file-to-stream
// mode of the settings (KimGetFileToStreamMode) a file of 16 KiB to 64 MiB may be mapped
// whole (bits 0-1: 1 on network drives, 2 on all drives but removable and optical ones), and
// a file on a network drive may get a read cache (bit 2). Unless `no_sync` is set, the
// file-sync read-start or write-start hook is called before the open, and the access-end
// hook when the open fails or the stream is closed. Answers 1, or 0 on failure.
extern "C" KBA_API int KimOpenFileStream(const wchar_t* path, const wchar_t* mode, int32_t offset,
                                         tagSTREAMCB* stream, int no_sync);
// KimOpenFileStream for UTF-8 path and mode.
extern "C" KBA_API int KimOpenFileStreamA(const char* path, const char* mode, int32_t offset, tagSTREAMCB* stream,
                                          int no_sync);
// Opens a file as a mapped-view stream: the mode must read ('r', without '+' or 't'). The
// view's reads stop at its end, its seeks are clamped to it, its writes write nothing. On
// success the last error is left as it was.
extern "C" KBA_API int KimOpenMappedStream(const wchar_t* path, const wchar_t* mode, int32_t offset,
                                           tagSTREAMCB* stream, int no_sync);
// A stream over the caller's file, which closing the stream leaves open; the name (at most
// 259 characters are kept) may be null.
extern "C" KBA_API int KimAttachFileStream(FILE* file, tagSTREAMCB* stream, const wchar_t* name);
// Closes a stream of any kind and clears the record; closing a cleared record sets
// kKbaBadArgument. The access-end hook is called for every kind but attached files, unless
// `no_sync` is set.
extern "C" KBA_API void KimCloseFileStream(tagSTREAMCB* stream, int no_sync);

// Opens a FILE for the codecs: the mode "rb" denies writing to others (and fails while
// another open of the suite writes the file); every other mode opens as fopen does.
extern "C" KBA_API FILE* KimFOpen(const char* path, const char* mode);
extern "C" KBA_API FILE* KimFOpenW(const wchar_t* path, const wchar_t* mode);

// The drive type (DRIVE_REMOTE, ...) of the volume that holds the path: the path's folders
// are asked from the innermost outwards until one is a volume root. DRIVE_UNKNOWN for null.
extern "C" KBA_API UINT KimGetPathDriveType(const wchar_t* path);

// Adapters over an OLE stream; the origins are those of IStream::Seek (0 set, 1 current,
// 2 end) and the offset is sign-extended. Positions are the low 32 bits; a failed seek
// answers 0, a failed read the byte 0.
extern "C" KBA_API uint32_t KimOleStreamTell(IStream* stream);
extern "C" KBA_API uint32_t KimOleStreamSeek(IStream* stream, int origin, int32_t offset);
extern "C" KBA_API BYTE KimOleStreamReadByte(IStream* stream);
extern "C" KBA_API bool KimOleStreamWriteByte(IStream* stream, BYTE value);

// The file primitives of the older BMP and BMI code. With a file they are fseek, ftell,
// fread, fwrite and fclose. With a null file they work on the current OLE stream when one is
// set, else on the current callback stream, else they do nothing and answer 0. Reads and
// writes answer the elements moved; seek answers the fseek result for a file and 0 otherwise.
extern "C" KBA_API int KimCurStreamSeek(FILE* file, int32_t offset, int origin);
extern "C" KBA_API int32_t KimCurStreamTell(FILE* file);
extern "C" KBA_API size_t KimCurStreamRead(void* buffer, size_t element_size, size_t count, FILE* file);
extern "C" KBA_API size_t KimCurStreamWrite(const void* buffer, size_t element_size, size_t count, FILE* file);
extern "C" KBA_API int KimCurStreamClose(FILE* file);
