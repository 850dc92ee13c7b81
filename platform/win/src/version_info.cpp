// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/version_info.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "platform/win/errors.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"

namespace {

constexpr size_t kHeader = 6;  // length, value length, kind

size_t Align4(size_t offset) { return (offset + 3) & ~size_t{3}; }

uint16_t WordAt(const std::byte* block, size_t offset) {
  return static_cast<uint16_t>(std::to_integer<unsigned>(block[offset]) |
                               std::to_integer<unsigned>(block[offset + 1]) << 8);
}

// One node of a version block, its parts as offsets from the block's start.
struct Node {
  size_t start, end;
  size_t key, key_units;
  size_t value, value_bytes;
  uint16_t value_length;
  size_t children;
};

// The node at `at`, which must lie inside [at, limit); nothing when any part runs past it.
std::optional<Node> ReadNode(const std::byte* block, size_t at, size_t limit) {
  if (at + kHeader > limit) return std::nullopt;
  const uint16_t length = WordAt(block, at);
  if (length < kHeader || at + length > limit) return std::nullopt;
  Node node{at, at + length, at + kHeader, 0, 0, 0, WordAt(block, at + 2), 0};
  size_t cursor = node.key;
  while (cursor + 2 <= node.end && WordAt(block, cursor) != 0) cursor += 2;
  if (cursor + 2 > node.end) return std::nullopt;
  node.key_units = (cursor - node.key) / 2;
  node.value = Align4(cursor + 2);
  node.value_bytes = WordAt(block, at + 4) == 1 ? size_t{node.value_length} * 2 : node.value_length;
  if (node.value_bytes > 0 && node.value + node.value_bytes > node.end) return std::nullopt;
  node.children = std::min(Align4(node.value + node.value_bytes), node.end);
  return node;
}

char32_t Folded(char32_t c) { return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c; }

bool KeyIs(const std::byte* block, const Node& node, std::wstring_view name) {
  if (node.key_units != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (Folded(WordAt(block, node.key + 2 * i)) != Folded(static_cast<char32_t>(name[i]))) return false;
  }
  return true;
}

// The child of `parent` named `name`.
std::optional<Node> FindChild(const std::byte* block, const Node& parent, std::wstring_view name) {
  for (size_t at = parent.children; at < parent.end;) {
    const std::optional<Node> child = ReadNode(block, at, parent.end);
    if (!child) return std::nullopt;
    if (KeyIs(block, *child, name)) return child;
    at = Align4(child->end);
  }
  return std::nullopt;
}

// The module's version resource, or nothing with the last error set.
std::optional<std::span<const std::byte>> VersionResource(LPCWSTR file, HMODULE& module) {
  module = file ? LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE) : nullptr;
  if (!module) return std::nullopt;
  return kp::FindResourceData(module, RT_VERSION, 1);
}

}  // namespace

extern "C" KPLATFORM_API DWORD GetFileVersionInfoSizeW(LPCWSTR file, DWORD* handle) {
  if (handle) *handle = 0;
  HMODULE module = nullptr;
  const std::optional<std::span<const std::byte>> data = VersionResource(file, module);
  const DWORD size = data ? static_cast<DWORD>(data->size()) : 0;
  const DWORD error = GetLastError();
  if (module) FreeLibrary(module);
  if (!size) SetLastError(error);
  return size;
}

extern "C" KPLATFORM_API BOOL GetFileVersionInfoW(LPCWSTR file, DWORD /*handle*/, DWORD length, LPVOID data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A copy too short for the block's own length could not be queried inside its bounds.
  if (length < 2) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  HMODULE module = nullptr;
  const std::optional<std::span<const std::byte>> resource = VersionResource(file, module);
  if (resource) {
    const size_t copied = std::min<size_t>(length, resource->size());
    std::memcpy(data, resource->data(), copied);
    // The root length never exceeds the copy (a shortened copy, or a file that claims more
    // than its resource holds), so that queries stay inside it.
    if (copied >= 2) {
      auto* bytes = static_cast<unsigned char*>(data);
      const uint16_t root = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
      const uint16_t kept = static_cast<uint16_t>(std::min<size_t>(root, copied));
      bytes[0] = static_cast<unsigned char>(kept & 0xFF);
      bytes[1] = static_cast<unsigned char>(kept >> 8);
    }
  }
  const DWORD error = GetLastError();
  if (module) FreeLibrary(module);
  if (!resource) SetLastError(error);
  return resource ? TRUE : FALSE;
}

extern "C" KPLATFORM_API BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length) {
  if (!block || !subBlock || !buffer || !length) return FALSE;
  const auto* bytes = static_cast<const std::byte*>(block);
  std::optional<Node> node = ReadNode(bytes, 0, WordAt(bytes, 0));
  std::wstring_view path(subBlock);
  while (node && !path.empty()) {
    const size_t skip = path.find_first_not_of(L'\\');
    if (skip == std::wstring_view::npos) break;
    path.remove_prefix(skip);
    const size_t end = std::min(path.find(L'\\'), path.size());
    node = FindChild(bytes, *node, path.substr(0, end));
    path.remove_prefix(end);
  }
  if (!node || node->value_bytes == 0) return FALSE;
  *buffer = const_cast<std::byte*>(bytes + node->value);
  *length = node->value_length;
  return TRUE;
}
