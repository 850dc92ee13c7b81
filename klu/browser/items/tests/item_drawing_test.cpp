// SPDX-License-Identifier: GPL-3.0-or-later
// Cells drawn into a real 24-bit back buffer on the headless host: the selection tint per
// state, the focus rectangle only for the focused entry of a focused control, the name, and
// the information text formatted once outside fast mode and kept in the folder, and the
// entry's overlay icon at the picture's or the part's bottom-left corner, and a folder picture
// reduced for a small part with its transparency.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "kba/cache_manager.h"
#include "kba/folder_api.h"
#include "kba/kim.h"
#include "kba/media_context.h"
#include "kba/media_worker.h"
#include "klu/browser/items/glass_views.h"
#include "klu/browser/items/tests/item_photos.h"
#include "klu/browser/items/thumbnail_view.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "tests/support/recording_item.h"

namespace {

using namespace klu::browser;

// A white 24-bit back buffer selected into a memory device context.
class BackBuffer {
 public:
  BackBuffer(int width, int height) : image_(KIMCreateImage(width, height, 24)), dc_(CreateCompatibleDC(nullptr)) {
    old_ = SelectObject(dc_, KIMGetBitmap(image_));
    const RECT all{0, 0, width, height};
    const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc_, &all, white);
    DeleteObject(white);
  }
  ~BackBuffer() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    KIMDeleteImage(image_);
  }
  BackBuffer(const BackBuffer&) = delete;
  BackBuffer& operator=(const BackBuffer&) = delete;

  BrowserCellDrawing Cell(IKdaItem* item, KDAITEM entry, uint32_t state, bool focused, bool fast = false) const {
    return BrowserCellDrawing{dc_, image_, 0, 0, entry, item, state, focused, fast};
  }
  // How far a pixel is from white, summed over the channels.
  int Darkness(int x, int y) const {
    const COLORREF c = GetPixel(dc_, x, y);
    return 765 - GetRValue(c) - GetGValue(c) - GetBValue(c);
  }
  // The smallest rectangle (edges included) holding every pixel of R that differs from the
  // other buffer's; empty (right < left) when none does.
  RECT DifferingBounds(const BackBuffer& other, const RECT& r) const {
    RECT bounds{r.right + 1, r.bottom + 1, r.left - 1, r.top - 1};
    for (int y = r.top; y <= r.bottom; ++y) {
      for (int x = r.left; x <= r.right; ++x) {
        if (GetPixel(dc_, x, y) == GetPixel(other.dc_, x, y)) continue;
        bounds = RECT{std::min<LONG>(bounds.left, x), std::min<LONG>(bounds.top, y), std::max<LONG>(bounds.right, x),
                      std::max<LONG>(bounds.bottom, y)};
      }
    }
    return bounds;
  }
  // Pixels inside the rectangle that differ from the other buffer's.
  int Differences(const BackBuffer& other, const RECT& r) const {
    int count = 0;
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x) count += GetPixel(dc_, x, y) != GetPixel(other.dc_, x, y);
    return count;
  }

 private:
  HIMAGE image_;
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

// The folder's item of an entry, seen with an overlay icon, which the desktops of this system
// never give.
class OverlaidItem final : public RecordingItem {
 public:
  OverlaidItem(IKdaItem* real, int32_t overlay) : RecordingItem(real, 0), overlay_(overlay) {}
  HRESULT GetIconInfo(int32_t* icon, int32_t* openIcon, int32_t* overlayIcon, int32_t* overlayIndex) override {
    const HRESULT result = RecordingItem::GetIconInfo(icon, openIcon, overlayIcon, overlayIndex);
    if (overlayIcon) *overlayIcon = overlay_;
    return result;
  }

 private:
  int32_t overlay_;
};

class ItemDrawing : public ItemPhotosTest {
 protected:
  // Asks the folder for its own item of an entry, the one the view draws.
  static constexpr uint32_t kSharedItem = 4;

