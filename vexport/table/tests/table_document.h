// SPDX-License-Identifier: GPL-3.0-or-later
// A document whose text-style store holds its default style (36 points), current at index 1,
// for tables whose cells take their styles from it.
#pragma once

#include <gtest/gtest.h>

#include "vexport/model/document.h"
#include "vexport/model/text_style_manager.h"

namespace vexport::test {

struct StyleDocument {
  CKWDoc* document = new CKWDoc;
  CTextStyleManager* store = new CTextStyleManager();
  StyleDocument() {
    store->AddRef();
    EXPECT_EQ(store->Init(), S_OK);
    document->SetTextStyleManager(store);
    EXPECT_EQ(document->CreateDefaultTextStyle(), 1u);
    document->SetCurrentTextStyle(1);
  }
  ~StyleDocument() {
    document->Release();
    store->Release();
  }
  StyleDocument(const StyleDocument&) = delete;
  StyleDocument& operator=(const StyleDocument&) = delete;
  CTextStyle* At(int32_t index) { return store->GetStyle(static_cast<uint32_t>(index)); }
};

}  // namespace vexport::test
