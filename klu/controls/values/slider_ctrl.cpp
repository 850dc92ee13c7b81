// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/values/slider_ctrl.h"

#include <cmath>
#include <utility>

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/window_placement.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/notify.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Runs a trackbar and an optional value edit as one control inside a subclassed placeholder
// window. The trackbar sends its scroll messages to that host, which reads the value back from the
// trackbar, copies it to the buddy and passes the change on towards the dialog. Values set by the
// program take the same route by direct calls, because setting a trackbar position sends no scroll
// message. Trackbar positions are integers, so each value passes through the scaling that the
// creation flags choose, and the flags must be stored before any conversion.
constexpr int kGradientChannelHeight = 4;

int BuddyWidthUnits(int flags) {
  if (flags & ESF_NARROWEDIT) return 33;
  if (flags & ESF_WIDEEDIT) return 45;
  return 39;
}

void RedrawNow(HWND hwnd) {
  if (::IsWindow(hwnd)) ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

}  // namespace

// ---- CExtSliderParent ----

HWND CExtSliderParent::ControlWindow() const { return slider ? slider->m_hWnd : nullptr; }

void CExtSliderParent::ShowInControl(float value) {
  // TBM_SETPOS sends no WM_HSCROLL, so showing a value here does not come back to the host as a
  // change.
  if (slider) slider->SendMessage(TBM_SETPOS, TRUE, slider->ToPosition(value));
}

void CExtSliderParent::EnableParts(BOOL enable) {
  if (buddy) buddy->Enable(enable);
  if (slider) ::EnableWindow(slider->m_hWnd, enable);
}

LRESULT CExtSliderParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HSCROLL && slider && reinterpret_cast<HWND>(lParam) == slider->m_hWnd) {
    const int code = LOWORD(wParam);
    if (code == TB_THUMBTRACK) {
      // The value is read from the trackbar and not from the message, whose position has only 16
      // bits: 70.0 in thousandths is position 70000 and would not fit.
      currentValue = slider->GetValue();
      SyncBuddy(currentValue);
      HoldBack(currentValue);
    } else if (code == TB_ENDTRACK) {
      // The drag is over, so the delayed notification is cancelled before the final value is told
      // at once.
      CancelPending();
      currentValue = slider->GetValue();
      SyncBuddy(currentValue);
      NotifyChange(currentValue);
    }
  }
  return CExtValueParent::WindowProc(message, wParam, lParam);
}

// ---- CExtSliderCtrl ----

CExtSliderCtrl::~CExtSliderCtrl() {
  // The member is null before the delete runs, so slider messages handled meanwhile find no buddy.
  delete std::exchange(buddy, nullptr);
  DeleteFaceBrush();
}

HBRUSH CExtSliderCtrl::FaceBrush() {
  // The brush is made on first use and kept until the scheme changes or the slider goes; a later
  // change of useScheme alone does not renew it.
  if (!face) face = CreateSolidBrush(theThemeManager.GetColorScheme(useScheme)->clrFace);
  return face;
}

void CExtSliderCtrl::DeleteFaceBrush() {
  if (face) DeleteObject(std::exchange(face, nullptr));
}

int CExtSliderCtrl::ToPosition(float value) const {
  // The cast drops the fraction: 2.7 becomes position 2, or 2700 with ESF_THOUSANDTHS.
  return static_cast<int>((flags & ESF_THOUSANDTHS) ? value * 1000.0f : value);
}

float CExtSliderCtrl::ToValue(int position) const {
  return (flags & ESF_THOUSANDTHS) ? static_cast<float>(position) / 1000.0f : static_cast<float>(position);
}

