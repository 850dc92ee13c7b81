// SPDX-License-Identifier: GPL-3.0-or-later
// Resolving links: symbolic links, and ".lnk" files written by other systems, read for their
// relative path (kept beside the link) or else a local path that names a file here.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "kba/media/util.h"
#include "kba/media_util.h"
#include "kba/shell_links.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kHeaderSize = 0x4C;
constexpr size_t kLargestLinkFile = 1 << 20;
constexpr uint32_t kHasTargetList = 0x1;
constexpr uint32_t kHasLinkInfo = 0x2;
constexpr uint32_t kHasName = 0x4;
constexpr uint32_t kHasRelativePath = 0x8;
constexpr uint32_t kIsUnicode = 0x80;
constexpr uint32_t kLocalBasePath = 0x1;

// Bounded little-endian reads over the link file's bytes.
class Reader {
 public:
  explicit Reader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::optional<uint32_t> U32(size_t at) const {
    if (at + 4 > bytes_.size()) return std::nullopt;
    return bytes_[at] | bytes_[at + 1] << 8 | bytes_[at + 2] << 16 | static_cast<uint32_t>(bytes_[at + 3]) << 24;
  }
  std::optional<uint16_t> U16(size_t at) const {
    if (at + 2 > bytes_.size()) return std::nullopt;
    return static_cast<uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
  }
  // A text of `count` characters at `at`: UTF-16 or bytes.
  std::optional<std::wstring> Text(size_t at, size_t count, bool wide) const {
    const size_t unit = wide ? 2 : 1;
    if (at > bytes_.size() || count > (bytes_.size() - at) / unit) return std::nullopt;
    std::wstring text;
    for (size_t i = 0; i < count; ++i) {
      text += static_cast<wchar_t>(wide ? *U16(at + 2 * i) : bytes_[at + i]);
    }
    return text;
  }
  // A zero-terminated byte text at `at`, inside `end`.
  std::optional<std::wstring> Terminated(size_t at, size_t end) const {
    std::string text;
    for (size_t i = at; i < std::min(end, bytes_.size()); ++i) {
      if (bytes_[i] == 0) return kp::Utf8ToWide(text);
      text += static_cast<char>(bytes_[i]);
    }
    return std::nullopt;
  }

 private:
  std::vector<uint8_t> bytes_;
};

std::optional<std::vector<uint8_t>> ReadSmallFile(const fs::path& path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  if (error || size > kLargestLinkFile) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
  return bytes;
}

std::wstring Slashes(std::wstring path) {
  for (wchar_t& c : path) {
    if (c == L'\\') c = L'/';
  }
  return path;
}

// The target a ".lnk" file names, or nothing.
std::optional<fs::path> LinkFileTarget(const fs::path& link) {
  const auto bytes = ReadSmallFile(link);
  if (!bytes) return std::nullopt;
  const Reader reader(*bytes);
  if (reader.U32(0) != kHeaderSize) return std::nullopt;
  const uint32_t flags = reader.U32(0x14).value_or(0);
  size_t at = kHeaderSize;
  if (flags & kHasTargetList) at += 2 + reader.U16(at).value_or(0);
  std::optional<std::wstring> local;
  if (flags & kHasLinkInfo) {
    const auto size = reader.U32(at);
    const auto infoFlags = reader.U32(at + 8);
    const auto baseOffset = reader.U32(at + 16);
    if (!size || !infoFlags || !baseOffset) return std::nullopt;
    if ((*infoFlags & kLocalBasePath) && *baseOffset < *size) local = reader.Terminated(at + *baseOffset, at + *size);
    at += *size;
  }
  const bool wide = (flags & kIsUnicode) != 0;
  if (flags & kHasName) {
    const auto count = reader.U16(at);
    if (!count) return std::nullopt;
    at += 2 + *count * (wide ? 2u : 1u);
  }
  if (flags & kHasRelativePath) {
    const auto count = reader.U16(at);
    const auto relative = count ? reader.Text(at + 2, *count, wide) : std::nullopt;
    if (relative) return (link.parent_path() / Slashes(*relative)).lexically_normal();
  }
  if (local && !local->empty() && local->front() == L'/') return fs::path(*local);
  return std::nullopt;
}

}  // namespace

extern "C" KBA_API BOOL KdaFolderResolveLinkW(HWND, wchar_t* path) {
  if (!path || !path[0]) return FALSE;
  const fs::path link(kp::WideToUtf8(path));
  std::error_code error;
  std::optional<fs::path> target;
  if (fs::is_symlink(link, error)) {
    const fs::path stored = fs::read_symlink(link, error);
    if (!error) target = stored.is_absolute() ? stored : (link.parent_path() / stored).lexically_normal();
  } else if (KdaUtilEndsWithNoCase(path, L".lnk") && fs::is_regular_file(link, error)) {
    target = LinkFileTarget(link);
  }
  if (!target) return FALSE;
  const std::wstring wide = kp::Utf8ToWide(target->string());
  if (wide.size() >= MAX_PATH) return FALSE;
  KdaUtilWcsCopyN(path, wide.c_str(), MAX_PATH);
  return TRUE;
}
