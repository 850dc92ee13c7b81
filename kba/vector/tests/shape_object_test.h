// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the drawing objects' tests: the engine started and a document with a real style
// manager made around each case, with the styles the cases make and their records' round trips.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "kba/runtime.h"
#include "kba/style_create.h"
#include "kba/vector/tests/shape_document.h"
#include "kba/vector/tests/shape_records.h"

namespace kelvo::test {

// Starts the library and makes a fresh document before each case, so that the style uses of one
// case do not carry over to the next. Styles are made first, their ids go into a record, Loaded
// turns the record into an object, and Packed, Frame and Uses read back what came of it. The
// object comes with a reference that the case must release before TearDown gives up the document
// and the library.
class ShapeObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    document_ = new ShapeDocument;
    document_->AddRef();
  }
  void TearDown() override {
    document_->Release();
    KbaDone();
  }
  IOrvStyleManager* Styles() const { return document_->Styles(); }
  uint32_t Uses(uint32_t id) const {
    void* style = nullptr;
    // An id the style manager cannot give counts as 0 uses, so a style that is gone can be
    // expected with the same call.
    if (FAILED(Styles()->GetStyle(id, &style, IID_IOrvStyle))) return 0;
    const ULONG uses = static_cast<IOrvStyle*>(style)->GetUseCount();
    static_cast<IOrvStyle*>(style)->Release();
    return uses;
  }
  uint32_t SolidFill(COLORREF color) {
    uint32_t id = 0;
    EXPECT_EQ(styleCreateSolidFill(&id, Styles(), color, kRecordFill, 0), S_OK);
    return id;
  }
  uint32_t Pen(uint32_t width, uint32_t flags = 0, COLORREF color = RGB(0, 0, 255)) {
    uint32_t id = 0;
    EXPECT_EQ(styleCreatePen(&id, Styles(), kNoStyle, kNoStyle, width, color, 2, 0, 2, 0, 0, 1, kNoStyle, kNoStyle,
                             flags),
              S_OK);
    return id;
  }
  IOrvObject* Loaded(REFCLSID clsid, const std::vector<uint8_t>& record) {
    IOrvObject* object = NewObject(clsid, document_);
    EXPECT_NE(object, nullptr);
    if (object) EXPECT_EQ(object->ApplyRecord(AsRecord(record)), S_OK);
    return object;
  }
  std::vector<uint8_t> Packed(IOrvObject* object, uint32_t type, int no_styles = 0) {
    uint32_t size = 0;
    EXPECT_EQ(object->GetRecordSize(type, &size, no_styles), S_OK);
    std::vector<uint8_t> bytes(size);
    EXPECT_EQ(object->PackRecord(type, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.data()), no_styles),
              S_OK);
    return bytes;
  }
  static std::vector<POINT> Frame(IOrvObject* object) {
    POINT* frame = nullptr;
    EXPECT_EQ(object->GetFramePoints(&frame), S_OK);
    // The points are copied, so the result keeps its values when the object changes or is
    // released.
    return {frame, frame + 4};
  }

  ShapeDocument* document_ = nullptr;
};

}  // namespace kelvo::test
