// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/gif_lzw.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <vector>

#include "kba/formats/codec_stream.h"

namespace {

// Turns GIF image data into rows of pixels and back. Decoding pulls bytes through
// GifSubBlockReader, Decoder rebuilds strings of pixels from the codes, and RowAssembler cuts
// those strings into rows for the receiver. Encoding takes rows from the provider, and Encoder
// matches strings in a hash table and packs their codes into sub-blocks. Both sides number the
// clear code 2^code_size, the end code next and table entries after that. They have to widen their
// codes at the same point of the stream, or everything after it decodes wrongly.
constexpr int kMaxCodeWidth = 12;
constexpr int kTableSize = 1 << kMaxCodeWidth;

struct Pass {
  int32_t start;
  int32_t step;
};
constexpr Pass kInterlacePasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

int32_t PassRows(const Pass& pass, int32_t height) {
  return pass.start >= height ? 0 : (height - pass.start + pass.step - 1) / pass.step;
}

// Hands out the decoded pixels row by row.
class RowAssembler {
 public:
  RowAssembler(int32_t width, int32_t height, bool interlaced, const GifRowReceiver& receiver)
      : width_(width), height_(height), interlaced_(interlaced), receiver_(receiver),
        row_(static_cast<size_t>(std::max(width, 1))) {}

  // False when the receiver asked to stop.
  bool Put(const uint8_t* pixels, int count) {
    for (int i = 0; i < count; ++i) {
      // A string can run over a row's end, so the loop goes on into the next row. Once a row
      // beyond the image has filled up, Deliver leaves filled_ at width_ and this test drops all
      // later pixels.
      if (filled_ == width_ || width_ <= 0) continue;
      row_[static_cast<size_t>(filled_++)] = pixels[i];
      if (filled_ == width_ && !Deliver()) return false;
    }
    return true;
  }

 private:
  bool Deliver() {
    if (index_ >= height_) return true;  // rows beyond the image are dropped
    const int32_t row = interlaced_ ? GifInterlacedRow(index_, height_) : index_;
    ++index_;
    filled_ = 0;
    return receiver_(row_.data(), row);
  }

  int32_t width_;
  int32_t height_;
  bool interlaced_;
  const GifRowReceiver& receiver_;
  std::vector<uint8_t> row_;
  int32_t filled_ = 0;
  int32_t index_ = 0;
};

// The code table and the string stack of one decoding.
struct DecoderTables {
  std::array<uint16_t, kTableSize> prefix;
  std::array<uint8_t, kTableSize> suffix;
  // Filled from the end downwards, because the prefix chain yields a string's last pixel first.
  std::array<uint8_t, kTableSize + 1> stack;
};

class Decoder {
 public:
  Decoder(GifSubBlockReader& source, int code_size, DecoderTables& tables)
      : source_(source), code_size_(code_size), clear_(1 << code_size), tables_(tables) {
    for (int i = 0; i < clear_; ++i) tables_.suffix[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    Reset();
  }

  // The order matters: Expand sets first_, AddEntry joins it to previous_, and only then does
  // previous_ move on to the current code.
  WORD Run(RowAssembler& rows) {
    for (;;) {
      int code = 0;
      if (!NextCode(code)) return kGifLzwBadData;
      if (code == clear_) {
        Reset();
        continue;
      }
      if (code == clear_ + 1) return kGifLzwDone;
      const int length = Expand(code);
      if (length < 0) return kGifLzwBadData;
      if (!rows.Put(tables_.stack.data() + (kTableSize + 1 - length), length)) return kGifLzwStopped;
      AddEntry();
      previous_ = code;
    }
  }

 private:
  void Reset() {
    width_ = code_size_ + 1;
    next_ = clear_ + 2;
    previous_ = -1;
  }

  // Codes lie least significant bit first and may straddle bytes and sub-blocks. At most 11 bits
  // are left when a byte is added, so bits_ holds no more than 19 of its 32.
  bool NextCode(int& code) {
    while (bit_count_ < width_) {
      uint8_t byte = 0;
      if (!source_.NextByte(byte)) return false;
      bits_ |= static_cast<uint32_t>(byte) << bit_count_;
      bit_count_ += 8;
    }
    code = static_cast<int>(bits_ & ((1u << width_) - 1));
    bits_ >>= width_;
    bit_count_ -= width_;
    return true;
  }

  // Writes the string of `code` to the end of the stack and answers its length, or -1 for a
  // code the table does not hold yet.
  int Expand(int code) {
    if (code > next_ || (code == next_ && previous_ < 0)) return -1;
    size_t top = tables_.stack.size();
    int current = code;
    // A code may name the entry that this very step will add: the previous string plus its own
    // first pixel. With code size 2, the codes 4, 1, 6 clear the table, give pixel 1, then find 6
    // equal to next_ and give 1, 1.
    if (code == next_) {
      tables_.stack[--top] = first_;
      current = previous_;
    }
    while (current >= clear_) {
      tables_.stack[--top] = tables_.suffix[static_cast<size_t>(current)];
      current = tables_.prefix[static_cast<size_t>(current)];
    }
    tables_.stack[--top] = static_cast<uint8_t>(current);
    first_ = static_cast<uint8_t>(current);
    return static_cast<int>(tables_.stack.size() - top);
  }

  void AddEntry() {
    // The first code after a clear has no previous string and adds nothing. A full table stays as
    // it is until the next clear, with codes still 12 bits wide.
    if (previous_ < 0 || next_ >= kTableSize) return;
    tables_.prefix[static_cast<size_t>(next_)] = static_cast<uint16_t>(previous_);
    tables_.suffix[static_cast<size_t>(next_)] = first_;
    ++next_;
    if (next_ == 1 << width_ && width_ < kMaxCodeWidth) ++width_;
  }

  GifSubBlockReader& source_;
  int code_size_;
  int clear_;
  DecoderTables& tables_;
  int width_ = 0;
  int next_ = 0;
  int previous_ = -1;
  uint8_t first_ = 0;
  uint32_t bits_ = 0;
  int bit_count_ = 0;
};

// Hash table size of the encoder, a prime above the 4096 codes.
constexpr int kHashSize = 5021;

struct HashEntry {
  int16_t code;
  uint16_t prefix;
  uint8_t pixel;
};

class Encoder {
 public:
  Encoder(CodecStream& target, int code_size) : target_(target), code_size_(code_size), clear_(1 << code_size) {
    ResetTable();
  }

