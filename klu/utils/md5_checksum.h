// SPDX-License-Identifier: GPL-3.0-or-later
// The MD5 message digest of a memory block or of a file's contents, as 32 lowercase
// hexadecimal digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CMD5Checksum {
 public:
  CMD5Checksum();
  virtual ~CMD5Checksum() = default;

  // The digest of the file's contents; empty when the file cannot be opened or read.
  static std::wstring GetMD5(const wchar_t* path);
  // The digest of length bytes at buffer; empty for a null buffer with a length.
  static std::wstring GetMD5(const uint8_t* buffer, size_t length);

  // Adds bytes to the running digest.
  void Update(const uint8_t* bytes, size_t length);
  // Pads, appends the bit length and gives the digest text.
  std::wstring Final();

 private:
  void Transform(const uint8_t block[64]);

  uint8_t m_buffer[64];
  uint32_t m_bitCount[2];  // message length in bits, low half first
  uint32_t m_state[4];
};
