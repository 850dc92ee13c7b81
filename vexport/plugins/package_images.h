// SPDX-License-Identifier: GPL-3.0-or-later
// The images behind a package's packets through the bitmap library: a bitmap record's image in
// the suite's own bitmap format, a preview as a Windows bitmap file, both read and written in
// the bytes of the packet stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vexport/plugins/package_stream.h"

namespace vexport {

class KimPacketImages final : public PacketImages {
 public:
  HRESULT Save(uint64_t image, uint32_t type, std::vector<uint8_t>* bytes) override;
  HRESULT Load(const uint8_t* bytes, size_t size, uint64_t* image, size_t* consumed) override;
};

// A Windows bitmap file of the image; E_FAIL when it cannot be written.
HRESULT SaveBitmapFile(uint64_t image, std::vector<uint8_t>* bytes);

}  // namespace vexport
