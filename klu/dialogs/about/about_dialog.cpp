// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/about/about_dialog.h"

#include "kba/kim_blur.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"

namespace {

// Shows the about box and blurs its picture towards the mouse pointer on request. OnInitDialog
// draws the icon into m_unchanged, the source of every picture shown later; what the control
// displays is a duplicate held in m_shown. A double click flips m_nEffect, and while it is set
// each mouse move over the picture blurs a fresh duplicate, so blurs never add up.
constexpr int kPictureSize = 48;
constexpr int kZoomBlur = 4;
constexpr double kBlurAmount = 10;

// The icon drawn over white into a new 24-bit image of its size; 0 when it cannot be had.
HIMAGE PictureOfIcon(int iconId) {
  const HICON icon = static_cast<HICON>(
      LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(iconId), IMAGE_ICON, kPictureSize, kPictureSize, 0));
  if (!icon) return 0;
  const HIMAGE image = KimCreateImageEx(kPictureSize, kPictureSize, 24, 1, 0);
  const HDC dc = CreateCompatibleDC(nullptr);
  if (image && dc) {
    const HGDIOBJ old = SelectObject(dc, KIMGetBitmap(image));
    const RECT all{0, 0, kPictureSize, kPictureSize};
    // The white ground shows wherever the icon is transparent.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(dc, 0, 0, icon, kPictureSize, kPictureSize, 0, nullptr, DI_NORMAL);
    // The bitmap leaves the DC before the DC is deleted, so the image can be used elsewhere.
    SelectObject(dc, old);
  }
  if (dc) DeleteDC(dc);
  DestroyIcon(icon);
  return image;
}

HFONT BoldCopy(HFONT font) {
  LOGFONTW description{};
  // Null when there is no font or it cannot be described; otherwise the caller owns the copy and
  // must delete it.
  if (!font || !GetObjectW(font, sizeof description, &description)) return nullptr;
  description.lfWeight = FW_BOLD;
  return CreateFontIndirectW(&description);
}

}  // namespace

CCopyrightDlg::CCopyrightDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(kTemplate, parent), m_boldFont(BoldCopy(theThemeManager.GetDialogFont())) {}

CAboutDlg::~CAboutDlg() {
  if (m_boldFont) DeleteObject(m_boldFont);
  if (m_shown) KIMDeleteImage(m_shown);
  if (m_unchanged) KIMDeleteImage(m_unchanged);
}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_boldFont) ::SendDlgItemMessageW(m_hWnd, kNameId, WM_SETFONT, reinterpret_cast<WPARAM>(m_boldFont), TRUE);
  m_picture.SubclassDlgItem(kPictureId, this);
  m_unchanged = PictureOfIcon(kPictureIcon);
  // Show takes over the image it is given, so it gets a duplicate; m_unchanged itself would be
  // freed by the next Show.
  if (m_unchanged) Show(KimImageDuplicate(m_unchanged));
  return TRUE;
}

void CAboutDlg::Show(HIMAGE image) {
  // The control moves to the new image before the old one is freed, so it is not left with a
  // deleted one.
  m_picture.ReplaceImage(image);
  if (m_shown) KIMDeleteImage(m_shown);
  m_shown = image;
  ::RedrawWindow(m_picture.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CAboutDlg::OnDetails() {
  CCopyrightDlg details(this);
  details.DoModal();
}

void CAboutDlg::OnToggleEffect() {
  // Tested before the flip below, so the plain picture is restored only when the effect goes off.
  if (m_nEffect && m_unchanged) Show(KimImageDuplicate(m_unchanged));
  m_nEffect = !m_nEffect;
  ::RedrawWindow(m_picture.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CAboutDlg::OnMouseMove(POINT point) {
  if (!m_nEffect || !m_unchanged) return;
  ::MapWindowPoints(m_hWnd, m_picture.m_hWnd, &point, 1);
  RECT client{};
  ::GetClientRect(m_picture.m_hWnd, &client);
  if (!::PtInRect(&client, point) || client.right <= 0 || client.bottom <= 0) {
    Show(KimImageDuplicate(m_unchanged));
    return;
  }
  const HIMAGE blurred = KimImageDuplicate(m_unchanged);
  if (!blurred) return;
  // The centre is given as fractions with y counted from the bottom: in a 48 by 48 client the
  // point (12, 12) becomes 0.25 and 0.75.
  KimAIPxBlur(m_unchanged, 0, blurred, kZoomBlur, kBlurAmount, 0, 0, static_cast<double>(point.x) / client.right,
              1.0 - static_cast<double>(point.y) / client.bottom, nullptr, nullptr);
  Show(blurred);
}

BOOL CAboutDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kDetailsId && HIWORD(wParam) == BN_CLICKED) {
    OnDetails();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CAboutDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDBLCLK) {
    OnToggleEffect();
    return 0;
  }
  if (message == WM_MOUSEMOVE) {
    // The coordinates are signed: 0xFFFF must read as -1, not 65535.
    OnMouseMove(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
