// SPDX-License-Identifier: GPL-3.0-or-later
// A template kept as a ZIP archive: its members found by name (ASCII case ignored), read whole,
// and unpacked into a working folder. Archives come from outside, so unpacking refuses
// absolute names, ".." components, backslashes, links and encrypted members, writes only below
// the working folder (O_EXCL, O_NOFOLLOW), bounds what it decompresses, and fails whole, keeping
// nothing, when a member fails its check.
#pragma once

#include <cstdint>
#include <string>

// The most a whole template may unpack to, and the most a member may grow over its packed size.
constexpr uint64_t kTemplateUnpackLimit = 512ull * 1024 * 1024;
constexpr uint64_t kTemplateRatioLimit = 200;

class TemplateArchive {
 public:
  TemplateArchive() = default;
  ~TemplateArchive();
  TemplateArchive(const TemplateArchive&) = delete;
  TemplateArchive& operator=(const TemplateArchive&) = delete;

  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return zip_ != nullptr; }

  // The member's unpacked size; -1 when it is missing or its name is 256 bytes or longer.
  int64_t MemberSize(const std::string& name);
  // The whole member, at most limit bytes; false when it is missing or fails its check.
  bool ReadMember(const std::string& name, size_t limit, std::string* bytes);
  // Unpacks every member into the existing, empty folder; false (with the error) when a member
  // is refused or fails, after which the folder's content is removed again.
  bool Unpack(const std::string& folder, std::string* error);

  // Whether a member name may be unpacked: relative, with "/" only and no "." or ".." parts.
  static bool IsSafeName(const std::string& name);

 private:
  void* zip_ = nullptr;
};
