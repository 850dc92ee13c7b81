// SPDX-License-Identifier: GPL-3.0-or-later
// The image document's pages and its exchange of pixels with bitmap-core images.
#include <gtest/gtest.h>

#include "kba/kim_transparency.h"
#include "klu/editor/tests/document_fixture.h"

namespace {

TEST_F(DocumentTest, OpensThePagePixelsAndCopiesThemOut) {
  std::mt19937 random(7);
  const Pixels rows = RandomRows(random, 70 * 66 * 3);
  ASSERT_EQ(document.AttachImage(ImageFromRows(rows, 70, 66, 24)), S_OK);
  EXPECT_EQ(Background(document), rows);
  HIMAGE out = 0;
  ASSERT_EQ(document.CopyOutBackground(&out), S_OK);
  EXPECT_EQ(RowsOfImage(out), rows);
  KIMDeleteImage(out);
}

}  // namespace
