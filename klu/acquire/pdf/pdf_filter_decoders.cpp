// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/pdf/pdf_filter_decoders.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Decodes ASCII base-85, LZW, Flate and PNG or TIFF prediction piece by piece. A Decode call reads
// from the input window, writes to the output window and moves both cursors past what it used.
// Unfinished groups, codes, strings and rows stay in members, so a stream can be cut between calls
// and must be fed to the same object in order. The returned status tells why the call stopped, for
// instance for lack of input or of room.
bool IsWhite(uint8_t c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
size_t Room(const PDFFilterWindow& window) { return static_cast<size_t>(window.end - window.cursor); }

}  // namespace

// ---- ASCII base-85 ----

int CPDFFilterDecoder_A85::Flush(PDFFilterWindow& output) {
  if (digits_ == 1) return kPDFFilterMalformed;
  if (digits_ == 0) return kPDFFilterEndOfData;
  // Checked before anything changes, so the caller can make room and call again with the group
  // intact.
  if (Room(output) < static_cast<size_t>(digits_ - 1)) return kPDFFilterOutputFull;
  uint64_t value = value_;
  // A short group of n digits gives n - 1 bytes and is filled up with the highest digit, 84. "5l"
  // has the digits 20 and 75, which make 1775 and after three fills 1090685999; its top byte is
  // 0x41.
  for (int i = digits_; i < 5; ++i) value = value * 85 + 84;
  if (value > 0xFFFFFFFFu) return kPDFFilterMalformed;
  for (int i = 0; i < digits_ - 1; ++i) *output.cursor++ = static_cast<uint8_t>(value >> (24 - 8 * i));
  digits_ = 0;
  value_ = 0;
  return kPDFFilterEndOfData;
}

int CPDFFilterDecoder_A85::Decode(PDFFilterWindow& input, PDFFilterWindow& output, bool final) {
  if (input.cursor == input.end) return final ? Flush(output) : kPDFFilterEndOfData;
  // Unless the call is final, a group and the end marker split over two calls are left whole
  // for the next call.
  uint8_t* limit = input.end;
  if (!final) {
    // The last 7 bytes are held back unless they contain the end marker. With 100 bytes waiting
    // the loop stops at 93; with 7 or fewer nothing is used until more arrive or the call is
    // final.
    limit = std::max(input.cursor, input.end - 7);
    uint8_t* tilde = static_cast<uint8_t*>(std::memchr(limit, '~', static_cast<size_t>(input.end - limit)));
    if (tilde && std::memchr(tilde, '>', static_cast<size_t>(input.end - tilde))) limit = input.end;
  }
  while (input.cursor < limit) {
    const uint8_t c = *input.cursor;
    if (IsWhite(c)) {
      ++input.cursor;
    } else if (c >= '!' && c <= 'u') {
      // Five digits reach 4437053124, more than 32 bits hold, so the sum is made in 64 bits and
      // checked. Four digits stay below 52200625 and fit value_.
      const uint64_t value = uint64_t{value_} * 85 + (c - 33);
      if (digits_ == 4) {
        // The fifth digit is not consumed yet, so the next call repeats this step with the same
        // state.
        if (Room(output) < 4) return kPDFFilterOutputFull;
        if (value > 0xFFFFFFFFu) return kPDFFilterMalformed;
        for (int i = 0; i < 4; ++i) *output.cursor++ = static_cast<uint8_t>(value >> (24 - 8 * i));
        digits_ = 0;
        value_ = 0;
      } else {
        value_ = static_cast<uint32_t>(value);
        ++digits_;
      }
      ++input.cursor;
    } else if (c == 'z') {
      // 'z' stands for four zero bytes as a whole group and is not allowed inside another one.
      if (digits_ != 0) return kPDFFilterMalformed;
      if (Room(output) < 4) return kPDFFilterOutputFull;
      std::memset(output.cursor, 0, 4);
      output.cursor += 4;
      ++input.cursor;
    } else if (c == '~') {
      uint8_t* next = input.cursor + 1;
      while (next < input.end && (*next == '\r' || *next == '\n')) ++next;
      // The cursor stays on '~', so the next call sees both halves of the marker together.
      if (next == input.end) return final ? kPDFFilterMalformed : kPDFFilterNeedInput;
      if (*next != '>') {
        ++input.cursor;
        return kPDFFilterNeedInput;
      }
      const int status = Flush(output);
      // Whatever follows the end marker in this window is discarded. If Flush lacked room, the
      // cursor stays on '~' and the marker is read again.
      if (status == kPDFFilterEndOfData) input.cursor = input.end;
      return status;
    } else {
      return kPDFFilterMalformed;
    }
  }
  if (final && input.cursor == input.end) return Flush(output);
  return kPDFFilterNeedInput;
}

// ---- LZW ----

