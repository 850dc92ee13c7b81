// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail view's cell on the headless host: the skin's cell with the name, focus
// rectangle, picture and marks where the skin puts them, the information lines below the
// name, the rename box and drop marks, the frame painted when the first cell is drawn, and the
// highlight blended over the copied frame by state: 0.15 hot, 0.5 selected in an unfocused
// control, 0.85 focused, full when both.
#include "klu/browser/items/thumbnail_view.h"

#include "klu/browser/items/glass_views.h"
#include "klu/browser/items/view_modes.h"

#include <gtest/gtest.h>

#include "kba/kim.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/browser/items/tests/part_rects.h"
#include "klu/shell/files/tests/started_media.h"
#include "klu/shell/options/options_record.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace {

using namespace klu::browser;

// The fixture adds nothing to StartedMediaTest; it only gives these tests their own name. The
// views built on it have neither a control nor a folder set, and the views that get no coordinator
// fall back to LayoutCell's defaults.
class ThumbnailView : public StartedMediaTest {};

// The centre pixel of the cell's background drawn in `state` into a picture of the cell's size.
COLORREF BackgroundCentre(CKluBrowserItem_Thumbnail& view, uint32_t state, bool focused) {
  // The view must be initialised first, since the picture takes its size from the laid-out cell.
  // The image serves twice: its bitmap is selected into the DC for the frame's BitBlt, and its
  // handle is passed as the back buffer for the highlight. Both steps have to reach the same
  // pixels, or the blend would not show in the result.
  const HIMAGE image = KIMCreateImage(view.GetItemWidth(), view.GetItemHeight(), 24);
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, KIMGetBitmap(image));
  // The first part has to be the background, which is the order LayoutCell adds them in. Any other
  // part would go to the base class and say nothing about the frame.
  view.DrawPart(view.parts().front(), BrowserCellDrawing{dc, image, 0, 0, nullptr, nullptr, state, focused, false});
  const COLORREF pixel = GetPixel(dc, view.GetItemWidth() / 2, view.GetItemHeight() / 2);
  SelectObject(dc, old);
  DeleteDC(dc);
  KIMDeleteImage(image);
  return pixel;
}

// Walks one view through three layouts: the default skin with the name, skin 2 with name and
// information, then skin 1 with information and no name. `width`, `height` and `label` keep the
// values of the first layout and serve as the baseline for the later checks.
TEST_F(ThumbnailView, CellFollowsTheSkinAndTheTextOptions) {
  CKluCoordinator options;
  CKluBrowserItem_Thumbnail view;
  view.coordinator = &options;
  ASSERT_EQ(view.Initialize(), S_OK);
  const int width = view.GetItemWidth();
  const int height = view.GetItemHeight();
  // The skin adds 3 + 1 pixels on each side of the thumbnail: 8 + 160 = 168.
  EXPECT_EQ(width, 2 * (3 + 1) + 160) << "the default skin around a 160-pixel thumbnail";
  EXPECT_EQ(view.GetSpacingX(), 2);
  EXPECT_EQ(view.frame_image(), 0u) << "painted with the first cell";
  // Called only for its side effect, as the pixel is dropped: drawing the background is what makes
  // the view paint its frame.
  BackgroundCentre(view, 0, false);
  ASSERT_NE(view.frame_image(), 0u);
  EXPECT_EQ(KIMWidth(view.frame_image()), width);
  EXPECT_EQ(KIMHeight(view.frame_image()), height);

  const RECT label = PartRect(view, kPartLabel);
  const RECT focus = PartRect(view, kPartFocusRect);
  const RECT picture = PartRect(view, kPartPicture);
  EXPECT_EQ(focus.left, label.left - 1);
  EXPECT_EQ(focus.bottom, label.bottom + 1);
  EXPECT_EQ(picture.left, 3);
  // Part rectangles are inclusive. With a width of 168 the picture runs from 3 to 164, which is
  // 162 pixels.
  EXPECT_EQ(picture.right, width - 4) << "the picture area is 2 pixels wider than the thumbnail";
  EXPECT_LT(picture.bottom, label.top);
  EXPECT_EQ(view.GetPartParam(kPartPicture), kPictureFileFrame | kPictureOverlayAtPart);
  EXPECT_EQ(PartRect(view, kPartCameraMark).left, picture.left);
  EXPECT_EQ(PartRect(view, kPartRating).right, picture.right);
  EXPECT_EQ(PartRect(view, kPartInfoText).left, -99) << "no information by default";

  RECT edit = label;
  view.AdjustLabelEditRect(edit);
  EXPECT_EQ(edit.left, label.left - 1);
  EXPECT_EQ(edit.bottom, label.bottom + 1);
  RECT mark{};
  // The gap is 2 here, so the mark before the cell fills columns -2 and -1, and the one after it
  // fills 168 and 169.
  view.GetInsertMarkRect(0, mark);
  EXPECT_EQ(mark.left, -2);
  EXPECT_EQ(mark.right, -1);
  view.GetInsertMarkRect(1, mark);
  EXPECT_EQ(mark.left, width);
  EXPECT_EQ(mark.right, width + 1);

  options.SetShowInfo(TRUE);
  options.SetThumbSkin(2);
  // The new options are already stored at this point, but the view reads them only when it lays
  // out, and this mask does not ask for that.
  view.OnOptionsChanged(0x8);
  EXPECT_EQ(view.GetItemHeight(), height) << "other options leave the cell alone";
  view.OnOptionsChanged(kOptionsThumbnailTexts);
  EXPECT_GT(view.GetItemHeight(), height) << "three information lines more";
  EXPECT_EQ(view.GetSpacingX(), 1) << "the simple skin";
  EXPECT_EQ(view.GetPartParam(kPartPicture), kPictureOverlayAtPart);
  const RECT info = PartRect(view, kPartInfoText);
  // The part starts 2 pixels below the name's inclusive bottom, leaving one free row between them,
  // and ends on the cell's last row.
  EXPECT_EQ(info.top, PartRect(view, kPartLabel).bottom + 2);
  EXPECT_EQ(info.bottom, view.GetItemHeight() - 1);
  EXPECT_EQ(info.left, 1);

  options.SetShowFileName(FALSE);
  options.SetThumbSkin(1);
  view.OnOptionsChanged(kOptionsThumbnailTexts);
  // With the name off there is no label part, so PartRect returns its -99 marker. The focus
  // rectangle then goes round the whole cell, and the information hangs from the picture instead.
  EXPECT_EQ(PartRect(view, kPartLabel).left, -99);
  EXPECT_EQ(PartRect(view, kPartFocusRect).left, 1);
  EXPECT_EQ(PartRect(view, kPartInfoText).top, PartRect(view, kPartPicture).bottom + 2);
  view.GetInsertMarkRect(0, mark);
  EXPECT_EQ(mark.right, 0) << "frames touch: no gap before";
}

