// SPDX-License-Identifier: GPL-3.0-or-later
// A bitmap fill's use of its document's bitmap store, over real compound files: binding,
// leaving the bitmap type, copies and destruction count the entry's uses, and the last use
// removes the image's stream; a fill moved to another document takes a copy of its image there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/model/tests/bitmap_store_fixture.h"

namespace {

using namespace vexport;
using namespace vexport::test;

std::string TempFile(const char* name) { return (kelvo::test::MakeTempDir("fill_bitmap") / name).string(); }

TEST(FillBitmapTest, UsesFollowBindingTypeChangesCopiesAndDestruction) {
  StoredDocument document(TempFile("uses.kvd"));
  {
    CFillStyle fill;
    document.Bind(fill, 7);
    EXPECT_EQ(fill.GetBitmapNumber(), 1);
    EXPECT_EQ(ShadeOf(reinterpret_cast<void*>(fill.GetBitmap())), 7);
    int32_t width = 0, height = 0;
    fill.GetBitmapSize(&width, &height);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 6);

    CFillStyle same;  // an equal image takes the stored one's entry
    document.Bind(same, 7);
    EXPECT_EQ(same.GetBitmapNumber(), 1);
    EXPECT_EQ(document.store.UseCount(1), 2u);

    fill.SetType(CFillStyle::kBitmap);  // 8 to 8 keeps the use
    EXPECT_EQ(document.store.UseCount(1), 2u);
    fill.SetType(CFillStyle::kSolid);
    EXPECT_EQ(fill.GetBitmapNumber(), 0);
    EXPECT_EQ(document.store.UseCount(1), 1u);
    fill.SetType(CFillStyle::kBitmap);  // no bitmap until one is bound
    EXPECT_EQ(fill.GetBitmapNumber(), 0);
    EXPECT_EQ(fill.GetBitmap(), 0u);

    {
      CFillStyle copy(same);
      EXPECT_EQ(copy.GetBitmapNumber(), 1);
      EXPECT_EQ(copy.Parent(), &document.doc);
      EXPECT_EQ(document.store.UseCount(1), 2u);
      CFillStyle other;
      document.Bind(other, 9);
      EXPECT_EQ(other.GetBitmapNumber(), 2);
      other = same;  // gives back entry 2, which loses its stream
      EXPECT_EQ(document.store.UseCount(1), 3u);
      EXPECT_EQ(document.Streams(), (std::set<std::string>{"Bitmap1.BMI"}));
    }
    EXPECT_EQ(document.store.UseCount(1), 1u);
  }
  EXPECT_EQ(document.store.manager->GetCount(), 0u);
  EXPECT_TRUE(document.Streams().empty());
}

// A loaded number's use is counted by the loaded store; the use held before is given back.
TEST(FillBitmapTest, LoadingOverABoundFillGivesItsUseBack) {
  StoredDocument document(TempFile("load.kvd"));
  CFillStyle bound;
  document.Bind(bound, 8);
  MemStream memory;
  SaveContext save{0};
  CFillStyle stored;
  stored.SetType(CFillStyle::kBitmap);
  stored.SetBitmapNumber(3);
  ASSERT_EQ(stored.Save(memory.stream, &save), 0);
  stored.SetBitmapNumber(0);
  memory.stream->Rewind();
  LoadContext load{0};
  ASSERT_EQ(bound.Load(memory.stream, &load), 0);
  EXPECT_EQ(bound.GetBitmapNumber(), 3);
  EXPECT_EQ(document.store.manager->GetCount(), 0u);
  bound.SetBitmapNumber(0);
}