  // The photo folder opened and listed (its handle to `handle`), with its first entry and, when
  // asked, the folder's item of it.
  kp::ComPtr<IKdaFolder> OpenAtFirst(IUnknown** handle, KDAITEM* entry, kp::ComPtr<IKdaItem>* item = nullptr) {
    kp::ComPtr<IKdaFolder> folder = OpenFolder(handle);
    *entry = nullptr;
    KDAPOSITION position = nullptr;
    if (folder) folder->GetNextItem(entry, &position, KDA_LIST_ITEMS);
    if (item && folder && *entry) folder->GetItem(*entry, item->Put(), 0);
    return folder;
  }
  // The context's cache opened in a fresh folder, and one photo rated 4 by exiftool.
  void OpenCacheWithARatedPhoto(const char* cache_name) {
    kp::ComPtr<IKluCacheManager> cache;
    ASSERT_EQ(KdaContextGetCacheManager(context_, cache.Put()), S_OK);
    const std::filesystem::path cache_dir = kelvo::test::MakeTempDir(cache_name);
    ASSERT_EQ(cache->Open(kp::Utf8ToWide(cache_dir.string()).c_str(), FALSE, 20), S_OK);
    Photo("rated.jpg", {"-XMP:Rating=4"}, 320, 240);
  }
  // The entry's cell drawn once by a thumbnail view with the default options.
  static void DrawInThumbnailView(IKdaFolder* folder, KDAITEM entry, IKdaItem* item) {
    CKluCoordinator options;
    CKluBrowserItem_Thumbnail view;
    view.coordinator = &options;
    ASSERT_EQ(view.Initialize(), S_OK);
    ASSERT_EQ(view.AttachFolder(folder), S_OK);
    BackBuffer buffer(view.GetItemWidth(), view.GetItemHeight());
    view.DrawItem(buffer.Cell(item, entry, 0, true));
    view.DetachFolder(folder);
  }
  // The rating the folder's own item of the entry knows without reading anything, -1 when it
  // cannot tell.
  static int KnownRating(IKdaFolder* folder, KDAITEM entry) {
    kp::ComPtr<IKdaItem> item;
    int32_t rating = -1;
    if (FAILED(folder->GetItem(entry, item.Put(), kSharedItem)) || FAILED(item->GetRating(&rating, TRUE))) return -1;
    return static_cast<int>(rating);
  }
};

TEST_F(ItemDrawing, SelectionTintFollowsTheState) {
  CKluBrowserItem_Icons icons(2, 0);
  ASSERT_EQ(icons.Initialize(), S_OK);
  const int cx = icons.GetItemWidth() / 2;
  const int cy = icons.GetItemHeight() / 2;
  auto tint = [&](uint32_t state, bool focused) {
    BackBuffer buffer(icons.GetItemWidth(), icons.GetItemHeight());
    for (const BrowserItemPart& part : icons.parts()) {
      if (part.kind == kPartBackground) EXPECT_EQ(icons.DrawPart(part, buffer.Cell(nullptr, nullptr, state, focused)), S_OK);
    }
    return buffer.Darkness(cx, cy);
  };
  const int none = tint(0, true);
  const int hot = tint(kItemStateHot, true);
  const int selected = tint(kItemStateSelected, true);
  const int both = tint(kItemStateSelected | kItemStateHot, true);
  EXPECT_EQ(none, 0) << "neither selected nor hot: no tint";
  EXPECT_GT(hot, 0);
  EXPECT_GT(selected, hot) << "selection shows stronger than the hot tint";
  EXPECT_GT(both, selected) << "selected and hot at full strength";
}

