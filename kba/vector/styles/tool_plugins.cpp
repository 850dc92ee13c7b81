// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/styles/tool_plugins.h"

#include <algorithm>
#include <vector>

#include "kba/components.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/stock_objects.h"
#include "platform/com/com.h"

namespace {

// Both lists are built on first use, so that loading the library builds nothing, and never
// destroyed: they hold only memory, and the stop releases the plug-ins.

// One reference each, in load order.
std::vector<IOrvPlugIn*>& Plugins() {
  static auto* const plugins = new std::vector<IOrvPlugIn*>;
  return *plugins;
}
// Loaded or declined: each class is met once per start.
std::vector<CLSID>& Known() {
  static auto* const known = new std::vector<CLSID>;
  return *known;
}

// The plug-in whose standard shapes hold the global index, with the index made local.
IOrvPlugIn* ShapeOwner(uint32_t* index) {
  for (IOrvPlugIn* plugin : Plugins()) {
    const uint32_t count = plugin->GetStdShapeCount();
    if (*index < count) return plugin;
    *index -= count;
  }
  return nullptr;
}

IOrvGlobal* Global() { return static_cast<IOrvGlobal*>(KvdGetStockClassObject(CLSID_OrvGlobal, IID_IOrvGlobal, 0)); }

}  // namespace

HRESULT KvdLoadToolPlugin(REFCLSID clsid) {
  if (std::find(Known().begin(), Known().end(), clsid) != Known().end()) return S_FALSE;
  // A plug-in starts with the global object: before the engine's start there is none.
  IOrvGlobal* global = Global();
  if (!global) return E_UNEXPECTED;
  void* made = nullptr;
  const HRESULT created = KgiCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvPlugIn, &made);
  if (FAILED(created)) {
    global->Release();
    return created;
  }
  auto* plugin = static_cast<IOrvPlugIn*>(made);
  int declined = 0;
  plugin->Init(global, &declined);
  global->Release();
  if (declined) plugin->Release();
  else if (IsEqualCLSID(clsid, CLSID_StdToolsPlugIn)) Plugins().insert(Plugins().begin(), plugin);
  else Plugins().push_back(plugin);
  Known().push_back(clsid);
  return S_OK;
}

HRESULT KvdLoadToolPluginsOf(const char* element, const KvdDescriptionScan& scan) {
  CToolPluginParserHandler handler(element, [](const CLSID& clsid) { KvdLoadToolPlugin(clsid); });
  return scan(&handler, 0);
}

HRESULT KvdLoadToolPlugins(const KvdDescriptionScan& scan) {
  HRESULT result = KvdLoadToolPluginsOf("CorePlugin", scan);
  if (SUCCEEDED(result) && KvdIsOrvaneRunning()) result = KvdLoadToolPluginsOf("ToolPlugin", scan);
  return result;
}

void KvdUnloadToolPlugins() {
  IOrvGlobal* global = Global();
  std::vector<IOrvPlugIn*>& plugins = Plugins();
  while (!plugins.empty()) {
    IOrvPlugIn* plugin = plugins.front();
    plugins.erase(plugins.begin());
    plugin->Done(global);
    plugin->Release();
  }
  if (global) global->Release();
}

void KvdForgetToolPlugins() { Known().clear(); }

uint32_t KvdCAPGetStdShapeToolCount() {
  uint32_t count = 0;
  for (IOrvPlugIn* plugin : Plugins()) count += plugin->GetStdShapeCount();
  return count;
}

HRESULT KvdCAPGetStdShapeToolInfo(uint32_t index, HBITMAP* bitmap, const char** name) {
  IOrvPlugIn* owner = ShapeOwner(&index);
  return owner ? owner->GetStdShapeInfo(index, bitmap, name) : E_INVALIDARG;
}

HRESULT KvdCAPStartStdShapeCreateTool(IOrvToolHost* host, uint32_t index, void* data, int flags, void** tool) {
  IOrvPlugIn* owner = ShapeOwner(&index);
  return owner ? owner->StartStdShapeTool(host, index, data, flags, tool) : E_INVALIDARG;
}

HRESULT KvdCAPGetStdShapeIndex(uint32_t* index, REFCLSID clsid) {
  if (!index) return E_INVALIDARG;
  uint32_t before = 0;
  for (IOrvPlugIn* plugin : Plugins()) {
    uint32_t local = 0;
    if (plugin->FindStdShape(&local, clsid) == S_OK) {
      *index = before + local;
      return S_OK;
    }
    before += plugin->GetStdShapeCount();
  }
  *index = static_cast<uint32_t>(-1);
  return S_FALSE;
}

HRESULT KvdAttachToolPlugins(IOrvToolHost* host, intptr_t* chain) {
  intptr_t value = 0;
  HRESULT result = S_FALSE;
  for (IOrvPlugIn* plugin : Plugins()) {
    result = plugin->AttachToolHost(host, &value);
    if (FAILED(result)) return result;
  }
  if (chain) *chain = value;
  return result;
}