// The second argument is the picture size. The casts check the class actually built, and types 9
// and -1 show that an unknown type gives a null pointer, not a default layout.
TEST_F(ThumbnailView, ViewModeTypesMakeTheirLayouts) {
  for (int type : {0, 1, 2, 3, 6, 8})
    EXPECT_NE(dynamic_cast<CKluBrowserItem_Icons*>(CreateBrowserItemForViewMode(type, 96).get()), nullptr) << type;
  EXPECT_NE(dynamic_cast<CKluBrowserItem_Thumbnail*>(CreateBrowserItemForViewMode(5, 0).get()), nullptr);
  std::unique_ptr<CKluBrowserItem> tiles = CreateBrowserItemForViewMode(7, 100);
  ASSERT_NE(dynamic_cast<CKluBrowserItem_ExtraTiles*>(tiles.get()), nullptr);
  tiles->Initialize();
  EXPECT_EQ(tiles->GetItemWidth(), 250) << "two and a half pictures wide";
  EXPECT_EQ(CreateBrowserItemForViewMode(9, 96), nullptr);
  EXPECT_EQ(CreateBrowserItemForViewMode(-1, 96), nullptr);
}

TEST_F(ThumbnailView, HighlightOpacityFollowsTheState) {
  CKluBrowserItem_Thumbnail view;
  ASSERT_EQ(view.Initialize(), S_OK);
  const COLORREF highlight = theThemeManager.GetColorScheme(FALSE)->clrSelection;
  // Despite its name this returns the whole colour; the callers pick the channel.
  const auto red_at = [&view](uint32_t state, bool focused) { return BackgroundCentre(view, state, focused); };
  // State 0 draws no highlight, so this is the bare frame that the blends below start from.
  const COLORREF frame = red_at(0, true);
  EXPECT_EQ(red_at(kItemStateSelected | kItemStateHot, true), highlight) << "full strength";
  const struct Case {
    uint32_t state;
    bool focused;
    double opacity;
  } cases[] = {
      {kItemStateHot, true, 0.15},
      {kItemStateSelected, false, 0.5},
      {kItemStateSelected, true, 0.85},
  };
  for (const Case& c : cases) {
    const COLORREF pixel = red_at(c.state, c.focused);
    // A linear blend from frame to highlight: a frame value of 200 and a highlight of 100 at 0.15
    // give 200 - 15 = 185. The 1.5 tolerance leaves room for rounding to whole channel values.
    const double expected = GetRValue(frame) + (GetRValue(highlight) - GetRValue(frame)) * c.opacity;
    EXPECT_NEAR(GetRValue(pixel), expected, 1.5) << c.opacity;
    const double blue = GetBValue(frame) + (GetBValue(highlight) - GetBValue(frame)) * c.opacity;
    EXPECT_NEAR(GetBValue(pixel), blue, 1.5) << c.opacity;
  }
}

}  // namespace
