// SPDX-License-Identifier: GPL-3.0-or-later
// The resources of a Windows PE file (PE32 or PE32+), read from its bytes without loading or
// running anything, and the filter properties of a plug-in's PiPL resource. Every offset and
// length is checked against the file, so damaged or hostile files give no resources or fewer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A resource type or name: an integer id, or a string (UTF-16 in the file; characters beyond
// ASCII become '?').
struct PeResourceKey {
  bool isId = true;
  uint16_t id = 0;
  std::string text;

  bool operator==(const PeResourceKey&) const = default;
};

struct PeResource {
  PeResourceKey type;
  PeResourceKey name;
  uint16_t language = 0;
  uint32_t fileOffset = 0;          // of its data in the file
  std::span<const uint8_t> data;  // within the file's bytes
};

// The resources of the file in the order of its resource directory (named entries first, each
// level sorted as stored), or none when the bytes are not a PE file. A file without resources
// gives an empty list.
std::optional<std::vector<PeResource>> ReadPeResources(std::span<const uint8_t> file);

// The resources of a native plug-in module (a 64-bit little-endian ELF file) from its section
// ".pipl": entries of an 8-byte type (zero-padded), a 32-bit id below 0x10000, a 32-bit length
// and the data padded to 4 bytes. None when the bytes are not such a file or it has no section;
// an entry that runs past the section ends the list.
std::optional<std::vector<PeResource>> ReadElfResources(std::span<const uint8_t> file);

// Whether the bytes begin as an ELF file does.
bool IsElfFile(std::span<const uint8_t> file);

// What a filter's PiPL resource declares. The strings are empty when their property is missing.
struct PiPLFilter {
  std::string category;    // 'catg'
  std::string name;        // 'name'
  std::string entryPoint;  // 'wx86': the exported function to call
  bool sixteenBit = false;  // 'enbl' mentions "RGB48Mode"
  std::span<const uint8_t> categoryData, nameData;  // the properties' data, within the resource
};

// The properties of a PiPL resource: a 2-byte prefix, a 32-bit version and count, then the
// properties (vendor, key, id, length, data padded to 4 bytes). None when the header does not
// fit; properties that run past the resource end the walk.
std::optional<PiPLFilter> ReadPiPLFilter(std::span<const uint8_t> resource);
