// SPDX-License-Identifier: GPL-3.0-or-later
// Thumbnail-view cells of a real folder drawn side by side on the headless host and compared
// pixel for pixel with the golden picture: plain, selected in a focused control, focused,
// hot, selected in an unfocused control, and a photo whose thumbnail has not arrived yet.
// Beside them a PNG's cell with its file-type icon, and an empty folder with folder previews
// on (its folder picture blended over the cell, checked against ImageMagick's composite) and
// off. With KELVO_WRITE_GOLDENS set to a folder the picture is written there instead, to be
// looked at and copied into tests/data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "kba/kim.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_saving.h"
#include "kba/kim_stretch.h"
#include "kba/kim_transparency.h"
#include "kba/media_context.h"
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

// The picture decoded by ImageMagick into packed RGB (empty when it cannot be read).
std::string DecodedRgb(const std::vector<std::string> &arguments) {
  std::vector<std::string> all = arguments;
  all.insert(all.end(), {"-depth", "8", "rgb:-"});
  const auto decoded = kelvo::test::RunProgram("/usr/bin/convert", all);
  EXPECT_EQ(decoded.exit_code, 0) << decoded.err;
  return decoded.exit_code == 0 ? decoded.out : std::string();
}

// Pixels of the 24-bit image that differ from the packed RGB by more than `tolerance` in a channel.
int DifferingPixels(HIMAGE image, const std::string &rgb, int tolerance = 0) {
  const int width = KIMWidth(image), height = KIMHeight(image);
  if (rgb.size() != static_cast<size_t>(width) * height * 3) {
    ADD_FAILURE() << "the decoded picture's size";
    return width * height;
  }
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, KIMGetBitmap(image));
  int differing = 0;
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      const auto *want = reinterpret_cast<const unsigned char *>(rgb.data()) + (py * width + px) * 3;
      const COLORREF got = GetPixel(dc, px, py);
      differing += std::abs(GetRValue(got) - want[0]) > tolerance || std::abs(GetGValue(got) - want[1]) > tolerance ||
                   std::abs(GetBValue(got) - want[2]) > tolerance;
    }
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return differing;
}

// Compares the strip with the golden picture of tests/data, or with KELVO_WRITE_GOLDENS set to a
// folder writes it there instead.
void ExpectGolden(HIMAGE strip, const char *name) {
  const std::filesystem::path golden = kelvo::test::SourceDir() / "klu/browser/items/tests/data" / name;
  if (const char *write = std::getenv("KELVO_WRITE_GOLDENS")) {
    const tagKbaFormatInfo png{kKimFormatPNG, 0, 0, 0, 0, 0, 0};
    const std::filesystem::path out = std::filesystem::path(write) / name;
    EXPECT_TRUE(KimSaveImageToFileW(out.wstring().c_str(), strip, &png, nullptr, nullptr, nullptr));
    return;
  }
  EXPECT_EQ(DifferingPixels(strip, DecodedRgb({golden.string()})), 0) << "pixels that differ from " << golden;
}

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
  // The entry of the name, with the folder's item of it into `item`; null when it is not listed.
  KDAITEM Entry(IKdaFolder *folder, const wchar_t *name, kp::ComPtr<IKdaItem> *item) {
    KDAITEM entry = nullptr;
    KDAPOSITION position = nullptr;
    while (folder->GetNextItem(&entry, &position, KDA_LIST_ITEMS) == S_OK && entry) {
      wchar_t shown[64] = {};
      *item = nullptr;
      if (folder->GetItem(entry, item->Put(), 0) == S_OK && (*item)->GetDisplayName(shown, 64) == S_OK &&
          std::wstring(shown) == name)
        return entry;
    }
    *item = nullptr;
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

  IUnknown *handle = nullptr;
  kp::ComPtr<IKdaFolder> folder = OpenFolder(&handle);
  ASSERT_TRUE(folder);
  kp::ComPtr<IKdaItem> shown_item, pending_item;
  const KDAITEM shown = Entry(folder.Get(), L"bands.jpg", &shown_item);
  const KDAITEM pending = Entry(folder.Get(), L"waiting.jpg", &pending_item);
  ASSERT_TRUE(shown && pending);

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
  for (const Cell &c : cells) {
    view.DrawItem(BrowserCellDrawing{dc, strip, x, 0, c.entry, c.item, c.state, c.focused, c.fast});
    x += width;
  }
  SelectObject(dc, old);
  DeleteDC(dc);

  ExpectGolden(strip, "thumbnail_cells.png");
  KIMDeleteImage(strip);
  view.DetachFolder(folder.Get());
  shown_item = nullptr;
  pending_item = nullptr;
  folder = nullptr;
  KdaFolderClose(handle);
}

// A 24-bit strip of cells side by side on white, in a memory device context while it lives.
class CellStrip {
 public:
  CellStrip(int cell_width, int height, int cells)
      : image_(KIMCreateImage(cell_width * cells, height, 24)), dc_(CreateCompatibleDC(nullptr)), width_(cell_width) {
    old_ = SelectObject(dc_, KIMGetBitmap(image_));
    const RECT all{0, 0, cell_width * cells, height};
    const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc_, &all, white);
    DeleteObject(white);
  }
  ~CellStrip() {
    Finish();
    KIMDeleteImage(image_);
  }
  CellStrip(const CellStrip &) = delete;
  CellStrip &operator=(const CellStrip &) = delete;

  BrowserCellDrawing Cell(int index, KDAITEM entry, IKdaItem *item) const {
    return BrowserCellDrawing{dc_, image_, index * width_, 0, entry, item, 0, true, false};
  }
  // The drawn strip, out of its device context, so that the checks can select it.
  HIMAGE Finish() {
    if (dc_) {
      SelectObject(dc_, old_);
      DeleteDC(dc_);
      dc_ = nullptr;
    }
    return image_;
  }

 private:
  HIMAGE image_;
  HDC dc_;
  HGDIOBJ old_ = nullptr;
  int width_;
};

