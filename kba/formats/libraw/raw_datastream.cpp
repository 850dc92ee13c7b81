// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/libraw/raw_datastream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr int64_t kCacheBytes = 64 * 1024;
// The longest token scanf_one reads: LibRaw parses short numbers this way.
constexpr int kLongestToken = 32;

}  // namespace

RawStreamData::RawStreamData(tagSTREAMCB& stream, int64_t start, int64_t size)
    : stream_(stream), start_(start), size_(std::max<int64_t>(size, 0)), cache_(static_cast<size_t>(kCacheBytes)) {}

int64_t RawStreamData::ReadDirect(uint8_t* buffer, int64_t count) {
  const int64_t at = start_ + position_;
  if (!stream_.seek || !stream_.read || at > std::numeric_limits<int32_t>::max()) return 0;
  if (stream_.seek(&stream_, static_cast<int32_t>(at), 0) != 0) return 0;
  int64_t done = 0;
  while (done < count) {
    const int32_t chunk = static_cast<int32_t>(std::min<int64_t>(count - done, 1 << 30));
    const int32_t got = stream_.read(&stream_, buffer + done, chunk);
    if (got <= 0) break;
    done += got;
    if (got < chunk) break;
  }
  return done;
}

bool RawStreamData::Fill() {
  if (position_ >= size_) return false;
  if (position_ >= cache_start_ && position_ < cache_start_ + cache_length_) return true;
  cache_start_ = position_;
  cache_length_ = ReadDirect(cache_.data(), std::min(kCacheBytes, size_ - position_));
  return cache_length_ > 0;
}

int RawStreamData::read(void* buffer, size_t size, size_t count) {
  if (size == 0 || count == 0) return 0;
  if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max()) / size) return 0;
  const int64_t wanted = std::min<int64_t>(static_cast<int64_t>(size * count), size_ - position_);
  if (wanted <= 0) return 0;
  uint8_t* target = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  if (wanted >= kCacheBytes) {
    done = ReadDirect(target, wanted);
    position_ += done;
  } else {
    while (done < wanted && Fill()) {
      const int64_t offset = position_ - cache_start_;
      const int64_t moved = std::min(wanted - done, cache_length_ - offset);
      std::memcpy(target + done, cache_.data() + offset, static_cast<size_t>(moved));
      done += moved;
      position_ += moved;
    }
  }
  return static_cast<int>(done / static_cast<int64_t>(size));
}

int RawStreamData::seek(INT64 offset, int origin) {
  const int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? position_ : size_;
  const int64_t target = base + offset;
  if (target < 0) return -1;
  // Past the end reads give nothing, as with a file.
  position_ = std::min(target, size_);
  return 0;
}

int RawStreamData::get_char() {
  if (!Fill()) return -1;
  return cache_[static_cast<size_t>(position_++ - cache_start_)];
}

char* RawStreamData::gets(char* buffer, int capacity) {
  if (capacity <= 0) return nullptr;
  int length = 0;
  while (length < capacity - 1) {
    const int c = get_char();
    if (c < 0) break;
    buffer[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[length] = '\0';
  return length > 0 ? buffer : nullptr;
}

int RawStreamData::scanf_one(const char* format, void* value) {
  char token[kLongestToken + 1] = {};
  int length = 0;
  int c = get_char();
  while (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = get_char();
  while (c >= 0 && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != 0 && length < kLongestToken) {
    token[length++] = static_cast<char>(c);
    c = get_char();
  }
  if (length == 0) return -1;
  // LibRaw asks only for "%d" and "%f", each one whitespace-delimited number.
  char* end = nullptr;
  if (std::strcmp(format, "%d") == 0) {
    *static_cast<int*>(value) = static_cast<int>(std::strtol(token, &end, 10));
  } else if (std::strcmp(format, "%f") == 0) {
    *static_cast<float*>(value) = std::strtof(token, &end);
  } else {
    return 0;
  }
  return end == token ? 0 : 1;
}
