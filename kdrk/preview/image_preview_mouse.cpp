// SPDX-License-Identifier: GPL-3.0-or-later
// The preview's mouse: panning a zoomed picture, zooming with the wheel and a double click,
// picking a source pixel for the panels' pickers, the context menus, and in crop mode turning
// the photo by dragging about the window's centre, resizing the crop by its eight handles and
// moving it, and a middle click that toggles the main dialog's side panes. Every new angle or
// crop goes to the develop settings with a change notification.
#include <cmath>
#include <cstdio>
#include <string>

#include "kdrk/app/command_rules.h"
#include "kdrk/preview/crop_editing.h"
#include "kdrk/preview/crop_params.h"
#include "kdrk/preview/image_preview.h"
#include "kdrk/preview/raw_preview.h"
#include "klu/browser/drag_angle/drag_angle.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"

namespace kdrk {

namespace {

// Sorts the mouse messages and carries each drag from press to release. The press decides whether
// a drag turns, edits the crop or pans and stores that in rotating_, editing_crop_ or panning_;
// the moves and the release read these flags and do not test the position again. Crop mode drags
// start from the angle and crop saved at the press, so steps do not add up rounding errors, while
// panning goes from one point to the next. Turning needs a newly rendered picture and goes through
// the result timer; a crop edit just repaints.
constexpr UINT kRotationDelayMs = 100, kReleaseDelayMs = 10;
constexpr int kPanCursorKind = 3, kRotateCursorKind = 1;
constexpr UINT kPickCursor = 20247;
// The crop menu's commands: 1 the free ratio, 2 to 13 the ratios in their order, 100 reset.
constexpr UINT kFreeRatioCommand = 1, kFirstRatioCommand = 2, kResetCropCommand = 100;
constexpr UINT kFreeRatioText = 31217, kResetCropText = 31218;

// The casts to short keep the sign. While the mouse is captured it may be left of or above the
// window: x = -5 arrives as 65531 and is read back as -5.
POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

std::wstring Text(UINT id) {
  wchar_t text[256] = L"";
  ::LoadStringW(AfxGetResourceHandle(), id, text, 256);
  return text;
}

// The default covers moving the crop from its inside, and also stands in outside it when there is
// no rotate cursor.
LPCWSTR SizeCursorOf(int hit) {
  switch (hit) {
    case kHitTopLeft:
    case kHitBottomRight: return IDC_SIZENWSE;
    case kHitTopRight:
    case kHitBottomLeft: return IDC_SIZENESW;
    case kHitTop:
    case kHitBottom: return IDC_SIZENS;
    case kHitLeft:
    case kHitRight: return IDC_SIZEWE;
    default: return IDC_SIZEALL;
  }
}

// The high bit means the key is down; the low bit is the toggle state and must be masked out.
bool CtrlHeld() { return (::GetKeyState(VK_CONTROL) & 0x8000) != 0; }

}  // namespace

// WM_SETCURSOR carries no position and WM_MOUSEWHEEL gives one in screen coordinates, so both
// handlers ask for the cursor here.
POINT CImagePreview::CursorInClient() const {
  POINT p{};
  ::GetCursorPos(&p);
  ::ScreenToClient(m_hWnd, &p);
  return p;
}

RECT CImagePreview::CropInView() { return crop_state.GetCropRectInView(GetImageRect()); }

BOOL CImagePreview::OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  switch (message) {
    case WM_LBUTTONDOWN: return OnLButtonDown(PointOf(lParam));
    case WM_MOUSEMOVE: return OnMouseMove(PointOf(lParam));
    case WM_LBUTTONUP: OnLButtonUp(PointOf(lParam)); return FALSE;
    case WM_LBUTTONDBLCLK: return OnLButtonDblClk(PointOf(lParam));
    case WM_MOUSEWHEEL: OnMouseWheel(static_cast<short>(HIWORD(wParam))); return FALSE;
    case WM_SETCURSOR:
      // The message result TRUE tells Windows that the cursor has been set; otherwise default
      // handling could replace it.
      OnSetCursor();
      *result = TRUE;
      return TRUE;
    case WM_RBUTTONUP:
      // ViewMenu calls owner_ without a test of its own, so this check has to stay ahead of the
      // menus.
      if (!owner_) return TRUE;
      OnRButtonUp(PointOf(lParam));
      return FALSE;
    case WM_MBUTTONUP: return OnMButtonUp();
    default: return FALSE;
  }
}

