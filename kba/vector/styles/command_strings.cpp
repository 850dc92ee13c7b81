// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/styles/command_strings.h"

#include <cstring>

#include "kba/components.h"
#include "kba/tools_menu.h"
#include "platform/com/com.h"

namespace {

constexpr char kBlanks[] = " \t\r\n";

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

HRESULT ForEachCommand(const char* text, const std::function<HRESULT(const KvdCommandText&)>& run) {
  const std::string copy(text);
  HRESULT result = S_FALSE;
  size_t at = copy.find_first_not_of(kBlanks);
  while (at != std::string::npos) {
    const size_t separator = copy.find("::", at);
    if (separator == std::string::npos) break;
    const size_t end = copy.find(';', separator + 2);
    if (end == std::string::npos) break;
    const KvdCommandText command{copy.substr(at, separator - at), Trimmed(copy.substr(separator + 2, end - separator - 2))};
    if (!command.command.empty()) {
      const HRESULT ran = run(command);
      if (FAILED(ran)) return ran;
      result = ran;
    }
    at = copy.find_first_not_of(kBlanks, end + 1);
  }
  return result;
}

KvdSplitCommand SplitCommand(const std::string& command) {
  const size_t open = command.find('(');
  KvdSplitCommand split{Trimmed(command.substr(0, open)), {}};
  if (open == std::string::npos) return split;
  const size_t close = command.find(')', open + 1);
  const std::string list = command.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  if (Trimmed(list).empty()) return split;
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(',', start);
    split.arguments.push_back(Trimmed(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return split;
}

KvdProviderTable::KvdProviderTable(const std::vector<KvdCommandProvider>& providers) {
  for (const KvdCommandProvider& provider : providers) entries_.push_back({provider.name, provider.clsid, nullptr});
}

KvdProviderTable::~KvdProviderTable() {
  for (KvdProviderEntry& entry : entries_) {
    if (entry.instance) entry.instance->Release();
  }
}

KvdProviderEntry* KvdProviderTable::Find(const std::string& text) {
  for (KvdProviderEntry& entry : entries_) {
    if (entry.name.compare(0, text.size(), text) == 0) return &entry;
  }
  return nullptr;
}

HRESULT KvdProviderTable::Run(const char* text, void* a, void* b) {
  // A command whose provider is unknown is skipped and leaves the last result as it was.
  HRESULT last = S_FALSE;
  const HRESULT walked = ForEachCommand(text, [&](const KvdCommandText& command) -> HRESULT {
    KvdProviderEntry* entry = Find(command.provider);
    if (!entry) return S_OK;
    last = RunCommand(entry, command.command, a, b);
    return last;
  });
  return FAILED(walked) ? walked : last;
}

HRESULT KvdProviderTable::RunCommand(KvdProviderEntry* entry, const std::string& command, void* a, void* b) {
  if (!entry->instance) {
    void* made = nullptr;
    const HRESULT created = KgiCreateInstance(entry->clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &made);
    if (FAILED(created)) return created;
    entry->instance = static_cast<IUnknown*>(made);
  }
  void* provider = nullptr;
  if (FAILED(entry->instance->QueryInterface(IID_IKvdCommandProvider, &provider))) return E_FAIL;
  const KvdSplitCommand split = SplitCommand(command);
  std::vector<const char*> arguments;
  for (const std::string& argument : split.arguments) arguments.push_back(argument.c_str());
  const HRESULT result = static_cast<IKvdCommandProvider*>(provider)->Execute(
      split.name.c_str(), arguments.data(), static_cast<uint32_t>(arguments.size()), a, b);
  static_cast<IKvdCommandProvider*>(provider)->Release();
  return result;
}
