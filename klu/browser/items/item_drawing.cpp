// SPDX-License-Identifier: GPL-3.0-or-later
// How a cell's parts are painted into the control's back buffer: marks from the overlay strip,
// the file-type icon, the picture (blended through its transparency, the folder picture for a
// folder without one, the entry's overlay icon), the rating and colour label, the name, the information text with its scroll arrows, the
// focus rectangle and the tiles' separator.
#include <algorithm>

#include "kba/compositing.h"
#include "kba/folder_api.h"
#include "kba/html_text.h"
#include "kba/kim.h"
#include "kba/kim_drawing.h"
#include "kba/kim_effects.h"
#include "kba/kim_stretch.h"
#include "kba/kim_transparency.h"
#include "kba/transparent_blits.h"
#include "klu/browser/items/browser_item.h"
#include "klu/browser/items/glass_views.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/ui/image_list.h"
#include "platform/ui/user.h"

namespace klu::browser {
namespace {

// Paints a cell by collecting its parts and drawing them one after another, so later parts lie
// over earlier ones. DrawItem first asks the folder for the thumbnail and carries the answer in
// its own copy of the cell, which the picture and file-type icon code then reads instead of asking
// again. DrawPart sends marks to the overlay strip and the other kinds to their painters; derived
// views handle some kinds before it. Information texts are expanded once and kept with the entry.
// A part that still waits for data makes DrawItem return E_PENDING while the remaining parts are
// drawn.
constexpr size_t kDisplayNameCharacters = 260;
// Overlay cells of the marks, the first rating cell and the two scroll arrows.
constexpr unsigned kRatingCell = 9;
// The arrows follow directly after the last rating cell, 9 + 5 = 14.
constexpr unsigned kScrollUpCell = 15;
constexpr unsigned kScrollDownCell = 16;
constexpr int kSwatchSize = 13;

int OverlayCellOf(const BrowserItemPart& part) {
  switch (part.kind) {
    case kPartCameraMark:
      return 0;
    case kPartTextMark:
      return 1;
    case kPartVoiceNoteMark:
      return 2;
    case kPartTwoStateMark:
      // A parameter of 1 picks cell 4; any other value picks cell 3.
      return part.parameter == 1 ? 4 : 3;
    case kPartBackupMark:
      return 5;
    case kPartKeywordsMark:
      return 6;
    case kPartSignatureMark:
      return 7;
    case kPartGpsMark:
      return 8;
    case kPartRating:
      // Ratings 1 to 5 give cells 10 to 14. Any other value falls back to cell 9, so a bad rating
      // cannot reach the scroll arrows.
      return part.parameter >= 1 && part.parameter <= 5 ? static_cast<int>(kRatingCell + part.parameter)
                                                        : static_cast<int>(kRatingCell);
    default:
      // A negative result tells DrawPart that the part does not come from the strip.
      return -1;
  }
}

UINT TextFormatOf(uint32_t parameter) {
  // DT_NOPREFIX keeps an ampersand in a name as a character, and DT_BOTTOM works only together
  // with DT_SINGLELINE.
  constexpr UINT kCommon = DT_BOTTOM | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | DT_END_ELLIPSIS;
  switch (parameter & kTextAlignMask) {
    case kTextAlignCentre:
      return kCommon | DT_CENTER;
    case kTextAlignRight:
      return kCommon | DT_RIGHT;
    default:
      return kCommon;
  }
}

// A pixel on every point of the rectangle's edges whose x + y is odd.
void DrawDottedRect(HDC dc, int x, int y, int width, int height, COLORREF colour) {
  for (int i = 0; i < width; ++i) {
    for (const int row : {y, y + height - 1}) {
      if (((x + i + row) & 1) != 0) SetPixel(dc, x + i, row, colour);
    }
  }
  // Starts at 1 and stops one short because the corners belong to the horizontal edges above.
  for (int j = 1; j < height - 1; ++j) {
    for (const int column : {x, x + width - 1}) {
      if (((column + y + j) & 1) != 0) SetPixel(dc, column, y + j, colour);
    }
  }
}

bool IsFolderItem(IKdaItem* item) {
  int32_t kind = 0;
  // A missing item or a failed query counts as no folder.
  return item && SUCCEEDED(item->GetKind(&kind)) && kind == KDA_KIND_FOLDER;
}

}  // namespace

COLORREF CKluBrowserItem::TextColor(uint32_t parameter, uint32_t state) const {
  const int scheme = theThemeManager.GetScheme(use_theme_colors);
  // The highlight colour needs both the part's own flag and a selected cell. Parts without the
  // flag keep their colour on a selected cell.
  const bool highlight = (parameter & kTextHighlightWhenSelected) && (state & kItemStateSelected);
  return theThemeManager.GetSysColor(highlight ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT, scheme);
}

void CKluBrowserItem::DrawLabelText(HDC dc, const RECT& box, const wchar_t* text, uint32_t parameter,
                                    uint32_t state) const {
  // A part without alignment draws nothing, which is how a column with no alignment flag stays
  // empty.
  if ((parameter & kTextAlignMask) == 0 || !text) return;
  RECT rect = box;
  DrawTextInColour(dc, text, rect, theThemeManager.GetMessageFont(), TextFormatOf(parameter),
                   TextColor(parameter, state));
}

void CKluBrowserItem::DrawHtmlText(HDC dc, const RECT& box, const wchar_t* text, uint32_t parameter, uint32_t state,
                                   int scroll, int* text_height, void** links) const {
  // Restoring this state at the end undoes the clipping, font, colours and text alignment in one
  // step, so the next part finds the DC unchanged.
  const int saved = SaveDC(dc);
  // The box includes its right and bottom pixels while GDI clip rectangles leave them out, hence
  // the added 1.
  IntersectClipRect(dc, box.left, box.top, box.right + 1, box.bottom + 1);
  SelectObject(dc, theThemeManager.GetMessageFont());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, TextColor(parameter, state));
  const int width = box.right - box.left + 1;
  // The anchor has to match the text alignment set below. A box from 10 to 109 is 100 wide and
  // anchors centred text at 60, left text at 10 and right text at 110.
  int anchor = box.left + width / 2;
  UINT align = TA_CENTER;
  if ((parameter & kTextAlignMask) == kTextAlignLeft) {
    anchor = box.left;
    align = TA_LEFT;
  } else if ((parameter & kTextAlignMask) == kTextAlignRight) {
    anchor = box.left + width;
    align = TA_RIGHT;
  }
  SetTextAlign(dc, align | TA_TOP);
  // Scrolling moves the text's start above the box, and the clipping hides what sticks out. A
  // caller that passes links receives a handle it has to keep and free, as DrawInfoText does
  // through SetLinks.
  Kba::HtmlTextOut(dc, anchor, box.top - scroll, text, width, text_height, links);
  RestoreDC(dc, saved);
}

