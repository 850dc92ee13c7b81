// SPDX-License-Identifier: GPL-3.0-or-later
// The packet stream of a vector package: the 92-byte header, a table of page sizes and one
// stored transport record per packet. The writer takes run-time records and stores them; the
// reader walks the packets back into run-time records, trusting no size it reads.
//
// Image data behind a packet (a bitmap record's picture, a preview record's bitmap) is not
// carried by these two yet: the writer refuses a record holding an image, the reader a packet
// announcing one, both with E_NOTIMPL, so that no image field is ever passed on unbacked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/com/hresult.h"
#include "vexport/plugins/package_header.h"

namespace vexport {

struct PackagePage {
  uint32_t width = 0;
  uint32_t height = 0;
};

// Header flag: the document has several pages (set on every written package).
constexpr uint32_t kPackageMultiPage = 4;

class PackageStreamWriter {
 public:
  explicit PackageStreamWriter(std::vector<PackagePage> pages);

  // S_OK when the record became a packet; S_FALSE when it has no stored form; E_NOTIMPL for a
  // record holding an image.
  HRESULT PutRecord(uint8_t* record, size_t size);
  // The finished stream: header with its packet count and length, page table, packets.
  std::vector<uint8_t> Finish();

 private:
  std::vector<uint8_t> bytes_;
  uint32_t packets_ = 0;
};

// A run-time record read from a packet, freed with the reader's conversion.
using RunTimeRecord = std::vector<uint8_t>;

class PackageStreamReader {
 public:
  // E_FAIL when the header fails its checks or the page table or first packet lie outside the
  // bytes. The bytes must outlive the reader.
  HRESULT Open(const uint8_t* bytes, size_t size);

  uint32_t Flags() const { return flags_; }
  uint32_t PacketCount() const { return packet_count_; }
  const std::vector<PackagePage>& Pages() const { return pages_; }

  // The next packet as a run-time record: S_OK; S_FALSE after the last packet; E_FAIL for a
  // packet whose size is below a stored header or reaches past the stream; E_OUTOFMEMORY for a
  // packet without a run-time form; E_NOTIMPL for a packet announcing image data.
  HRESULT Next(RunTimeRecord* record);

 private:
  const uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
  size_t position_ = 0;
  uint32_t flags_ = 0;
  uint32_t packet_count_ = 0;
  uint32_t packets_read_ = 0;
  std::vector<PackagePage> pages_;
  std::vector<uint8_t> packet_;  // the packet being read, its buffer kept from packet to packet
};

}  // namespace vexport
