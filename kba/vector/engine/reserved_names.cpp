// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/engine/reserved_names.h"

#include <cstring>
#include <mutex>

#include "kba/kstring.h"

namespace {

constexpr char kReservedPrefix[] = "@#!";
// sizeof counts the terminating zero, so the length is 4 - 1 = 3.
constexpr size_t kPrefixLength = sizeof kReservedPrefix - 1;

struct ReservedName {
  const char* name;
  unsigned text_id;
  char* text;  // loaded on first request
};

// Guards the text pointers in g_names, which lookups fill in and reservedNameFreeTexts clears.
std::mutex g_lock;
ReservedName g_names[] = {
    {"@#!BASE_LAYER", 2294, nullptr},
};

// The module's text, as a block of exactly its length and terminator.
char* LoadText(unsigned id) {
  CKString text;
  text.LoadStringW(id);
  char* copy = new char[static_cast<size_t>(text.GetLength()) + 1];
  std::memcpy(copy, static_cast<const char*>(text), static_cast<size_t>(text.GetLength()) + 1);
  return copy;
}

}  // namespace

HRESULT reservedNameGetText(const char* name, const char** text) {
  if (!name || !text) return E_INVALIDARG;
  const std::lock_guard hold(g_lock);
  *text = nullptr;
  // The prefix alone is not a name: at least one character must follow it.
  if (std::strlen(name) <= kPrefixLength || std::strncmp(name, kReservedPrefix, kPrefixLength) != 0) return S_FALSE;
  for (ReservedName& entry : g_names) {
    if (std::strcmp(entry.name, name) != 0) continue;
    // Loaded while the lock is held, so two threads asking at once get the same block.
    if (!entry.text) entry.text = LoadText(entry.text_id);
    *text = entry.text;
    return S_OK;
  }
  return S_FALSE;
}

void reservedNameFreeTexts() {
  const std::lock_guard hold(g_lock);
  for (ReservedName& entry : g_names) {
    delete[] entry.text;
    // Null marks the text as not loaded; without it a later lookup would hand out the freed block.
    entry.text = nullptr;
  }
}
