// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as a tool description with each handler, through the language filter:
// no menu item may stay without a name, no provider without a name and a class id, and the
// plug-in handler must come through (a null class id is text like any other there).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kba/vector/styles/tool_descriptions.h"

namespace {

void CheckNamed(const std::vector<std::unique_ptr<KvdMenuItem>>& items, const KvdMenuItem* parent) {
  for (const auto& item : items) {
    if (item->name.empty() || item->parent != parent) std::abort();
    CheckNamed(item->children, item.get());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CParserMemory input(data, size);
  CScanMenuParserHandler menu;
  ParseDescription(&input, &menu, true, ".de");
  CheckNamed(menu.Items(), nullptr);
  CScanCmdProviderParserHandler providers;
  ParseDescription(&input, &providers, true, "");
  for (const KvdCommandProvider& provider : providers.Providers()) {
    if (provider.name.empty() || provider.clsid == CLSID{}) std::abort();
  }
  CToolPluginParserHandler plugins("ToolPlugin", [](const CLSID&) {});
  ParseDescription(&input, &plugins, false, "");
  return 0;
}
