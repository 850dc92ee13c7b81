// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/src/resource_module.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

#include "platform/win/errors.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"

namespace kp {

namespace {

static_assert(RT_STRING == resfile::kTypeString);

// Languages tried, in order, when a lookup names none: neutral, then US English.
constexpr WORD kPreferredLanguages[] = {0x0000, 0x0409};

// Orders entries by one field against a value of it, for searches in the sorted entry table.
template <auto Field>
struct ByField {
  bool operator()(const resfile::Entry& entry, WORD value) const { return entry.*Field < value; }
  bool operator()(WORD value, const resfile::Entry& entry) const { return value < entry.*Field; }
};

bool PayloadFits(const resfile::Entry& entry, size_t table_end, size_t file_size) {
  return entry.offset >= table_end && entry.offset <= file_size && entry.size <= file_size - entry.offset;
}

bool PayloadIsWellFormed(const resfile::Entry& entry, resfile::Bytes payload) {
  if (entry.type != resfile::kTypeString) return true;
  return entry.name != 0 && resfile::SplitStringBlock(payload).has_value();
}

}  // namespace

ModuleBytes::ModuleBytes(std::vector<std::byte> bytes) {
  auto held = std::make_shared<const std::vector<std::byte>>(std::move(bytes));
  size_ = held->size();
  data_ = std::shared_ptr<const std::byte>(held, held->data());
}

std::optional<ModuleBytes> ModuleBytes::Map(int fd, size_t size) {
  // An empty file has no pages to map (and is no module).
  if (size == 0) return ModuleBytes(std::vector<std::byte>{});
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED) return std::nullopt;
  auto unmap = [size](const std::byte* at) { munmap(const_cast<std::byte*>(at), size); };
  return ModuleBytes(std::shared_ptr<const std::byte>(static_cast<const std::byte*>(mapped), unmap), size);
}

ResourceModule::ResourceModule(ModuleBytes file, std::vector<resfile::Entry> entries)
    : file_(std::move(file)), entries_(std::move(entries)), lasting_(std::make_unique<LastingStrings>()) {}

std::optional<ResourceModule> ResourceModule::Parse(ModuleBytes file) {
  const resfile::Bytes bytes = file.view();
  const std::optional<uint32_t> count = resfile::ReadEntryCount(bytes);
  if (!count) return std::nullopt;
  const size_t table_end = resfile::kHeaderSize + size_t{*count} * resfile::kEntrySize;
  std::vector<resfile::Entry> entries;
  entries.reserve(*count);
  for (size_t i = 0; i < *count; ++i) {
    const resfile::Entry entry = resfile::ReadEntry(bytes, i);
    if (entry.reserved != 0 || !PayloadFits(entry, table_end, bytes.size())) return std::nullopt;
    if (!entries.empty() && !(resfile::EntryKey(entries.back()) < resfile::EntryKey(entry))) return std::nullopt;
    if (!PayloadIsWellFormed(entry, bytes.subspan(entry.offset, entry.size))) return std::nullopt;
    entries.push_back(entry);
  }
  return ResourceModule(std::move(file), std::move(entries));
}

ResourceModule::Lookup ResourceModule::Find(WORD type, WORD name, std::optional<WORD> language) const {
  const auto of_type = std::equal_range(entries_.begin(), entries_.end(), type, ByField<&resfile::Entry::type>{});
  if (of_type.first == of_type.second) return {{}, nullptr, ERROR_RESOURCE_TYPE_NOT_FOUND};
  const auto of_name = std::equal_range(of_type.first, of_type.second, name, ByField<&resfile::Entry::name>{});
  const auto first = of_name.first;
  const auto last = of_name.second;
  if (first == last) return {{}, nullptr, ERROR_RESOURCE_NAME_NOT_FOUND};

  auto with_language = [&](WORD wanted) {
    return std::find_if(first, last, [&](const resfile::Entry& entry) { return entry.language == wanted; });
  };
  auto chosen = last;
  if (language) {
    chosen = with_language(*language);
  } else {
    for (WORD preferred : kPreferredLanguages) {
      chosen = with_language(preferred);
      if (chosen != last) break;
    }
    if (chosen == last) chosen = first;
  }
  if (chosen == last) return {{}, nullptr, ERROR_RESOURCE_LANG_NOT_FOUND};
  return {Payload(*chosen), &*chosen, ERROR_SUCCESS};
}

bool ResourceModule::Holds(const resfile::Entry* entry) const {
  // Compared as addresses: a handle that points between two entries is not one of them.
  const auto first = reinterpret_cast<uintptr_t>(entries_.data());
  const auto address = reinterpret_cast<uintptr_t>(entry);
  if (entries_.empty() || address < first) return false;
  const uintptr_t offset = address - first;
  return offset % sizeof(resfile::Entry) == 0 && offset / sizeof(resfile::Entry) < entries_.size();
}

std::span<const std::byte> ResourceModule::Payload(const resfile::Entry& entry) const {
  return file_.view().subspan(entry.offset, entry.size);
}

std::optional<std::wstring> ResourceModule::String(UINT id, DWORD* error) const {
  *error = ERROR_RESOURCE_NAME_NOT_FOUND;
  if (id > 0xFFFF) return std::nullopt;
  const Lookup block = Find(resfile::kTypeString, resfile::StringBlockName(id), std::nullopt);
  if (block.error != ERROR_SUCCESS) {
    *error = block.error == ERROR_RESOURCE_TYPE_NOT_FOUND ? block.error : ERROR_RESOURCE_NAME_NOT_FOUND;
    return std::nullopt;
  }
  const std::optional<resfile::StringBlockPlaces> places = resfile::SplitStringBlock(block.data);
  if (!places) return std::nullopt;
  const resfile::StringPlace place = (*places)[resfile::StringSlot(id)];
  if (place.units == 0) return std::nullopt;
  std::u16string units(place.units, u'\0');
  for (size_t i = 0; i < place.units; ++i) units[i] = resfile::ReadU16(block.data, place.offset + 2 * i);
  *error = ERROR_SUCCESS;
  return Utf16ToWide(units);
}

const std::wstring* ResourceModule::LastingString(UINT id, DWORD* error) const {
  std::optional<std::wstring> text = String(id, error);
  if (!text) return nullptr;
  std::lock_guard lock(lasting_->mutex);
  return &lasting_->by_id.try_emplace(id, std::move(*text)).first->second;
}

}  // namespace kp