TEST_F(ItemDrawing, FocusRectangleNameAndInformationText) {
  Photo("harbour.jpg", {"-XMP-dc:Title=Harbour at dusk"}, 400, 300);
  IUnknown* handle = nullptr;
  KDAITEM entry = nullptr;
  kp::ComPtr<IKdaItem> item;
  kp::ComPtr<IKdaFolder> folder = OpenAtFirst(&handle, &entry, &item);
  ASSERT_TRUE(folder && entry && item);

  CKluCoordinator options;
  options.SetTilesFormatString(L"<b>{T}</b>");
  CKluBrowserItem_ExtraTiles tiles(240, 64);
  tiles.coordinator = &options;
  tiles.Initialize();
  ASSERT_EQ(tiles.AttachFolder(folder.Get()), S_OK);
  RECT label{}, info{}, focus{};
  ASSERT_TRUE(tiles.GetPartRect(kPartLabel, label));
  ASSERT_TRUE(tiles.GetPartRect(kPartInfoText, info));
  ASSERT_TRUE(tiles.GetPartRect(kPartFocusRect, focus));
  const BrowserItemPart* info_part = nullptr;
  for (const BrowserItemPart& part : tiles.parts())
    if (part.kind == kPartInfoText) info_part = &part;

  // What the cell's tint alone leaves, to tell what the other parts add.
  auto tint_only = [&](uint32_t state, bool focused) {
    auto buffer = std::make_unique<BackBuffer>(tiles.GetItemWidth(), tiles.GetItemHeight());
    tiles.DrawPart(tiles.parts().front(), buffer->Cell(item.Get(), entry, state, focused));
    return buffer;
  };
  {
    const auto tint = tint_only(0, true);
    BackBuffer fast(tiles.GetItemWidth(), tiles.GetItemHeight());
    EXPECT_EQ(tiles.DrawItem(fast.Cell(item.Get(), entry, 0, true, true)), S_OK);
    EXPECT_EQ(tiles.InfoTextOf(*info_part, entry), nullptr) << "fast drawing formats nothing";
    EXPECT_EQ(fast.Differences(*tint, info), 0);
    EXPECT_GT(fast.Differences(*tint, label), 0) << "the name is drawn";
  }
  const struct Case {
    uint32_t state;
    bool focused;
    bool dotted;
  } cases[] = {
      {kItemStateFocused, true, true},
      {kItemStateFocused, false, false},
      {kItemStateSelected, true, false},
  };
  for (const Case& c : cases) {
    const auto tint = tint_only(c.state, c.focused);
    BackBuffer buffer(tiles.GetItemWidth(), tiles.GetItemHeight());
    EXPECT_EQ(tiles.DrawItem(buffer.Cell(item.Get(), entry, c.state, c.focused)), S_OK);
    EXPECT_GT(buffer.Differences(*tint, info), 0) << "the information text is drawn";
    const int edge = buffer.Differences(*tint, RECT{info.left, focus.top, info.right, focus.top});
    EXPECT_EQ(edge > 0, c.dotted) << c.state << (c.focused ? " focused" : " not focused");
  }
  RECT picture{};
  ASSERT_TRUE(tiles.GetPartRect(kPartPicture, picture));
  {
    // The drawings above asked for the thumbnail; it arrives from the loader's thread.
    ASSERT_NE(WaitForThumbnail(folder.Get(), entry), 0u);
    const auto tint = tint_only(0, true);
    BackBuffer drawn(tiles.GetItemWidth(), tiles.GetItemHeight());
    tiles.DrawItem(drawn.Cell(item.Get(), entry, 0, true));
    EXPECT_GT(drawn.Differences(*tint, picture), 0) << "the thumbnail is drawn";

    const HIMAGE reduced = tiles.picture_cache()->Find(entry);
    ASSERT_NE(reduced, 0u) << "a thumbnail larger than its part is reduced once and kept";
    EXPECT_LE(KIMWidth(reduced), picture.right - picture.left + 1);
    EXPECT_LE(KIMHeight(reduced), picture.bottom - picture.top + 1);
    BackBuffer again(tiles.GetItemWidth(), tiles.GetItemHeight());
    tiles.DrawItem(again.Cell(item.Get(), entry, 0, true));
    EXPECT_EQ(tiles.picture_cache()->Find(entry), reduced) << "the next paint reuses the copy";
    EXPECT_EQ(again.Differences(drawn, picture), 0);
  }

  HTP_InfoPane_UserData* text = tiles.InfoTextOf(*info_part, entry);
  ASSERT_NE(text, nullptr) << "formatted once, kept in the folder";
  EXPECT_EQ(text->text(), L"<b>Harbour at dusk</b>");
  EXPECT_GT(text->text_height, 0);

  BrowserItemPart no_name = *info_part;
  no_name.kind = kPartLabel;
  no_name.parameter = 0;
  BackBuffer blank(tiles.GetItemWidth(), tiles.GetItemHeight()), white(tiles.GetItemWidth(), tiles.GetItemHeight());
  tiles.DrawPart(no_name, blank.Cell(item.Get(), entry, 0, true));
  EXPECT_EQ(blank.Differences(white, info), 0) << "a name part without alignment draws nothing";

  tiles.DetachFolder(folder.Get());
  item = nullptr;
  folder = nullptr;
  KdaFolderClose(handle);
}

