// SPDX-License-Identifier: GPL-3.0-or-later
// Thumbnail-view cells of a real folder drawn side by side on the headless host and compared
// pixel for pixel with the golden picture: plain, selected in a focused control, focused,
// hot, selected in an unfocused control, and a photo whose thumbnail has not arrived yet.
// With KELVO_WRITE_GOLDENS set to a folder the picture is written there instead, to be
// looked at and copied into tests/data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "kba/folder_api.h"
#include "kba/kim.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_saving.h"
#include "klu/browser/items/tests/item_photos.h"
#include "klu/browser/items/thumbnail_view.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace {

using namespace klu::browser;

class CellGoldens : public ItemPhotosTest {
 protected:
  void SetUp() override {
    ItemPhotosTest::SetUp();
    theThemeManager.Initialize(0, 0, 100, 0);
  }
  void TearDown() override {
    theThemeManager.Release();
    ItemPhotosTest::TearDown();
  }
  KDAITEM Entry(IKdaFolder* folder, const wchar_t* name) {
    KDAITEM entry = nullptr;
    KDAPOSITION position = nullptr;
    while (folder->GetNextItem(&entry, &position, KDA_LIST_ITEMS) == S_OK && entry) {
      kp::ComPtr<IKdaItem> item;
      wchar_t shown[64] = {};
      if (folder->GetItem(entry, item.Put(), 0) == S_OK && item->GetDisplayName(shown, 64) == S_OK &&
          std::wstring(shown) == name)
        return entry;
    }
    return nullptr;
  }
};

TEST_F(CellGoldens, ThumbnailCellsPerStateMatchTheGolden) {
  const HIMAGE gradient = KIMCreateImage(400, 300, 24);
  const HDC paint = CreateCompatibleDC(nullptr);
  const HGDIOBJ painted = SelectObject(paint, KIMGetBitmap(gradient));
  for (int band = 0; band < 10; ++band) {
    const RECT rect{band * 40, 0, band * 40 + 40, 300};
    const HBRUSH brush = CreateSolidBrush(RGB(band * 25, 120, 255 - band * 25));
    FillRect(paint, &rect, brush);
    DeleteObject(brush);
  }
  SelectObject(paint, painted);
  DeleteDC(paint);
  const tagKbaFormatInfo jpeg{kKimFormatJPEG, 0, 95, 0, 0, 0, 0};
  ASSERT_TRUE(KimSaveImageToFileW((dir_ / "bands.jpg").wstring().c_str(), gradient, &jpeg, nullptr, nullptr, nullptr));
  KIMDeleteImage(gradient);
  Photo("waiting.jpg", {}, 300, 400);

  IUnknown* handle = nullptr;
  kp::ComPtr<IKdaFolder> folder = OpenFolder(&handle);
  ASSERT_TRUE(folder);
  const KDAITEM shown = Entry(folder.Get(), L"bands.jpg");
  const KDAITEM pending = Entry(folder.Get(), L"waiting.jpg");
  ASSERT_TRUE(shown && pending);
  kp::ComPtr<IKdaItem> shown_item, pending_item;
  folder->GetItem(shown, shown_item.Put(), 0);
  folder->GetItem(pending, pending_item.Put(), 0);

  CKluCoordinator options;
  CKluBrowserItem_Thumbnail view;
  view.coordinator = &options;
  ASSERT_EQ(view.Initialize(), S_OK);
  ASSERT_EQ(view.AttachFolder(folder.Get()), S_OK);
  folder->SetItemVisible(shown, TRUE, FALSE);
  ASSERT_NE(WaitForThumbnail(folder.Get(), shown), 0u);

  const struct Cell {
    KDAITEM entry;
    IKdaItem* item;
    uint32_t state;
    bool focused;
    bool fast;
  } cells[] = {
      {shown, shown_item.Get(), 0, true, false},
      {shown, shown_item.Get(), kItemStateSelected, true, false},
      {shown, shown_item.Get(), kItemStateFocused, true, false},
      {shown, shown_item.Get(), kItemStateHot, true, false},
      {shown, shown_item.Get(), kItemStateSelected, false, false},
      {pending, pending_item.Get(), 0, true, true},
  };
  const int width = view.GetItemWidth() + view.GetSpacingX();
  const int strip_width = width * static_cast<int>(std::size(cells));
  const HIMAGE strip = KIMCreateImage(strip_width, view.GetItemHeight(), 24);
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, KIMGetBitmap(strip));
  const RECT all{0, 0, strip_width, view.GetItemHeight()};
  const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &all, white);
  DeleteObject(white);
  int x = 0;
  for (const Cell& c : cells) {
    view.DrawItem(BrowserCellDrawing{dc, strip, x, 0, c.entry, c.item, c.state, c.focused, c.fast});
    x += width;
  }
  SelectObject(dc, old);
  DeleteDC(dc);

  const std::filesystem::path golden = kelvo::test::SourceDir() / "klu/browser/items/tests/data/thumbnail_cells.png";
  if (const char* write = std::getenv("KELVO_WRITE_GOLDENS")) {
    const tagKbaFormatInfo png{kKimFormatPNG, 0, 0, 0, 0, 0, 0};
    const std::filesystem::path out = std::filesystem::path(write) / golden.filename();
    EXPECT_TRUE(KimSaveImageToFileW(out.wstring().c_str(), strip, &png, nullptr, nullptr, nullptr));
  } else {
    // The golden picture decoded by ImageMagick into packed RGB.
    const auto decoded = kelvo::test::RunProgram("/usr/bin/convert", {golden.string(), "-depth", "8", "rgb:-"});
    ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
    ASSERT_EQ(decoded.out.size(), static_cast<size_t>(strip_width) * KIMHeight(strip) * 3) << "the golden's size";
    const HDC ours = CreateCompatibleDC(nullptr);
    const HGDIOBJ old_ours = SelectObject(ours, KIMGetBitmap(strip));
    int differing = 0;
    for (int py = 0; py < KIMHeight(strip); ++py) {
      for (int px = 0; px < strip_width; ++px) {
        const auto* rgb = reinterpret_cast<const unsigned char*>(decoded.out.data()) + (py * strip_width + px) * 3;
        differing += GetPixel(ours, px, py) != RGB(rgb[0], rgb[1], rgb[2]);
      }
    }
    EXPECT_EQ(differing, 0) << "pixels that differ from " << golden;
    SelectObject(ours, old_ours);
    DeleteDC(ours);
  }
  KIMDeleteImage(strip);
  view.DetachFolder(folder.Get());
  shown_item = nullptr;
  pending_item = nullptr;
  folder = nullptr;
  KdaFolderClose(handle);
}

}  // namespace
