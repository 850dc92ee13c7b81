// SPDX-License-Identifier: GPL-3.0-or-later
// The device description every draw context is made with and the geometry's output reads.
#pragma once

#include <cstdint>

#include "kba/orv_device_type.h"

// Output kinds (the low byte of the kind word). The outline output draws the Windows metafile
// without paths and the enhanced metafile point by point.
enum OutputKind : uint32_t {
  kOutputWindow = 1,
  kOutputBitmap = 2,
  kOutputPostScript = 3,
  kOutputNoPaths = 4,
  kOutputPointByPoint = 5,
  kOutputExport = 7
};

// Kinds of drawing (the low 4 bits of the quality word).
enum DeviceKind : uint32_t {
  kDeviceOutlineOnly = 1,
  kDeviceSimplified = 2,
  kDeviceFiftySteps = 3,
  kDeviceNoClipNeeded = 6
};

// Capabilities in the kind word.
constexpr uint32_t kDeviceGeometricPens = 0x100;  // wide GDI pens allowed for output kinds 4 and 5
constexpr uint32_t kDeviceTakesPaths = 0x800;
