// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/memory_picture_names.h"

#include <cwctype>
#include <map>
#include <mutex>

namespace {

// Keeps one process-wide table, behind a mutex, in which lent images stand under generated names.
// Adding stores a reference of the table's own, taking makes a further one for the caller, and
// removing gives up the table's.
constexpr std::wstring_view kPrefix = L"HIMAGE:";

struct LentPictures {
  std::mutex lock;
  std::map<std::wstring, HIMAGE, std::less<>> byName;
  unsigned long long nextToken = 1;
};

LentPictures& Table() {
  static LentPictures table;
  return table;
}

}  // namespace

bool IsMemoryPictureName(std::wstring_view name) {
  if (name.size() < kPrefix.size()) return false;
  for (size_t i = 0; i < kPrefix.size(); ++i) {
    if (static_cast<wchar_t>(std::towupper(name[i])) != kPrefix[i]) return false;
  }
  return true;
}

std::wstring AddMemoryPicture(HIMAGE image) {
  if (image == 0) return {};
  LentPictures& table = Table();
  const std::lock_guard hold(table.lock);
  // The counter only grows, so a removed name is not handed out again: once "HIMAGE:1" is gone the
  // next is still "HIMAGE:2".
  std::wstring name = std::wstring(kPrefix) + std::to_wstring(table.nextToken++);
  table.byName.emplace(name, KIMCreateImageFrom(image, 1));
  return name;
}

void RemoveMemoryPicture(std::wstring_view name) {
  LentPictures& table = Table();
  HIMAGE image = 0;
  {
    const std::lock_guard hold(table.lock);
    const auto found = table.byName.find(name);
    if (found == table.byName.end()) return;
    image = found->second;
    table.byName.erase(found);
  }
  KIMDeleteImage(image);
}

HIMAGE TakeMemoryPicture(std::wstring_view name) {
  LentPictures& table = Table();
  // The lock stays held while the new reference is made; otherwise a removal could delete the
  // image between the lookup and the copy.
  const std::lock_guard hold(table.lock);
  const auto found = table.byName.find(name);
  return found == table.byName.end() ? 0 : KIMCreateImageFrom(found->second, 1);
}