bool CImagePreview::OnLButtonDown(POINT point) {
  if (crop_mode_) {
    hit_ = HitTestCrop(CropInView(), point);
    const bool on_handle = crop_state.HitRotationHandle(point, GetImageRect()) != FALSE;
    // A press outside the crop, or inside it on the rotation handle, turns the photo; the eight
    // handles and the rest of the inside edit the crop. Just one of the two flags is set, and
    // OnSetCursor repeats this rule to show what a press would do.
    rotating_ = hit_ == kHitOutside || (hit_ == kHitInside && on_handle);
    editing_crop_ = !rotating_;
    drag_start_ = pan_point_ = point;
    angle_at_start_ = crop_state.angle;
    crop_at_start_ = crop_state.crop;
    const RECT shown = CropInView();
    // Measured in view pixels because the crop is held as fractions of the picture, which do not
    // show its shape: 0.5 by 0.6 of a 900 by 600 picture is 450 by 360, so not portrait. It is
    // taken at the press, and EditStep passes it on to ResizeCrop.
    crop_state.portrait = shown.bottom - shown.top > shown.right - shown.left;
    ::SetCapture(m_hWnd);
    return true;
  }
  // Holding Ctrl suspends picking, so a zoomed picture can still be panned in pick mode.
  if (pick_mode && !CtrlHeld()) {
    Pick(point);
    return true;
  }
  if (CanPan()) {
    panning_ = true;
    pan_point_ = point;
    ::SetCapture(m_hWnd);
  }
  return false;
}

bool CImagePreview::OnMouseMove(POINT point) {
  // Windows also sends WM_MOUSEMOVE when the pointer has not moved; such a repeat would cost a
  // needless step and a write to the settings.
  if (point.x == last_mouse_.x && point.y == last_mouse_.y) return true;
  last_mouse_ = point;
  if (crop_mode_ && rotating_) {
    RotationStep(point);
    return true;
  }
  if (crop_mode_ && editing_crop_) {
    EditStep(point);
    return true;
  }
  if (panning_) {
    PanTo(point);
    return true;
  }
  return false;
}

void CImagePreview::OnLButtonUp(POINT point) {
  if (crop_mode_ && (rotating_ || editing_crop_)) {
    ::ReleaseCapture();
    if (rotating_) {
      FitCropAfterTurn(crop_state);
      if (params) {
        // The crop goes in before the angle, so that both belong together in the settings once the
        // angle is written.
        params->SetBlock(kParamCropRect, &crop_state.crop, 0);
        params->SetFloat(kParamRotate, crop_state.angle, 1);
      }
    }
    // Cleared before the timer can fire: OnResultTimer reads these flags to see that the drag is
    // over and that a quick result must be replaced by a full one.
    rotating_ = editing_crop_ = false;
  }
  if (crop_mode_) {
    // A timer still pending from the last rotation step is left to run and does this job. After a
    // crop edit there is none, since EditStep kills it, and the short delay applies.
    StartResultTimer(kReleaseDelayMs, false);
  } else if (panning_) {
    // Takes in the stretch between the last move and the release.
    PanTo(point);
    ::ReleaseCapture();
    panning_ = false;
  }
}

