// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers of the foreign-file previews: files closed on every path and little-endian
// fields.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct PreviewFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using PreviewFile = std::unique_ptr<std::FILE, PreviewFileCloser>;

inline PreviewFile OpenPreviewFile(const std::string& path) { return PreviewFile(std::fopen(path.c_str(), "rb")); }

inline uint16_t ReadLe16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

inline uint32_t ReadLe32(const uint8_t* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}