HRESULT CKluBrowserItem::DrawItem(const BrowserCellDrawing& cell) {
  // The thumbnail is asked for before the marks are collected: the check of the cache brings
  // the item's metadata in the same read. While it is still on its way the marks show what is
  // known: it brings the metadata, and its arrival draws the cell again.
  BrowserCellDrawing drawn = cell;
  // A thumbnail on its way does not by itself turn the result into E_PENDING; that comes from the
  // parts drawn below.
  const bool coming = AskForThumbnail(drawn) == E_PENDING;
  BrowserItemPartList shown;
  CollectParts(shown, cell.item, cell.fast || coming);
  HRESULT result = S_OK;
  for (const BrowserItemPart& part : shown) {
    // Going on after a pending part lets the rest of the cell appear at once.
    if (DrawPart(part, drawn) == E_PENDING) result = E_PENDING;
  }
  return result;
}

HRESULT CKluBrowserItem::AskForThumbnail(BrowserCellDrawing& cell) const {
  // S_FALSE says that there was nothing to ask, and thumbnail_asked stays as it was.
  if (!folder() || !cell.entry) return S_FALSE;
  // Set even if no thumbnail is found, so that the parts of this paint take a null thumbnail as
  // the answer and do not ask again.
  cell.thumbnail_asked = true;
  if (folder()->GetItemThumbnail(cell.entry, &cell.thumbnail) == S_OK) return S_OK;
  // The item is reported as visible only when the view has a picture part that shows more than
  // icons.
  RECT picture{};
  if (GetPartRect(kPartPicture, picture) && !(GetPartParam(kPartPicture) & kPictureIconOnly))
    folder()->SetItemVisible(cell.entry, TRUE, cell.fast);
  const HRESULT collected = folder()->CollectItemThumbnail(cell.entry);
  // S_OK from collecting means that the thumbnail is available now, so it is read a second time.
  // With any other result it is left as the first read gave it, and the caller gets the code.
  if (collected == S_OK) folder()->GetItemThumbnail(cell.entry, &cell.thumbnail);
  return collected;
}