// Turning about the window's centre: the angle grows by the angle swept clockwise since the
// button went down. The picture follows on the result timer, at most ten times a second.
void CImagePreview::RotationStep(POINT point) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const POINT centre{client.left + (client.right - client.left) / 2, client.top + (client.bottom - client.top) / 2};
  // With 30 degrees at the press and 10 now, delta is 20; a photo that stood at 5 degrees goes to
  // 25.
  const float delta = GetDragAngle(centre, drag_start_) - GetDragAngle(centre, point);
  const float target = angle_at_start_ + delta;
  // A move straight towards or away from the centre sweeps no angle and ends here, without a write
  // to the settings.
  if (std::fabs(target - crop_state.angle) <= 1e-6f) return;
  crop_state.SetAngle(target);
  // Works from the crop at the press, not from that of the previous step, so turning back does not
  // leave the crop displaced by the steps between. The fit comes after it because it has to judge
  // the recentred crop.
  crop_state.RecentreAfterRotation(angle_at_start_, angle_at_start_ + delta, crop_at_start_);
  FitCropAfterTurn(crop_state);
  // No restart here: with one, a steady drag would keep putting the timer off and the picture
  // would not follow until the mouse paused.
  StartResultTimer(kRotationDelayMs, false);
  if (params) params->SetFloat(kParamRotate, crop_state.angle, 1);
}

void CImagePreview::EditStep(POINT point) {
  const RECT image = GetImageRect();
  const double iw = image.right - image.left, ih = image.bottom - image.top;
  // An empty image rectangle would mean a division by zero below.
  if (iw <= 0 || ih <= 0) return;
  if (hit_ == kHitInside) {
    // Moving uses the distance from the press as a fraction of the picture: 90 pixels right on a
    // 900 pixel wide picture shifts the crop by 0.1.
    crop_state.crop = MoveCrop(crop_state, crop_at_start_, (point.x - drag_start_.x) / iw, (point.y - drag_start_.y) / ih);
  } else {
    // Resizing uses the pointer's own place in the picture. With the mouse captured this can be
    // below 0 or above 1.
    crop_state.crop = ResizeCrop(crop_state, hit_, (point.x - image.left) / iw, (point.y - image.top) / ih,
                                 crop_state.portrait != 0);
  }
  // Changing the crop does not touch the angle, so no new picture is needed during the drag; the
  // release arms the timer again.
  if (result_timer_) KillTimer(result_timer_);
  result_timer_ = 0;
  if (params) params->SetBlock(kParamCropRect, &crop_state.crop, 1);
  Repaint(FALSE);
}

void CImagePreview::PanTo(POINT point) {
  const int dx = pan_point_.x - point.x, dy = pan_point_.y - point.y;
  pan_point_ = point;
  const RECT image = GetImageRect();
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int dw = image.right - image.left, dh = image.bottom - image.top;
  // Keeps the offset between 0 and the hidden width: a 2000 pixel picture in an 800 pixel window
  // scrolls up to 1200, so 1150 plus 100 ends at 1200. An axis that fits gives a negative limit,
  // which PreviewImageRect replaces by -1, centred.
  view_.scroll_x = std::min(dw - (client.right - client.left), std::max(view_.scroll_x + dx, 0));
  view_.scroll_y = std::min(dh - (client.bottom - client.top), std::max(view_.scroll_y + dy, 0));
  Repaint(TRUE);
  RestartViewTimer();
}

// The source pixel under a click on the shown (turned and cut) picture; a pure black screen
// pixel is not picked.
void CImagePreview::Pick(POINT point) {
  const HWND parent = ::GetParent(m_hWnd);
  if (!parent || !source_) return;
  const HDC dc = ::GetDC(m_hWnd);
  const RECT image = GetImageRect();
  const HIMAGE shown = GetShownImage();
  const double w = KIMWidth(shown), h = KIMHeight(shown);
  // Zoom 0 means fitted and is no scale, so the scale comes from the rectangle: 3000 pixels shown
  // over 751 give 0.25, and a click 100 pixels from the left edge is column 400.
  const double scale = view_.zoom == 0 ? (image.right - image.left - 1) / w : view_.zoom;
  const COLORREF colour = ::GetPixel(dc, point.x, point.y);
  ::ReleaseDC(m_hWnd, dc);
  const double m = std::round((point.x - image.left) / scale), n = std::round((point.y - image.top) / scale);
  if (m < 0 || n < 0 || m > w || n > h || colour == 0) return;
  // The place goes over as fractions of the shown picture. Outside crop mode that picture is the
  // cut one, hence the flag.
  const POINT source = crop_state.PreviewToImage(m / w, n / h, !crop_mode_, crop_state.angle);
  ::SendMessageW(parent, WM_KDRK_PICK, static_cast<WPARAM>(source.x), static_cast<LPARAM>(source.y));
}

