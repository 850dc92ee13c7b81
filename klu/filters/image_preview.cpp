// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/image_preview.h"

#include <algorithm>
#include <filesystem>

#include "kba/kim_drawing.h"
#include "kba/kim_fills.h"
#include "kba/transparent_blits.h"
#include "klu/filters/filter_helpers.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

constexpr int kCaptionHeight = 18;

// Where a drawn length sits in the room: centred when it fits or the offset is -1, else at
// the offset kept inside the image.
int Place(int offset, int drawn, int room) {
  if (drawn <= room || offset == -1) return (room - drawn) / 2;
  return -std::clamp(offset, 0, drawn - room);
}

}  // namespace

CImagePreview2::~CImagePreview2() {
  SetImage(0, FALSE, FALSE);
  SetAlphaImage(0, FALSE);
  SetMaskImage(0);
}

BOOL CImagePreview2::Create(CWnd* parent, CPreviewHolder* holder, const RECT& r, BOOL infoBar, BOOL masked, BOOL) {
  holder_ = holder;
  infoBar_ = infoBar;
  masked_ = masked;
  if (!RegisterControlClass(L"KLU_IMAGE_PREVIEW", CS_DBLCLKS)) return FALSE;
  return CreateEx(0, L"KLU_IMAGE_PREVIEW", L"", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                  r.bottom - r.top, parent->m_hWnd, nullptr);
}

void CImagePreview2::SetImage(HIMAGE image, BOOL repaint, BOOL owned) {
  if (image_ && image_ != image && owned_) KIMDeleteImage(image_);
  image_ = image;
  owned_ = owned;
  if (alpha_ != 0 && (image_ == 0 || KIMWidth(alpha_) != KIMWidth(image_) || KIMHeight(alpha_) != KIMHeight(image_))) {
    SetAlphaImage(0, FALSE);
  }
  Compose();
  dirty_ = TRUE;
  if (repaint) Repaint();
}

// Outside the selection the result pane shows the holder's source as it was.
void CImagePreview2::Compose() {
  if (!masked_ || mask_ == 0 || image_ == 0 || holder_ == nullptr) return;
  const HIMAGE source = holder_->GetReferenceImage();
  if (source == 0 || KIMWidth(source) != KIMWidth(image_) || KIMHeight(source) != KIMHeight(image_)) return;
  if (!owned_ || KimGetImageReferenceCount(image_) > 1) {
    const HIMAGE copy = KIMCreateImageFrom(image_, 0);
    if (copy == 0) return;
    if (owned_) KIMDeleteImage(image_);
    image_ = copy;
    owned_ = TRUE;
  }
  const HIMAGE outside = KimCreateImageFromEx(mask_, 1);
  if (outside == 0) return;
  KIMInvert(outside);
  const RECT whole{0, 0, KIMWidth(image_), KIMHeight(image_)};
  const HIMAGE sourceAlpha = holder_->GetReferenceAlpha();
  IPLTransparentBlt2(source, image_, 0, 0, outside, whole, whole, 0);
  if (sourceAlpha != 0 && alpha_ != 0) {
    IPLTransparentBlt2(sourceAlpha, alpha_, 0, 0, outside, whole, whole, 0);
  }
  KIMDeleteImage(outside);
}

void CImagePreview2::SetAlphaImage(HIMAGE alpha, BOOL owned) {
  if (alpha != 0 && !HasPixels(alpha)) {
    if (owned) KIMDeleteImage(alpha);
    alpha = 0;
  }
  if (alpha_ != 0 && alpha_ != alpha && alphaOwned_) KIMDeleteImage(alpha_);
  alpha_ = alpha;
  alphaOwned_ = owned;
  dirty_ = TRUE;
}

void CImagePreview2::SetMaskImage(HIMAGE mask) {
  if (mask_ != 0) KIMDeleteImage(mask_);
  mask_ = mask != 0 ? KIMCreateImageFrom(mask, 1) : 0;
}

void CImagePreview2::MakeImageOwnCopy() {
  if (image_ == 0 || owned_) return;
  const HIMAGE copy = KIMCreateImageFrom(image_, 0);
  if (copy == 0) return;
  image_ = copy;
  owned_ = TRUE;
}

void CImagePreview2::SetSizeText(const wchar_t* text) { sizeText_ = text != nullptr ? text : L""; }

void CImagePreview2::SetBusy(BOOL on) {
  busy_ = on;
  if (m_hWnd == nullptr) return;
  ::KillTimer(m_hWnd, kBusyTimer);
  if (busyShown_) {
    busyShown_ = FALSE;
    Repaint();
  }
  if (on) ::SetTimer(m_hWnd, kBusyTimer, kBusyDelay, nullptr);
}

