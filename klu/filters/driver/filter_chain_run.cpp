// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/driver/filter_chain_run.h"

#include <cwctype>
#include <memory>
#include <sstream>

#include "klu/filters/filter_queue.h"
#include "klu/filters/filter_registry.h"

namespace {

// Empty parts in the middle are kept, but a separator at the very end adds none: "A||B|" gives
// "A", "" and "B", and an empty text gives no parts.
std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
  std::vector<std::wstring> parts;
  std::wstring part;
  std::wistringstream stream(text);
  while (std::getline(stream, part, separator)) parts.push_back(part);
  return parts;
}

// A lone sign is not a number, so "-" ends up as a string setting.
bool IsInteger(const std::wstring& value) {
  if (value.empty()) return false;
  size_t i = value[0] == L'-' || value[0] == L'+' ? 1 : 0;
  if (i == value.size()) return false;
  for (; i < value.size(); ++i)
    if (!std::iswdigit(value[i])) return false;
  return true;
}

// The whole value has to be consumed by the conversion: "1.5" passes, while "1.5.2" and "1e5" (no
// point) stay strings.
bool IsFloat(const std::wstring& value) {
  if (value.find(L'.') == std::wstring::npos) return false;
  wchar_t* end = nullptr;
  std::wcstod(value.c_str(), &end);
  return end != nullptr && *end == L'\0';
}

// Sets one name=value of the element at the chain position; false for a malformed setting.
bool ApplySetting(CFilterQueue& queue, int index, const std::wstring& setting) {
  // Only the first "=" separates, so a value may contain more of them; an empty value is set as a
  // string.
  const size_t equals = setting.find(L'=');
  if (equals == std::wstring::npos || equals == 0) return false;
  const std::wstring name = setting.substr(0, equals), value = setting.substr(equals + 1);
  if (IsInteger(value)) return queue.SetIntParam(index, name.c_str(), std::stoi(value)) != 0;
  if (IsFloat(value)) return queue.SetFloatParam(index, name.c_str(), std::stof(value)) != 0;
  return queue.SetStringParam(index, name.c_str(), value.c_str()) != 0;
}

// The match is exact, case included; -1 means that no row has this UID.
int RowOf(const std::wstring& uid) {
  for (int row = 0; row < kFilterRegistryRows; ++row) {
    if (uid == GetFilterRegistryEntry(row)->uid) return row;
  }
  return -1;
}

}  // namespace

bool LoadChainText(CFilterQueue& queue, const std::wstring& text) {
  queue.ClearChain();
  bool valid = true;
  for (const std::wstring& element : Split(text, L'|')) {
    // Words are split at white space, so a value can hold neither a blank nor the "|" that ends
    // its element.
    std::wistringstream words(element);
    std::wstring uid, setting;
    // A blank element, as in "Size | | Format", is skipped and does not make the chain invalid.
    if (!(words >> uid)) continue;
    // The settings of a refused element are skipped with it; otherwise they would be applied to
    // the element before it.
    if (queue.AddElement(RowOf(uid), -1) == 0) {
      valid = false;
      continue;
    }
    // The new element is the last in the chain. In the loop below ApplySetting stands before "&&
    // valid", so the remaining settings are still applied after one has failed.
    const int index = queue.GetCount() - 1;
    while (words >> setting) valid = ApplySetting(queue, index, setting) && valid;
  }
  return valid;
}

FilterRunResult RunChainOverFiles(CFilterQueue& queue, const std::vector<std::wstring>& files) {
  FilterRunResult run;
  FilterFileList list;
  for (const std::wstring& path : files) {
    auto file = std::make_unique<CFilterFileObject>();
    file->InitFromFile(path.c_str(), nullptr);
    list.push_back(std::move(file));
  }
  queue.SetFileList(&list);
  queue.StartWorker(nullptr, nullptr);
  queue.CollectOverwriteMode();
  // Index 0 is the current file throughout, because removing it moves the next one up. One result
  // is pushed per file, in the order of the input, and main pairs results and paths by index.
  while (!list.empty()) {
    queue.SelectFile(0);
    run.saveResults.push_back(queue.SaveCurrent());
    queue.AdvanceCounters();
    queue.RemoveFile(0);
  }
  queue.StopWorker();
  run.pendingMovesCommitted = queue.CommitPendingMoves();
  // The list is local, so the queue must let go of it before the return.
  queue.SetFileList(nullptr);
  return run;
}