bool CImagePreview::OnLButtonDblClk(POINT point) {
  if (crop_mode_ || panning_ || !source_) return false;
  // Any zoom but exactly 1, the fitted one included, goes to 1 about the clicked point; a second
  // double click goes back to fitted.
  if (view_.zoom != 1) {
    SetZoom(1, &point);
  } else {
    SetZoom(0, nullptr);
  }
  return true;
}

void CImagePreview::OnMouseWheel(short delta) {
  // Crop mode stays at the fitted zoom that SetCropMode has set.
  if (crop_mode_) return;
  const POINT anchor = CursorInClient();
  // Just the sign of the delta counts: each message is one zoom step, however far the wheel was
  // turned.
  if (delta > 0) {
    ZoomIn(&anchor);
  } else {
    ZoomOut(&anchor);
  }
}

void CImagePreview::OnSetCursor() {
  // Fetched on first use and kept; a cursor that could not be had is asked for again next time.
  if (!pan_cursor_) pan_cursor_ = theThemeManager.GetToolCursor(kPanCursorKind, 0);
  if (!rotate_cursor_) rotate_cursor_ = theThemeManager.GetToolCursor(kRotateCursorKind, 0);
  const POINT p = CursorInClient();
  if (crop_mode_) {
    const int hit = HitTestCrop(CropInView(), p);
    const bool turn = hit == kHitOutside || (hit == kHitInside && crop_state.HitRotationHandle(p, GetImageRect()));
    ::SetCursor(turn && rotate_cursor_ ? rotate_cursor_ : ::LoadCursorW(nullptr, SizeCursorOf(hit)));
    return;
  }
  if (pick_mode && !CtrlHeld()) {
    const HCURSOR pick = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kPickCursor));
    ::SetCursor(pick ? pick : ::LoadCursorW(nullptr, IDC_CROSS));
    return;
  }
  ::SetCursor(CanPan() && pan_cursor_ ? pan_cursor_ : ::LoadCursorW(nullptr, IDC_ARROW));
}

// The preview's container is a window of ours inside the main dialog, which the preview's
// library does not know: the dialog hears of the click by its message.
bool CImagePreview::OnMButtonUp() {
  const HWND parent = ::GetParent(m_hWnd);
  // FromHandlePermanent finds just windows that already have a CWnd object and makes no temporary
  // one, so a foreign parent ends the search here.
  if (!parent || !CWnd::FromHandlePermanent(parent)) return false;
  const HWND main = ::GetParent(parent);
  if (!main || !dynamic_cast<CExtDialog*>(CWnd::FromHandlePermanent(main))) return false;
  ::SendMessageW(main, WM_KDRK_TOGGLE_PANES, 0, 0);
  return true;
}

void CImagePreview::OnRButtonUp(POINT point) {
  // The menu is tracked in screen coordinates, while the message gives client ones.
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  const HMENU menu = ::CreatePopupMenu();
  if (!menu) return;
  if (crop_mode_) {
    CropMenu(menu, screen);
  } else {
    ViewMenu(menu, screen);
  }
  ::DestroyMenu(menu);
}

