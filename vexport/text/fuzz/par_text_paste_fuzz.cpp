// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to a paragraph text as a pasted own clipboard block: its counts, its
// character and style records and its style map, whatever they claim. A text that took the
// characters is laid out again and saved.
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
  document->SetTextStyles(index, {});
  auto* text = new CParText();
  text->SetParent(document);
  const POINT corners[4] = {{0, 0}, {100000, 0}, {100000, 50000}, {0, 50000}};
  text->SetCorners(corners, nullptr);
  text->InsertText(nullptr, "ab", nullptr, 0);
  text->caret = 1;
  if (text->PasteOwnFormat(data, size) > 0) {
    text->layout_valid = 0;
    text->Relayout();
    auto* medium = new CMemMedium();
    auto* target = new CStream(medium);
    medium->Release();
    StreamSaveObject(target, text, 0, 0);
    target->Release();
  }
  text->Release();
  store->Release();
  document->Release();
  return 0;
}
