// SPDX-License-Identifier: GPL-3.0-or-later
// The packet stream of a vector package: the 92-byte header, a table of page sizes and one
// stored transport record per packet. The writer takes run-time records and stores them; the
// reader walks the packets back into run-time records, trusting no size it reads.
//
// Image data behind a packet (a bitmap record's picture, a preview record's bitmap) goes
// through the caller's `PacketImages`. Without one, the writer refuses a record holding an
// image and the reader a packet announcing one, both with E_NOTIMPL; an image field that no
// image behind the packet backs is cleared, so that no field from a file is ever passed on as
// a handle.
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

// Header flag: the objects keep their own placement.
constexpr uint32_t kPackageOwnPlacement = 8;

// Record types that carry an image behind their packet.
constexpr uint32_t kBitmapRecordType = 14;
constexpr uint32_t kPreviewRecordType = 30;

// The images behind packets, read and written in the bytes of the packet stream.
class PacketImages {
 public:
  // Appends the record's image to `bytes`: a bitmap record's image in the suite's own bitmap
  // format, a preview as a Windows bitmap file. E_FAIL when it cannot be written.
  virtual HRESULT Save(uint64_t image, uint32_t type, std::vector<uint8_t>* bytes) = 0;
  // The image at the start of `bytes` (of `size`) and the bytes it took; E_FAIL when none loads.
  virtual HRESULT Load(const uint8_t* bytes, size_t size, uint64_t* image, size_t* consumed) = 0;

 protected:
  ~PacketImages() = default;
};

// The image handle of a run-time record that carries one behind its packet, else 0.
uint64_t RecordImage(const uint8_t* record, size_t size);

class PackageStreamWriter {
 public:
  explicit PackageStreamWriter(std::vector<PackagePage> pages);

  // S_OK when the record became a packet; S_FALSE when it has no stored form; E_NOTIMPL for a
  // record holding an image without `images`, E_FAIL when a bitmap's image cannot be written (a
  // preview that cannot be written leaves the preview offset 0).
  HRESULT PutRecord(uint8_t* record, size_t size, PacketImages* images = nullptr);
  // The header's option word and flags, written at Finish.
  void SetOptionValue(uint32_t value);
  void SetFlags(uint32_t flags);
  uint32_t Flags() const;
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
  // packet without a run-time form; E_NOTIMPL for a packet announcing image data without
  // `images`, E_FAIL when that image does not load. An image loaded is the caller's, its handle
  // in the record's image field.
  HRESULT Next(RunTimeRecord* record, PacketImages* images = nullptr);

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