// The ratios, the free one first with the current lock checked, and the crop's reset.
void CImagePreview::CropMenu(HMENU menu, POINT screen) {
  ::AppendMenuW(menu, MF_STRING, kFreeRatioCommand, Text(kFreeRatioText).c_str());
  // 0 means that no entry is checked yet. It stays 0 when the locked ratio is not in the list, and
  // then no check mark is set.
  UINT checked = crop_state.aspect_lock ? 0 : kFreeRatioCommand;
  for (size_t i = 0; i < std::size(kAspectRatios); ++i) {
    const AspectRatio& ratio = kAspectRatios[i];
    wchar_t text[32];
    std::swprintf(text, 32, L"%d:%d", ratio.long_side, ratio.short_side);
    const UINT id = kFirstRatioCommand + static_cast<UINT>(i);
    ::AppendMenuW(menu, MF_STRING, id, text);
    // Either orientation counts, so a lock of 2:3 checks the entry 3:2.
    const bool same = (ratio.long_side == crop_state.aspect_long && ratio.short_side == crop_state.aspect_short) ||
                      (ratio.long_side == crop_state.aspect_short && ratio.short_side == crop_state.aspect_long);
    if (crop_state.aspect_lock && !checked && same) checked = id;
  }
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(menu, MF_STRING, kResetCropCommand, Text(kResetCropText).c_str());
  if (checked) ::CheckMenuItem(menu, checked, MF_BYCOMMAND | MF_CHECKED);
  // TPM_RETURNCMD hands back the chosen id instead of sending WM_COMMAND, so these ids need to be
  // unique in this menu only. Closing the menu without a choice gives 0.
  const UINT command = ExtTrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr, TRUE);
  if (!command) return;
  if (command == kFreeRatioCommand) {
    crop_state.SetAspectRatio(0, 0, false);
    crop_state.FitCropToAspect();
  } else if (command == kResetCropCommand) {
    // Starts again from the whole picture, so nothing of the old crop is left for the two fits
    // that follow.
    crop_state.crop = {0, 0, 1, 1};
    crop_state.FitCropIntoRotatedImage();
    crop_state.FitCropToAspect();
  } else if (command >= kFirstRatioCommand && command < kFirstRatioCommand + std::size(kAspectRatios)) {
    // The ids run in step with the array: command 2 is entry 0, command 5 entry 3.
    const AspectRatio& ratio = kAspectRatios[command - kFirstRatioCommand];
    crop_state.SetAspectRatio(ratio.long_side, ratio.short_side, true);
  } else {
    return;
  }
  Repaint(FALSE);
  if (command != kFreeRatioCommand && params) params->SetBlock(kParamCropRect, &crop_state.crop, 1);
  // A reset keeps the ratio, so the combo still shows the right entry.
  if (command != kResetCropCommand) SyncAspectCombo();
}

// The zoom commands go to the container; copying and pasting the settings to the main window.
void CImagePreview::ViewMenu(HMENU menu, POINT screen) {
  // An id of 0 marks the separator.
  const struct {
    UINT text, id;
  } items[] = {{31130, IDM_RAW_ZOOM_IN}, {31131, IDM_RAW_ZOOM_OUT}, {31128, IDM_RAW_ZOOM_100}, {31129, IDM_RAW_ZOOM_FIT},
               {0, 0},           {31216, IDM_RAW_SETTINGS_COPY}, {31318, IDM_RAW_SETTINGS_PASTE}};
  for (const auto& item : items) {
    if (item.id == 0) {
      ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      ::AppendMenuW(menu, MF_STRING, item.id, Text(item.text).c_str());
    }
  }
  const UINT command = ExtTrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr, TRUE);
  if (command == IDM_RAW_SETTINGS_COPY || command == IDM_RAW_SETTINGS_PASTE) {
    // The main window is the parent of the container. The command is posted, not sent, so it runs
    // after this menu has been closed and destroyed.
    const HWND parent = ::GetParent(m_hWnd);
    if (const HWND main = parent ? ::GetParent(parent) : nullptr) ::PostMessageW(main, WM_COMMAND, command, 0);
  } else if (command) {
    owner_->ExecuteCommand(command);
  }
}

}  // namespace kdrk
