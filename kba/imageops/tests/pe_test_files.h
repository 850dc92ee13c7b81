// SPDX-License-Identifier: GPL-3.0-or-later
// Small PE files with chosen resources and PiPL resources, written by the tests themselves.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kba/imageops/filters/pe_resources.h"

namespace pe_test_files {

// A resource of a written file.
struct Entry {
  PeResourceKey type, name;
  uint16_t language;
  std::vector<uint8_t> data;
};

inline PeResourceKey Id(uint16_t id) { return {true, id, {}}; }
inline PeResourceKey Text(const std::string& text) { return {false, 0, text}; }

inline void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = v & 0xFF, b[at + 1] = (v >> 8) & 0xFF;
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { Put16(b, at, v & 0xFFFF), Put16(b, at + 2, v >> 16); }

// Keys in the order a resource directory keeps them: named entries first (by text), then ids.
inline bool KeyBefore(const PeResourceKey& a, const PeResourceKey& b) {
  if (a.isId != b.isId) return !a.isId;
  return a.isId ? a.id < b.id : a.text < b.text;
}

// The resource section (placed at `base`) of the entries: root, type, name and language
// directories in turn, then data entries, strings and data.
inline std::vector<uint8_t> ResourceSection(std::vector<Entry> entries, uint32_t base) {
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (!(a.type == b.type)) return KeyBefore(a.type, b.type);
    if (!(a.name == b.name)) return KeyBefore(a.name, b.name);
    return a.language < b.language;
  });
  // Directory nodes laid out breadth first: each holds its children's keys.
  struct Node {
    std::vector<std::pair<PeResourceKey, int>> children;  // key, node or (at the last level) entry
    uint32_t offset = 0;
  };
  std::vector<Node> nodes(1);
  std::map<std::pair<int, std::string>, int> made;
  const auto keyText = [](const PeResourceKey& k) { return k.isId ? std::to_string(k.id) : "$" + k.text; };
  std::vector<std::vector<int>> levels{{0}, {}, {}};
  for (size_t e = 0; e < entries.size(); ++e) {
    int parent = 0;
    const PeResourceKey keys[2] = {entries[e].type, entries[e].name};
    for (int level = 0; level < 2; ++level) {
      const auto id = std::make_pair(parent, keyText(keys[level]));
      if (!made.count(id)) {
        made[id] = static_cast<int>(nodes.size());
        nodes[parent].children.push_back({keys[level], static_cast<int>(nodes.size())});
        nodes.emplace_back();
        levels[level + 1].push_back(made[id]);
      }
      parent = made[id];
    }
    nodes[parent].children.push_back({Id(entries[e].language), -1 - static_cast<int>(e)});
  }
  uint32_t at = 0;
  for (const auto& level : levels) {
    for (const int n : level) nodes[n].offset = at, at += 16 + 8 * static_cast<uint32_t>(nodes[n].children.size());
  }
  const uint32_t dataEntries = at;
  at += 16 * static_cast<uint32_t>(entries.size());
  std::map<std::string, uint32_t> strings;
  std::vector<uint8_t> b(at);
  for (const auto& node : nodes) {
    for (const auto& [key, child] : node.children) {
      if (!key.isId && !strings.count(key.text)) {
        strings[key.text] = at;
        Put16(b, at, static_cast<uint32_t>(key.text.size()));
        for (size_t i = 0; i < key.text.size(); ++i) Put16(b, at + 2 + 2 * i, static_cast<uint8_t>(key.text[i]));
        at += 2 + 2 * static_cast<uint32_t>(key.text.size());
      }
    }
  }
  at = (at + 3) & ~3u;
  for (size_t n = 0; n < nodes.size(); ++n) {
    const Node& node = nodes[n];
    uint32_t namedCount = 0;
    for (const auto& child : node.children) namedCount += !child.first.isId;
    Put16(b, node.offset + 12, namedCount);
    Put16(b, node.offset + 14, static_cast<uint32_t>(node.children.size()) - namedCount);
    for (size_t i = 0; i < node.children.size(); ++i) {
      const auto& [key, child] = node.children[i];
      const uint32_t entry = node.offset + 16 + 8 * static_cast<uint32_t>(i);
      Put32(b, entry, key.isId ? key.id : 0x80000000u | strings[key.text]);
      Put32(b, entry + 4, child >= 0 ? 0x80000000u | nodes[child].offset : dataEntries + 16 * (-1 - child));
    }
  }
  for (size_t e = 0; e < entries.size(); ++e) {
    b.resize(at);
    b.insert(b.end(), entries[e].data.begin(), entries[e].data.end());
    Put32(b, dataEntries + 16 * e, base + at);
    Put32(b, dataEntries + 16 * e + 4, static_cast<uint32_t>(entries[e].data.size()));
    at = (static_cast<uint32_t>(b.size()) + 3) & ~3u;
  }
  return b;
}