  void Start() { Put(clear_); }

  void Add(uint8_t pixel) {
    if (prefix_ < 0) {
      prefix_ = pixel;
      return;
    }
    int index = ((pixel << 4) ^ prefix_) % kHashSize;
    // The table size is prime, so any step reaches every slot, and the table is cleared before it
    // fills, so the search ends. From index 100 the step 4921 leads to 200, then 300. Index 0 gets
    // step 1, as 5021 would return to the same slot.
    const int step = index == 0 ? 1 : kHashSize - index;
    while (table_[static_cast<size_t>(index)].code >= 0) {
      const HashEntry& entry = table_[static_cast<size_t>(index)];
      if (entry.prefix == prefix_ && entry.pixel == pixel) {
        prefix_ = entry.code;
        return;
      }
      index -= step;
      if (index < 0) index += kHashSize;
    }
    table_[static_cast<size_t>(index)] = HashEntry{static_cast<int16_t>(next_), static_cast<uint16_t>(prefix_), pixel};
    Put(prefix_);
    // Tested before next_ grows, because the decoder's table is one entry behind. With code size
    // 2, the third code after a clear is written while next_ is 8; it still has 3 bits and the
    // fourth has 4.
    if (next_ >= 1 << width_) ++width_;
    ++next_;
    // The clear code goes out at the old width, before ResetTable narrows it. Clearing at 4095
    // also keeps width_ from passing 12 bits.
    if (next_ >= kTableSize - 1) {
      Put(clear_);
      ResetTable();
    }
    prefix_ = pixel;
  }

  void Finish() {
    if (prefix_ >= 0) {
      Put(prefix_);
      // The decoder adds one more entry for this code unless it is the first after a clear;
      // its next code then comes one bit wider when that entry fills the current width.
      if (next_ > clear_ + 2 && next_ == 1 << width_ && width_ < kMaxCodeWidth) ++width_;
    }
    Put(clear_ + 1);
    // 13 leftover bits make 2 bytes. With none left no sub-block is written, since a length of 0
    // means the terminator.
    const int tail = (bit_count_ + 7) / 8;
    if (tail > 0) WriteSubBlock(tail);
    const uint8_t terminator = 0;
    target_.Write(&terminator, 1);
  }

 private:
  void ResetTable() {
    table_.fill(HashEntry{-1, 0, 0});
    width_ = code_size_ + 1;
    next_ = clear_ + 2;
  }

