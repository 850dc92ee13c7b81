// SPDX-License-Identifier: GPL-3.0-or-later
// The codecs' view of a tagSTREAMCB stream: whole reads and writes that raise the codec
// result codes (kKbaReadError, kKbaWriteError) when the stream falls short, positions, and
// the guard that puts a reader's stream back where it found it.
#pragma once

#include <cstdint>

#include "kba/formats/codec_contract.h"
#include "kba/kim.h"
#include "kba/kim_streams.h"

class CodecStream {
 public:
  explicit CodecStream(tagSTREAMCB& stream) : stream_(stream) {}

  // Reads exactly `count` bytes, else raises kKbaReadError.
  void Read(void* buffer, int64_t count);
  // Reads up to `count` bytes and answers how many came: fewer only at the stream's end.
  int64_t ReadSome(void* buffer, int64_t count);
  // Writes exactly `count` bytes, else raises kKbaWriteError.
  void Write(const void* buffer, int64_t count);
  // Moves to an absolute position, else raises kKbaReadError.
  void SeekTo(int64_t position);
  // Moves relative to the current position, else raises kKbaReadError.
  void Skip(int64_t count);
  // The current position; -1 when the stream cannot tell.
  int64_t Tell();
  // Bytes from `position` to the end of the stream, or -1 when the stream cannot tell; the
  // stream ends at the position it had before.
  int64_t BytesAfter(int64_t position);

  uint16_t ReadU16();
  uint32_t ReadU32();
  uint16_t ReadBE16();
  uint32_t ReadBE32();

  tagSTREAMCB& raw() { return stream_; }

 private:
  tagSTREAMCB& stream_;
};

// Seeks the stream back to its position at construction when it goes out of scope, unless
// Keep() was called (a reader that hands out an image keeps the stream where decoding left it).
class StreamPositionGuard {
 public:
  explicit StreamPositionGuard(CodecStream& stream) : stream_(stream), start_(stream.Tell()) {}
  ~StreamPositionGuard();
  StreamPositionGuard(const StreamPositionGuard&) = delete;
  StreamPositionGuard& operator=(const StreamPositionGuard&) = delete;

  int64_t start() const { return start_; }
  void Keep() { keep_ = true; }

 private:
  CodecStream& stream_;
  int64_t start_;
  bool keep_ = false;
};

// Runs a stream reader's body, body(source, start position), as KimRunStreamCodec does:
// refuses null arguments, puts the stream back unless the body succeeded with an image, and
// frees a half-made image when the body raises.
template <typename Body>
int32_t KimReadImageStream(tagSTREAMCB* stream, tagKimLoadContext* context, Body&& body) {
  return KimRunStreamCodec([&]() -> int32_t {
    if (!stream || !context) return kKbaBadArgument;
    CodecStream source(*stream);
    StreamPositionGuard position(source);
    try {
      const int32_t code = body(source, position.start());
      if (code == kKbaOk && context->image) position.Keep();
      return code;
    } catch (...) {
      KIMDeleteImage(context->image);
      context->image = 0;
      throw;
    }
  });
}

// Big-endian integers from a byte buffer.
inline uint16_t LoadBE16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }
inline uint32_t LoadBE32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}
inline uint64_t LoadBE64(const uint8_t* bytes) {
  return static_cast<uint64_t>(LoadBE32(bytes)) << 32 | LoadBE32(bytes + 4);
}

// Little-endian integers from a byte buffer.
inline uint16_t LoadLE16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }
inline uint32_t LoadLE32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
// Integers in the byte order `big` names.
inline uint16_t LoadU16(const uint8_t* bytes, bool big) { return big ? LoadBE16(bytes) : LoadLE16(bytes); }
inline uint32_t LoadU32(const uint8_t* bytes, bool big) { return big ? LoadBE32(bytes) : LoadLE32(bytes); }
inline void StoreLE16(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}
inline void StoreLE32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}