BOOL CExtSliderCtrl::CreateFromPlaceholder(UINT id, CWnd* owner, float minimum, float maximum, float step, float value,
                                           const wchar_t* format, int creationFlags) {
  const HWND placeholder = owner ? ::GetDlgItem(owner->m_hWnd, static_cast<int>(id)) : nullptr;
  if (!placeholder) return FALSE;
  dialog = owner;
  parent.currentValue = value;
  ctrlId = static_cast<int>(id);
  // The flags are stored ahead of the steps below, which read them for the buddy's width and for
  // scaling.
  flags = creationFlags;
  hasBuddy = (flags & ESF_EDIT) ? 1 : 0;
  // The placeholder's client area is shared out: the buddy takes its width at the right end and
  // the trackbar the rest.
  RECT client{};
  ::GetClientRect(placeholder, &client);
  int buddyWidth = 0;
  if (hasBuddy) {
    buddyWidth = DialogUnitsToPixels(theThemeManager.GetDialogFont(), SIZE{BuddyWidthUnits(flags), 10}).cx;
  }
  if (!parent.SubclassWindow(placeholder)) return FALSE;
  if (!CreateEx(0, TRACKBAR_CLASSW, L"", WS_CHILD | WS_VISIBLE | TBS_BOTH | TBS_NOTICKS, 0, 0,
                client.right - buddyWidth, client.bottom, placeholder,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)))) {
    return FALSE;
  }
  SetRange(ToPosition(minimum), ToPosition(maximum), FALSE);
  SetPos(ToPosition(value));
  if (hasBuddy) {
    buddy = new CExtSliderSpin;
    buddy->useScheme = useScheme;
    if (!buddy->CreateEx(WS_EX_CLIENTEDGE, L"Edit", L"", WS_CHILD | ES_AUTOHSCROLL, client.right - buddyWidth, 0,
                         buddyWidth, client.bottom, placeholder,
                         reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kValueEditId)))) {
      return FALSE;
    }
    buddy->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(theThemeManager.GetDialogFont()), FALSE);
    // This call creates the buddy's spin control, so it has to precede SetFormat and SetValue,
    // which have nowhere to keep a format or value without one.
    buddy->SetRangeEx(minimum, maximum, step, 0, FALSE);
    buddy->SetFormat(format);
    buddy->SetValue(value);
    buddy->ShowWindow(SW_SHOW);
  }
  // The host is linked last; until then it ignores the trackbar's scroll messages.
  parent.slider = this;
  parent.buddy = buddy;
  return TRUE;
}

void CExtSliderCtrl::SetRangeFloat(float minimum, float maximum, BOOL redraw) {
  if (buddy && buddy->GetSpin()) buddy->GetSpin()->SetMinMax(minimum, maximum);
  const float scale = (flags & ESF_THOUSANDTHS) ? 1000.0f : 1.0f;
  // Rounding keeps an end such as 0.29 at 290 thousandths even where the float product falls just
  // below it.
  SetRange(static_cast<int>(std::lround(minimum * scale)), static_cast<int>(std::lround(maximum * scale)), redraw);
}

void CExtSliderCtrl::SetGradient(const ExtSliderStop* first, int count, const ExtSliderStop* second) {
  // The old stops are cleared first, so a call with no list or fewer than 2 stops leaves stopCount
  // at 0 and the standard channel is drawn. More than 16 stops are cut to 16.
  stopCount = 0;
  twoGradients = 0;
  for (auto& list : stops) {
    for (ExtSliderStop& stop : list) stop = ExtSliderStop{};
  }
  if (!first || count < 2) return;
  stopCount = count < kMaxStops ? count : kMaxStops;
  for (int i = 0; i < stopCount; ++i) {
    stops[0][i] = first[i];
    if (second) stops[1][i] = second[i];
  }
  twoGradients = second ? 1 : 0;
}

void CExtSliderCtrl::SetValue(float value) {
  SetPos(ToPosition(value));
  // The host's value is set by hand and the buddy and the dialog are told directly, since SetPos
  // causes no scroll message.
  parent.currentValue = value;
  parent.SyncBuddy(value);
  parent.NotifyChange(value);
  if (buddy) RedrawNow(buddy->m_hWnd);
}

// The answer comes from the trackbar position, so after SetValue(2.7) without thousandths it is 2.
float CExtSliderCtrl::GetValue() const { return ToValue(GetPos()); }

