// SPDX-License-Identifier: GPL-3.0-or-later
// LibRaw's view of a tagSTREAMCB stream: the bytes from the stream's position at creation to
// its end, read through a window cache so that LibRaw's byte-by-byte decoders do not call the
// stream for every byte.
#pragma once

#include <libraw/libraw.h>

#include <cstdint>
#include <vector>

#include "kba/kim_streams.h"

class RawStreamData : public LibRaw_abstract_datastream {
 public:
  // The data start at `start` and have `size` bytes (a stream position cannot pass 2 GiB).
  RawStreamData(tagSTREAMCB& stream, int64_t start, int64_t size);

  int valid() override { return 1; }
  int read(void* buffer, size_t size, size_t count) override;
  int seek(INT64 offset, int origin) override;
  INT64 tell() override { return position_; }
  INT64 size() override { return size_; }
  int get_char() override;
  char* gets(char* buffer, int capacity) override;
  int scanf_one(const char* format, void* value) override;
  int eof() override { return position_ >= size_; }
  void* make_jas_stream() override { return nullptr; }

 private:
  // Makes the cache hold the byte at position_; false at the end or on a read failure.
  bool Fill();
  // Reads straight from the stream at position_ into the buffer; bytes read.
  int64_t ReadDirect(uint8_t* buffer, int64_t count);

  tagSTREAMCB& stream_;
  int64_t start_;
  int64_t size_;
  int64_t position_ = 0;
  std::vector<uint8_t> cache_;
  int64_t cache_start_ = 0;
  int64_t cache_length_ = 0;
};
