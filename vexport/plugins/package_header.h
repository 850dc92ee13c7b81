// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed header at the start of a package's packet stream, and the check a reader makes
// before it trusts the rest.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexport {

constexpr size_t kPackageHeaderSize = 92;
constexpr uint32_t kPackageMagic = 0xD4015ADD;
constexpr uint32_t kPackageByteOrder = 0x12345678;
constexpr uint32_t kPackageVersion = 1;
constexpr uint32_t kPackageUnitsPerInch = 25400;

// Whether the bytes begin a package this pack reads: its own size, magic, byte order, a version
// it knows and its unit.
bool IsPackageHeader(const uint8_t (&header)[kPackageHeaderSize]);

}  // namespace vexport