void CExtSliderCtrl::DrawGradientChannel(HDC dc, RECT channel) const {
  // The frame takes the outer pixel on each side of the 4 rows, which leaves 2 rows inside; with
  // two gradients each gets one of them.
  channel.bottom = channel.top + kGradientChannelHeight;
  Draw3DFrame(dc, channel, ::GetSysColor(COLOR_3DDKSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
  RECT inner{channel.left + 1, channel.top + 1, channel.right - 1, channel.bottom - 1};
  RECT rows[2] = {inner, inner};
  if (twoGradients) {
    const int split = inner.top + (inner.bottom - inner.top) / 2;
    rows[0].bottom = split;
    rows[1].top = split;
  }
  const int width = inner.right - inner.left;
  // Turns percent into pixels, rounded to the nearest: in a channel 150 wide, 33 percent is 49.5
  // and lands at 50. Neighbouring segments compute their shared stop alike, so they meet without a
  // gap.
  const auto x = [&](int position) {
    return inner.left + static_cast<int>(static_cast<double>(position * width) / 100.0 + 0.5);
  };
  for (int list = 0; list < (twoGradients ? 2 : 1); ++list) {
    for (int i = 1; i < stopCount; ++i) {
      const ExtSliderStop& from = stops[list][i - 1];
      const ExtSliderStop& to = stops[list][i];
      GradientFillH(dc, RECT{x(from.position), rows[list].top, x(to.position), rows[list].bottom}, from.colour,
                    to.colour);
    }
  }
}

BOOL CExtSliderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // The trackbar asks its parent for its background, and the request is reflected here; the brush
  // stays owned by the slider.
  if (message == WM_CTLCOLORSTATIC) {
    const ColorScheme* scheme = theThemeManager.GetColorScheme(useScheme);
    SetBkColor(reinterpret_cast<HDC>(wParam), scheme->clrFace);
    if (pResult) *pResult = reinterpret_cast<LRESULT>(FaceBrush());
    return TRUE;
  }
  const auto* draw = reinterpret_cast<const NMCUSTOMDRAW*>(lParam);
  // The message is tested first, because lParam points to a notification only for WM_NOTIFY.
  if (message != WM_NOTIFY || !draw || draw->hdr.code != NM_CUSTOMDRAW) {
    return CSliderCtrl::OnChildNotify(message, wParam, lParam, pResult);
  }
  LRESULT answer = CDRF_DODEFAULT;
  if (draw->dwDrawStage == CDDS_PREPAINT) {
    // Without this answer the trackbar would not report the drawing of its channel at all.
    answer = CDRF_NOTIFYITEMDRAW;
  } else if (draw->dwDrawStage == CDDS_ITEMPREPAINT && draw->dwItemSpec == TBCD_CHANNEL && stopCount >= 2) {
    DrawGradientChannel(draw->hdc, draw->rc);
    // Skipping the default keeps the standard channel from being painted over the gradient.
    answer = CDRF_SKIPDEFAULT;
  }
  if (pResult) *pResult = answer;
  return TRUE;
}

void CExtSliderCtrl::ClickChannel(POINT point) {
  RECT channel{}, thumb{};
  GetChannelRect(&channel);
  GetThumbRect(&thumb);
  if (::PtInRect(&thumb, point)) return;
  int minimum = 0, maximum = 0;
  GetRange(minimum, maximum);
  // A channel without width would divide by zero below.
  if (channel.right == channel.left) return;
  const int centre = static_cast<int>((channel.left + channel.right) * 0.5 + 0.5);
  // The target lies 2 pixels further from the centre than the click. With a channel from 10 to 210
  // and a range of 0 to 100, a click at 160 counts as 162 and gives position 76, one at 60 counts
  // as 58 and gives 24. Near the ends the result can leave the range, and the trackbar limits it.
  const int x = point.x > centre ? point.x + 2 : point.x - 2;
  const int position = minimum + static_cast<int>(static_cast<float>(maximum - minimum) /
                                                      static_cast<float>(channel.right - channel.left) *
                                                      static_cast<float>(x - channel.left) +
                                                  0.5f);
  // Setting the position is silent, so a tracking message is sent to the host by hand, as if the
  // thumb had been dragged there.
  SendMessage(TBM_SETPOS, TRUE, position);
  ::SendMessageW(parent.m_hWnd, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, position), reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CExtSliderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      // The thumb moves before the base class sees the press, so the base class handles it with
      // the thumb in its new place.
      ClickChannel(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      break;
    case WM_MOUSEWHEEL:
      // The wheel steps the buddy's value, one step per message whatever the distance; without a
      // buddy the wheel does nothing.
      if (buddy && buddy->GetSpin()) buddy->GetSpin()->StepByWheel(static_cast<short>(HIWORD(wParam)) > 0);
      return 0;
    case WM_SETFOCUS: PassFocusToBuddy(buddy, reinterpret_cast<HWND>(wParam)); return 0;
    case WM_ENABLE:
      if (buddy) buddy->Enable(static_cast<BOOL>(wParam));
      break;
    case WM_ERASEBKGND: return TRUE;
    // The next background request makes a brush in the new face colour.
    case WM_KLU_SCHEMECHANGED: DeleteFaceBrush(); break;
    default: break;
  }
  return CSliderCtrl::WindowProc(message, wParam, lParam);
}

// ---- Data exchange ----

void DDX_ExtSliderFloat(CDataExchange* pDX, CExtSliderCtrl& slider, float& value) {
  if (!::IsWindow(slider.m_hWnd)) return;
  if (pDX->m_bSaveAndValidate) {
    value = slider.GetValue();
  } else {
    slider.SetValue(value);
  }
}

void DDX_ExtSliderInt(CDataExchange* pDX, CExtSliderCtrl& slider, int& value) {
  if (!::IsWindow(slider.m_hWnd)) return;
  if (pDX->m_bSaveAndValidate) {
    // The cast drops any fraction, so 2.9 is stored as 2.
    value = static_cast<int>(slider.GetValue());
  } else {
    slider.SetValue(static_cast<float>(value));
  }
}

void EnableIfWindow(CWnd* window, BOOL enable) {
  if (window && ::IsWindow(window->m_hWnd)) ::EnableWindow(window->m_hWnd, enable);
}