HIMAGE CKluBrowserItem::ThumbnailOf(const BrowserCellDrawing& cell) const {
  if (cell.thumbnail_asked) return cell.thumbnail;
  HIMAGE thumbnail = 0;
  // Only looks the thumbnail up and does not start collecting it.
  if (folder() && cell.entry) folder()->GetItemThumbnail(cell.entry, &thumbnail);
  return thumbnail;
}

HRESULT CKluBrowserItem::DrawPart(const BrowserItemPart& part, const BrowserCellDrawing& cell) {
  const int x = cell.cell_x + part.x;
  const int y = cell.cell_y + part.y;
  const int scheme = theThemeManager.GetScheme(use_theme_colors);
  // Marks are settled before the switch, which therefore has no cases for them.
  if (const int overlay = OverlayCellOf(part); overlay >= 0) {
    theThemeManager.DrawOverlayIcon(cell.dc, x, y, static_cast<unsigned>(overlay));
    return S_OK;
  }
  switch (part.kind) {
    // Nothing is painted here for these two kinds; the views that use them paint them in their own
    // DrawPart.
    case kPartBackground:
    case kPartColumnValue:
      return S_OK;
    case kPartFocusRect:
      // The item's focus alone is not enough: the rectangle disappears while the control itself is
      // without focus.
      if ((cell.state & kItemStateFocused) && cell.control_focused)
        DrawDottedRect(cell.dc, x, y, part.width, part.height, theThemeManager.GetSysColor(COLOR_WINDOWTEXT, scheme));
      return S_OK;
    case kPartColorLabel:
      DrawColorSwatch(cell.dc, RECT{x, y, x + kSwatchSize, y + kSwatchSize}, part.parameter, RGB(255, 255, 255), TRUE,
                      FALSE, FALSE);
      return S_OK;
    case kPartLabel: {
      wchar_t name[kDisplayNameCharacters] = {};
      // If the name cannot be had, the label stays empty and the part still counts as drawn.
      if (cell.item && SUCCEEDED(cell.item->GetDisplayName(name, kDisplayNameCharacters)))
        DrawLabelText(cell.dc, RECT{x, y, x + part.width - 1, y + part.height - 1}, name, part.parameter, cell.state);
      return S_OK;
    }
    case kPartInfoText:
      return DrawInfoText(part, cell);
    case kPartPicture:
      DrawPicture(part, cell);
      return S_OK;
    case kPartFileTypeIcon:
      return DrawFileTypeIcon(part, cell);
    case kPartSeparator: {
      const ColorScheme* colours = theThemeManager.GetColorScheme(use_theme_colors);
      // Drawn into the back buffer image and not through the DC. The part's height is not used.
      Kba::DrawHorizontalInterpolatedLine(cell.back_buffer, x, y, x + part.width, colours->clrShadow,
                                          colours->clrHighlight);
      return S_OK;
    }
    default:
      // Known kinds without a painter succeed and foreign values give S_FALSE. The test relies on
      // the background being the first kind and the separator the last.
      return part.kind >= kPartBackground && part.kind <= kPartSeparator ? S_OK : S_FALSE;
  }
}

