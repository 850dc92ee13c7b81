// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the text-style store's stream face as the text-style stream of a
// document: the list block, its (possibly compressed) body, the links and their styles, with
// whatever counts and lengths they claim. A list that loads is saved again.
#include <cstddef>
#include <cstdint>

#include "platform/com/stream.h"
#include "vexport/model/text_style_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexport;
  IStream* source = SHCreateMemStream(data, static_cast<UINT>(size));
  if (source == nullptr) return 0;
  auto* store = new CTextStyleManager();
  store->AddRef();
  IPersistStream* face = nullptr;
  if (SUCCEEDED(store->Init()) &&
      SUCCEEDED(store->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&face)))) {
    if (SUCCEEDED(face->Load(source))) {
      if (IStream* target = SHCreateMemStream(nullptr, 0)) {
        face->Save(target, TRUE);
        target->Release();
      }
    }
    face->Release();
  }
  store->Release();
  source->Release();
  return 0;
}