TEST_F(ItemDrawing, ACellWhoseThumbnailIsOnItsWayLeavesTheMetadataToIt) {
  ASSERT_NO_FATAL_FAILURE(OpenCacheWithARatedPhoto("items-cache"));
  {
    // A first look puts the thumbnail and the metadata into the cache.
    IUnknown* handle = nullptr;
    KDAITEM entry = nullptr;
    kp::ComPtr<IKdaFolder> folder = OpenAtFirst(&handle, &entry);
    ASSERT_TRUE(folder && entry);
    folder->SetItemVisible(entry, TRUE, FALSE);
    ASSERT_NE(WaitForThumbnail(folder.Get(), entry), 0u);
    kp::ComPtr<IKdaItem> item;
    ASSERT_EQ(folder->GetItem(entry, item.Put(), kSharedItem), S_OK);
    int32_t rating = 0;
    ASSERT_EQ(item->GetRating(&rating, FALSE), S_OK);
    ASSERT_EQ(rating, 4);
    folder = nullptr;
    KdaFolderClose(handle);
  }
  IUnknown* handle = nullptr;
  KDAITEM entry = nullptr;
  kp::ComPtr<IKdaFolder> folder = OpenAtFirst(&handle, &entry);
  ASSERT_TRUE(folder && entry);
  kp::ComPtr<IKdaItem> item;
  ASSERT_EQ(folder->GetItem(entry, item.Put(), kSharedItem), S_OK);
  ASSERT_EQ(KnownRating(folder.Get(), entry), 0) << "a new folder's item has read no metadata";

  // Asked for ahead of the view while the worker is held, the thumbnail is on its way when the
  // cell is drawn: the paint reads no metadata.
  KdaThreadPause(TRUE, FALSE);
  ASSERT_EQ(folder->SetItemVisibleAhead(entry), S_OK);
  ASSERT_NO_FATAL_FAILURE(DrawInThumbnailView(folder.Get(), entry, item.Get()));
  EXPECT_EQ(folder->CollectItemThumbnail(entry), E_PENDING);
  EXPECT_EQ(KnownRating(folder.Get(), entry), 0);
  KdaThreadPause(FALSE, FALSE);
  // The thumbnail brings the metadata from the cache.
  ASSERT_NE(WaitForThumbnail(folder.Get(), entry), 0u);
  EXPECT_EQ(folder->CollectItemThumbnail(entry), S_OK);
  EXPECT_EQ(KnownRating(folder.Get(), entry), 4);
  folder = nullptr;
  KdaFolderClose(handle);
}

