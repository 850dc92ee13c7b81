// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/preview/histogram_wnd.h"

#include "kba/image_rotation.h"
#include "kba/kim_drawing.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/histogram_picture.h"
#include "klu/utils/language_loader.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace kdrk {

namespace {

// Counts an image's pixels into a histogram and shows the counts as a small picture with a ramp
// under it. Data runs one way: SetImage fills histogram_, UpdatePicture draws picture_ from those
// counts, and Paint copies picture_ to the screen. SetOptions and the context menu enter at
// UpdatePicture, so a change of look needs no new count. UpdateSizes runs before a picture is
// made, because picture, window and placement take their measures from it. ShowCroppedHistogram
// works ahead of SetImage and decides which pixels are counted.
constexpr wchar_t kClassName[] = L"KDA_EXTHISTOGRAMWND";
constexpr UINT kMenuId = 2044;
constexpr UINT kDarkCommand = 10477, kLightCommand = 10482, kExposureCommand = 10479;
// The commands of display types 0 to 5.
constexpr UINT kDisplayCommands[] = {10483, 10485, 10473, 10476, 10475, 10474};
// Has to equal the length of kDisplayCommands: ApplyCommand and OnContextMenu index the table up
// to it.
constexpr int kDisplayTypes = 6;

// trunc(free x fraction + 0.5): the product in single precision, the addition in double.
int PlaceIn(int free, float fraction) {
  // Halves round up for positive values: 667 x 0.5 = 333.5, plus 0.5 gives 334. The cast truncates
  // toward zero, so a parent smaller than the window gives a negative place: -10 x 0.5 + 0.5 =
  // -4.5 becomes -4.
  return static_cast<int>(static_cast<double>(static_cast<float>(free) * fraction) + 0.5);
}

// The range is the one command, so marks on other items are not cleared; the menu is loaded anew
// each time it opens.
void CheckRadio(HMENU menu, UINT command) { CheckMenuRadioItem(menu, command, command, command, MF_BYCOMMAND); }

}  // namespace

CExtHistogramWnd::CExtHistogramWnd() = default;

CExtHistogramWnd::~CExtHistogramWnd() {
  // The window goes first, while this class's WindowProc and picture_ still exist for the messages
  // its destruction sends.
  if (m_hWnd) DestroyWindow();
  KIMDeleteImageSafe(&picture_);
}

BOOL CExtHistogramWnd::Create(CWnd* parent) {
  parent_ = parent;
  if (!RegisterControlClass(kClassName, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS)) return FALSE;
  return CreateEx(0, kClassName, L"ExtHistogramWnd", WS_CHILD | WS_BORDER, 0, 0, window_width_, window_height_,
                  parent ? parent->m_hWnd : nullptr, nullptr);
}

void CExtHistogramWnd::SetOptions(int displayType, int size, BOOL dark, BOOL exposureWarning) {
  display_type = displayType;
  size_ = size;
  dark_background = dark;
  exposure_warning = exposureWarning;
  UpdatePicture();
}

void CExtHistogramWnd::SetImage(HIMAGE image, HIMAGE mask, const RECT* region) {
  if (image) {
    const QIMAGE view = HIMAGE2QIMAGE(image, region);
    const QIMAGE maskView = mask ? HIMAGE2QIMAGE(mask, region) : QIMAGE{};
    FillHistogramDataFromViews(&view, mask ? &maskView : nullptr, &histogram_);
  }
  // With image 0 the old counts stay in histogram_, so HasData tells whether GetHistogram is
  // current.
  has_data_ = image != 0;
  UpdatePicture();
}

void CExtHistogramWnd::UpdateSizes() {
  picture_width_ = size_ ? 256 : 128;
  picture_height_ = size_ ? 100 : 50;
  // With a one-pixel border on each side, the large size gives a 260 x 110 client area: 2 + 256 +
  // 2 across, and 2 + 100 + 1 + 5 + 2 down for margin, picture, gap, ramp and margin.
  window_width_ = picture_width_ + 6;
  window_height_ = picture_height_ + 12;
  margin_ = 2;
  ramp_height_ = 5;
}

void CExtHistogramWnd::UpdatePicture() {
  UpdateSizes();
  KIMDeleteImageSafe(&picture_);
  if (has_data_) {
    picture_ = KIMCreateImage(picture_width_, picture_height_, 24);
    if (picture_) DrawHistogramPicture(histogram_, picture_, display_type, Background(), exposure_warning);
  }
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  // A change of size_ changes the window's measures, so it is placed again to stay on its edge.
  MoveToRelativePosition(horizontal_, vertical_);
}

