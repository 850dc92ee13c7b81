// SPDX-License-Identifier: GPL-3.0-or-later
// Resource texts of any length: loaded into a buffer of 256 characters, and again into one 256
// larger while the text filled its buffer, up to 16384 characters.
#pragma once

#include <cstring>
#include <memory>

constexpr int kKvdTextBufferStep = 256;
constexpr int kKvdTextBufferMost = 0x4000;

// `load(buffer, size)` writes at most size - 1 characters and a terminating zero and answers
// the characters written. A new text, or null when it is missing or does not fit the largest
// buffer.
template <typename Char, typename Load>
Char* KvdLoadGrowing(Load load) {
  for (int size = kKvdTextBufferStep; size <= kKvdTextBufferMost; size += kKvdTextBufferStep) {
    std::unique_ptr<Char[]> buffer(new Char[static_cast<size_t>(size)]());
    const int length = load(buffer.get(), size);
    if (length <= 0) return nullptr;
    if (length < size - 1) return buffer.release();
  }
  return nullptr;
}
