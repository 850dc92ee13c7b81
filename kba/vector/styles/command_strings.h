// SPDX-License-Identifier: GPL-3.0-or-later
// Command strings of the tools menu: "Provider::Command(argument, ...);" repeated. A provider
// is chosen by the first table name that begins with the text before "::"; the command, split
// into its name and arguments, is executed by that provider's component.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kba/vector/styles/tool_descriptions.h"
#include "platform/com/unknown.h"

// A command of a string, its provider text and its command still unsplit and trimmed.
struct KvdCommandText {
  std::string provider;
  std::string command;
};

// Walks the commands of a string in order and runs each; a negative result ends the walk and
// is answered. Answers the last result, 1 when no command ran. A command without its final ";"
// is not run.
HRESULT ForEachCommand(const char* text, const std::function<HRESULT(const KvdCommandText&)>& run);

// A command split at "(" into its name and its arguments (split at ",", each trimmed). Empty
// parentheses hold no argument; a blank argument between commas stays as an empty text, so
// that later arguments keep their positions.
struct KvdSplitCommand {
  std::string name;
  std::vector<std::string> arguments;
};
KvdSplitCommand SplitCommand(const std::string& command);

// The providers known to the engine, each with its component once it was first used.
struct KvdProviderEntry {
  std::string name;
  CLSID clsid{};
  IUnknown* instance = nullptr;
};

class KvdProviderTable {
 public:
  KvdProviderTable() = default;
  explicit KvdProviderTable(const std::vector<KvdCommandProvider>& providers);
  KvdProviderTable(const KvdProviderTable&) = delete;
  KvdProviderTable& operator=(const KvdProviderTable&) = delete;
  ~KvdProviderTable();

  // The first provider whose name begins with the text, or null.
  KvdProviderEntry* Find(const std::string& text);
  // Runs a command string with the two caller values.
  HRESULT Run(const char* text, void* a, void* b);

 private:
  HRESULT RunCommand(KvdProviderEntry* entry, const std::string& command, void* a, void* b);

  std::vector<KvdProviderEntry> entries_;
};