void CKluBrowserItem::DrawPicture(const BrowserItemPart& part, const BrowserCellDrawing& cell) {
  // Corners are inclusive here, so GDI calls further down add 1 to the right and bottom.
  const RECT box{cell.cell_x + part.x, cell.cell_y + part.y, cell.cell_x + part.x + part.width - 1,
                 cell.cell_y + part.y + part.height - 1};
  const HIMAGELIST icons = BestImageListFor(part.width, part.height);
  const bool is_folder = IsFolderItem(cell.item);
  const bool framed = (part.parameter & kPictureFramedGlow) != 0;
  // The glow frame wins when both frames are asked for, and folders get no file frame.
  const bool file_frame = !framed && (part.parameter & kPictureFileFrame) && !is_folder;
  // Small parts drop the glow and use a thinner frame. A part of 96 has an edge of 2, while a part
  // of 200 has 4 + 4 = 8.
  const int glow = std::min(part.width, part.height) <= 96 ? 0 : 4;
  const int frame = glow == 0 ? 2 : 4;
  const int edge = glow + frame;

  bool shared = false;  // the coordinator's folder picture: never reduced into the cache
  HIMAGE picture = PictureOf(part, cell, is_folder, &shared);
  HIMAGE reduced = 0;  // a copy made here that the cache did not take
  SIZE size{0, 0};
  if (picture) {
    // Both sides of the frame come off the room: a framed part of 200 leaves 184 for the picture,
    // and one of 96 leaves 92.
    const int room = framed ? 2 * edge : file_frame ? 2 : 0;
    const int available_x = part.width - room;
    const int available_y = part.height - room;
    if (KIMWidth(picture) > available_x || KIMHeight(picture) > available_y) {
      BrowserPictureCache* cache = shared ? nullptr : picture_cache();
      HIMAGE cached = cache ? cache->Find(cell.entry) : 0;
      // A copy made for a larger cell no longer fits, so it is dropped from the cache and made
      // anew.
      if (cached && (KIMWidth(cached) > available_x || KIMHeight(cached) > available_y)) {
        cache->Store(cell.entry, 0);
        cached = 0;
      }
      if (!cached) {
        cached = KbaNormalizePreviewSize(picture, available_x, available_y, 0);
        // Ownership is decided here. A copy the cache took belongs to the cache; one it refused,
        // or one made without a cache, is remembered in reduced and deleted after drawing.
        if (cached && !(cache && cache->Store(cell.entry, cached))) reduced = cached;
      }
      if (cached) picture = cached;
    }
    size = SIZE{KIMWidth(picture), KIMHeight(picture)};
  } else {
    // Without a picture the icon is drawn at its list's size. A missing list measures 0 by 0 and
    // ends the drawing below.
    size = IconSizeOf(icons);
  }
  if (size.cx == 0 || size.cy == 0) return;
  RECT r = box;
  KimCalcStretchRect(&r, size.cx, size.cy, 0);
  const ColorScheme* colours = theThemeManager.GetColorScheme(use_theme_colors);
  if (picture) {
    // The rectangle was fitted to the picture alone and now grows to take in the frame and the
    // glow.
    const int grow = framed ? edge : file_frame ? 1 : 0;
    InflateRect(&r, grow, grow);
    // With the fitted bottom at 150 and the box's at 199 the picture moves down by 49.
    if ((part.parameter & kPictureAlignBottom) && r.bottom < box.bottom) OffsetRect(&r, 0, box.bottom - r.bottom);
    auto frame_rect = [&] {
      DrawFilledRect(cell.dc, RECT{r.left, r.top, r.right + 1, r.bottom + 1}, PS_SOLID, 1, colours->clrShadow,
                     colours->clrWindow);
    };
    if (framed) {
      if (glow == 4)
        Kba::InplaceGlowEffectGrayA10(cell.back_buffer, r.left + glow / 2, r.top + glow / 2, r.right - r.left + 1,
                                      r.bottom - r.top + 1);
      // Peels off the glow and then the frame, which brings the rectangle back to the picture's
      // own size. DrawPictureInto needs that size to be able to blend.
      InflateRect(&r, -glow, -glow);
      frame_rect();
      InflateRect(&r, -frame, -frame);
    } else if (file_frame) {
      frame_rect();
      InflateRect(&r, -1, -1);
    }
    DrawPictureInto(cell, r, picture);
    // Grows back to the outer edge so that the overlay icon sits on the frame's corner and not
    // inside the picture.
    InflateRect(&r, grow, grow);
  } else if (icons && cell.item) {
    int32_t icon = -1;
    if (SUCCEEDED(cell.item->GetIconInfo(&icon, nullptr, nullptr, nullptr)) && icon != -1)
      ImageList_DrawEx(icons, icon, cell.dc, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, CLR_NONE,
                       CLR_NONE, ILD_TRANSPARENT);
  }
  // Must wait until the picture is drawn, because picture may be this same handle.
  if (reduced) KIMDeleteImage(reduced);
  DrawOverlay(part, cell, r);
}

