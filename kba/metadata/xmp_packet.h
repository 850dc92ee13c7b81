// SPDX-License-Identifier: GPL-3.0-or-later
// An XMP packet as a file held it, parsed on first use.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win/types.h"

struct _Xmp;

struct KimXMPData {
  KimXMPData() = default;
  KimXMPData(const KimXMPData& other);
  KimXMPData& operator=(const KimXMPData& other);
  ~KimXMPData();

  // A new packet keeping a copy of `length` bytes; null when memory fails or the length is
  // negative.
  static std::unique_ptr<KimXMPData> Create(const BYTE* bytes, int32_t length);

  // Makes sure the parsed tree exists (parsing the bytes, or starting an empty tree when they
  // do not parse); a TIFF orientation property in it is set to 1. False when memory fails.
  bool Parse();
  // The serialised packet: 1 with its bytes; 0 and no bytes when it is longer than `limit` or
  // cannot be serialised. A packet never parsed answers its own bytes.
  int Serialize(std::vector<BYTE>& bytes, uint32_t limit) const;

  std::vector<BYTE> packet;  // the bytes as the file held them

 private:
  struct TreeDeleter {
    void operator()(_Xmp* tree) const;
  };
  std::unique_ptr<_Xmp, TreeDeleter> tree_;
};

using CXMPPacket = KimXMPData;
