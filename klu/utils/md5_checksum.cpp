// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/md5_checksum.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "klu/utils/byte_order.h"
#include "platform/win/text.h"

namespace {

// Computes a digest over bytes that may arrive in pieces of any size. Update counts the bits,
// passes whole 64-byte blocks to Transform and holds a remainder in m_buffer; Final pads through
// Update itself and then prints m_state. Both GetMD5 functions run one fresh object, over a memory
// block or over a file read piece by piece. Final does not reset the object, so one object serves
// one message.
constexpr uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must lie between 1 and 31, since a shift by 32 is undefined for a 32-bit value; kShifts stays
// within 4 to 23.
constexpr uint32_t Rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// unique_ptr calls this for a non-null pointer only, so fclose never receives the null of a failed
// open.
struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

CMD5Checksum::CMD5Checksum()
    : m_buffer{}, m_bitCount{0, 0}, m_state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

void CMD5Checksum::Transform(const uint8_t block[64]) {
  uint32_t x[16];
  // The words are read low byte first whatever the machine's own order: the bytes 01 02 03 04 give
  // 0x04030201.
  for (int i = 0; i < 16; ++i) x[i] = LoadLE32(block + 4 * i);
  uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
  // Unrolled, every step's function, word and shift become constants.
#pragma GCC unroll 64
  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    uint32_t f;
    int g;
    switch (round) {
      case 0: f = (b & c) | (~b & d), g = i; break;
      case 1: f = (d & b) | (~d & c), g = (5 * i + 1) % 16; break;
      case 2: f = b ^ c ^ d, g = (3 * i + 5) % 16; break;
      default: f = c ^ (b | ~d), g = (7 * i) % 16; break;
    }
    // The new value needs the old a, b, c and d, so it is computed before they move along by one
    // place.
    const uint32_t next = b + Rotate(a + f + kSines[i] + x[g], kShifts[round][i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  m_state[0] += a;
  m_state[1] += b;
  m_state[2] += c;
  m_state[3] += d;
}

void CMD5Checksum::Update(const uint8_t* bytes, size_t length) {
  // The low half is enough here, because a block of 512 bits divides 2^32. 80 bits give 10 bytes
  // waiting in m_buffer.
  size_t used = (m_bitCount[0] >> 3) & 0x3F;
  // The sum is made in 64 bits so that a carry reaches the high half: 0xFFFFFFF8 bits plus one
  // byte leaves 0 low and 1 high.
  const uint64_t bits = (static_cast<uint64_t>(m_bitCount[1]) << 32 | m_bitCount[0]) + (static_cast<uint64_t>(length) << 3);
  m_bitCount[0] = static_cast<uint32_t>(bits);
  m_bitCount[1] = static_cast<uint32_t>(bits >> 32);
  if (used) {
    // With 60 bytes waiting and 10 arriving, 4 complete the block for Transform and the other 6 go
    // to the start of m_buffer below.
    const size_t take = std::min(length, 64 - used);
    std::memcpy(m_buffer + used, bytes, take);
    bytes += take;
    length -= take;
    used += take;
    if (used < 64) return;
    Transform(m_buffer);
  }
  for (; length >= 64; bytes += 64, length -= 64) Transform(bytes);
  if (length) std::memcpy(m_buffer, bytes, length);
}

std::wstring CMD5Checksum::Final() {
  uint8_t length[8];
  // The length is saved before padding, because the Update calls below add the padding to
  // m_bitCount as well.
  for (int i = 0; i < 4; ++i) {
    length[i] = static_cast<uint8_t>(m_bitCount[0] >> (8 * i));
    length[4 + i] = static_cast<uint8_t>(m_bitCount[1] >> (8 * i));
  }
  const size_t used = (m_bitCount[0] >> 3) & 0x3F;
  static constexpr uint8_t kPadding[64] = {0x80};
  // Padding ends at byte 56 of a block, leaving 8 for the length. 55 waiting bytes take 1 byte of
  // padding; 56 take 64, the whole table, and spill into a further block.
  Update(kPadding, used < 56 ? 56 - used : 120 - used);
  Update(length, 8);
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring text;
  for (const uint32_t word : m_state) {
    for (int i = 0; i < 4; ++i) {
      // Each word is printed low byte first, so 0x67452301 would read "01234567".
      const uint8_t byte = static_cast<uint8_t>(word >> (8 * i));
      text += kDigits[byte >> 4];
      text += kDigits[byte & 0xF];
    }
  }
  return text;
}

std::wstring CMD5Checksum::GetMD5(const uint8_t* buffer, size_t length) {
  if (!buffer && length) return std::wstring();
  CMD5Checksum digest;
  if (length) digest.Update(buffer, length);
  return digest.Final();
}

std::wstring CMD5Checksum::GetMD5(const wchar_t* path) {
  if (!path) return std::wstring();
  const std::unique_ptr<FILE, FileCloser> file(std::fopen(kp::WideToUtf8(path).c_str(), "rbe"));
  if (!file) return std::wstring();
  CMD5Checksum digest;
  uint8_t block[1024];
  size_t read;
  while ((read = std::fread(block, 1, sizeof block, file.get())) > 0) digest.Update(block, read);
  // fread returns 0 at the end and on an error alike, so the loop's end alone does not prove that
  // the whole file was read.
  if (std::ferror(file.get())) return std::wstring();  // a folder or a failing disk is no digest
  return digest.Final();
}