HIMAGE CKluBrowserItem::PictureOf(const BrowserItemPart& part, const BrowserCellDrawing& cell, bool is_folder,
                                  bool* shared) const {
  *shared = false;
  if ((part.parameter & kPictureIconOnly) || !folder() || !cell.entry) return 0;
  // The cell is constant, so a paint that has not asked for the thumbnail yet does so on a copy.
  BrowserCellDrawing asked = cell;
  if (!cell.thumbnail_asked) AskForThumbnail(asked);
  if (asked.thumbnail) return asked.thumbnail;
  // Only folders without a thumbnail of their own fall back to the coordinator's picture, and only
  // when folder previews are on.
  if (!is_folder || !coordinator || !coordinator->GetFolderPreviews()) return 0;
  *shared = true;
  return coordinator->GetFolderPreviewFrame();
}

void CKluBrowserItem::DrawPictureInto(const BrowserCellDrawing& cell, const RECT& r, HIMAGE picture) {
  // A picture with transparency keeps what lies under it. It is blended at its own size, which
  // the fitting gives it; a picture that could not be reduced is stretched.
  const bool own_size = KIMWidth(picture) == r.right - r.left + 1 && KIMHeight(picture) == r.bottom - r.top + 1;
  // Blending needs a matching size, a back buffer and real transparency; otherwise the picture is
  // stretched below.
  if (own_size && cell.back_buffer && KIMIsImageTransparent(picture)) {
    int owned = 0;
    if (const HIMAGE alpha = KimGetTransparencyAsAlpha(picture, 0, &owned)) {
      const int blended = IPLTransparentBlt(picture, cell.back_buffer, alpha, 0, 0, r, 0);
      // The alpha image is deleted only when the call says that it was made for the caller.
      if (owned) KIMDeleteImage(alpha);
      // A failed blend falls through to the stretching, so the picture still appears.
      if (blended) return;
    }
  }
  RECT target{r.left, r.top, r.right + 1, r.bottom + 1};
  KIMStretchBlt(cell.dc, &target, picture, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
}

void CKluBrowserItem::DrawOverlay(const BrowserItemPart& part, const BrowserCellDrawing& cell, const RECT& r) {
  int32_t overlay = -1;
  if (!cell.item || FAILED(cell.item->GetIconInfo(nullptr, nullptr, &overlay, nullptr)) || overlay == -1) return;
  const HIMAGELIST medium = KdaFolderGetMediumImageList();
  const SIZE medium_size = IconSizeOf(medium);
  // The medium overlay is used when the part can hold it in both directions, otherwise the small
  // one.
  const HIMAGELIST list =
      medium && part.width >= medium_size.cx && part.height >= medium_size.cy ? medium : KdaFolderGetSmallImageList();
  const SIZE size = IconSizeOf(list);
  if (!list || size.cy == 0) return;
  const bool at_part = (part.parameter & kPictureOverlayAtPart) != 0;
  // The overlay sits at the lower left corner of either the whole part or the drawn picture.
  const int left = at_part ? cell.cell_x + part.x : r.left;
  const int bottom = at_part ? cell.cell_y + part.y + part.height - 1 : r.bottom;
  // The list draws from the top, so the bottom is turned into a top: a bottom at 199 and a height
  // of 32 give 168.
  ImageList_Draw(list, overlay, cell.dc, left, bottom - size.cy + 1, ILD_TRANSPARENT);
}

HRESULT CKluBrowserItem::DrawFileTypeIcon(const BrowserItemPart& part, const BrowserCellDrawing& cell) {
  // Without a thumbnail DrawPicture shows the type's icon as the picture itself, and a second one
  // would repeat it.
  if (!cell.item || IsFolderItem(cell.item) || !ThumbnailOf(cell)) return S_OK;
  int32_t icon = -1;
  const HIMAGELIST small = KdaFolderGetSmallImageList();
  if (small && SUCCEEDED(cell.item->GetIconInfo(&icon, nullptr, nullptr, nullptr)) && icon != -1)
    ImageList_Draw(small, icon, cell.dc, cell.cell_x + part.x, cell.cell_y + part.y, ILD_TRANSPARENT);
  return S_OK;
}

HRESULT CKluBrowserItem::DrawInfoText(const BrowserItemPart& part, const BrowserCellDrawing& cell) {
  if (!part.data || !cell.entry) return S_OK;
  HTP_InfoPane_UserData* info = InfoTextOf(part, cell.entry);
  // Fast paints use a text that is already stored but do not expand a new one.
  if (!info && !cell.fast) {
    std::wstring text;
    const HRESULT expanded = ExpandInfoText(cell.item, GetInfoTemplate(), &text);
    // Nothing is stored while the search hits are pending, so the next paint asks again.
    if (expanded == E_PENDING) return E_PENDING;
    if (FAILED(expanded)) return S_OK;  // tried again at the next paint
    // An empty text is stored too, which spares an entry with nothing to show a new expansion at
    // each paint. Create can return null when memory is short; the lookup after it and the test
    // below cover that.
    StoreInfoText(part, cell.entry, HTP_InfoPane_UserData::Create(text));
    info = InfoTextOf(part, cell.entry);
  }
  if (!info || info->text().empty()) return S_OK;
  const int x = cell.cell_x + part.x;
  const int y = cell.cell_y + part.y;
  int height = 0;
  void* links = nullptr;
  DrawHtmlText(cell.dc, RECT{x, y, x + part.width - 1, y + part.height - 1}, info->text().c_str(), part.parameter,
               cell.state, info->scroll_offset, &height, &links);
  info->text_height = height;
  // The new handle replaces that of the previous drawing, which SetLinks frees.
  info->SetLinks(links);
  if (info->scroll_offset > 0) theThemeManager.DrawOverlayIcon(cell.dc, x + part.width - kMarkSize, y, kScrollUpCell);
  // The lower arrow shows while text remains below the part. With a part of 78 and a text of 120
  // it is there at offset 0 and gone at 42, where 78 + 42 reaches the end.
  if (part.height + info->scroll_offset < info->text_height)
    theThemeManager.DrawOverlayIcon(cell.dc, x + part.width - kMarkSize, y + part.height - kMarkSize, kScrollDownCell);
  return S_OK;
}

}  // namespace klu::browser
