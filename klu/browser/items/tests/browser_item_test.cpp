// SPDX-License-Identifier: GPL-3.0-or-later
// The cell layout's common behaviour on real photos and a real folder of the folder model:
// the mark row's fixed places, the parts an entry carries by what exiftool wrote into it,
// hit tests that prefer the topmost part, and the information texts and reduced pictures
// kept per entry while a folder is attached.
#include "klu/browser/items/browser_item.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "kba/kim_info.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/items/tests/item_photos.h"

namespace {

using namespace klu::browser;
namespace fs = std::filesystem;

// A thumbnail-like cell: the picture box P is (3, 3)-(116, 72).
class TestLayout final : public CKluBrowserItem {
 public:
  HRESULT Initialize() override {
    ClearParts();
    AddPart(0, 0, 120, 100, kPartBackground, 0);
    AddPart(1, 1, 118, 98, kPartFocusRect, 0);
    // Parts added later lie on top in hit tests, so the picture, label and text must follow the
    // background and focus rectangle that enclose them.
    AddPart(3, 3, 114, 70, kPartPicture, kPictureFramedGlow);
    AddPart(3, 74, 114, 12, kPartLabel, kTextHighlightWhenSelected | kTextAlignCentre);
    AddPart(1, 86, 118, 12, kPartInfoText, kTextHighlightWhenSelected | kTextAlignCentre);
    // AddPart takes a width and height, AddMarkRow a rectangle with inclusive edges: the picture's
    // 3 + 114 - 1 gives 116 and 3 + 70 - 1 gives 72.
    AddMarkRow(RECT{3, 3, 116, 72}, false, SIZE{});
    return S_OK;
  }
  int GetLayoutKind() const override { return kLayoutRows; }
  int GetItemWidth() const override { return 120; }
  int GetItemHeight() const override { return 100; }
  int GetSpacingX() const override { return 2; }
  int GetSpacingY() const override { return 2; }
  // Makes the base class's mark placement callable with a picture rectangle of the test's choice,
  // without the other parts of the cell.
  void Marks(const RECT& picture) { AddMarkRow(picture, false, SIZE{}); }
  void ClearAll() { ClearParts(); }
};

// The kinds of the parts, with the x of each mark.
std::vector<std::pair<int, int>> KindsAndX(const BrowserItemPartList& parts) {
  // Keeps the list order, so a comparison checks the sequence of the marks as well as their x.
  std::vector<std::pair<int, int>> out;
  for (const BrowserItemPart& part : parts) out.emplace_back(part.kind, part.x);
  return out;
}

TEST(BrowserItemMarks, MarksKeepTheirPlacesAndOnlyThoseThatFitArePlaced) {
  using Places = std::vector<std::pair<int, int>>;
  // The rectangles are inclusive and a mark is 14 pixels wide. From the left, marks start at 0,
  // 15, 29 and 43 past the picture's edge; in the 50-pixel picture the fourth would cover 43 to
  // 56, beyond 49. The rating ends on the right edge, 49 - 13 = 36, and the colour label stands 14
  // further left at 22. At 26 pixels the rating is at 12 and the label would need -2.
  const struct Case {
    const char* what;
    RECT picture;
    Places expected;
  } cases[] = {
      {"a wide picture holds every mark",
       {10, 5, 200, 100},
       {{kPartCameraMark, 10}, {kPartTextMark, 25}, {kPartKeywordsMark, 39}, {kPartVoiceNoteMark, 53},
        {kPartBackupMark, 67}, {kPartSignatureMark, 81}, {kPartGpsMark, 95}, {kPartTwoStateMark, 109},
        {kPartRating, 187}, {kPartColorLabel, 173}}},
      {"a 50-pixel picture: the fourth mark would reach past it",
       {0, 0, 49, 49},
       {{kPartCameraMark, 0}, {kPartTextMark, 15}, {kPartKeywordsMark, 29}, {kPartRating, 36},
        {kPartColorLabel, 22}}},
      {"a picture lower than a mark holds none", {0, 0, 200, 12}, {}},
      {"26 pixels wide: the colour label has no room", {0, 0, 25, 30},
       {{kPartCameraMark, 0}, {kPartRating, 12}}},
  };
  for (const Case& c : cases) {
    TestLayout layout;
    layout.Marks(c.picture);
    EXPECT_EQ(KindsAndX(layout.parts()), c.expected) << c.what;
    for (const BrowserItemPart& part : layout.parts()) {
      EXPECT_EQ(part.height, kMarkSize) << c.what;
      // The rating and colour label sit on the picture's bottom edge, 14 rows ending at bottom,
      // while the other marks hang from its top edge.
      EXPECT_EQ(part.y, part.kind == kPartRating || part.kind == kPartColorLabel ? c.picture.bottom - 13 : c.picture.top)
          << c.what;
    }
  }
  TestLayout layout;
  layout.Marks(RECT{10, 5, 200, 100});
  layout.Marks(RECT{0, 0, 49, 49});
  // The smaller picture has room for only five marks, yet the count stays at ten: marks that fit
  // are moved rather than added again, and those that no longer fit remain in the list.
  EXPECT_EQ(layout.parts().size(), 10u) << "a second row moves the marks already there";
  EXPECT_EQ(layout.parts().front().x, 0);
  RECT rating{};
  ASSERT_TRUE(layout.GetPartRect(kPartRating, rating));
  EXPECT_EQ(rating.left, 36);
  EXPECT_EQ(rating.right, 49) << "an inclusive rectangle";
  // A layout without the part answers false for its rectangle and 0 for its parameter.
  EXPECT_FALSE(layout.GetPartRect(kPartLabel, rating));
  EXPECT_EQ(layout.GetPartParam(kPartLabel), 0u);
}

class BrowserItemPhotos : public ItemPhotosTest {};

TEST_F(BrowserItemPhotos, PartsFollowWhatTheEntryCarries) {
  const auto tagged = Photo("tagged.jpg", {"-XMP:Rating=3", "-XMP:Label=Red", "-XMP-dc:Title=Harbour",
                                           "-ExposureTime=1/125", "-FNumber=2.8",
                                           "-GPSLatitude=50.1", "-GPSLatitudeRef=N", "-GPSLongitude=14.4",
                                           "-GPSLongitudeRef=E"});
  const auto unknown_label = Photo("odd.jpg", {"-XMP:Rating=5", "-XMP:Label=NoSuchColour"});
  const auto plain = Photo("plain.jpg");
  TestLayout layout;
  ASSERT_EQ(layout.Initialize(), S_OK);
  // Expected parts per photo. An unknown label name yields no colour label part, while the rating
  // part is there even for a photo without a rating.
  const struct Case {
    fs::path photo;
    std::vector<int> marks;
    int rating;  // -1: no rating part; a photo without one answers 0 and shows the empty stars
    bool label;
  } cases[] = {
      {tagged, {kPartCameraMark, kPartTextMark, kPartGpsMark}, 3, true},
      {unknown_label, {}, 5, false},
      {plain, {}, 0, false},
  };
  for (const Case& c : cases) {
    kp::ComPtr<IKdaItem> item = Item(c.photo);
    ASSERT_TRUE(item);
    BrowserItemPartList parts;
    layout.CollectParts(parts, item.Get(), false);
    std::vector<int> marks;
    int rating = -1;
    bool label = false;
    for (const BrowserItemPart& part : parts) {
      // The GPS mark's kind lies outside this range, so the next line collects it separately.
      if (part.kind >= kPartTextMark && part.kind <= kPartSignatureMark) marks.push_back(part.kind);
      if (part.kind == kPartGpsMark) marks.push_back(part.kind);
      if (part.kind == kPartRating) rating = static_cast<int>(part.parameter);
      if (part.kind == kPartColorLabel) {
        label = true;
        // Only tagged.jpg is expected to show a label, so its colour can be checked against the
        // fixed name Red.
        EXPECT_EQ(part.parameter, KimInfoGetLabelColor(L"Red"));
      }
    }
    const std::string name = c.photo.filename().string();
    EXPECT_EQ(marks, c.marks) << name;
    EXPECT_EQ(rating, c.rating) << name;
    EXPECT_EQ(label, c.label) << name;
    EXPECT_EQ(parts.front().kind, kPartBackground) << name << ": parts keep the layout's order";
  }

  // The hit table below holds raw pointers, so these two references must outlive it.
  kp::ComPtr<IKdaItem> rich = Item(tagged);
  kp::ComPtr<IKdaItem> bare = Item(plain);
  // With the picture box ending at (116, 72), the rating covers x 103 to 116 and y 59 to 72, and
  // the colour label x 89 to 102. The point (100, 65) therefore hits the label on the tagged photo
  // but falls through to the picture on the plain one. The cell is 120 wide, so x = 120 is already
  // outside.
  const struct Hit {
    int x, y;
    IKdaItem* item;
    int kind;
  } hits[] = {
      {5, 5, rich.Get(), kPartCameraMark},   {5, 5, bare.Get(), kPartPicture},
      {110, 65, rich.Get(), kPartRating},    {100, 65, rich.Get(), kPartColorLabel},
      {100, 65, bare.Get(), kPartPicture},
      {0, 0, bare.Get(), kPartBackground},   {2, 2, bare.Get(), kPartFocusRect},
      {60, 80, bare.Get(), kPartLabel},      {60, 90, bare.Get(), kPartInfoText},
      {120, 50, bare.Get(), kPartNone},      {-1, 0, bare.Get(), kPartNone},
  };
  for (const Hit& h : hits) EXPECT_EQ(layout.HitTestPart(h.x, h.y, h.item), h.kind) << h.x << "," << h.y;
  EXPECT_EQ(layout.GetTooltipRegion(kPartRating), 0);
  EXPECT_EQ(layout.GetTooltipRegion(kPartGpsMark), kPartGpsMark);
  std::wstring tooltip;
  EXPECT_TRUE(layout.GetTooltipText(rich.Get(), kPartTextMark, tooltip));
  EXPECT_NE(tooltip.find(L"Harbour"), std::wstring::npos) << kp::WideToUtf8(tooltip);
  EXPECT_FALSE(layout.GetTooltipText(bare.Get(), kPartKeywordsMark, tooltip)) << "no keywords, no tooltip";
}

// A real folder of the folder model with the layout attached.
class BrowserItemFolder : public ItemPhotosTest {
 protected:
  // Fills the folder with small files and collects their entry handles. Numbering from 1000 keeps
  // all names equally long, up to p1512 for 513 files, so name order and number order agree. The
  // ASSERT macros return from the function they stand in, which is why it returns void.
  void Open(int photos) {
    for (int i = 0; i < photos; ++i) kelvo::test::WriteFileBytes(dir_ / ("p" + std::to_string(1000 + i) + ".jpg"), "x");
    ASSERT_TRUE(browser_test::OpenScannedFolder(context_, dir_, &handle_, folder_));
    KDAITEM entry = nullptr;
    // A null position starts the enumeration at the first entry; each call then moves it on.
    KDAPOSITION position = nullptr;
    while (folder_->GetNextItem(&entry, &position, KDA_LIST_ITEMS) == S_OK && entry) entries_.push_back(entry);
    ASSERT_EQ(entries_.size(), static_cast<size_t>(photos));
  }
  void TearDown() override {
    // The folder interface is released before its handle is closed, and the base fixture is torn
    // down last. The handle is still null when a test never got as far as opening a folder.
    folder_ = nullptr;
    if (handle_) KdaFolderClose(handle_);
    ItemPhotosTest::TearDown();
  }
  const BrowserItemPart& InfoPart(const TestLayout& layout) {
    for (const BrowserItemPart& part : layout.parts())
      if (part.kind == kPartInfoText) return part;
    // ADD_FAILURE records the failure without leaving the function, so a reference still has to be
    // returned.
    ADD_FAILURE() << "no information part";
    return layout.parts().front();
  }