// EarlyChange is 0 or 1; other values count as 1, the default.
CPDFFilterDecoder_LZW::CPDFFilterDecoder_LZW(int earlyChange) : earlyChange_(earlyChange == 0 ? 0 : 1) {
  // An entry holds the last byte of its string, a length and the code of the string before that
  // byte. Prefix 257 marks the start of a string; as the end-of-data code it cannot name one.
  for (int i = 0; i < 256; ++i) table_[i] = Entry{static_cast<uint8_t>(i), 1, 257};
  Reset();
}

void CPDFFilterDecoder_LZW::Reset() {
  // Old entries need no clearing: a code above nextFree_ is refused, and the slots are filled
  // again in order. With previous_ at -1 the first code after a reset defines no entry.
  nextFree_ = 258;
  width_ = 9;
  previous_ = -1;
}

// Writes as much of the current string as fits; true when nothing is left, also for an empty one.
// Decode calls it before taking another code, because DecodeCode overwrites pending_.
bool CPDFFilterDecoder_LZW::WritePending(PDFFilterWindow& output) {
  const size_t count = std::min(Room(output), static_cast<size_t>(pendingLength_ - pendingWritten_));
  std::memcpy(output.cursor, pending_.data() + pendingWritten_, count);
  output.cursor += count;
  pendingWritten_ += static_cast<int>(count);
  return pendingWritten_ == pendingLength_;
}

// Puts the string of the code into the pending buffer and extends the table; the status of a
// code that the table cannot take.
int CPDFFilterDecoder_LZW::DecodeCode(int code) {
  if (code > nextFree_ || (code == nextFree_ && previous_ < 0)) return kPDFFilterMalformed;
  if (nextFree_ == 4096 && previous_ >= 0) return kPDFFilterMalformed;
  if (previous_ >= 0) {
    // The first byte of the current string: for the code being defined, that of the previous one.
    int root = code == nextFree_ ? previous_ : code;
    while (table_[root].prefix != 257) root = table_[root].prefix;
    // The stored length stops at 255 to fit its byte. This does not shorten the output, which is
    // counted along the chain below.
    const int length = std::min(255, (table_[previous_].length == 255 ? 255 : table_[previous_].length) + 1);
    // The new string is the previous one plus the first byte of the current one. It must exist
    // before the output is built, as the code may name it: 65 followed by 258 defines 258 as "AA"
    // and writes it.
    table_[nextFree_] = Entry{table_[root].last, static_cast<uint8_t>(length), static_cast<uint16_t>(previous_)};
    ++nextFree_;
    // With earlyChange_ 1 the codes grow from 9 to 10 bits when nextFree_ reaches 511, with 0 at
    // 512. They stop growing at 12 bits.
    if (nextFree_ == (1 << width_) - earlyChange_ && nextFree_ < 4095 && width_ < 12) ++width_;
  }
  int length = 0;
  for (int at = code; at != 257 && length < 4097; at = table_[at].prefix) ++length;
  int index = length;
  // The chain leads from the last byte to the first, so the buffer is filled from the back.
  for (int at = code; at != 257 && index > 0; at = table_[at].prefix) pending_[--index] = table_[at].last;
  pendingLength_ = length;
  pendingWritten_ = 0;
  previous_ = code;
  return kPDFFilterNeedInput;
}

int CPDFFilterDecoder_LZW::Decode(PDFFilterWindow& input, PDFFilterWindow& output, bool) {
  for (;;) {
    if (!WritePending(output)) return kPDFFilterOutputFull;
    if (ended_) return kPDFFilterEndOfData;
    while (bitCount_ < width_) {
      if (input.cursor == input.end) return kPDFFilterNeedInput;
      // Codes are packed from the highest bit down and may cross bytes: 80 10 40 gives 256, then
      // 65, and leaves six bits for the next code. These bits survive a return for more input.
      bits_ = (bits_ << 8) | *input.cursor++;
      bitCount_ += 8;
    }
    const int code = static_cast<int>((bits_ >> (bitCount_ - width_)) & ((1u << width_) - 1));
    bitCount_ -= width_;
    bits_ &= (1u << bitCount_) - 1;
    if (code == 256) {
      Reset();
      continue;
    }
    if (code == 257) {
      ended_ = true;
      return kPDFFilterEndOfData;
    }
    const int status = DecodeCode(code);
    if (status != kPDFFilterNeedInput) return status;
  }
}

// ---- Flate ----

CPDFFilterDecoder_ZIP::CPDFFilterDecoder_ZIP() { open_ = inflateInit(&stream_) == Z_OK; }

CPDFFilterDecoder_ZIP::~CPDFFilterDecoder_ZIP() {
  // Decode clears open_ when it ends the stream itself, so the zlib state is released once.
  if (open_) inflateEnd(&stream_);
}

