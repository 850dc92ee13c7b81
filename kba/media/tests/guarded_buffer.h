// SPDX-License-Identifier: GPL-3.0-or-later
// Buffers of exactly the size a bounded function is given, on the heap, so that the
// sanitizers report any write past the end, and checks that the result is terminated.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kba_media_test {

template <typename Char>
class GuardedBuffer {
 public:
  // Filled with '#', so that a missing terminator shows.
  explicit GuardedBuffer(size_t size) : size_(size), data_(std::make_unique<Char[]>(size)) {
    std::fill_n(data_.get(), size, Char('#'));
  }

  Char* get() { return data_.get(); }
  size_t size() const { return size_; }

  // The text before the first NUL; the whole buffer (a failure) when there is none.
  std::basic_string<Char> Text() const {
    const Char* begin = data_.get();
    const Char* end = std::find(begin, begin + size_, Char(0));
    EXPECT_NE(end, begin + size_) << "no terminator within " << size_;
    return std::basic_string<Char>(begin, end);
  }

  // Everything in the buffer, NULs included.
  std::basic_string<Char> All() const { return std::basic_string<Char>(data_.get(), size_); }

  bool Untouched() const {
    return std::all_of(data_.get(), data_.get() + size_, [](Char c) { return c == Char('#'); });
  }

 private:
  size_t size_;
  std::unique_ptr<Char[]> data_;
};

// A bounded write whose result, for a large enough buffer, is `full`: for every size it must
// leave the longest prefix of `full` that fits, terminated.
template <typename Char>
struct BoundedWrite {
  const char* what;
  std::function<void(Char* buffer, size_t size)> write;
  std::basic_string<Char> full;
};

// The sizes that matter: none, only the terminator, one short, exact fit and roomy.
inline std::vector<size_t> BoundarySizes(size_t full_length) {
  return {0, 1, full_length, full_length + 1, full_length + 8};
}

// longest_prefix(full, capacity) gives the length of the prefix that fits into capacity.
template <typename Char, typename Prefix>
void ExpectPrefixAtEverySize(const BoundedWrite<Char>& c, Prefix longest_prefix) {
  for (const size_t size : BoundarySizes(c.full.size())) {
    SCOPED_TRACE(testing::Message() << c.what << ", size " << size);
    GuardedBuffer<Char> buffer(size);
    c.write(buffer.get(), size);
    if (size == 0) continue;  // nothing may be written; the sanitizers watch that
    EXPECT_EQ(buffer.Text(), c.full.substr(0, longest_prefix(c.full, size - 1)));
  }
}

// Plain characters: any prefix of up to the capacity fits.
template <typename Char>
size_t CharacterPrefix(const std::basic_string<Char>& full, size_t capacity) {
  return std::min(full.size(), capacity);
}

// UTF-8: the longest prefix of up to capacity bytes that ends between characters.
inline size_t Utf8Prefix(const std::string& full, size_t capacity) {
  size_t length = std::min(full.size(), capacity);
  while (length > 0 && length < full.size() && (static_cast<unsigned char>(full[length]) & 0xC0) == 0x80) --length;
  return length;
}

}  // namespace kba_media_test