void CImagePreview2::SetFastDrawing(BOOL fast) {
  fastDraw_ = fast;
  if (fast) return;
  dirty_ = TRUE;
  Repaint();
}

void CImagePreview2::SetKeepInfoBar(BOOL on) {
  keepInfoBar_ = on;
  Repaint();
}

void CImagePreview2::SetPath(const wchar_t* path) {
  path_ = path ? path : L"";
  Repaint();
}

void CImagePreview2::ZoomIn(POINT*) { SetZoom(std::min(Scale() * 2.0f, 16.0f), nullptr); }

void CImagePreview2::ZoomOut(POINT*) { SetZoom(std::max(Scale() / 2.0f, 1.0f / 64.0f), nullptr); }

void CImagePreview2::SetZoom(float zoom, POINT*) {
  zoom_ = zoom;
  Repaint();
}

void CImagePreview2::ScrollTo(int x, int y) {
  x_ = x;
  y_ = y;
  Repaint();
}

void CImagePreview2::ShowInfoBar(BOOL show) {
  infoBar_ = show;
  Repaint();
}

BOOL CImagePreview2::GetImageSize(int* width, int* height) const {
  *width = image_ ? KIMWidth(image_) : 0;
  *height = image_ ? KIMHeight(image_) : 0;
  return image_ != 0;
}

RECT CImagePreview2::GetImageRect() {
  RECT c{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &c);
  const int top = infoBar_ ? kCaptionHeight : 0;
  const float s = Scale();
  const int w = image_ ? static_cast<int>(KIMWidth(image_) * s) : 0;
  const int h = image_ ? static_cast<int>(KIMHeight(image_) * s) : 0;
  const int left = Place(x_, w, c.right);
  const int y = top + Place(y_, h, c.bottom - top);
  return RECT{left, y, left + w, y + h};
}

void CImagePreview2::GetView(float* zoom, int* x, int* y) const {
  *zoom = zoom_;
  *x = x_;
  *y = y_;
}

void CImagePreview2::SetView(float zoom, int x, int y) {
  zoom_ = zoom;
  x_ = x;
  y_ = y;
}

void CImagePreview2::InvalidateImage(BOOL update) {
  if (!m_hWnd) return;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  if (update) ::UpdateWindow(m_hWnd);
}

float CImagePreview2::Scale() const {
  if (zoom_ != 0.0f || !image_) return zoom_ != 0.0f ? zoom_ : 1.0f;
  RECT c{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &c);
  const int room = c.bottom - (infoBar_ ? kCaptionHeight : 0);
  if (c.right <= 0 || room <= 0) return 1.0f;
  return std::min({static_cast<float>(c.right) / KIMWidth(image_), static_cast<float>(room) / KIMHeight(image_), 1.0f});
}

void CImagePreview2::Repaint() {
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CImagePreview2::Paint(HDC dc) {
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  const HBRUSH back = CreateSolidBrush(kBackground);
  FillRect(dc, &c, back);
  DeleteObject(back);
  if (image_) {
    RECT r = GetImageRect();
    const BOOL whole = r.left >= 0 && r.top >= 0 && r.right <= c.right && r.bottom <= c.bottom;
    lastQuality_ = fastDraw_ ? 0 : (zoom_ == 0.0f || whole ? 3 : 1);
    if (dirty_) ++renders_;
    KIMStretchBlt(dc, &r, image_, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
    dirty_ = FALSE;
  }
  if (busyShown_) {
    const std::wstring text = LoadText(kBusyText);
    SetBkMode(dc, TRANSPARENT);
    RECT box = c;
    for (int dx = -2; dx <= 2; ++dx) {
      for (int dy = -2; dy <= 2; ++dy) {
        RECT shifted = box;
        OffsetRect(&shifted, dx, dy);
        SetTextColor(dc, RGB(0, 0, 0));
        DrawTextW(dc, text.c_str(), -1, &shifted, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      }
    }
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextW(dc, text.c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (infoBar_ && !path_.empty()) {
    const std::wstring name = std::filesystem::path(path_).filename().wstring();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kCaptionText);
    TextOutW(dc, 6, 3, name.c_str(), static_cast<int>(name.size()));
  }
}

LRESULT CImagePreview2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return TRUE;
  if (message == WM_TIMER && wParam == kBusyTimer) {
    ::KillTimer(m_hWnd, kBusyTimer);
    busyShown_ = busy_;
    Repaint();
    return 0;
  }
  if (message == WM_DESTROY) ::KillTimer(m_hWnd, kBusyTimer);
  if (message == WM_LBUTTONDBLCLK && holder_) {
    holder_->SetZoom(zoom_ == 1.0f ? 0.0f : 1.0f, nullptr);
    return 0;
  }
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  return CWnd::WindowProc(message, wParam, lParam);
}
