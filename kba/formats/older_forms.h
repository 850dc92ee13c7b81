// SPDX-License-Identifier: GPL-3.0-or-later
// What the older by-path forms of the codecs share: the owner of the file they open, the
// file's length, and the boundary that turns what a body raises into an older result code.
#pragma once

#include <cstdio>
#include <new>
#include <type_traits>

#include "kba/formats/codec_contract.h"
#include "kba/kim_streams.h"
#include "platform/win/stdio_files.h"

using KimOwnedFile = kp::OwnedFile;

// Bytes in the file, at most INT32_MAX; 0 when the length cannot be told. The position moves to
// the end.
int32_t KimOlderFileLength(FILE* file);

// The record's data size of an image, (width + 7) / 8 x bits per pixel x height, at most
// INT32_MAX: a header may claim any size.
int32_t KimOlderDataSize(int64_t width, int64_t bits_per_pixel, int64_t height);

// The bytes from the file's position to its end, at most `wanted`; the position stays. A block
// that a header claims is never given more room than the file holds.
size_t KimBytesLeft(FILE* file, size_t wanted);

// The older code for a result code of the stream readers and writers.
WORD KimOlderCode(int32_t code);

// Runs an older form's body: a raised codec code becomes its older code, a failed allocation
// KIM_OLD_NO_MEMORY and any other exception `failure`.
template <typename Body>
WORD KimRunOlderForm(WORD failure, Body&& body) noexcept {
  try {
    return body();
  } catch (const KimCodecFailure& raised) {
    return KimOlderCode(raised.code);
  } catch (const std::bad_alloc&) {
    return KIM_OLD_NO_MEMORY;
  } catch (...) {
    return failure;
  }
}

// A stream over an older form's source: the C file, or with a null file the current OLE or
// callback stream (kba/kim/current_stream.h).
tagSTREAMCB KimOlderSourceStream(FILE* file);

// Runs `body` on the file at `path`, opened with `mode` (answering `open_failure` when it
// cannot be), or, without a path, on the current stream from its position, which is restored
// when the body fails.
template <typename Body>
WORD KimWithOlderSource(const char* path, const char* mode, WORD open_failure, Body&& body) {
  if (path) {
    KimOwnedFile file(KimFOpen(path, mode));
    if (!file) return open_failure;
    return KimRunOlderForm(KIM_OLD_WRONG_FORMAT, [&] { return body(file.get()); });
  }
  const int32_t start = KimCurStreamTell(nullptr);
  const WORD result = KimRunOlderForm(KIM_OLD_WRONG_FORMAT, [&] { return body(nullptr); });
  if (result != KIM_OLD_OK) KimCurStreamSeek(nullptr, start, SEEK_SET);
  return result;
}

// Runs an information reader's body on the file at `path`, its length as fileSize, or
// without a path on the current stream (fileSize 0); the body gets the file or null.
template <typename Body>
WORD KimOlderInfo(tagKimFileRecord* record, const wchar_t* path, WORD failure, Body&& body) {
  if (!record) return KIM_OLD_CANNOT_OPEN;
  if (!path) {
    record->fileSize = 0;
    return KimWithOlderSource(nullptr, nullptr, KIM_OLD_CANNOT_OPEN, [&](FILE*) { return body(nullptr); });
  }
  KimOwnedFile file(KimFOpenW(path, L"rb"));
  if (!file) return KIM_OLD_CANNOT_OPEN;
  record->fileSize = KimOlderFileLength(file.get());
  return KimRunOlderForm(failure, [&] { return body(file.get()); });
}

// Hands the image's rows to rowSink in the layout of the record's depth (a 24-bit image to a
// 32-bit record widened a pixel at a time), the top row first or the bottom row first; the
// per-row callback runs before each. KIM_OLD_CANCELLED when rowSink asks to stop.
WORD KimDeliverImageRows(tagKimFileRecord& record, HIMAGE image, KimRowCallback per_row, bool top_first);
// Fills an image of the record's size and depth from rowSource, in the same orders, and gives
// it the record's palette when it has one.
WORD KimFillImageFromRecord(tagKimFileRecord& record, HIMAGE image, KimRowCallback per_row, bool top_first);
// A record that a saver can write: rowSource, a positive size and depth.
bool KimSavableRecord(const tagKimFileRecord* record);

// Creates the file at `path` (open for reading too, for writers that read back what they
// wrote) and runs `body` on it. A file that could not be completed is
// removed; the folder change journal hears of the saved file, or of the removal of a file
// that stood there before.
WORD KimSaveOlderFileWith(const char* path, WORD (*body)(FILE* file, void* user), void* user);
template <typename Body>
WORD KimSaveOlderFile(const char* path, Body&& body) {
  using Callable = std::remove_reference_t<Body>;
  return KimSaveOlderFileWith(
      path,
      [](FILE* file, void* user) -> WORD {
        Callable& run = *static_cast<Callable*>(user);
        return KimRunOlderForm(KIM_OLD_WRITE_ERROR, [&] { return run(file); });
      },
      &body);
}
