// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/object_registry.h"

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "kba/runtime/debug_output.h"
#include "kba/tie/document.h"
#include "kba/tie/document_blender.h"
#include "kba/tie/image.h"
#include "kba/tie/layers.h"
#include "kba/tie/linear_buffer.h"
#include "kba/tie/memory_manager.h"
#include "kba/tie_objects.h"
#include "kba/tie/tiled.h"
#include "kba/tie/tile_manager.h"

namespace {

constexpr const wchar_t kAsterisks[] =
    L"****************************************************************";

// The class under which a leaked object is listed. The engine's classes are added here, most
// derived first, as they are built; an object of none of them is listed as unknown.
const wchar_t* LeakClassName(ITIEReferenceable* object) {
  if (dynamic_cast<CTIEMemoryManager*>(object)) return L"CTIEMemoryManager";
  if (dynamic_cast<CTIETileManager*>(object)) return L"CTIETileManager";
  if (dynamic_cast<CTIESparseTileManager*>(object)) return L"CTIESparseTileManager";
  if (dynamic_cast<CTIEImage*>(object)) return L"CTIEImage";
  if (dynamic_cast<CTIEAlpha*>(object)) return L"CTIEAlpha";
  if (dynamic_cast<CTIELinearBuffer*>(object)) return L"CTIELinearBuffer";
  if (dynamic_cast<CTIEDocument*>(object)) return L"CTIEDocument";
  if (dynamic_cast<CTIEDocumentBlender*>(object)) return L"CTIEDocumentBlender";
  if (dynamic_cast<CTIELayer_Background*>(object)) return L"CTIELayer_Background";
  if (dynamic_cast<CTIELayer_Floating*>(object)) return L"CTIELayer_Floating";
  if (dynamic_cast<CTIESizeConfig*>(object)) return L"CTIESizeConfig";
  if (dynamic_cast<CTIEZoomer*>(object)) return L"CTIEZoomer";
  if (dynamic_cast<CTIEZoomerA*>(object)) return L"CTIEZoomerA";
  if (dynamic_cast<CTIELayerBase*>(object)) return L"generic CTIELayerBase";
  if (dynamic_cast<CTIETiledWTMBase*>(object)) return L"generic CTIETiledWTMBase";
  if (dynamic_cast<CTIETiledBase*>(object)) return L"generic CTIETiledBase";
  return L"unknown CTIEReferenceable";
}

bool DebuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("TracerPid:", 0) == 0) return std::stol(line.substr(10)) != 0;
  }
  return false;
}

void WriteBanner() {
  KbaDebugOutputW(L"\n\n%ls\n", kAsterisks);
  KbaDebugOutputW(L" We still have some allocated CTIEReferenceable derived objects\n");
  KbaDebugOutputW(L"%ls\n\n", kAsterisks);
}

void WriteEntry(int slot, ITIEReferenceable* object) {
  if (const wchar_t* name = object->GetObjectName())
    KbaDebugOutputW(L" %ls (%d):", name, object->GetObjectTag());
  KbaDebugOutputW(L" Still allocated [%d] ", slot);
  KbaDebugOutputW(L"%ls", LeakClassName(object));
  KbaDebugOutputW(L"(0x%08x)\n",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(object) & 0xFFFFFFFFu));
}

// Reports at unload; its construction fixes whether the registry is on.
struct RegistryHolder {
  CTIEObjectRegistry registry{CTIEObjectRegistry::MarkerPresent()};
  ~RegistryHolder() { registry.ReportLeaks(true); }
};

}  // namespace

CTIEObjectRegistry::CTIEObjectRegistry(bool enabled) : enabled_(enabled) {}

CTIEObjectRegistry& CTIEObjectRegistry::Instance() {
  static RegistryHolder holder;
  return holder.registry;
}

bool CTIEObjectRegistry::MarkerPresent() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !executable.has_parent_path()) return false;
  return std::filesystem::exists(executable.parent_path() / "KelvoDebuggingEnviroment", error);
}

void CTIEObjectRegistry::Register(ITIEReferenceable* object) {
  if (!enabled_) return;
  std::lock_guard guard(lock_);
  for (auto& slot : slots_) {
    if (slot) continue;
    slot = object;
    return;
  }
}

void CTIEObjectRegistry::Unregister(ITIEReferenceable* object) {
  if (!enabled_) return;
  std::lock_guard guard(lock_);
  for (auto& slot : slots_) {
    if (slot != object) continue;
    slot = nullptr;
    return;
  }
}

void CTIEObjectRegistry::ReportLeaks(bool clear) {
  if (!enabled_) return;
  std::lock_guard guard(lock_);
  bool listed = false;
  for (int index = 0; index < kSlotCount; ++index) {
    ITIEReferenceable* object = slots_[index];
    if (!object) continue;
    if (!listed) WriteBanner();
    listed = true;
    WriteEntry(index, object);
    if (clear) slots_[index] = nullptr;
  }
  if (!listed) return;
  KbaDebugOutputW(L"\n%ls\n", kAsterisks);
  if (!DebuggerAttached()) return;
  KbaDebugOutputW(L"%ls (%d): ", L"TIE\\TIEDebug", 237);
  std::raise(SIGTRAP);
}
