// SPDX-License-Identifier: GPL-3.0-or-later
// Stored chains are the user's data: arbitrary registry contents under a chain's key must load
// into a chain (or the default one) without fault, and the chain must store and load again.
// Input lines: "<subkey>\t<value name>\t<type s|d|b>\t<data>"; anything else is skipped.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/filter_registry.h"
#include "platform/win/text.h"

namespace {

constexpr const wchar_t* kKey = L"Fuzz\\Chain";

void Store(const std::string& line) {
  std::istringstream fields(line);
  std::string subkey, name, type, data;
  if (!std::getline(fields, subkey, '\t') || !std::getline(fields, name, '\t') || !std::getline(fields, type, '\t'))
    return;
  std::getline(fields, data);
  const std::wstring key = std::wstring(kKey) + L"\\" + kp::Utf8ToWide(subkey);
  const std::wstring value = kp::Utf8ToWide(name);
  if (type == "d") {
    KbaSaveRegIntW(key.c_str(), value.c_str(), static_cast<int>(std::strtol(data.c_str(), nullptr, 10)), 0);
  } else if (type == "b") {
    KbaSaveRegBYTEArrayW(key.c_str(), value.c_str(), reinterpret_cast<const BYTE*>(data.data()),
                         static_cast<DWORD>(data.size()), 0);
  } else {
    KbaSaveRegStringW(key.c_str(), value.c_str(), kp::Utf8ToWide(data).c_str(), 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoChainFuzz");
    return true;
  }();
  (void)started;
  KbaDeleteRegKeyRecursiveW(L"Fuzz", 0);
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string line; std::getline(lines, line);) Store(line);
  CFilterQueue queue;
  queue.LoadChain(kKey, 0);
  // A load that gives nothing falls back to the default chain of one Color element.
  static const bool colourExists = std::unique_ptr<CFilterBaseClass>(CreateFilterElement(nullptr, L"Color")) != nullptr;
  if (colourExists && queue.GetCount() == 0) std::abort();
  for (int i = 0; i < queue.GetCount(); ++i) {
    tagKbaFormatInfo info{};
    queue.GetElement(i)->GetOutputFormat(&info);
    std::wstring name = L"/photos/IMG_0001.JPG";
    queue.GetElement(i)->MakeOutputName(name.c_str(), &name);
  }
  queue.SaveChain(L"Fuzz\\Again");
  CFilterQueue again;
  again.LoadChain(L"Fuzz\\Again", 0);
  if (again.GetCount() != queue.GetCount()) std::abort();
  return 0;
}