  IUnknown* handle_ = nullptr;
  kp::ComPtr<IKdaFolder> folder_;
  std::vector<KDAITEM> entries_;
};

TEST_F(BrowserItemFolder, InformationTextsLiveInTheFolderUntilTheirEntryOrTheTemplateChanges) {
  Open(3);
  TestLayout layout;
  // Must come before attaching: it creates the information part that AttachFolder gives a slot to.
  layout.Initialize();
  EXPECT_EQ(layout.AttachFolder(nullptr), E_INVALIDARG);
  ASSERT_EQ(layout.AttachFolder(folder_.Get()), S_OK);
  // This refers to an element of the layout's own list, so the parts must not be cleared or added
  // to while it is in use.
  const BrowserItemPart& part = InfoPart(layout);
  ASSERT_NE(part.data, 0u) << "attaching gives the text a folder slot";
  EXPECT_NE(layout.picture_cache(), nullptr);

  // Each text keeps one extra reference here, so the folder's release shows in the count.
  std::vector<HTP_InfoPane_UserData*> texts;
  auto store_all = [&] {
    // Clearing forgets the pointers without releasing them, so the test's reference to each
    // earlier text must have been given back before this runs again.
    texts.clear();
    for (KDAITEM entry : entries_) {
      HTP_InfoPane_UserData* text = HTP_InfoPane_UserData::Create(L"text");
      // Create hands out one reference and this adds a second. StoreInfoText takes over the first,
      // so once the folder lets go the count is 1 and the test's own Release returns 0.
      text->AddRef();
      layout.StoreInfoText(part, entry, text);
      texts.push_back(text);
    }
  };
  store_all();
  // InfoTextOf lends the pointer without adding a reference; otherwise the counts checked below
  // would not reach 0.
  for (size_t i = 0; i < entries_.size(); ++i) EXPECT_EQ(layout.InfoTextOf(part, entries_[i]), texts[i]);

  EXPECT_EQ(layout.OnItemChanged(folder_.Get(), nullptr), E_INVALIDARG);
  ASSERT_EQ(layout.OnItemChanged(folder_.Get(), entries_[1]), S_OK);
  EXPECT_EQ(layout.InfoTextOf(part, entries_[1]), nullptr);
  EXPECT_EQ(texts[1]->Release(), 0u) << "the folder let go of the changed entry's text";
  ASSERT_EQ(layout.OnItemRemoved(folder_.Get(), entries_[2]), S_OK);
  EXPECT_EQ(texts[2]->Release(), 0u);
  EXPECT_EQ(layout.InfoTextOf(part, entries_[0]), texts[0]) << "other entries keep theirs";

  layout.OnOptionsChanged(0x8);
  EXPECT_EQ(layout.InfoTextOf(part, entries_[0]), texts[0]) << "an option that is not the texts";
  layout.OnOptionsChanged(kOptionsThumbnailTexts);
  EXPECT_EQ(layout.InfoTextOf(part, entries_[0]), nullptr);
  EXPECT_EQ(texts[0]->Release(), 0u);

  // All three earlier texts have been released by now, so a fresh set can show that detaching
  // drops every one.
  store_all();
  ASSERT_EQ(layout.DetachFolder(folder_.Get()), S_OK);
  EXPECT_EQ(InfoPart(layout).data, 0u);
  EXPECT_EQ(layout.picture_cache(), nullptr);
  for (HTP_InfoPane_UserData* text : texts) EXPECT_EQ(text->Release(), 0u) << "detaching drops every text";
  EXPECT_EQ(layout.InfoTextOf(part, entries_[0]), nullptr);
}

TEST_F(BrowserItemFolder, PictureCacheKeepsRecentCopiesAndDropsStaleOnes) {
  // One file more than the cache holds, 513, so the last entry can force an eviction.
  Open(static_cast<int>(BrowserPictureCache::kEntries) + 1);
  BrowserPictureCache cache(folder_.Get());
  auto picture = [] { return KIMCreateImage(4, 4, 24); };
  for (size_t i = 0; i < BrowserPictureCache::kEntries; ++i) ASSERT_TRUE(cache.Store(entries_[i], picture()));
  // After the fill, entry 0 is the oldest. Finding it moves it to the front, which leaves entry 1
  // at the back for the next Store to evict.
  const HIMAGE first = cache.Find(entries_[0]);
  ASSERT_NE(first, 0u) << "a look-up makes the first entry recent";
  ASSERT_TRUE(cache.Store(entries_.back(), picture()));
  EXPECT_EQ(cache.Find(entries_[1]), 0u) << "the least recently used copy gave way";
  EXPECT_EQ(cache.Find(entries_[0]), first);
  EXPECT_NE(cache.Find(entries_.back()), 0u);

  // Created while the old copy is still alive, so the two handles differ and the comparison below
  // can tell them apart.
  const HIMAGE replaced = picture();
  ASSERT_TRUE(cache.Store(entries_[0], replaced));
  EXPECT_EQ(cache.Find(entries_[0]), replaced) << "a new copy replaces the entry's old one";
  EXPECT_FALSE(cache.Store(entries_[0], 0));
  EXPECT_EQ(cache.Find(entries_[0]), 0u) << "storing nothing drops the entry's copy";

  // A changed file gives its entry a new stamp: the old copy no longer counts.
  ASSERT_NE(cache.Find(entries_[2]), 0u);
  // Numbering starts at 1000, so this is the file behind entries_[2].
  const fs::path changed = dir_ / "p1002.jpg";
  kelvo::test::WriteFileBytes(changed, "changed");
  // The file was written moments ago, so its time is pushed five seconds ahead to make the change
  // show whatever the resolution of file times.
  fs::last_write_time(changed, fs::last_write_time(changed) + std::chrono::seconds(5));
  // The stamp belongs to the folder, not the cache: the rescan and the event check have to run
  // before Find can see a mismatch.
  KdaFolderForceRescan(handle_);
  folder_->CheckForEvents();
  EXPECT_EQ(cache.Find(entries_[2]), 0u);
}

}  // namespace
