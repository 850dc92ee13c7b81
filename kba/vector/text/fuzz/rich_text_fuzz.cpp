// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the text engine as a rich-text record would bring them: a text data
// block through the checked entry, its style ids bound to a few real paragraph and font styles,
// then laid out and drawn as outlines in a placement whose flags and size come from the bytes
// after the block, hit-tested at a point, and exported back to a rich-text style.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "kba/runtime.h"
#include "kba/style_create.h"
#include "kba/text_data.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/render/orv_path.h"
#include "kba/vector/tests/style_document.h"
#include "kba/vector/text/text_engine.h"

namespace {

// The engine started for one input, with a document of two font and two paragraph styles.
struct Document {
  kelvo::test::StyleDocument* document;
  uint32_t fonts[2] = {};
  uint32_t paragraphs[2] = {};
  Document() {
    KbaInit();
    KvdInit(kKvdThreadScreenDC, nullptr, nullptr);
    document = new kelvo::test::StyleDocument;
    document->AddRef();
    styleCreateFont(&fonts[0], document->Styles(), "DejaVu Sans", 0, 10, 0, 3, kNoStyle, kNoStyle);
    styleCreateFont(&fonts[1], document->Styles(), "Liberation Serif", 1, 30, 0, 3, 2, kNoStyle);
    styleCreateParagraph(&paragraphs[0], document->Styles(), 4, 1.0f, fonts[0], kNoStyle);
    styleCreateParagraph(&paragraphs[1], document->Styles(), 3, 2.5f, fonts[1], kNoStyle);
  }
  ~Document() {
    document->Release();
    KvdDone(0);
    KbaDone();
  }
};

uint32_t Word(const uint8_t* data, size_t size, size_t at) {
  uint32_t value = 0;
  if (at + 4 <= size) std::memcpy(&value, data + at, 4);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size + 1]);
  std::memcpy(bytes.get(), data, size);
  auto* block = reinterpret_cast<tagTEXTDATA_RT*>(bytes.get());
  if (!textDataCheck(block, size)) return 0;
  const Document doc;
  // Every id names one of the real styles (or none, for runs).
  for (uint32_t p = 0; p < block->paragraphs; ++p) {
    tagTEXTPARAGRAPH_RT& paragraph = block->table[p];
    paragraph.style = doc.paragraphs[paragraph.style % 2];
    for (uint32_t r = 0; r < paragraph.runs; ++r) {
      tagTEXTRUN_RT& run = paragraph.first_run[r];
      run.style = run.style % 3 == 2 ? kNoStyle : doc.fonts[run.style % 3];
    }
  }
  uint32_t style = kNoStyle;
  if (FAILED(styleCreateRichText(&style, doc.document->Styles(), block))) return 0;
  const size_t tail = block->length;
  tagTEXTPLACEMENT placement{};
  placement.flags = Word(data, size, tail) & ~kTextWhiteBoxes;
  const int32_t width = static_cast<int32_t>(Word(data, size, tail + 4) % 400000);
  const int32_t height = static_cast<int32_t>(Word(data, size, tail + 8) % 400000);
  placement.p1 = {width, static_cast<int32_t>(Word(data, size, tail + 12) % 1000) - 500};
  placement.p3 = {static_cast<int32_t>(Word(data, size, tail + 16) % 1000) - 500, height};
  IOrvPathWithStyles* path = nullptr;
  CreatePathWithStyles(&path, doc.document);
  auto* engine = new COrvTextEngine;
  engine->AddRef();
  engine->SetDocument(doc.document);
  engine->RenderRichText(&placement, style, path, IID_IOrvPathWithStyles);
  TextHit hit;
  hit.point = {width / 2, height / 3};
  engine->RunPass(kPassHit, &hit);
  uint32_t exported = kNoStyle;
  if (SUCCEEDED(engine->ExportRichText(&exported))) doc.document->Styles()->ReleaseUse(exported);
  engine->Release();
  path->Release();
  doc.document->Styles()->ReleaseUse(style);
  return 0;
}
