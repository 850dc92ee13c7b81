// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "kba/kim.h"
#include "kba/kim/image_object.h"
#include "kba/kim/tests/image_test_support.h"
#include "kba/kim_pages.h"

namespace {

// Builds multi-page documents from small 8-bit images and checks adding, merging, deleting,
// replacing and transferring pages. A document is known by the handle of its first page, so a call
// that changes the first page returns a new handle to use from then on. Deleting that handle
// releases the whole chain.
HIMAGE NewImage() { return KIMCreateImage(2, 2, 8); }

// Counting starts at 1 because page 0 also answers the first page and would list it twice.
std::vector<HIMAGE> PagesOf(HIMAGE document) {
  std::vector<HIMAGE> pages;
  for (int k = 1; k <= KimGetPageCount(document); ++k) pages.push_back(KimGetPage(document, k));
  return pages;
}

TEST(PageList, FreshImageIsOnePage) {
  const HIMAGE image = NewImage();
  EXPECT_EQ(KimGetPageCount(image), 1);
  EXPECT_EQ(KimGetPage(image, 0), image);
  EXPECT_EQ(KimGetPage(image, 1), image);
  EXPECT_EQ(KimGetPage(image, 2), 0u);
  EXPECT_EQ(KimGetPage(image, -1), 0u);
  EXPECT_EQ(KimGetPageCount(0), 0);
  KIMDeleteImage(image);
}

// A position means insert after that page: c after page 1 gives a, c, b, and 99 is taken as the
// end. Position 0 puts e in front, so e becomes the document's handle.
TEST(PageList, AddsPagesAtPositions) {
  const HIMAGE a = NewImage(), b = NewImage(), c = NewImage(), d = NewImage(), e = NewImage();
  EXPECT_EQ(KimAddPage(a, b, 1), a);
  EXPECT_EQ(KimAddPage(a, c, 1), a);
  EXPECT_EQ(KimAddPage(a, d, 99), a);
  EXPECT_EQ(PagesOf(a), (std::vector<HIMAGE>{a, c, b, d}));
  EXPECT_EQ(KimAddPage(a, e, 0), e);
  EXPECT_EQ(PagesOf(e), (std::vector<HIMAGE>{e, a, c, b, d}));
  EXPECT_EQ(KimGetPageCount(a), 1);
  const LONG live = KimLiveImageCount();
  KIMDeleteImage(e);
  EXPECT_EQ(KimLiveImageCount(), live - 5);
}

TEST(PageList, MergesDocuments) {
  for (int position : {1, 0}) {
    const HIMAGE a = NewImage(), b = NewImage(), f = NewImage(), g = NewImage();
    KimAddPage(a, b, 1);
    KimAddPage(f, g, 1);
    // f brings its page g along, so both land together, after page 1 or in front of a.
    const HIMAGE first = KimAddPage(a, f, position);
    const std::vector<HIMAGE> expected = position == 1 ? std::vector<HIMAGE>{a, f, g, b} : std::vector<HIMAGE>{f, g, a, b};
    EXPECT_EQ(PagesOf(first), expected);
    EXPECT_EQ(KimGetPageCount(position == 1 ? f : a), 1);
    KIMDeleteImage(first);
  }
}

TEST(PageList, RefusesBadArgumentsAndCycles) {
  const HIMAGE a = NewImage(), b = NewImage();
  EXPECT_EQ(KimAddPage(a, a, 1), 0u);
  EXPECT_EQ(KimAddPage(0, a, 1), 0u);
  KimAddPage(a, b, 1);
  EXPECT_EQ(KimAddPage(a, b, 1), 0u);
  // a already leads to b, so joining a to b again would close a loop.
  EXPECT_EQ(KimAddPage(b, a, 0), 0u);
  EXPECT_EQ(KimTransferPages(b, a), 0);
  EXPECT_EQ(PagesOf(a), (std::vector<HIMAGE>{a, b}));
  KIMDeleteImage(a);
}

TEST(PageList, DeletesFirstPage) {
  const HIMAGE a = NewImage(), b = NewImage(), c = NewImage();
  KimAddPage(a, b, 1);
  KimAddPage(a, c, 2);
  EXPECT_EQ(KimDeletePage(a, 1), b);
  EXPECT_FALSE(KimIsLiveImage(a));
  EXPECT_EQ(PagesOf(b), (std::vector<HIMAGE>{b, c}));
  // Position 0 also names the first page for deletion; removing the last remaining page answers 0.
  EXPECT_EQ(KimDeletePage(b, 0), c);
  EXPECT_EQ(KimDeletePage(c, 1), 0u);
  EXPECT_FALSE(KimIsLiveImage(c));
}

TEST(PageList, DeletesLaterPages) {
  const HIMAGE a = NewImage(), b = NewImage(), c = NewImage();
  KimAddPage(a, b, 1);
  KimAddPage(a, c, 2);
  EXPECT_EQ(KimDeletePage(a, 4), 0u);
  EXPECT_EQ(KimDeletePage(a, -1), 0u);
  EXPECT_EQ(KimGetPageCount(a), 3);
  EXPECT_EQ(KimDeletePage(a, 3), a);
  EXPECT_FALSE(KimIsLiveImage(c));
  EXPECT_EQ(KimDeletePage(a, 2), a);
  EXPECT_EQ(KimGetPageCount(a), 1);
  KIMDeleteImage(a);
}

TEST(PageList, ReplacesFirstPageCarryingItsData) {
  for (int icc : {0, 1}) {
    const HIMAGE a = NewImage(), b = NewImage(), x = NewImage();
    KimAddPage(a, b, 1);
    kim_test::Object(a).x_resolution = 300;
    kim_test::Object(a).icc_profile = new BYTE[2]{1, 2};
    kim_test::Object(a).icc_profile_size = 2;
    // The old first page is deleted and x takes over its place and resolution. The last argument
    // decides whether the colour profile moves too: size 2 with 1, size 0 with 0.
    EXPECT_EQ(KimReplacePage(a, x, 1, 1, icc), x);
    EXPECT_FALSE(KimIsLiveImage(a));
    EXPECT_EQ(PagesOf(x), (std::vector<HIMAGE>{x, b}));
    EXPECT_EQ(kim_test::Object(x).x_resolution, 300);
    EXPECT_EQ(kim_test::Object(x).icc_profile_size, icc ? 2 : 0);
    KIMDeleteImage(x);
  }
}

TEST(PageList, ReplacesLaterPage) {
  const HIMAGE a = NewImage(), b = NewImage(), y = NewImage();
  KimAddPage(a, b, 1);
  kim_test::Object(b).y_resolution = 72;
  // A refused replacement leaves y alive and unattached, so the next call can use it.
  EXPECT_EQ(KimReplacePage(a, y, 3, 0, 0), 0u);
  EXPECT_EQ(KimReplacePage(a, y, 2, 0, 0), a);
  EXPECT_FALSE(KimIsLiveImage(b));
  EXPECT_EQ(KimGetPage(a, 2), y);
  EXPECT_EQ(kim_test::Object(y).y_resolution, 72);
  KIMDeleteImage(a);
}

TEST(PageList, TransferPagesDeletesTargetPages) {
  const HIMAGE a = NewImage(), b = NewImage(), t = NewImage(), u = NewImage();
  KimAddPage(a, b, 1);
  KimAddPage(t, u, 1);
  // t keeps its own first page, loses u and gains b; a stays a separate one-page image, so both
  // need deleting.
  EXPECT_EQ(KimTransferPages(t, a), 1);
  EXPECT_FALSE(KimIsLiveImage(u));
  EXPECT_EQ(PagesOf(t), (std::vector<HIMAGE>{t, b}));
  EXPECT_EQ(KimGetPageCount(a), 1);
  EXPECT_EQ(KimTransferPages(t, t), 0);
  KIMDeleteImage(a);
  KIMDeleteImage(t);
}

}  // namespace