// A PE32 (or PE32+) file with one section, ".rsrc", holding the resources.
inline std::vector<uint8_t> PeFile(const std::vector<Entry>& entries, bool plus = false) {
  constexpr uint32_t kRva = 0x1000, kRaw = 0x200;
  const std::vector<uint8_t> section = ResourceSection(entries, kRva);
  const uint32_t rawSize = (static_cast<uint32_t>(section.size()) + 0x1FF) & ~0x1FFu;
  std::vector<uint8_t> b(kRaw);
  Put16(b, 0, 0x5A4D);
  Put32(b, 0x3C, 0x40);
  Put32(b, 0x40, 0x4550);
  const size_t coff = 0x44, optional = coff + 20;
  const uint32_t optionalSize = plus ? 240 : 224;
  Put16(b, coff, plus ? 0x8664 : 0x14C);
  Put16(b, coff + 2, 1);
  Put16(b, coff + 16, optionalSize);
  Put16(b, coff + 18, 0x2102);  // executable, DLL, 32-bit machine
  Put16(b, optional, plus ? 0x20B : 0x10B);
  Put32(b, optional + 32, 0x1000);  // section alignment
  Put32(b, optional + 36, 0x200);   // file alignment
  Put32(b, optional + 56, kRva + ((rawSize + 0xFFF) & ~0xFFFu));  // size of image
  Put32(b, optional + 60, kRaw);    // size of headers
  const size_t directories = optional + (plus ? 112 : 96);
  Put32(b, directories - 4, 16);
  Put32(b, directories + 16, kRva);
  Put32(b, directories + 20, static_cast<uint32_t>(section.size()));
  const size_t header = optional + optionalSize;
  std::memcpy(b.data() + header, ".rsrc", 5);
  Put32(b, header + 8, static_cast<uint32_t>(section.size()));
  Put32(b, header + 12, kRva);
  Put32(b, header + 16, rawSize);
  Put32(b, header + 20, kRaw);
  Put32(b, header + 36, 0x40000040);  // initialised data, readable
  b.insert(b.end(), section.begin(), section.end());
  b.resize(kRaw + rawSize);
  return b;
}

// A PiPL resource: the 2-byte prefix, version 0, the count, then each property with its key
// stored as a little-endian 32-bit number.
inline std::vector<uint8_t> PiPL(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& properties) {
  std::vector<uint8_t> b(10);
  Put16(b, 0, 1);
  Put32(b, 6, static_cast<uint32_t>(properties.size()));
  for (const auto& [key, value] : properties) {
    const size_t at = b.size();
    b.resize(at + 16);
    const std::string vendor = "8BIM";
    for (int i = 0; i < 4; ++i) b[at + i] = vendor[3 - i], b[at + 4 + i] = key[3 - i];
    Put32(b, at + 12, static_cast<uint32_t>(value.size()));
    b.insert(b.end(), value.begin(), value.end());
    b.resize(at + 16 + ((value.size() + 3) & ~size_t{3}));
  }
  return b;
}

inline std::vector<uint8_t> Pascal(const std::string& s) {
  std::vector<uint8_t> v{static_cast<uint8_t>(s.size())};
  v.insert(v.end(), s.begin(), s.end());
  return v;
}
inline std::vector<uint8_t> Chars(const std::string& s) { return {s.begin(), s.end() + 0}; }

}  // namespace pe_test_files