  void Put(int code) {
    // Goes bit by bit so that a code can begin in one sub-block and end in the next.
    for (int bit = 0; bit < width_; ++bit) {
      if (code >> bit & 1) buffer_[static_cast<size_t>(bit_count_ / 8)] |= static_cast<uint8_t>(1 << (bit_count_ % 8));
      ++bit_count_;
      if (bit_count_ == 254 * 8) {
        WriteSubBlock(254);
        bit_count_ = 0;
      }
    }
  }

  void WriteSubBlock(int length) {
    const uint8_t size = static_cast<uint8_t>(length);
    target_.Write(&size, 1);
    target_.Write(buffer_.data(), length);
    buffer_.fill(0);
  }

  CodecStream& target_;
  int code_size_;
  int clear_;
  std::array<HashEntry, kHashSize> table_{};
  std::array<uint8_t, 256> buffer_{};
  int bit_count_ = 0;
  int width_ = 0;
  int next_ = 0;
  int prefix_ = -1;
};

}  // namespace

bool GifSubBlockReader::LoadSubBlock() {
  uint8_t length = 0;
  if (stream_.read(&stream_, &length, 1) != 1) {
    ended_ = true;
    return false;
  }
  if (length == 0) {
    terminated_ = true;
    return false;
  }
  length_ = stream_.read(&stream_, buffer_, length);
  position_ = 0;
  // A sub-block cut short still serves the bytes it has; ended_ then prevents another load.
  if (length_ != length) ended_ = true;
  return length_ > 0;
}

bool GifSubBlockReader::NextByte(uint8_t& byte) {
  if (position_ >= length_) {
    if (terminated_ || ended_ || !LoadSubBlock()) return false;
  }
  byte = buffer_[position_++];
  return true;
}

bool GifSubBlockReader::NextSubBlock(const uint8_t*& data, int& length) {
  if (position_ >= length_) {
    if (terminated_ || ended_ || !LoadSubBlock()) return false;
  }
  data = buffer_ + position_;
  length = length_ - position_;
  position_ = length_;
  return true;
}

bool GifSubBlockReader::SkipToTerminator() {
  position_ = length_;
  while (!terminated_ && !ended_) LoadSubBlock();
  // Drops what the last load brought in, so that NextByte gives nothing after a sub-block cut
  // short.
  position_ = length_;
  return terminated_;
}

// Takes `index` down pass by pass. At height 10 the first passes hold 2, 1 and 2 rows, so index 4
// becomes 4 - 2 - 1 = 1 in the third pass, which is row 2 + 1 * 4 = 6.
int32_t GifInterlacedRow(int32_t index, int32_t height) {
  for (const Pass& pass : kInterlacePasses) {
    const int32_t rows = PassRows(pass, height);
    if (index < rows) return pass.start + index * pass.step;
    index -= rows;
  }
  return height;
}

WORD GifDecodeLZW(GifSubBlockReader& source, int code_size, int32_t width, int32_t height, bool interlaced,
                  const GifRowReceiver& receiver) {
  if (code_size < 2 || code_size > 8) return kGifLzwBadData;
  const std::unique_ptr<DecoderTables> tables(new (std::nothrow) DecoderTables);
  if (!tables) return kGifLzwNoMemory;
  RowAssembler rows(width, height, interlaced, receiver);
  Decoder decoder(source, code_size, *tables);
  return decoder.Run(rows);
}

WORD GifEncodeLZW(CodecStream& target, int code_size, int32_t width, int32_t height, bool interlaced,
                  const GifRowProvider& provider) {
  const uint8_t size_byte = static_cast<uint8_t>(code_size);
  target.Write(&size_byte, 1);
  const auto encoder = std::make_unique<Encoder>(target, code_size);
  encoder->Start();
  std::vector<uint8_t> row(static_cast<size_t>(std::max(width, 1)));
  for (int32_t index = 0; index < height; ++index) {
    const int32_t row_from_top = interlaced ? GifInterlacedRow(index, height) : index;
    if (!provider(row.data(), row_from_top)) return kGifLzwStopped;
    for (int32_t x = 0; x < width; ++x) encoder->Add(row[static_cast<size_t>(x)]);
  }
  // An image without pixels still gets a clear and an end code: at code size 2 these are 4 and 5
  // in 3 bits each, packed into one byte as 4 + 5 * 8 = 44.
  encoder->Finish();
  return kGifLzwDone;
}
