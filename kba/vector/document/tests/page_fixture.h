// SPDX-License-Identifier: GPL-3.0-or-later
// A real one-page document whose tests place solid rectangles, some see-through, by millimetres
// from the page's top left corner.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kba/style_create.h"
#include "kba/styles.h"
#include "kba/vector/document/tests/document_fixture.h"
#include "kba/vector/tests/shape_records.h"

namespace kelvo::test {

constexpr uint32_t kWhite = 0xFFFFFF;

class PageDocumentTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    page_ = *data_->GetPageRect();
  }
  uint32_t Fill(COLORREF colour, uint32_t type = kRecordFill) {
    uint32_t id = 0;
    EXPECT_EQ(styleCreateSolidFill(&id, document_, colour, type, 0), S_OK);
    return id;
  }
  // A rectangle in millimetres from the page's top left corner, inserted on the page and layer.
  tagOBJECTDATA Box(int page, int layer, RECT mm, COLORREF colour, uint32_t transparency = kNoStyle) {
    const LONG l = page_.left + mm.left * 1000, t = page_.top + mm.top * 1000;
    const LONG r = page_.left + mm.right * 1000, b = page_.top + mm.bottom * 1000;
    const POINT frame[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
    std::vector<std::pair<uint32_t, uint32_t>> styles{{Fill(colour), kStyleKindFill}};
    if (transparency != kNoStyle) styles.push_back({transparency, kStyleKindTransparency});
    void* made = nullptr;
    EXPECT_EQ(KgiCreateInstance(CLSID_RectObj, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made), S_OK);
    auto* object = static_cast<IOrvObject*>(made);
    object->SetDocument(document_);
    const std::vector<uint8_t> record =
        ObjectRecordBytes(50, r - l, b - t, frame).Put<uint32_t>(1).Put(0.0f).Finish(styles);
    EXPECT_EQ(object->ApplyRecord(AsRecord(record)), S_OK);
    tagOBJECTDATA placed{};
    EXPECT_EQ(document_->InsertObject(object, page, layer, &placed), S_OK);
    object->Release();
    return placed;
  }
  RECT page_{};
};

}  // namespace kelvo::test