TEST(FillBitmapTest, NumbersWithoutAnEntryInUseGiveNoBitmap) {
  StoredDocument document(TempFile("gone.kvd"));
  CFillStyle first, freed, last;
  document.Bind(first, 1);
  document.Bind(freed, 2);
  document.Bind(last, 3);
  freed.SetType(CFillStyle::kSolid);  // entry 2 stays as a free hole
  // 2: a freed entry; 5: past the end, where the store would answer its last item.
  for (const int32_t number : {2, 5}) {
    SCOPED_TRACE(number);
    CFillStyle stale;
    stale.SetParent(&document.doc);
    stale.SetType(CFillStyle::kBitmap);
    stale.SetBitmapNumber(number);
    EXPECT_EQ(stale.GetBitmap(), 0u);
    int32_t width = -1, height = -1;
    stale.GetBitmapSize(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    CFillStyle copy(stale);
    EXPECT_EQ(copy.GetBitmapNumber(), 0);
    stale.SetBitmapNumber(0);
  }
  EXPECT_EQ(document.store.UseCount(2), 0u);
  EXPECT_EQ(document.Streams(), (std::set<std::string>{"Bitmap1.BMI", "Bitmap3.BMI"}));
}

TEST(FillBitmapTest, WithoutAStoreTheImageStaysTheCallers) {
  struct Case {
    const char* name;
    bool document, store;
  };
  const Case cases[] = {{"no document", false, false}, {"no store", true, false}, {"store without storage", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store store;  // never given a storage, so it takes no image
    CKWDoc doc;
    if (c.store) doc.SetBitmapManager(store.manager);
    CFillStyle fill;
    if (c.document) fill.SetParent(&doc);
    fill.SetType(CFillStyle::kBitmap);
    HIMAGE image = Image(4);
    EXPECT_FALSE(fill.SetBitmap(image));
    EXPECT_EQ(fill.GetBitmapNumber(), 0);
    EXPECT_NE(KIMDeleteImage(image), 0);  // still a live image of the caller's
    doc.SetBitmapManager(nullptr);
  }
}

TEST(FillBitmapTest, TransfersTakeAUseOrMoveACopyOfTheImage) {
  StoredDocument from(TempFile("from.kvd"));
  StoredDocument to(TempFile("to.kvd"));
  CFillStyle keeper;  // keeps entry 1 of `to` busy, so a moved image lands at 2
  to.Bind(keeper, 1);

  CFillStyle pasted;
  from.Bind(pasted, 5);
  pasted.TransferBitmap(0, &from.doc, &from.doc);
  EXPECT_EQ(pasted.GetBitmapNumber(), 1);
  EXPECT_EQ(from.store.UseCount(1), 2u);
  pasted.TransferBitmap(2, &from.doc, &to.doc);  // other modes do nothing
  EXPECT_EQ(pasted.Parent(), &from.doc);
  EXPECT_EQ(from.store.UseCount(1), 2u);

  pasted.TransferBitmap(1, &from.doc, &to.doc);
  EXPECT_EQ(pasted.Parent(), &to.doc);
  EXPECT_EQ(pasted.GetBitmapNumber(), 2);
  EXPECT_EQ(ShadeOf(reinterpret_cast<void*>(pasted.GetBitmap())), 5);
  EXPECT_EQ(from.store.UseCount(1), 1u);
  EXPECT_EQ(to.Streams(), (std::set<std::string>{"Bitmap1.BMI", "Bitmap2.BMI"}));

  // Not in the old store: no bitmap, and nothing given back there.
  CFillStyle lost;
  lost.SetParent(&from.doc);
  lost.SetType(CFillStyle::kBitmap);
  lost.SetBitmapNumber(4);
  lost.TransferBitmap(1, &from.doc, &to.doc);
  EXPECT_EQ(lost.GetBitmapNumber(), 0);
  EXPECT_EQ(lost.Parent(), &to.doc);
  EXPECT_EQ(from.store.UseCount(1), 1u);

  // A use that cannot be taken leaves the fill without a bitmap.
  lost.SetParent(&from.doc);
  lost.SetBitmapNumber(4);
  lost.TransferBitmap(0, &from.doc, &from.doc);
  EXPECT_EQ(lost.GetBitmapNumber(), 0);
}

}  // namespace
