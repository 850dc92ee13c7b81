// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/plugins/package_header.h"

#include <cstring>

namespace vexport {
namespace {

// Recognises a package by assembling header words byte by byte, lowest byte first, so the result
// does not depend on the machine's byte order.
uint32_t Field(const uint8_t (&header)[kPackageHeaderSize], size_t offset) {
  return uint32_t{header[offset]} | uint32_t{header[offset + 1]} << 8 | uint32_t{header[offset + 2]} << 16 |
         uint32_t{header[offset + 3]} << 24;
}

}  // namespace

bool IsPackageHeader(const uint8_t (&header)[kPackageHeaderSize]) {
  // Versions 0 and 1 both pass; the word at offset 16 is not checked.
  return Field(header, 0) == kPackageHeaderSize && Field(header, 4) == kPackageMagic &&
         Field(header, 8) == kPackageByteOrder && Field(header, 12) <= kPackageVersion &&
         Field(header, 20) == kPackageUnitsPerInch;
}

}  // namespace vexport
