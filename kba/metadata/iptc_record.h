// SPDX-License-Identifier: GPL-3.0-or-later
// The IPTC record of an image: the IPTC-IIM datasets in stored order, each kept byte for byte,
// and the other image resources of the Photoshop segment it came from, which are written back
// unchanged beside it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win/types.h"

// One IPTC-IIM dataset: record number, dataset number and its data.
struct IPTCDataSet {
  BYTE record = 0;
  BYTE dataset = 0;
  std::vector<BYTE> data;
};

class PhotoInfo {
 public:
  std::vector<IPTCDataSet> datasets;
  // Image resources (signature to padded data) other than the IPTC one, in stored order.
  std::vector<BYTE> other_resources;

  // The IPTC-IIM block alone (`bare`) or wrapped as an image resource of id 0x0404; false
  // when there is no dataset or memory fails.
  bool Serialize(std::vector<BYTE>& bytes, bool bare) const;
  // The data of a JPEG APP13 segment: "Photoshop 3.0", a zero byte and the image resources;
  // false when there is no dataset, the data pass the 65533 bytes of a segment or memory fails.
  bool BuildJpegSegment(std::vector<BYTE>& segment) const;
};

// A new record from an IPTC-IIM block; null when the data are missing, 4 bytes or shorter, or
// hold no dataset.
std::unique_ptr<PhotoInfo> IPTCParseBlock(const BYTE* bytes, uint32_t size);
// 1 when a saved APP13 segment is longer than 13 bytes and begins with "Photoshop 3.0" and a
// zero byte, else 0.
int KimJpegIsPhotoshopSegment(const BYTE* data, uint32_t length);
// A new record from the image resources of a Photoshop APP13 segment, or null.
std::unique_ptr<PhotoInfo> KimIPTCFromPhotoshopSegment(const BYTE* data, uint32_t length);
