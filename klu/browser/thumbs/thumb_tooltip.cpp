// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail control's tooltip: one tool over the view whose text the item class gives for
// the part of the item under the cursor. In the modes without thumbnails (large icons, small
// icons, list, details) the tooltip also shows a preview picture of the item below its text,
// asked for when the tooltip is about to show and delivered by the media layer.
#include <algorithm>

#include "kba/folder_items.h"
#include "kba/kim.h"
#include "kba/kim_drawing.h"
#include "kba/kim_fills.h"
#include "kba/kim_stretch.h"
#include "kba/kim_transparency.h"
#include "kba/media_events.h"
#include "kba/media_formats.h"
#include "kba/media_loader.h"
#include "kba/transparent_blits.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/items/browser_item.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/browser/thumbs/view_modes.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/window_placement.h"
#include "platform/com/unknown.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/ui/notify.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"

namespace {

constexpr int kTipMaxWidth = 800;  // texts of several lines
constexpr int kPreviewMargin = 16;  // the box's room around the thumbnail size
constexpr int kPreviewBottomGap = 8;
constexpr int kPreviewInset = 3;  // between the box's border and the picture
constexpr COLORREF kPreviewBorder = RGB(192, 192, 192);
constexpr DWORD kPaintEventBudget = 100;  // ms for an answer already waiting when the tip paints
constexpr int kLastSmallMode = kViewDetails;  // the modes up to it show no thumbnails

// The options the tooltip follows; the stored defaults without a coordinator.
struct TooltipOptions {
  BOOL previewEnabled = TRUE;
  int delay = 500;
  BOOL noFade = FALSE;
  int thumbWidth = 160;
  int thumbHeight = 120;
};

TooltipOptions ReadTooltipOptions() {
  TooltipOptions options;
  if (const CKluCoordinator* coordinator = GetCoordinator()) {
    options.previewEnabled = coordinator->GetBrowserPreviewToolTipEnabled();
    options.delay = coordinator->GetBrowserToolTipDelay();
    options.noFade = coordinator->GetBrowserToolTipNoFade();
    options.thumbWidth = coordinator->GetThumbSizeX();
    options.thumbHeight = coordinator->GetThumbSizeY();
  }
  return options;
}

TTTOOLINFOW ViewTool(HWND control, const RECT& view) {
  return TTTOOLINFOW{sizeof(TTTOOLINFOW), TTF_TRANSPARENT, control, 0, view, nullptr, LPSTR_TEXTCALLBACKW, 0,
                     nullptr};
}

// A 24-bit copy of a picture with transparency laid over white, so that its transparent
// pixels show white rather than the black of their colour values; 0 for an opaque picture.
HIMAGE ComposeOverWhite(HIMAGE picture) {
  const HIMAGE mask = KIMIsImageTransparent(picture) ? KIMGetImageTransparentImageEx(picture) : 0;
  if (!mask) return 0;
  const int width = KIMWidth(picture), height = KIMHeight(picture);
  const HIMAGE white = KIMCreateImage(width, height, 24);
  if (white && KIMFillImageByRGBColor(white, RGB(255, 255, 255)) &&
      IPLTransparentBlt(picture, white, mask, 0, 0, RECT{0, 0, width - 1, height - 1}, 0)) {
    return white;
  }
  if (white) KIMDeleteImage(white);
  return 0;
}

}  // namespace

// ---- Life of the tooltip ----