int CPDFFilterDecoder_ZIP::Decode(PDFFilterWindow& input, PDFFilterWindow& output, bool final) {
  if (!open_) return Z_STREAM_END;
  stream_.next_in = input.cursor;
  // zlib counts in uInt, which can be narrower than size_t. The cursors move only by what inflate
  // used, so a larger window is finished by later calls.
  stream_.avail_in = static_cast<uInt>(std::min<size_t>(Room(input), 0x40000000));
  stream_.next_out = output.cursor;
  stream_.avail_out = static_cast<uInt>(std::min<size_t>(Room(output), 0x40000000));
  const int result = inflate(&stream_, final ? Z_FINISH : Z_NO_FLUSH);
  input.cursor = stream_.next_in;
  output.cursor = stream_.next_out;
  // The stream ends at its end or at an error, never while output is still held back.
  if (result == Z_STREAM_END || (result < 0 && result != Z_BUF_ERROR)) {
    inflateEnd(&stream_);
    open_ = false;
  }
  // Z_BUF_ERROR means that no progress was possible with these windows, not that the data is bad.
  // The stream stays open and the caller gets a positive status.
  return result == Z_BUF_ERROR ? 5 : result;
}

// ---- Predictors ----

CPDFFilterDecoder_Predictor::CPDFFilterDecoder_Predictor(int predictor, int columns, int colors, int bitsPerComponent)
    : png_(predictor >= 10 && predictor <= 15), tiff_(predictor == 2), colors_(std::max(colors, 1)), expectType_(png_) {
  const int64_t bits = int64_t{columns} * colors * bitsPerComponent;
  if (columns <= 0 || colors <= 0 || bitsPerComponent <= 0 || bits / 8 >= kMaxRowLength) {
    // Without a usable row length both modes are switched off, and Decode copies the bytes
    // unchanged.
    png_ = tiff_ = expectType_ = false;
    return;
  }
  // Rows fill whole bytes: 10 columns of one 1-bit color take 2 bytes.
  rowLength_ = static_cast<size_t>((bits + 7) / 8);
  if (png_ || tiff_) {
    row_.assign(rowLength_, 0);
    // The row above the first one counts as zeros.
    previous_.assign(rowLength_, 0);
  }
}

uint8_t CPDFFilterDecoder_Predictor::DecodeByte(uint8_t raw) const {
  const size_t at = received_;
  const int left = at >= static_cast<size_t>(colors_) ? row_[at - colors_] : 0;
  const int up = previous_[at];
  const int upperLeft = at >= static_cast<size_t>(colors_) ? previous_[at - colors_] : 0;
  // TIFF prediction adds the left neighbour throughout, as PNG row type 1 does. Sums wrap at 256:
  // 250 + 10 gives 4.
  switch (tiff_ ? 1 : rowType_) {
    case 0:
      return raw;
    case 1:
      return static_cast<uint8_t>(raw + left);
    case 2:
      return static_cast<uint8_t>(raw + up);
    case 3:
      return static_cast<uint8_t>(raw + (left + up) / 2);
    case 4: {
      const int p = left + up - upperLeft;
      const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upperLeft);
      // Takes the neighbour nearest to p, with ties going to left, then up. Left 10, up 20 and
      // upper left 12 give p = 18 and distances 8, 2 and 6, so up is added.
      return static_cast<uint8_t>(raw + (pa <= pb && pa <= pc ? left : pb <= pc ? up : upperLeft));
    }
    default:
      return 0;
  }
}

int CPDFFilterDecoder_Predictor::Decode(PDFFilterWindow& input, PDFFilterWindow& output, bool) {
  if (input.cursor == input.end || output.cursor == output.end) return kPDFFilterNothingToDo;
  if (!png_ && !tiff_) {
    // No rule for this predictor (or no usable row): the bytes pass unchanged.
    const size_t count = std::min(Room(input), Room(output));
    std::memcpy(output.cursor, input.cursor, count);
    input.cursor += count;
    output.cursor += count;
    return input.cursor == input.end ? kPDFFilterNeedInput : kPDFFilterOutputFull;
  }
  while (input.cursor < input.end) {
    if (expectType_) {
      // In PNG mode the type byte before each row chooses the rule, whichever predictor from 10 to
      // 15 was given. It produces no output.
      rowType_ = *input.cursor++;
      expectType_ = false;
      continue;
    }
    if (output.cursor == output.end) return kPDFFilterOutputFull;
    const uint8_t decoded = DecodeByte(*input.cursor++);
    // DecodeByte finds its neighbours through received_, so the position may advance only after it
    // has run.
    row_[received_++] = decoded;
    *output.cursor++ = decoded;
    if (received_ == rowLength_) {
      // The finished row becomes the row above. The old bytes now in row_ do no harm, as
      // DecodeByte reads it only below received_.
      previous_.swap(row_);
      received_ = 0;
      expectType_ = png_;
    }
  }
  return kPDFFilterNeedInput;
}
