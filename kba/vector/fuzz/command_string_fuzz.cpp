// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as a command string: every command handed on must be trimmed, hold no
// ";" and have its provider text before the first "::"; each split argument must be trimmed and
// hold no ",". Every command also goes through the engine provider's procedure call with no
// trusted folder, so its pattern is read against the arguments but nothing is ever loaded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kba/vector/styles/command_provider.h"
#include "kba/vector/styles/command_strings.h"

namespace {

bool Trimmed(const std::string& text) {
  const std::string blanks = " \t\r\n";
  return text.empty() || (blanks.find(text.front()) == std::string::npos && blanks.find(text.back()) == std::string::npos);
}

HRESULT Check(const KvdCommandText& command, CKvdCommandProvider* provider) {
  if (command.command.empty() || !Trimmed(command.command) || command.command.find(';') != std::string::npos ||
      command.provider.find("::") != std::string::npos) {
    std::abort();
  }
  const KvdSplitCommand split = SplitCommand(command.command);
  std::vector<const char*> arguments;
  for (const std::string& argument : split.arguments) {
    if (!Trimmed(argument) || argument.find(',') != std::string::npos) std::abort();
    arguments.push_back(argument.c_str());
  }
  const HRESULT result = provider->Execute("CallProc", arguments.data(), static_cast<uint32_t>(arguments.size()),
                                           nullptr, nullptr);
  if (result != E_INVALIDARG && result != E_FAIL) std::abort();
  return S_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto* provider = new CKvdCommandProvider(KvdCallProcPolicy{});
  provider->AddRef();
  ForEachCommand(text.c_str(), [&](const KvdCommandText& command) { return Check(command, provider); });
  provider->Release();
  return 0;
}
