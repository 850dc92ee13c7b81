// SPDX-License-Identifier: GPL-3.0-or-later
// The libjpeg set-up that every JPEG routine of the codecs shares: an error manager that never
// ends the process (its exit jumps back to one guarded call and becomes a codec result code,
// its messages are formatted and discarded), a source manager that reads a tagSTREAMCB stream
// and a destination manager that writes one.
//
// A libjpeg failure leaves the library's frames by longjmp, so every call into the library
// runs inside KimJpegGuarded: its body must not throw and must not own objects with
// destructors (those would be skipped). Keep C++ objects outside the body and only call the
// library (and plain C callbacks) inside it.
#pragma once

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <csetjmp>
#include <type_traits>

#include <jpeglib.h>

#include "kba/kba_error.h"

struct tagSTREAMCB;

// Bytes of the source manager's input buffer and of the destination manager's output buffer.
constexpr size_t kKimJpegInputBufferSize = 16384;
constexpr size_t kKimJpegOutputBufferSize = 4096;

// The error manager: libjpeg's standard one with a silent message output and KimJpegErrorExit.
// `pub` comes first so that the library's error pointer is also a pointer to this record.
struct KimJpegErrors {
  jpeg_error_mgr pub;
  // The code of a fatal error other than "Not a JPEG file" (which always gives
  // kKbaWrongFormat). Routines that want their own code for, say, a short write set it before
  // the guarded call.
  int32_t failureCode = kKbaNoImageData;
  // The code KimJpegErrorExit chose; kKbaOk until a fatal error.
  int32_t code = kKbaOk;
  // Where KimJpegErrorExit returns to; set by KimJpegGuarded.
  jmp_buf jump;
};

// Fills `errors` with the standard error manager and the replacements above and answers the
// pointer to store in a (de)compressor's `err` field before creating it.
jpeg_error_mgr* KimJpegSetupErrors(KimJpegErrors& errors);

// The fatal-error exit: formats the message (and discards it), then ends the guarded call with
// kKbaWrongFormat for "Not a JPEG file", errors.failureCode for any other fatal error. An
// "Unsupported marker type" error returns instead, so decoding goes on past the marker.
void KimJpegErrorExit(j_common_ptr cinfo);

// Reads the compressed data from `stream` at its current position: a 16384-byte buffer from
// the library's permanent pool; at the stream's end an empty input raises "Empty input file",
// data that stop early give the warning "Premature end of JPEG file" and a fake end-of-image
// marker, so the library fills the missing rows itself. The stream must outlive the
// decompressor's use of it. Must run inside KimJpegGuarded.
void KimJpegStreamSource(j_decompress_ptr cinfo, tagSTREAMCB* stream);

// Writes the compressed data to `stream` at its current position through a 4096-byte buffer;
// a short write raises "Output file write error --- out of disk space?" (errors.failureCode).
// Must run inside KimJpegGuarded.
void KimJpegStreamDestination(j_compress_ptr cinfo, tagSTREAMCB* stream);

// The setjmp boundary: runs body(data) with errors.jump set. Answers kKbaOk when the body
// returned, else the code that KimJpegErrorExit chose (also left in errors.code).
int32_t KimJpegGuard(KimJpegErrors& errors, void (*body)(void* data), void* data);

// KimJpegGuard for a callable (a lambda); the callable must follow the rules at the top.
template <typename Body>
int32_t KimJpegGuarded(KimJpegErrors& errors, Body&& body) {
  using Callable = std::remove_reference_t<Body>;
  return KimJpegGuard(errors, [](void* data) { (*static_cast<Callable*>(data))(); }, &body);
}

// Creates a decompressor or compressor; the library's creation macros as functions.
void KimJpegCreateDecompress(jpeg_decompress_struct* info);
void KimJpegCreateCompress(jpeg_compress_struct* info);

// A decompressor or compressor with the shared error manager; destroyed with the object.
// Create() must be called (and succeed) before any other use.
template <typename Info, void (*CreateInfo)(Info*), void (*DestroyInfo)(Info*)>
class KimJpegCodecObject {
 public:
  KimJpegCodecObject() = default;
  ~KimJpegCodecObject() { DestroyInfo(&info_); }
  KimJpegCodecObject(const KimJpegCodecObject&) = delete;
  KimJpegCodecObject& operator=(const KimJpegCodecObject&) = delete;

  // Creates the library object; kKbaOk or the failure code.
  int32_t Create() {
    info_.err = KimJpegSetupErrors(errors_);
    return KimJpegGuarded(errors_, [this] { CreateInfo(&info_); });
  }

  Info& info() { return info_; }
  KimJpegErrors& errors() { return errors_; }

 private:
  KimJpegErrors errors_{};
  Info info_{};
};

using KimJpegDecompressor =
    KimJpegCodecObject<jpeg_decompress_struct, &KimJpegCreateDecompress, &jpeg_destroy_decompress>;
using KimJpegCompressor = KimJpegCodecObject<jpeg_compress_struct, &KimJpegCreateCompress, &jpeg_destroy_compress>;