TEST_F(ItemDrawing, ACellDrawnFirstAsksForItsThumbnailBeforeReadingItsMarks) {
  // A cell that comes into view with no request yet (a jump far through the folder) asks for
  // its thumbnail first. With nothing cached the request goes to the held worker and the paint
  // reads no metadata; with the entry cached the check on this thread brings thumbnail and
  // metadata together, and the same paint shows both.
  ASSERT_NO_FATAL_FAILURE(OpenCacheWithARatedPhoto("items-jump-cache"));
  const struct {
    const char* what;
    HRESULT after_paint;
    int rating_after_paint;
  } kCases[] = {{"nothing cached", E_PENDING, 0}, {"cached by the first look", S_OK, 4}};
  for (const auto& c : kCases) {
    IUnknown* handle = nullptr;
    KDAITEM entry = nullptr;
    kp::ComPtr<IKdaFolder> folder = OpenAtFirst(&handle, &entry);
    kp::ComPtr<IKdaItem> item;  // the folder's own item, as the view draws it
    ASSERT_TRUE(folder && entry && folder->GetItem(entry, item.Put(), kSharedItem) == S_OK) << c.what;
    ASSERT_EQ(KnownRating(folder.Get(), entry), 0) << c.what << ": a new folder's item has read no metadata";
    KdaThreadPause(TRUE, FALSE);
    ASSERT_NO_FATAL_FAILURE(DrawInThumbnailView(folder.Get(), entry, item.Get())) << c.what;
    EXPECT_EQ(folder->CollectItemThumbnail(entry), c.after_paint) << c.what;
    EXPECT_EQ(KnownRating(folder.Get(), entry), c.rating_after_paint) << c.what;
    KdaThreadPause(FALSE, FALSE);
    ASSERT_NE(WaitForThumbnail(folder.Get(), entry), 0u) << c.what;
    EXPECT_EQ(KnownRating(folder.Get(), entry), 4) << c.what << ": the thumbnail brought the metadata";
    item = nullptr;
    folder = nullptr;
    KdaFolderClose(handle);
  }
}

TEST_F(ItemDrawing, OverlayIconSitsAtThePictureOrThePartBottomLeft) {
  Photo("overlaid.jpg", {}, 300, 400);  // narrower than either view's picture part
  IUnknown* handle = nullptr;
  KDAITEM entry = nullptr;
  kp::ComPtr<IKdaItem> item;
  kp::ComPtr<IKdaFolder> folder = OpenAtFirst(&handle, &entry, &item);
  ASSERT_TRUE(folder && entry && item);
  int32_t icon = -1;
  ASSERT_EQ(item->GetIconInfo(&icon, nullptr, nullptr, nullptr), S_OK);
  ASSERT_NE(icon, -1);
  OverlaidItem overlaid(item.Get(), icon);
  folder->SetItemVisible(entry, TRUE, FALSE);
  ASSERT_NE(WaitForThumbnail(folder.Get(), entry), 0u);

  CKluCoordinator options;
  CKluBrowserItem_Thumbnail thumbnails;  // its picture part asks for the overlay at its corner
  CKluBrowserItem_ExtraTiles tiles(240, 64);
  const struct Case {
    CKluBrowserItem* view;
    bool at_part;
  } cases[] = {{&thumbnails, true}, {&tiles, false}};
  for (const Case& c : cases) {
    c.view->coordinator = &options;
    ASSERT_EQ(c.view->Initialize(), S_OK);
    ASSERT_EQ(c.view->AttachFolder(folder.Get()), S_OK);
    const BrowserItemPart* picture = nullptr;
    for (const BrowserItemPart& part : c.view->parts())
      if (part.kind == kPartPicture) picture = &part;
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ((picture->parameter & kPictureOverlayAtPart) != 0, c.at_part);
    const RECT part{picture->x, picture->y, picture->x + picture->width - 1, picture->y + picture->height - 1};
    const int width = c.view->GetItemWidth(), height = c.view->GetItemHeight();
    BackBuffer white(width, height), plain(width, height), marked(width, height);
    c.view->DrawPart(*picture, plain.Cell(item.Get(), entry, 0, true));
    c.view->DrawPart(*picture, marked.Cell(&overlaid, entry, 0, true));
    // The corner: the part's, else the framed picture's, which is all the plain drawing shows.
    const RECT framed = plain.DifferingBounds(white, part);
    const POINT corner = c.at_part ? POINT{part.left, part.bottom} : POINT{framed.left, framed.bottom};
    const SIZE size = IconSizeOf(KdaFolderGetMediumImageList());
    const RECT overlay = marked.DifferingBounds(plain, part);
    ASSERT_LE(overlay.left, overlay.right) << "the overlay icon is drawn";
    EXPECT_GE(overlay.left, corner.x);
    EXPECT_LT(overlay.right, corner.x + size.cx);
    EXPECT_LE(overlay.bottom, corner.y);
    EXPECT_GT(overlay.top, corner.y - size.cy);
    EXPECT_EQ(corner.x > part.left, !c.at_part) << "the picture's corner lies inside its part";
    c.view->DetachFolder(folder.Get());
  }
  EXPECT_EQ(overlaid.References(), 0u);
  item = nullptr;
  folder = nullptr;
  KdaFolderClose(handle);
}

