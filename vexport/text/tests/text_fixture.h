// SPDX-License-Identifier: GPL-3.0-or-later
// A document with a text-style store, a paragraph text in it with a frame, and a mapper of
// about 96 pixels an inch from the sheet's corner; styles made by face, size and alignment.
#pragma once

#include <string>

#include "vexport/model/document.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/text/par_text.h"
#include "vexport/view/mapper.h"

namespace vexport::test {

constexpr uint32_t kLeft = 0x1000, kRight = 0x2000, kJustified = 0x4000, kCentred = 0x8000;

struct TextFixture {
  CKWDoc* document = new CKWDoc;
  CTextStyleManager* store = new CTextStyleManager();
  CParText* text = new CParText();
  view::CScrMapper* mapper = new view::CScrMapper();
  tagUNIT unit{kUnitMillimetre, nullptr, nullptr, 5, 127, kMetric};

  explicit TextFixture(RECT frame = {0, 0, 200000, 100000}) {
    store->AddRef();
    store->Init();
    document->SetTextStyleManager(store);
    text->SetParent(document);
    const RECT client{0, 0, 800, 600};
    mapper->OInit(document->GetAttachedData(), &unit, &client);
    mapper->ZoomSet(96, 1, 0);  // 96 pixels an inch
    SetFrame(frame);
  }
  ~TextFixture() {
    text->Release();
    mapper->Release();
    store->Release();
    document->Release();
  }
  TextFixture(const TextFixture&) = delete;
  TextFixture& operator=(const TextFixture&) = delete;

  void SetFrame(const RECT& r) {
    const POINT corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    text->SetCorners(corners, nullptr);
    text->layout_valid = 0;
  }
  // A style put into the store (measured on the screen); its index.
  uint32_t AddStyle(float size, uint32_t alignment = kLeft, const char* face = "Arial", BYTE charset = 0) {
    auto* style = new CTextStyle();
    style->SetFaceName(face);
    style->LogFont().lfCharSet = charset;
    style->LogFont().lfWeight = 400;
    style->SetSize(size);
    style->SetFlags(alignment);
    return Add(style, charset);
  }
  // The store matches the face to an installed family, its character set included: the set
  // asked for is put back before the style is measured.
  uint32_t Add(CTextStyle* style, BYTE charset = 0) {
    uint32_t index = 0;
    store->AddStyle(style, &index);
    store->GetStyle(index)->LogFont().lfCharSet = charset;
    store->GetStyle(index)->MeasureOnScreen();
    return index;
  }
  // Makes the style the document's current one and inserts the text at the end in it.
  void Type(uint32_t style, const std::string& s) {
    document->SetTextStyles(style, {});
    const int32_t end = text->CharCount();
    text->InsertText(mapper, s.c_str(), nullptr, end);
    Restyle(end, text->CharCount(), style);
  }
  // Gives characters from..to another style (moving their references) and measures them again.
  void Restyle(int32_t from, int32_t to, uint32_t style) {
    for (int32_t i = from; i < to; ++i) {
      TextChar& c = text->Chars().At(i);
      store->AddRefItem(style);
      store->ReleaseItem(static_cast<uint32_t>(c.style));
      c.style = static_cast<int32_t>(style);
      text->MeasureChar(c, nullptr, store);
    }
  }
  void Layout() {
    text->SetMapper(mapper);
    text->layout_valid = 0;
    text->Relayout();
  }
};

}  // namespace vexport::test
