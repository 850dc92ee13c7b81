// SPDX-License-Identifier: GPL-3.0-or-later
// A new document's page record, unit of measure and user origin.
#include "vexport/model/document.h"

#include <gtest/gtest.h>

namespace {

using vexport::CKWDoc;

TEST(Document, NewDocumentHasMicrometreUnitsMillimetresAndAnEmptyPage) {
  CKWDoc* document = new CKWDoc;
  const vexport::CSheetUnit* page = document->GetAttachedData();
  // 25400 units to the inch make one unit a micrometre.
  EXPECT_EQ(page->resolution_x, 25400u);
  EXPECT_EQ(page->resolution_y, 25400u);
  // In these units the sheet is about 4.24 by 3 metres.
  EXPECT_EQ(page->width, 4242640);
  EXPECT_EQ(page->height, 3000000);
  // The page rectangle stays empty until a page size is set.
  EXPECT_EQ(page->page.left, 0);
  EXPECT_EQ(page->page.top, 0);
  EXPECT_EQ(page->page.right, 0);
  EXPECT_EQ(page->page.bottom, 0);

  const vexport::tagUNIT* unit = document->GetUserUnit();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->index, vexport::kUnitMillimetre);
  EXPECT_DOUBLE_EQ(vexport::UnitsPerInch(unit), 25.4);

  EXPECT_EQ(document->GetOrigin().x, 0);
  EXPECT_EQ(document->GetOrigin().y, 0);
  // A negative coordinate has to come back unchanged: the origin is signed and not limited to the
  // page.
  document->SetOrigin({1234, -5678});
  EXPECT_EQ(document->GetOrigin().x, 1234);
  EXPECT_EQ(document->GetOrigin().y, -5678);
  document->Release();
}

}  // namespace