void CKluBrowserThumbCtrl::CreateToolTip() {
  tipNotify_ = KdaNotifyCreateFromCallback(GetAppMediaContext(), &OnTooltipPreviewReady, this);
  ClearTooltipHover();
  const TooltipOptions options = ReadTooltipOptions();
  const DWORD style = TTS_NOPREFIX | (options.noFade ? TTS_NOANIMATE | TTS_NOFADE : 0);
  if (!tooltip_.Create(this, style)) return;
  tooltip_.SetMaxTipWidth(kTipMaxWidth);
  tooltip_.Activate(TRUE);
  tooltip_.SetDelayTime(TTDT_INITIAL, options.delay);
  tooltip_.SetDelayTime(TTDT_RESHOW, options.delay);
  TTTOOLINFOW tool = ViewTool(m_hWnd, GetViewRect());
  tooltip_.SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CKluBrowserThumbCtrl::CloseToolTip() {
  if (tooltip_.m_hWnd) tooltip_.DestroyWindow();
  ClearTooltipHover();
  if (tipNotify_) KdaNotifyClose(tipNotify_);
  tipNotify_ = nullptr;
}

void CKluBrowserThumbCtrl::DropTooltipPreview() {
  if (tipRequest_) KdaNotifyCancelOperation(tipRequest_);
  tipRequest_ = nullptr;
  if (tipPreview_) KIMDeleteImage(tipPreview_);
  tipPreview_ = 0;
  tipPreviewAllowed_ = TRUE;
}

void CKluBrowserThumbCtrl::ClearTooltipHover() {
  DropTooltipPreview();
  tipRegion_ = 0;
  tipItem_ = nullptr;
}

// The cells may have moved under a shown tooltip, so it goes until the cursor moves again.
void CKluBrowserThumbCtrl::UpdateToolRect() {
  if (!m_hWnd || !tooltip_.m_hWnd) return;
  ClearTooltipHover();
  tooltip_.Pop();
  TTTOOLINFOW tool = ViewTool(m_hWnd, GetViewRect());
  tooltip_.SendMessage(TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
}

BOOL CKluBrowserThumbCtrl::IsTooltipPreviewWanted() const {
  if (!browser_ || !ReadTooltipOptions().previewEnabled) return FALSE;
  const int mode = browser_->GetListMode();
  return mode >= 0 && mode <= kLastSmallMode;
}

// ---- Hover ----

void CKluBrowserThumbCtrl::UpdateTooltipHover(POINT point, int space) {
  KDAITEM item = nullptr;
  int region = 0;
  SThumbLayoutEntry entry;
  if (folder_ && HitTest(point, space, &entry)) {
    item = entry.item;
    if (entry.itemClass) {
      kp::ComPtr<IKdaItem> object;
      folder_->GetItem(item, object.Put(), 5);
      POINT at = point;
      ConvertPoint(&at, space, kThumbSpaceItem, item);
      region = entry.itemClass->GetTooltipRegion(entry.itemClass->HitTestPart(at.x, at.y, object.Get()));
    }
  }
  if (item == tipItem_ && region == tipRegion_) return;
  if (item != tipItem_) DropTooltipPreview();
  tipItem_ = item;
  tipRegion_ = region;
  if (tooltip_.m_hWnd) tooltip_.Pop();
}

BOOL CKluBrowserThumbCtrl::IsCursorOnToolTip() const {
  POINT cursor{};
  return tooltip_.m_hWnd && ::GetCursorPos(&cursor) && ::WindowFromPoint(cursor) == tooltip_.m_hWnd;
}

// ---- Notifications of the tooltip ----

BOOL CKluBrowserThumbCtrl::OnTooltipNotify(const NMHDR* header, LRESULT* result) {
  if (!header || !tooltip_.m_hWnd || header->hwndFrom != tooltip_.m_hWnd) return FALSE;
  *result = 0;
  switch (header->code) {
    case TTN_GETDISPINFOW:
      OnTooltipGetText(reinterpret_cast<NMTTDISPINFOW*>(const_cast<NMHDR*>(header)));
      return TRUE;
    case TTN_SHOW:
      *result = OnTooltipShow();
      return TRUE;
    case TTN_POP:
      OnTooltipPop();
      return TRUE;
    case NM_CUSTOMDRAW:
      *result = OnTooltipCustomDraw(reinterpret_cast<NMTTCUSTOMDRAW*>(const_cast<NMHDR*>(header)));
      return TRUE;
    default:
      return FALSE;
  }
}

// An empty text shows no tooltip: while renaming, without an in-view entry of the item, or
// when its class has nothing to say for the region.
void CKluBrowserThumbCtrl::OnTooltipGetText(NMTTDISPINFOW* info) {
  tipText_[0] = L'\0';
  info->lpszText = tipText_;
  void* inView = nullptr;
  SThumbLayoutEntry entry;
  if (IsRenaming() || !tipItem_ || !folder_ || FAILED(folder_->GetItemData(tipItem_, &inView)) || !inView ||
      !GetItemEntry(tipItem_, &entry) || !entry.itemClass) {
    return;
  }
  kp::ComPtr<IKdaItem> object;
  if (FAILED(folder_->GetItem(tipItem_, object.Put(), 5)) || !object) return;
  std::wstring text;
  if (!entry.itemClass->GetTooltipText(object.Get(), tipRegion_, text)) return;
  const size_t length = std::min(text.size(), std::size(tipText_) - 1);
  text.copy(tipText_, length);
  tipText_[length] = L'\0';
}

// TRUE when the control placed the tooltip itself, grown by the preview box.
BOOL CKluBrowserThumbCtrl::OnTooltipShow() {
  if (!IsTooltipPreviewWanted()) return FALSE;
  RequestTooltipPreview();
  if (!tipPreviewAllowed_) return FALSE;
  RECT rect{};
  tooltip_.GetWindowRect(&rect);
  GrowTooltipRect(&rect);
  tooltip_.SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                        SWP_NOACTIVATE | SWP_NOZORDER);
  return TRUE;
}

// An item stays hot while the cursor is on it; once the tooltip goes with the cursor outside
// the view, nothing else would take the highlight away.
void CKluBrowserThumbCtrl::OnTooltipPop() {
  POINT cursor{};
  if (!::GetCursorPos(&cursor)) return;
  ConvertPoint(&cursor, kThumbSpaceScreen, kThumbSpaceClient, nullptr);
  const RECT view = GetViewRect();
  if (!::PtInRect(&view, cursor)) SetHotItem(nullptr);
}

LRESULT CKluBrowserThumbCtrl::OnTooltipCustomDraw(NMTTCUSTOMDRAW* draw) {
  if (!IsTooltipPreviewWanted() || !tipPreviewAllowed_) return CDRF_DODEFAULT;
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYPOSTPAINT;
  if (draw->nmcd.dwDrawStage == CDDS_POSTPAINT) {
    KdaCheckForEvents(kPaintEventBudget);
    // An answer without a picture just now takes the box away.
    if (tipPreviewAllowed_) DrawTooltipPreview(draw->nmcd.hdc);
  }
  return CDRF_DODEFAULT;
}

// ---- The preview ----

void CKluBrowserThumbCtrl::RequestTooltipPreview() {
  if (!IsTooltipPreviewWanted() || tipPreview_ || tipRequest_ || !tipItem_ || !tipPreviewAllowed_ || !folder_ ||
      !tipNotify_) {
    return;
  }
  kp::ComPtr<IKdaItem> object;
  if (FAILED(folder_->GetItem(tipItem_, object.Put(), 5)) || !object) return;
  int32_t type = 0, width = 0, height = 0, bits = 0;
  uint32_t previewFlags = 0;
  if (FAILED(object->GetImageInfo(&type, &width, &height, &bits, &previewFlags)) ||
      !(previewFlags & KDA_CAN_PREVIEW)) {
    tipPreviewAllowed_ = FALSE;
    return;
  }
  // An item with nothing to load gives no handle, and so no picture will come.
  if (FAILED(object->RequestImage(GetAppMediaContext(), KDA_LOAD_THUMBNAIL, tipNotify_, &tipRequest_)) ||
      !tipRequest_) {
    tipRequest_ = nullptr;
    tipPreviewAllowed_ = FALSE;
  }
}

// The delivered picture is the listener's: one nobody waits for any more is deleted.
HRESULT CKluBrowserThumbCtrl::OnTooltipPreviewReady(void* user, tagKdaContext*, int32_t code, KdaOperation* operation,
                                                    void* data) {
  if (code != KDA_EVENT_THUMBNAIL) return 0;
  auto* self = static_cast<CKluBrowserThumbCtrl*>(user);
  const HIMAGE image = reinterpret_cast<HIMAGE>(data);
  if (!operation || operation != self->tipRequest_) {
    if (image) KIMDeleteImage(image);
    return 0;
  }
  self->tipRequest_ = nullptr;
  self->tipPreview_ = image;
  if (!image) {
    self->tipPreviewAllowed_ = FALSE;
  } else if (self->tooltip_.m_hWnd) {
    self->tooltip_.Update();
  }
  return 0;
}

void CKluBrowserThumbCtrl::GetTooltipPreviewRect(RECT* rect) const {
  *rect = RECT{};
  RECT client{};
  if (!IsTooltipPreviewWanted() || !tooltip_.m_hWnd || !::GetClientRect(tooltip_.m_hWnd, &client) ||
      ::IsRectEmpty(&client)) {
    return;
  }
  const TooltipOptions options = ReadTooltipOptions();
  rect->top = client.bottom - options.thumbHeight - kPreviewMargin;
  rect->bottom = client.bottom - kPreviewBottomGap;
  rect->left = client.left + (client.right - client.left - options.thumbWidth - kPreviewMargin) / 2 + kPreviewMargin / 2;
  rect->right = rect->left + options.thumbWidth;
}

void CKluBrowserThumbCtrl::GrowTooltipRect(RECT* rect) const {
  const TooltipOptions options = ReadTooltipOptions();
  rect->bottom += options.thumbHeight + kPreviewMargin;
  if (rect->right - rect->left < options.thumbWidth + kPreviewMargin)
    rect->right = rect->left + options.thumbWidth + kPreviewMargin;
  RECT work{};
  GetWindowMonitorRect(&work, m_hWnd, TRUE);
  if (rect->bottom > work.bottom) ::OffsetRect(rect, 0, work.bottom - rect->bottom);
  if (rect->right > work.right) ::OffsetRect(rect, work.right - rect->right, 0);
}

// A white box with a light grey border, the picture fitted inside it; empty until the picture
// has arrived.
void CKluBrowserThumbCtrl::DrawTooltipPreview(HDC dc) const {
  RECT box{};
  GetTooltipPreviewRect(&box);
  if (::IsRectEmpty(&box)) return;
  const HGDIOBJ brush = ::SelectObject(dc, ::GetStockObject(WHITE_BRUSH));
  const HGDIOBJ pen = ::SelectObject(dc, ::GetStockObject(DC_PEN));
  const COLORREF penColor = ::SetDCPenColor(dc, kPreviewBorder);
  ::Rectangle(dc, box.left, box.top, box.right, box.bottom);
  ::SetDCPenColor(dc, penColor);
  ::SelectObject(dc, pen);
  ::SelectObject(dc, brush);
  if (!tipItem_ || !tipPreview_) return;
  ::InflateRect(&box, -kPreviewInset, -kPreviewInset);
  RECT picture{box.left, box.top, box.right - 1, box.bottom - 1};
  KimCalcStretchRect(&picture, KIMWidth(tipPreview_), KIMHeight(tipPreview_), 0);
  ++picture.right;
  ++picture.bottom;
  const HIMAGE composed = ComposeOverWhite(tipPreview_);
  KIMStretchBlt(dc, &picture, composed ? composed : tipPreview_, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
  if (composed) KIMDeleteImage(composed);
}
