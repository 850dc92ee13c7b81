// SPDX-License-Identifier: GPL-3.0-or-later
// A loaded resource module: the checked bytes of one resource container file and lookups in it.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/win/src/resource_format.h"
#include "platform/win/types.h"

namespace kp {

// The bytes of a resource container file: a read-only private mapping of the file, whose pages
// are read when a lookup first touches them, or bytes held in memory.
class ModuleBytes {
 public:
  ModuleBytes(std::vector<std::byte> bytes);  // NOLINT: converts bytes made in memory
  // The first `size` bytes of the open file `fd`; nothing (with errno) when they cannot be mapped.
  static std::optional<ModuleBytes> Map(int fd, size_t size);

  std::span<const std::byte> view() const { return {data_.get(), size_}; }

 private:
  ModuleBytes(std::shared_ptr<const std::byte> data, size_t size) : data_(std::move(data)), size_(size) {}

  std::shared_ptr<const std::byte> data_;
  size_t size_ = 0;
};

class ResourceModule {
 public:
  // A module over the bytes of a file, or nothing when the file is not loadable: every size
  // and offset is checked against the file here, so no lookup can read outside it later.
  static std::optional<ResourceModule> Parse(ModuleBytes file);

  // The bytes of one resource and its entry; on failure empty data, no entry and the Windows
  // error value.
  struct Lookup {
    std::span<const std::byte> data;
    const resfile::Entry* entry = nullptr;
    DWORD error = 0;
  };
  Lookup Find(WORD type, WORD name, std::optional<WORD> language) const;

  // Whether `entry` is one of this module's entries (an address that Find handed out).
  bool Holds(const resfile::Entry* entry) const;

  // The bytes of one of this module's entries.
  std::span<const std::byte> Payload(const resfile::Entry& entry) const;

  // String `id` of the string tables; nothing (with the error) for a missing or empty string.
  std::optional<std::wstring> String(UINT id, DWORD* error) const;

  // A terminated copy of string `id` that lives as long as this module; null when missing.
  const std::wstring* LastingString(UINT id, DWORD* error) const;

 private:
  ResourceModule(ModuleBytes file, std::vector<resfile::Entry> entries);

  struct LastingStrings {
    std::mutex mutex;
    std::map<UINT, std::wstring> by_id;  // map nodes never move
  };

  ModuleBytes file_;
  std::vector<resfile::Entry> entries_;  // strictly ascending by (type, name, language)
  std::unique_ptr<LastingStrings> lasting_;
};

}  // namespace kp
