// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/pictures/droste_image_preview.h"

#include "klu/browser/image_painting.h"
#include "klu/controls/pictures/ext_image_preview.h"
#include "klu/utils/control_window.h"
#include "platform/gdi/objects.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Shows a borrowed image in a bordered child window, using the same fitting rule as the general
// image preview. Setting an image stores the handle and repaints immediately; the background
// colour is chosen at each paint from the enabled state.
constexpr wchar_t kClassName[] = L"KDA_DROSTEIMAGEPREVIEW";

}  // namespace

CDrosteImagePreview::~CDrosteImagePreview() { DestroyWindow(); }

void CDrosteImagePreview::Create(CWnd* owner, const RECT& rect) {
  if (!RegisterControlClass(kClassName, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW)) return;
  // The window is created hidden and shown afterwards; if creation fails, the handle stays null,
  // which is how a caller can tell.
  if (!CreateEx(0, kClassName, L"DrosteImagePreview", WS_CHILD | WS_BORDER, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, owner ? owner->m_hWnd : nullptr, nullptr))
    return;
  ShowWindow(SW_SHOW);
}

void CDrosteImagePreview::SetImage(HIMAGE newImage) {
  // The previous handle is simply dropped, as the caller owns both. Without a window the image
  // waits for the first paint.
  image = newImage;
  if (!m_hWnd) return;
  Invalidate(FALSE);
  UpdateWindow();
}

void CDrosteImagePreview::Paint(HDC dc) {
  if (image && KIMWidth(image) > 0 && KIMHeight(image) > 0) {
    RECT client{};
    GetClientRect(&client);
    const HBRUSH brush = CreateSolidBrush(GetSysColor(IsWindowEnabled() ? COLOR_WINDOW : COLOR_BTNFACE));
    const RECT picture = CExtImagePreview::PictureRect(client, KIMWidth(image), KIMHeight(image));
    PaintImageWithBackground(dc, image, brush, picture, client, 3);
    // The brush is made for each paint and must be released after the drawing that uses it.
    DeleteObject(brush);
  }
}

LRESULT CDrosteImagePreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  return CWnd::WindowProc(message, wParam, lParam);
}
