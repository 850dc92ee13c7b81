// SPDX-License-Identifier: GPL-3.0-or-later
// The image resources of a Photoshop resource block: each is "8BIM", a 16-bit id, a Pascal
// name padded to an even length, a 32-bit size and the data padded to an even length, all
// big-endian. JPEG APP13 segments and TIFF files carry such blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/win/types.h"

constexpr BYTE kImageResourceSignature[4] = {'8', 'B', 'I', 'M'};

struct ImageResource {
  size_t start;  // of the signature
  size_t end;    // after the padded data, at most the block's size
  uint16_t id;
  const BYTE* data;
  uint32_t size;
};

// The resource at `at`, or nothing when the bytes there are no complete resource.
std::optional<ImageResource> ImageResourceAt(const BYTE* bytes, size_t size, size_t at);