void CExtHistogramWnd::MoveToRelativePosition(float horizontal, float vertical) {
  if (!parent_ || !parent_->m_hWnd || !m_hWnd) return;
  RECT client{};
  ::GetClientRect(parent_->m_hWnd, &client);
  // The fractions divide the space left beside the window: in an 800 x 600 client area a 134 x 62
  // window at (0.5, 1) lands at (333, 538).
  const int x = PlaceIn(client.right - client.left - window_width_, horizontal);
  const int y = PlaceIn(client.bottom - client.top - window_height_, vertical);
  ::SetWindowPos(m_hWnd, nullptr, x, y, window_width_, window_height_, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CExtHistogramWnd::Paint(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // WM_ERASEBKGND erases nothing, so the background is laid here, also when there is no picture.
  FillSolidRectInclusive(dc, client, Background());
  if (!picture_) return;
  RECT target{margin_, margin_, margin_ + picture_width_, margin_ + picture_height_};
  RECT source{0, 0, picture_width_, picture_height_};
  KIMBitBlt(dc, &target, picture_, &source, KIM_DRAW_WHOLE, SRCCOPY, 0);
  const RECT ramp{margin_, margin_ + picture_height_ + 1, window_width_ - 2 * margin_,
                  margin_ + picture_height_ + ramp_height_ + 1};
  GradientFillH(dc, ramp, RGB(0, 0, 0), RGB(255, 255, 255));
}

void CExtHistogramWnd::ApplyCommand(UINT command) {
  for (int type = 0; type < kDisplayTypes; ++type) {
    if (command == kDisplayCommands[type]) display_type = type;
  }
  if (command == kDarkCommand) dark_background = TRUE;
  if (command == kLightCommand) dark_background = FALSE;
  if (command == kExposureCommand) exposure_warning = !exposure_warning;
}

void CExtHistogramWnd::OnContextMenu(POINT screen) {
  const HMENU menu = LoadLanguagePopupMenu(kMenuId);
  if (!menu) return;
  // display_type is public and may lie outside the table; then no curve item is marked.
  if (display_type >= 0 && display_type < kDisplayTypes) CheckRadio(menu, kDisplayCommands[display_type]);
  CheckRadio(menu, dark_background ? kDarkCommand : kLightCommand);
  CheckMenuItem(menu, kExposureCommand, MF_BYCOMMAND | (exposure_warning ? MF_CHECKED : MF_UNCHECKED));
  // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed.
  const UINT command = ExtTrackPopupMenu(menu, TPM_RETURNCMD, screen.x, screen.y, 0, m_hWnd, nullptr, TRUE);
  if (command) {
    ApplyCommand(command);
    UpdatePicture();
    // Sent after the options are stored, so the parent's handler can read the new values at once.
    if (parent_ && parent_->m_hWnd) ::SendMessageW(parent_->m_hWnd, WM_KDRK_HISTOGRAM_CHANGED, 0, 0);
  }
  DestroyMenu(menu);
}

LRESULT CExtHistogramWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  switch (message) {
    case WM_ERASEBKGND: return TRUE;
    case WM_SETCURSOR: ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW)); return TRUE;
    // Screen coordinates are signed: they are negative on a monitor left of or above the primary
    // one.
    case WM_CONTEXTMENU: OnContextMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void ShowCroppedHistogram(CExtHistogramWnd& window, HIMAGE image, CParamLib* settings, BOOL shown_as_is) {
  if (!image || !settings || !settings->IsParamEnabled(kParamCropRect)) return window.SetImage(image, 0, nullptr);
  const auto* crop = static_cast<const CropRect*>(settings->GetBlock(kParamCropRect));
  if (!crop || (crop->left <= 0 && crop->top <= 0 && crop->right >= 1 && crop->bottom >= 1)) {
    return window.SetImage(image, 0, nullptr);
  }
  const float angle = settings->IsParamEnabled(kParamRotate) ? settings->GetValue(kParamRotate) : 0.0f;
  // A picture shown as is already carries the turn, so turning it again would count the wrong
  // pixels.
  HIMAGE turned = angle == 0 || shown_as_is ? 0 : KIMRotateImageEx(image, angle, RGB(0, 0, 0), 0);
  const HIMAGE counted = turned ? turned : image;
  const RECT region = CropRectToPixelsRotated(*crop, KIMWidth(counted), KIMHeight(counted), angle);
  window.SetImage(counted, 0, &region);
  // The turned copy is temporary; SetImage keeps the counts and not the image.
  KIMDeleteImageSafe(&turned);
}

}  // namespace kdrk
