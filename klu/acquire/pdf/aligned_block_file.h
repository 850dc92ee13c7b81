// SPDX-License-Identifier: GPL-3.0-or-later
// A file read past the system cache: byte by byte through three cached 512 KB blocks, or in
// bulk at aligned offsets. Memory stays at three blocks whatever the file's size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CAlignedBlockFile {
 public:
  static constexpr int64_t kAlignment = 4096;
  static constexpr int64_t kBlockSize = 524288 / kAlignment * kAlignment;

  CAlignedBlockFile() = default;
  CAlignedBlockFile(const CAlignedBlockFile&) = delete;
  CAlignedBlockFile& operator=(const CAlignedBlockFile&) = delete;
  ~CAlignedBlockFile() { Close(); }

  // Opens the file for reading; false (and an empty file of size -1) when it cannot be opened.
  bool Open(const std::string& path);
  void Close();

  int64_t Size() const { return size_; }
  int64_t Position() const { return position_; }
  void SetPosition(int64_t position) { position_ = position; }
  bool AtEnd() const { return position_ >= size_; }

  // The byte at the position, which then advances; -1 at the end of the file.
  int ReadByte();
  // The byte at the position without advancing; -1 at the end of the file.
  int PeekByte();
  // Reads up to `count` bytes from the position into the buffer; the position advances by the
  // number of bytes delivered, which is answered.
  int64_t Read(void* buffer, int64_t count);

 private:
  struct AlignedFree {
    void operator()(uint8_t* block) const;
  };
  using AlignedBuffer = std::unique_ptr<uint8_t, AlignedFree>;
  struct Slot {
    AlignedBuffer buffer;
    int64_t block = -1, first = -1, last = -1;
  };

  static AlignedBuffer Allocate(int64_t size);
  const Slot* SlotFor(int64_t position);
  int64_t ReadAligned(uint8_t* buffer, int64_t offset, int64_t count) const;

  int fd_ = -1;
  int64_t size_ = -1, position_ = 0;
  Slot slots_[3];
  int order_[3] = {0, 1, 2};
};
