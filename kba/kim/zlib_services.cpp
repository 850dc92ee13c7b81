// SPDX-License-Identifier: GPL-3.0-or-later
// zlib's compress and uncompress for the vector pack. A whole stream unpacks through libdeflate
// when it is present (several times faster, its checksum too); what libdeflate does not unpack
// whole (a damaged stream, or one larger than the room) goes to zlib, whose code and partial
// output are the answer.
#include <zlib.h>

#include "kba/kim/deflate_functions.h"
#include "kba/kim_drawing.h"

namespace {

// The calling thread's decompressor, made on its first use and freed when the thread ends;
// null without libdeflate.
libdeflate_decompressor* ThreadDecompressor() {
  const DeflateFunctions* deflate = Deflate();
  if (deflate == nullptr) return nullptr;
  struct Held {
    libdeflate_decompressor* decompressor = nullptr;
    ~Held() {
      if (decompressor != nullptr) Deflate()->libdeflate_free_decompressor(decompressor);
    }
  };
  thread_local Held held;
  if (held.decompressor == nullptr) held.decompressor = deflate->libdeflate_alloc_decompressor();
  return held.decompressor;
}

}  // namespace

int KIMcompress(BYTE* destination, ULONG* destination_length, const BYTE* source, ULONG source_length) {
  if (!destination_length) return Z_STREAM_ERROR;
  uLongf length = *destination_length;
  const int result = compress(destination, &length, source, source_length);
  *destination_length = static_cast<ULONG>(length);
  return result;
}

int KIMdecompress(BYTE* destination, ULONG* destination_length, const BYTE* source, ULONG source_length) {
  if (!destination_length) return Z_STREAM_ERROR;
  if (libdeflate_decompressor* decompressor = ThreadDecompressor()) {
    size_t written = 0;
    if (Deflate()->libdeflate_zlib_decompress(decompressor, source, source_length, destination, *destination_length,
                                              &written) == LIBDEFLATE_SUCCESS) {
      *destination_length = static_cast<ULONG>(written);
      return Z_OK;
    }
  }
  uLongf length = *destination_length;
  const int result = uncompress(destination, &length, source, source_length);
  *destination_length = static_cast<ULONG>(length);
  return result;
}
