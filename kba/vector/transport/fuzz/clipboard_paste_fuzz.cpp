// SPDX-License-Identifier: GPL-3.0-or-later
// Pastes arbitrary clipboard data into a page document: the input is the text of the tests'
// ".kvt" format in a data object, read by its import plug-in, whose rectangle records (any
// coordinates, any placement flags) travel through the checked path into the document and are
// placed on its page. Whatever the data, the paste must answer and the document come apart
// cleanly.
#include <cstddef>
#include <cstdint>

#include "kba/components.h"
#include "kba/orv_document.h"
#include "kba/orv_global.h"
#include "kba/orv_transport.h"
#include "kba/runtime.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/transport/fuzz/input_engine.h"
#include "kba/vector/transport/tests/text_import_plugin.h"
#include "kba/vector_clipboard.h"
#include "platform/com/com.h"

namespace {

// The engine with the plug-in and its filter, for one input.
class PasteEngine {
 public:
  PasteEngine() { kelvo::test::RegisterTextImportPlugin(); }
  ~PasteEngine() { kelvo::test::UnregisterTextImportPlugin(); }
  PasteEngine(const PasteEngine&) = delete;
  PasteEngine& operator=(const PasteEngine&) = delete;

 private:
  const Engine engine_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const PasteEngine engine;
  void* made = nullptr;
  if (FAILED(KgiCreateInstance(CLSID_DocUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvDocument, &made))) return 0;
  auto* document = static_cast<IOrvDocument*>(made);
  IDataObject* clipboard = nullptr;
  void* core = nullptr;
  if (SUCCEEDED(document->Create(1, 1, 1, nullptr, nullptr)) && KvdCreateDataObject(&clipboard) == S_OK &&
      kelvo::test::SetGlobal(clipboard, kelvo::test::TextFormat(), data, size) == S_OK &&
      SUCCEEDED(document->QueryInterface(IID_IOrvTransportCore, &core))) {
    auto* transport = static_cast<IOrvTransportCore*>(core);
    if (transport->CanPaste(clipboard, 0) == S_OK) transport->PasteData(1, -1, clipboard, 0, nullptr);
    transport->Release();
  }
  if (clipboard) clipboard->Release();
  document->Release();
  return 0;
}
