// SPDX-License-Identifier: GPL-3.0-or-later
// A real page document and a tool for its tool host that answers the request for a picked
// style.
#pragma once

#include <vector>

#include "kba/components.h"
#include "kba/orv_document.h"
#include "kba/orv_tool_host.h"
#include "kba/styles.h"
#include "kba/vector/objects/std_shape_obj.h"
#include "platform/com/com.h"

namespace kelvo::test {

// A document of one page (one reference) with its style manager in `styles` (one reference);
// null when it cannot be made.
inline IOrvDocument* PageDocument(IOrvStyleManager** styles) {
  void* made = nullptr;
  if (FAILED(KgiCreateInstance(CLSID_DocUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvDocument, &made))) return nullptr;
  auto* document = static_cast<IOrvDocument*>(made);
  if (FAILED(document->Create(1, 1, 1, nullptr, nullptr)) || FAILED(document->GetStyleManager(styles))) {
    document->Release();
    return nullptr;
  }
  return document;
}

// A tool that answers the host's request for a picked style with its style, one use added.
class PickingTool final : public IOrvTool {
 public:
  PickingTool(IOrvStyleManager* styles, uint32_t style) : styles_(styles), style_(style) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOrvTool) ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT OnEvent(IOrvTool*, uint32_t code, void* data) override {
    if (code == kToolStarted) return S_OK;  // joins the host
    if (code != kToolEventPickStyle) return S_FALSE;
    auto* block = static_cast<uint32_t*>(data);
    // {size, 1, core, channel, kind, result}: the core and its open channel come with it.
    const bool sound = block[0] == 32 && block[1] == 1 && *reinterpret_cast<void**>(block + 2) &&
                       *reinterpret_cast<void**>(block + 4);
    kinds.push_back(sound ? block[6] : 0);
    if (style_ != kNoStyle) styles_->AddUse(style_);
    block[7] = style_;
    return S_OK;
  }
  std::vector<uint32_t> kinds;

 private:
  IOrvStyleManager* styles_;
  uint32_t style_;
};

}  // namespace kelvo::test
