// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/codec_stream.h"

#include <algorithm>
#include <limits>

#include "kba/formats/codec_contract.h"

namespace {

constexpr int32_t kSeekSet = 0;
constexpr int32_t kSeekCurrent = 1;
constexpr int32_t kSeekEnd = 2;
constexpr uint32_t kNoPosition = 0xFFFFFFFF;

bool FitsOffset(int64_t value) {
  return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

}  // namespace

void CodecStream::Read(void* buffer, int64_t count) {
  if (count == 0) return;
  if (count < 0 || count > std::numeric_limits<int32_t>::max() || !stream_.read) KimFail(kKbaReadError);
  if (stream_.read(&stream_, buffer, static_cast<int32_t>(count)) != count) KimFail(kKbaReadError);
}

int64_t CodecStream::ReadSome(void* buffer, int64_t count) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count && stream_.read) {
    const auto piece = static_cast<int32_t>(std::min<int64_t>(count - done, std::numeric_limits<int32_t>::max()));
    const int32_t got = stream_.read(&stream_, bytes + done, piece);
    if (got <= 0) break;
    done += got;
  }
  return done;
}

void CodecStream::Write(const void* buffer, int64_t count) {
  if (count == 0) return;
  if (count < 0 || count > std::numeric_limits<int32_t>::max() || !stream_.write) KimFail(kKbaWriteError);
  if (stream_.write(&stream_, buffer, static_cast<int32_t>(count)) != count) KimFail(kKbaWriteError);
}

void CodecStream::SeekTo(int64_t position) {
  if (position < 0 || !FitsOffset(position) || !stream_.seek) KimFail(kKbaReadError);
  if (stream_.seek(&stream_, static_cast<int32_t>(position), kSeekSet) != 0) KimFail(kKbaReadError);
}

void CodecStream::Skip(int64_t count) {
  if (!FitsOffset(count) || !stream_.seek) KimFail(kKbaReadError);
  if (stream_.seek(&stream_, static_cast<int32_t>(count), kSeekCurrent) != 0) KimFail(kKbaReadError);
}

int64_t CodecStream::Tell() {
  if (!stream_.tell) return -1;
  const uint32_t position = stream_.tell(&stream_);
  return position == kNoPosition ? -1 : position;
}

int64_t CodecStream::BytesAfter(int64_t position) {
  const int64_t here = Tell();
  if (here < 0 || !stream_.seek || stream_.seek(&stream_, 0, kSeekEnd) != 0) return -1;
  const int64_t end = Tell();
  SeekTo(here);
  if (end < 0) return -1;
  // A position past the end has nothing after it (never a negative count, which means unknown).
  return std::max<int64_t>(0, end - position);
}

uint16_t CodecStream::ReadU16() {
  uint8_t bytes[2];
  Read(bytes, sizeof bytes);
  return LoadLE16(bytes);
}

uint32_t CodecStream::ReadU32() {
  uint8_t bytes[4];
  Read(bytes, sizeof bytes);
  return LoadLE32(bytes);
}

uint16_t CodecStream::ReadBE16() {
  uint8_t bytes[2];
  Read(bytes, sizeof bytes);
  return LoadBE16(bytes);
}

uint32_t CodecStream::ReadBE32() {
  uint8_t bytes[4];
  Read(bytes, sizeof bytes);
  return LoadBE32(bytes);
}

StreamPositionGuard::~StreamPositionGuard() {
  if (keep_ || start_ < 0 || !stream_.raw().seek) return;
  stream_.raw().seek(&stream_.raw(), static_cast<int32_t>(start_), kSeekSet);
}
