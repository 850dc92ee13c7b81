// SPDX-License-Identifier: GPL-3.0-or-later
// The checksum line that closes settings and preset files: "\r\n;CRC32:" and eight lower-case
// hexadecimal digits and "\r\n" in UTF-16LE (38 bytes), after the last byte of the file. The
// checksum is the common CRC-32 (the one of zip files) over every byte before the line. It
// catches accidental damage only: anyone can write a matching line.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

class CFileCrc32 {
 public:
  // The size of the checksum line in bytes.
  static constexpr int kLineBytes = 38;

  // Sets the line template.
  CFileCrc32();

  // 1 with the stored value when the file ends with a checksum line; 1 with 0xFFFFFFFF when its
  // last 38 bytes hold "CRC32:" but not as a whole line (a damaged line); 0 when it has none (or
  // cannot be read, or is shorter than the line).
  int ReadStoredCrc(const wchar_t* fileName, uint32_t* value) const;
  // The checksum of the file's bytes without its checksum line; 0xFFFFFFFF when the file
  // cannot be read.
  uint32_t ComputeFileCrc(const wchar_t* fileName) const;
  // TRUE when the file has a checksum line whose value differs from its bytes'.
  BOOL IsDamaged(const wchar_t* fileName) const;

  // The checksum of a block, continuing from `crc` (0 for the first block).
  uint32_t Update(uint32_t crc, const void* data, size_t size) const;

  const wchar_t* LineTemplate() const { return lineTemplate; }

 private:
  const wchar_t* lineTemplate;
};

// Computes the checksum of a freshly written file and appends its checksum line; writes
// nothing when the file cannot be opened for writing.
void AppendCrc32Line(const CFileCrc32& crc, const wchar_t* fileName);
