// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog test on the headless host with the page engine started and a page document of its
// own: one page of a size the test chooses, black rectangles added through the document's
// transport.
#pragma once

#include <gtest/gtest.h>

#include "kba/components.h"
#include "platform/com/com.h"
#include "kba/object_packers.h"
#include "kba/orv_document.h"
#include "kba/orv_global.h"
#include "kba/orv_transport.h"
#include "kba/runtime.h"
#include "kba/style_create.h"
#include "kba/styles.h"
#include "klu/tests/owned_dialog_test.h"
#include "tests/support/started_page_engine.h"

class VectorDocumentTest : public OwnedDialogTest {
 protected:
  VectorDocumentTest() : OwnedDialogTest("Software\\KelvoVectorPrintTest", L"VectorPrintOwner", {900, 700}) {}
  void SetUp() override {
    OwnedDialogTest::SetUp();
    KbaInit();
    ASSERT_EQ(engine_.Start(), S_OK);
    void* made = nullptr;
    ASSERT_EQ(KgiCreateInstance(CLSID_DocUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvDocument, &made), S_OK);
    document_ = static_cast<IOrvDocument*>(made);
    ASSERT_EQ(document_->Create(1, 1, 0, nullptr, nullptr), S_OK);
  }
  void TearDown() override {
    if (document_) document_->Release();
    engine_.Stop();
    KbaDone();
    OwnedDialogTest::TearDown();
  }
  // The page's size in document units (micrometres).
  void SetPageSize(LONG width, LONG height) {
    IOrvVirtualLayers* layers = nullptr;
    ASSERT_EQ(document_->GetVirtualLayers(&layers), S_OK);
    SIZE size{width, height};
    const uint32_t id = kLayerPageSize;
    int64_t value = reinterpret_cast<intptr_t>(&size);
    EXPECT_EQ(layers->Properties(1, kLayerPageSetup, &id, &value, 1), S_OK);
    layers->Release();
  }
  // A black rectangle on page 1, in document units from the page's top left corner.
  void AddBox(RECT box) {
    RECT page{};
    ASSERT_EQ(document_->GetPageRect(&page), S_OK);
    uint32_t fill = 0;
    ASSERT_EQ(styleCreateSolidFill(&fill, document_, RGB(0, 0, 0), kRecordFill, 0), S_OK);
    void* found = nullptr;
    ASSERT_EQ(document_->QueryInterface(IID_IOrvTransportCore, &found), S_OK);
    auto* core = static_cast<IOrvTransportCore*>(found);
    void* channel = nullptr;
    EXPECT_EQ(core->OpenMappedDocumentChannel(&channel), S_OK);
    EXPECT_EQ(objTransportActivePos(core, channel, 0, 1, 0), S_OK);
    EXPECT_EQ(objTransportRectangleSimple(core, channel, 0, kNoStyle, fill, kNoStyle, kNoStyle, page.left + box.left,
                                          page.top + box.top, page.left + box.right, page.top + box.bottom, 0, 0.0f),
              S_OK);
    core->CloseChannel(channel, 0);
    core->Release();
  }

  kelvo::test::StartedPageEngine engine_;
  IOrvDocument* document_ = nullptr;
};
