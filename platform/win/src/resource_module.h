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

class ResourceModule {
 public:
  // A module over the bytes of a file, or nothing when the file is not loadable: every size
  // and offset is checked against the file here, so no lookup can read outside it later.
  static std::optional<ResourceModule> Parse(std::vector<std::byte> file);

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
  ResourceModule(std::vector<std::byte> file, std::vector<resfile::Entry> entries);

  struct LastingStrings {
    std::mutex mutex;
    std::map<UINT, std::wstring> by_id;  // map nodes never move
  };

  std::vector<std::byte> file_;
  std::vector<resfile::Entry> entries_;  // strictly ascending by (type, name, language)
  std::unique_ptr<LastingStrings> lasting_;
};

}  // namespace kp