TEST_F(ItemDrawing, AFolderPictureReducedForASmallPartKeepsItsClearCorners) {
  ASSERT_TRUE(std::filesystem::create_directory(dir_ / "empty"));
  // The frame is filled with the scheme's window colour, white.
  theThemeManager.Initialize(0, 0, 100, 0);
  CKluCoordinator options;
  options.AttachMediaContext(context_);
  ASSERT_NE(options.GetFolderPreviewFrame(), 0u);
  // The media context composes no folder previews here, so the folder has no thumbnail of its own.
  ASSERT_EQ(KdaFolderPreviewEnable(context_, FALSE, 0), S_OK);
  IUnknown* handle = nullptr;
  KDAITEM entry = nullptr;
  kp::ComPtr<IKdaItem> item;
  kp::ComPtr<IKdaFolder> folder = OpenAtFirst(&handle, &entry, &item);
  ASSERT_TRUE(folder && entry && item);
  CKluBrowserItem_ExtraTiles tiles(240, 64);  // a picture part far smaller than the folder picture
  tiles.coordinator = &options;
  ASSERT_EQ(tiles.Initialize(), S_OK);
  ASSERT_EQ(tiles.AttachFolder(folder.Get()), S_OK);
  const BrowserItemPart* picture = nullptr;
  for (const BrowserItemPart& part : tiles.parts())
    if (part.kind == kPartPicture) picture = &part;
  ASSERT_NE(picture, nullptr);
  const RECT part{picture->x, picture->y, picture->x + picture->width - 1, picture->y + picture->height - 1};
  BackBuffer white(tiles.GetItemWidth(), tiles.GetItemHeight()), drawn(tiles.GetItemWidth(), tiles.GetItemHeight());
  tiles.DrawPart(*picture, drawn.Cell(item.Get(), entry, 0, true));
  // Inside the two-pixel frame the folder picture's corners are clear: the frame's window
  // colour shows there, not the black under the picture's transparency.
  const RECT framed = drawn.DifferingBounds(white, part);
  ASSERT_LT(framed.left, framed.right) << "the folder picture is drawn";
  EXPECT_LT(drawn.Darkness(framed.right - 2, framed.top + 2), 60);
  EXPECT_LT(drawn.Darkness(framed.left + 2, framed.bottom - 2), 60);
  EXPECT_GT(drawn.Darkness((framed.left + framed.right) / 2, (framed.top + framed.bottom) / 2), 60)
      << "the folder's yellow in the middle";
  tiles.DetachFolder(folder.Get());
  item = nullptr;
  folder = nullptr;
  KdaFolderClose(handle);
  theThemeManager.Release();
}

}  // namespace

