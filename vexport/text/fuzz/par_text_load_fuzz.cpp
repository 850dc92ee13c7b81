// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the object loader as a stored paragraph text in a document with one
// text style: the four-point object's form, the character records with whatever count and
// lengths they claim, the fields and the paragraph records. A text that loads is measured,
// laid out and saved again.
#include <cstddef>
#include <cstdint>

#include "vexport/model/document.h"
#include "vexport/model/medium.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/stream.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/text/par_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexport;
  auto* document = new CKWDoc;
  auto* store = new CTextStyleManager();
  store->AddRef();
  store->Init();
  document->SetTextStyleManager(store);
  uint32_t index = 0;
  store->AddStyle(new CTextStyle(), &index);
  auto* medium = new CMemMedium();
  auto* stream = new CStream(medium);
  medium->Release();
  if (size > 0) stream->Write(data, static_cast<uint32_t>(size));
  stream->Rewind();
  CObjBase* object = nullptr;
  if (StreamLoadObject(stream, &object, document) == 0 && object != nullptr) {
    if (auto* text = dynamic_cast<CParText*>(object)) {
      text->RecalcFrame();
      auto* target_medium = new CMemMedium();
      auto* target = new CStream(target_medium);
      target_medium->Release();
      StreamSaveObject(target, text, 0, 0);
      target->Release();
    }
    object->Release();
  }
  stream->Release();
  store->Release();
  document->Release();
  return 0;
}