TEST_F(CellGoldens, TransparentPicturesFolderPicturesAndFileTypeIcons) {
  // Half-transparent red over the top, an opaque blue disc below, clear elsewhere.
  const std::filesystem::path png = dir_ / "clear.png";
  const auto made = kelvo::test::RunProgram(
      "/usr/bin/convert", {"-size", "60x40", "xc:none", "-fill", "rgba(200,30,30,0.5)", "-draw", "rectangle 0,0 59,17",
                           "-fill", "rgb(30,30,200)", "-draw", "circle 30,28 30,20", "PNG32:" + png.string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  ASSERT_TRUE(std::filesystem::create_directory(dir_ / "empty"));

  CKluCoordinator options;
  options.AttachMediaContext(context_);
  ASSERT_NE(options.GetFolderPreviewFrame(), 0u);
  // The media context composes no folder previews here, so the folder has no thumbnail of its own.
  ASSERT_EQ(KdaFolderPreviewEnable(context_, FALSE, 0), S_OK);
  IUnknown *handle = nullptr;
  kp::ComPtr<IKdaFolder> folder = OpenFolder(&handle);
  ASSERT_TRUE(folder);
  kp::ComPtr<IKdaItem> clear_item, empty_item;
  const KDAITEM clear = Entry(folder.Get(), L"clear.png", &clear_item);
  const KDAITEM empty = Entry(folder.Get(), L"empty", &empty_item);
  ASSERT_TRUE(clear && empty);
  folder->SetItemVisible(clear, TRUE, FALSE);
  ASSERT_NE(WaitForThumbnail(folder.Get(), clear), 0u);
  {
    // The folder picture keeps its corners clear: the background alone, then the picture over
    // it, against ImageMagick's composite of the picture (written as a PNG with alpha) over that
    // background at the fitted place.
    CKluBrowserItem_Thumbnail view;
    view.coordinator = &options;
    ASSERT_EQ(view.Initialize(), S_OK);
    ASSERT_EQ(view.AttachFolder(folder.Get()), S_OK);
    const int width = view.GetItemWidth(), height = view.GetItemHeight();
    CellStrip under(width, height, 1), over(width, height, 1);
    for (const BrowserItemPart &part : view.parts()) {
      if (part.kind == kPartBackground) {
        view.DrawPart(part, under.Cell(0, empty, empty_item.Get()));
        view.DrawPart(part, over.Cell(0, empty, empty_item.Get()));
      }
      if (part.kind == kPartPicture) view.DrawPart(part, over.Cell(0, empty, empty_item.Get()));
    }
    const HIMAGE picture = options.GetFolderPreviewFrame();
    const tagKbaFormatInfo png_format{kKimFormatPNG, 0, 0, 0, 0, 0, 0};
    const std::filesystem::path background = dir_ / "background.png", drawn = dir_ / "folder.png";
    ASSERT_TRUE(
        KimSaveImageToFileW(background.wstring().c_str(), under.Finish(), &png_format, nullptr, nullptr, nullptr));
    ASSERT_TRUE(KimSaveImageToFileW(drawn.wstring().c_str(), picture, &png_format, nullptr, nullptr, nullptr));
    RECT fitted{};
    ASSERT_TRUE(view.GetPartRect(kPartPicture, fitted));
    KimCalcStretchRect(&fitted, KIMWidth(picture), KIMHeight(picture), 0);
    const std::string at = "+" + std::to_string(fitted.left) + "+" + std::to_string(fitted.top);
    EXPECT_EQ(DifferingPixels(over.Finish(),
                              DecodedRgb({background.string(), drawn.string(), "-geometry", at, "-composite"}), 1),
              0)
        << "the folder picture blended over the cell at " << at;
    view.DetachFolder(folder.Get());
  }

  // The PNG's whole cell with its file-type icon; the empty folder with folder previews on, then off.
  const int cells = 3;
  auto draw = [&](CellStrip &strip, int index, KDAITEM entry, IKdaItem *item) {
    CKluBrowserItem_Thumbnail view;
    view.coordinator = &options;
    view.Initialize();
    view.AttachFolder(folder.Get());
    view.DrawItem(strip.Cell(index, entry, item));
    view.DetachFolder(folder.Get());
    return view.GetItemWidth();
  };
  CKluBrowserItem_Thumbnail sizing;
  sizing.coordinator = &options;
  ASSERT_EQ(sizing.Initialize(), S_OK);
  CellStrip strip(sizing.GetItemWidth() + sizing.GetSpacingX(), sizing.GetItemHeight(), cells);
  draw(strip, 0, clear, clear_item.Get());
  draw(strip, 1, empty, empty_item.Get());
  options.SetFolderPreviews(FALSE);
  draw(strip, 2, empty, empty_item.Get());
  ExpectGolden(strip.Finish(), "picture_kinds.png");

  clear_item = nullptr;
  empty_item = nullptr;
  folder = nullptr;
  KdaFolderClose(handle);
}

}  // namespace
