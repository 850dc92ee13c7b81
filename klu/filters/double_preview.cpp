// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/double_preview.h"

#include <cmath>

#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "klu/utils/wait_cursor.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// A child window that shows a source and a result in two panes, side by side, stacked or one at a
// time, under a row of buttons. Create loads the saved options, builds the panes and buttons and
// lets SetPreviewMode show and place them; WM_SIZE places them again and WM_DESTROY saves the
// options. Zooming and scrolling pass through this class so that both panes move together.
// Pictures of equal size get identical calls; otherwise one pane leads and Follow centres the
// other on the same picture point.
int Rounded(double value) { return static_cast<int>(value + 0.5); }

// The registry helpers take narrow strings, so the wide key is converted to UTF-8 for both loading
// and saving.
std::string KeyOf(const CString& key) { return kp::WideToUtf8(std::wstring(key.GetString())); }

constexpr UINT kCommandBase = 100;
// Each command's text, and its face: a theme icon, or (-1) the layout's bitmap.
constexpr UINT kTexts[CDoublePreview2::kButtons] = {31130, 31131, 31128, 31129, 31113, 31116,
                                                    31114, 31115, 31119, 31117, 31120};
// The -1 entries sit at indexes 4 to 7, the layout buttons, whose bitmap is found at index - 4 in
// kLayoutBitmaps.
constexpr int kIcons[CDoublePreview2::kButtons] = {70, 71, 109, 24, -1, -1, -1, -1, 72, 73, 66};
// Side by side, one above the other, the source alone, the result alone.
constexpr UINT kLayoutBitmaps[4] = {4058, 4061, 4059, 4060};
constexpr COLORREF kBitmapMask = RGB(0xC0, 0xC0, 0xC0);
// The arrow from the first half to the second: right beside it, down above it.
constexpr UINT kArrowRight = 4015, kArrowDown = 4014;
// Lies far above the button ids, which start at kCommandBase.
constexpr UINT kArrowId = 0xFFFF;

}  // namespace

// Pure arithmetic that touches no window. The split uses the width and height alone, so the
// rectangle must start at 0, 0, as a client rectangle does. The arrow's 20 by 20 rectangle is
// computed for any mode, even those in which SetPreviewMode hides it.
void CDoublePreview2::Layout(int mode, const RECT& c, BOOL arrow, RECT* first, RECT* second, RECT* arrowRect) {
  const int w = c.right - c.left, h = c.bottom - c.top, gap = arrow ? kArrowGap : 0;
  *first = *second = RECT{};
  // For a client 806 wide without the arrow, mode 0 ends the first half at 400 and starts the
  // second at 406. The arrow widens that gap by kArrowGap.
  switch (mode) {
    case 0:
      *first = RECT{c.left, c.top + kButtonRow, Rounded((w - gap - 6) * 0.5), c.bottom};
      *second = RECT{Rounded((w + gap + 6) * 0.5), c.top + kButtonRow, c.right, c.bottom};
      break;
    case 1:
      *first = RECT{c.left, c.top + kButtonRow, c.right, Rounded((h - gap - 17) * 0.5) + 20};
      *second = RECT{c.left, Rounded((h + gap - 17) * 0.5) + 26, c.right, c.bottom};
      break;
    case 2:
    case 3:
      *first = *second = RECT{c.left, c.top + kButtonRow, c.right, c.bottom};
      break;
    // An unknown mode leaves both halves empty, as set above.
    default:
      break;
  }
  // Rounding can make the halves differ by a pixel: at a width of 807 without the arrow they are
  // 401 and 400 wide, and the second one's left edge then moves from 407 to 406.
  if (mode == 0 || mode == 1) {
    // Both halves take the first one's size, the second anchored at its right and bottom edges.
    second->left = second->right - (first->right - first->left);
    second->top = second->bottom - (first->bottom - first->top);
  }
  *arrowRect = RECT{Rounded((w - 20) * 0.5), c.top + Rounded((h + 9) * 0.5), Rounded((w + 20) * 0.5),
                    c.top + Rounded((h + 49) * 0.5)};
}

BOOL CDoublePreview2::Create(CWnd* dialog, const RECT& rect, const wchar_t* registryKey, BOOL arrow) {
  arrow_ = arrow;
  registryKey_ = registryKey;
  const std::string key = KeyOf(registryKey_);
  // These four options are stored under the dialog's key and must be read before the panes are
  // created, which take two of them as arguments. SaveSettings writes the same four names.
  previewMode_ = KbaLoadRegInt(key.c_str(), "previewMode", 0, 0, 999, 0);
  infoBar_ = KbaLoadRegInt(key.c_str(), "infoBar", 1, 0, 1, 0);
  histogram_ = KbaLoadRegBOOL(key.c_str(), "histogram", 0, 0);
  blowout_ = KbaLoadRegBOOL(key.c_str(), "blowout", 0, 0);
  // The panes use fixed keys of their own, so whatever they store there is shared between the
  // dialogs that use this control.
  first_.SetRegistryKey(L"Dialogs\\Preview\\Source");
  second_.SetRegistryKey(L"Dialogs\\Preview\\Target");
  if (!RegisterControlClass(L"KDA_WND_DOUBLEPREVIEW", CS_DBLCLKS, GetSysColorBrush(COLOR_BTNFACE))) return FALSE;
  if (!CreateEx(0, L"KDA_WND_DOUBLEPREVIEW", L"DoublePreview", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, rect.left,
                rect.top, rect.right - rect.left, rect.bottom - rect.top, dialog->m_hWnd, nullptr)) {
    return FALSE;
  }
  RECT client{}, a{}, b{}, arrowRect{};
  ::GetClientRect(m_hWnd, &client);
  Layout(previewMode_, client, arrow_, &a, &b, &arrowRect);
  first_.Create(this, this, a, infoBar_, FALSE, histogram_);
  second_.Create(this, this, b, infoBar_, TRUE, histogram_);
  first_.ShowBlowout(blowout_);
  second_.ShowBlowout(blowout_);
  if (arrow_) arrowPicture_.Create(L"", WS_CHILD | WS_VISIBLE, arrowRect, this, kArrowId);
  CreateButtons();
  // Comes after the panes, arrow and buttons exist, since it checks the layout button, shows or
  // hides windows and places them all.
  SetPreviewMode(previewMode_);
  // WindowProc consults this flag before it reacts to WM_SIZE, which Windows already sends while
  // CreateEx is running.
  creating_ = FALSE;
  return TRUE;
}

RECT CDoublePreview2::ButtonRect(unsigned index, const RECT& c) {
  constexpr int kLefts[kButtons] = {0, 27, 54, 81, -105, -78, -51, -24, 132, 159, 186};
  // Buttons 4 to 7 are measured from the right edge and move with it, the others from the left. In
  // a client 800 wide, button 4 starts at 695 and button 7 ends at 800.
  const int left = index >= 4 && index <= 7 ? c.right + kLefts[index] : c.left + kLefts[index];
  return RECT{left, c.top, left + 24, c.top + 23};
}

void CDoublePreview2::CreateButtons() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  for (unsigned i = 0; i < kButtons; ++i) {
    CKBitmapButton& button = buttons_[i];
    button.Create(GetCommandText(i).GetString(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, ButtonRect(i, client), this,
                  kCommandBase + i);
    button.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(theThemeManager.GetDialogFont()), 0);
    if (kIcons[i] >= 0) {
      button.SetStockIcon(kIcons[i], FALSE);
    } else {
      button.SetBitmaps(kLayoutBitmaps[i - 4], kBitmapMask, FALSE, FALSE);
    }
  }
  // The three switches show the loaded options here; the layout buttons get their check from
  // SetPreviewMode.
  buttons_[8].SetCheck(histogram_);
  buttons_[9].SetCheck(blowout_);
  buttons_[10].SetCheck(infoBar_);
}

CString CDoublePreview2::GetCommandText(unsigned index) {
  return index < kButtons ? CString(LoadText(kTexts[index]).c_str()) : CString();
}

// Gives the other pane's rendered picture, so that one can be compared with the other. The result
// is 0 unless both panes hold pictures of the same size, as a point in one would otherwise not
// match the same point in the other.
HIMAGE CDoublePreview2::GetCompareImage(CPreviewPane* pane, POINT) {
  int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  if (!first_.GetImageSize(&w1, &h1) || !second_.GetImageSize(&w2, &h2) || w1 != w2 || h1 != h2) return 0;
  return (pane == &first_ ? second_ : first_).GetRenderedImage();
}

void CDoublePreview2::SetPreviewMode(int mode) {
  previewMode_ = mode;
  for (int i = 0; i < 4; ++i) {
    // Checking one button and clearing the other three makes them act as a radio group.
    if (buttons_[4 + i].m_hWnd) buttons_[4 + i].SetCheck(i == mode);
  }
  // Before the window exists the mode is merely remembered; Create applies it later.
  if (!m_hWnd) return;
  if (mode >= 0 && mode <= 3) {
    ::ShowWindow(first_.m_hWnd, mode == 3 ? SW_HIDE : SW_SHOWNA);
    ::ShowWindow(second_.m_hWnd, mode == 2 ? SW_HIDE : SW_SHOWNA);
  }
  if (arrowPicture_.m_hWnd) {
    ::ShowWindow(arrowPicture_.m_hWnd, mode == 0 || mode == 1 ? SW_SHOWNA : SW_HIDE);
    // The down arrow is also set for modes 2 and 3, where the arrow is hidden anyway.
    arrowPicture_.SetBitmap(mode == 0 ? kArrowRight : kArrowDown, kBitmapMask);
  }
  PlaceChildren();
}

void CDoublePreview2::PlaceChildren() {
  RECT client{}, a{}, b{}, arrowRect{};
  ::GetClientRect(m_hWnd, &client);
  Layout(previewMode_, client, arrow_, &a, &b, &arrowRect);
  for (auto [pane, r] : {std::pair<CWnd*, RECT>{&first_, a}, {&second_, b}, {&arrowPicture_, arrowRect}}) {
    // Children that do not exist, such as the arrow when it was not asked for, are skipped. Hidden
    // ones are still moved.
    if (pane->m_hWnd) {
      ::SetWindowPos(pane->m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  for (unsigned i = 0; i < kButtons; ++i) {
    if (!buttons_[i].m_hWnd) continue;
    const RECT r = ButtonRect(i, client);
    ::SetWindowPos(buttons_[i].m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// The second handle is ignored here and in SetSecondImage; SetSource and SetTarget are the calls
// that pass a transparency image on.
void CDoublePreview2::SetFirstImage(HIMAGE image, HIMAGE) { first_.SetImage(image, TRUE, FALSE); }

void CDoublePreview2::SetSecondImage(HIMAGE image, HIMAGE) { second_.SetImage(image, TRUE, FALSE); }

void CDoublePreview2::SetCaptions(const wchar_t* first, const wchar_t* second) {
  first_.SetPath(first);
  second_.SetPath(second);
}

void CDoublePreview2::SetSource(HIMAGE image, HIMAGE alpha) {
  first_.SetAlphaImage(alpha, FALSE);
  first_.SetImage(image, TRUE, FALSE);
  // The result pane is emptied because its picture belonged to the previous source.
  second_.SetAlphaImage(0, FALSE);
  second_.SetImage(0, TRUE, FALSE);
}

// The result takes over the zoom and scroll of the source pane, so a recomputed result appears at
// the place the user is looking at. The own flag applies to the picture and its transparency
// alike, and without repaint the caller has to trigger the drawing.
void CDoublePreview2::SetTarget(HIMAGE image, HIMAGE alpha, BOOL own, BOOL repaint) {
  second_.SetAlphaImage(alpha, own);
  second_.SetImage(image, FALSE, own);
  float zoom = 0.0f;
  int x = -1, y = -1;
  first_.GetView(&zoom, &x, &y);
  second_.SetView(zoom, x, y);
  if (repaint) second_.InvalidateImage(TRUE);
}

void CDoublePreview2::ClearImages() {
  first_.SetImage(0, TRUE, FALSE);
  second_.SetImage(0, TRUE, FALSE);
}

void CDoublePreview2::SetMask(HIMAGE mask) {
  first_.SetMaskImage(mask);
  second_.SetMaskImage(mask);
}

void CDoublePreview2::MakeOwnCopies(BOOL source, BOOL target) {
  if (source) first_.MakeImageOwnCopy();
  if (target) second_.MakeImageOwnCopy();
}

void CDoublePreview2::SetPaths(const wchar_t* source, const wchar_t* target) {
  first_.SetPath(source);
  second_.SetPath(target);
}

void CDoublePreview2::SetSizeTexts(const wchar_t* source, const wchar_t* target) {
  first_.SetSizeText(source);
  second_.SetSizeText(target);
  first_.InvalidateImage(TRUE);
  second_.InvalidateImage(TRUE);
}

// Taking the setter as a member pointer lets the switches below reach both panes with the same
// value.
void CDoublePreview2::ForBoth(void (CImagePreview2::*set)(BOOL), BOOL on) {
  (first_.*set)(on);
  (second_.*set)(on);
}

void CDoublePreview2::EnablePicking() { ForBoth(&CImagePreview2::SetPickMode, TRUE); }

void CDoublePreview2::DisablePicking() { ForBoth(&CImagePreview2::SetPickMode, FALSE); }

void CDoublePreview2::SetPickAverage(BOOL on) { ForBoth(&CImagePreview2::SetPickAverage, on); }

void CDoublePreview2::SetPickRawPoint(BOOL on) { ForBoth(&CImagePreview2::SetPickRawPoint, on); }

void CDoublePreview2::SetFastDraw(BOOL on) { ForBoth(&CImagePreview2::SetFastDraw, on); }

void CDoublePreview2::SetKeepInfoBar(BOOL on) { ForBoth(&CImagePreview2::SetKeepInfoBar, on); }

void CDoublePreview2::SetTargetBusy(BOOL on) { second_.SetBusy(on); }

void CDoublePreview2::Refresh(BOOL dirty) {
  for (CImagePreview2* pane : {&first_, &second_}) {
    if (dirty) pane->SetDirty(TRUE);
    pane->InvalidateImage(TRUE);
  }
}

// Keeps the picture point at the pane's centre while changing from one picture size to the other.
// With a pane 400 wide, pictures 1000 and 2000 wide and a scroll of 100, the centre is point 300,
// which becomes 600, so the new scroll is 400. It divides by the first size, which must not be 0.
POINT CDoublePreview2::MapScroll(POINT scroll, const RECT& imageRect, SIZE from, SIZE to, SIZE toClient) {
  // A scroll of -1 means the axis has none of its own, and the picture's offset in the pane is
  // used instead: a left edge at 100 counts as a scroll of -100.
  if (scroll.x == -1) scroll.x = -imageRect.left;
  if (scroll.y == -1) scroll.y = -imageRect.top;
  const double e = toClient.cx / 2, f = toClient.cy / 2;
  return POINT{static_cast<int>((scroll.x + e) * to.cx / from.cx - e + 0.5),
               static_cast<int>((scroll.y + f) * to.cy / from.cy - f + 0.5)};
}

// Also FALSE when a pane has no picture, so callers then treat the panes alike. Follow is called
// only after this returned TRUE, which is how it can count on both sizes.
BOOL CDoublePreview2::SizesDiffer() const {
  int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  return first_.GetImageSize(&w1, &h1) && second_.GetImageSize(&w2, &h2) && (w1 != w2 || h1 != h2);
}

// The other half takes the zoom of `lead` and the scrolls that show the same picture point in
// its centre.
void CDoublePreview2::Follow(CImagePreview2& lead, CImagePreview2& other) {
  float zoom = 0.0f;
  int x = -1, y = -1;
  lead.GetView(&zoom, &x, &y);
  SIZE from{}, to{};
  // The casts work because the fields of SIZE are 32 bits wide on Windows, like int.
  lead.GetImageSize(reinterpret_cast<int*>(&from.cx), reinterpret_cast<int*>(&from.cy));
  other.GetImageSize(reinterpret_cast<int*>(&to.cx), reinterpret_cast<int*>(&to.cy));
  RECT client{};
  if (other.m_hWnd) ::GetClientRect(other.m_hWnd, &client);
  const POINT mapped = MapScroll(POINT{x, y}, lead.GetImageRect(), from, to, SIZE{client.right, client.bottom});
  // Zoom 0, which command 3 sets, has no scroll position to carry over, so -1 is passed for both
  // axes.
  other.SetView(zoom, zoom == 0.0f ? -1 : mapped.x, zoom == 0.0f ? -1 : mapped.y);
  other.InvalidateImage(TRUE);
}

CImagePreview2& CDoublePreview2::Larger() {
  int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  first_.GetImageSize(&w1, &h1);
  second_.GetImageSize(&w2, &h2);
  // Widened before multiplying, as 50000 by 50000 pixels would overflow an int. A tie gives the
  // first pane, and a missing picture counts as 0 pixels.
  return static_cast<int64_t>(w2) * h2 > static_cast<int64_t>(w1) * h1 ? second_ : first_;
}

void CDoublePreview2::Step(POINT* anchor, CPreviewPane* pane, BOOL in) {
  if (!SizesDiffer()) {
    for (CImagePreview2* half : {&first_, &second_}) in ? half->ZoomIn(anchor) : half->ZoomOut(anchor);
    return;
  }
  // The second pane leads only if the zoom came from a point inside it. The buttons pass no
  // anchor, so for them the first pane leads.
  CImagePreview2& lead = anchor != nullptr && pane == &second_ ? second_ : first_;
  CImagePreview2& other = &lead == &first_ ? second_ : first_;
  in ? lead.ZoomIn(anchor) : lead.ZoomOut(anchor);
  Follow(lead, other);
}

void CDoublePreview2::ZoomIn(POINT* anchor, CPreviewPane* pane) { Step(anchor, pane, TRUE); }

void CDoublePreview2::ZoomOut(POINT* anchor, CPreviewPane* pane) { Step(anchor, pane, FALSE); }

void CDoublePreview2::SetZoom(float zoom, POINT* anchor) {
  // Zoom 1 is matched with a tolerance because it is a float. For pictures of different sizes the
  // larger one is zoomed and the other follows its centre; other zooms, 0 included, go to both
  // panes directly.
  if (std::fabs(zoom - 1.0f) < 0.001f && SizesDiffer()) {
    CImagePreview2& lead = Larger();
    lead.SetZoom(zoom, anchor);
    Follow(lead, &lead == &first_ ? second_ : first_);
    return;
  }
  first_.SetZoom(zoom, anchor);
  second_.SetZoom(zoom, anchor);
}

// With equal sizes both panes, the reporting one included, scroll to the same position. Otherwise
// the reporting pane scrolls and the position is converted for the other one.
void CDoublePreview2::OnPaneScrolled(CPreviewPane* pane, int x, int y) {
  if (!SizesDiffer()) {
    first_.ScrollTo(x, y);
    second_.ScrollTo(x, y);
    return;
  }
  CImagePreview2& lead = pane == &second_ ? second_ : first_;
  lead.ScrollTo(x, y);
  Follow(lead, &lead == &first_ ? second_ : first_);
}

// Flips the caller's flag before returning, so the lines after a call pass the new state to the
// panes.
void CDoublePreview2::Toggle(unsigned index, BOOL* flag) {
  *flag = !*flag;
  if (buttons_[index].m_hWnd) buttons_[index].SetCheck(*flag);
}

// Takes a button's index, not its window id, which is higher by kCommandBase.
void CDoublePreview2::OnCommand(unsigned index) {
  const WaitCursor wait;
  switch (index) {
    case 0:
      ZoomIn(nullptr, nullptr);
      break;
    case 1:
      ZoomOut(nullptr, nullptr);
      break;
    case 2:
      SetZoom(1.0f, nullptr);
      break;
    case 3:
      SetZoom(0.0f, nullptr);
      break;
    case 4:
    case 5:
    case 6:
    case 7:
      // Indexes 4 to 7 become modes 0 to 3, the order of kLayoutBitmaps and of the checks in
      // SetPreviewMode.
      SetPreviewMode(static_cast<int>(index) - 4);
      break;
    case 8:
      Toggle(8, &histogram_);
      first_.ShowHistogram(histogram_);
      first_.InvalidateImage(TRUE);
      second_.ShowHistogram(histogram_);
      break;
    case 9:
      Toggle(9, &blowout_);
      for (CImagePreview2* half : {&first_, &second_}) {
        half->ShowBlowout(blowout_);
        half->InvalidateImage(TRUE);
      }
      break;
    case 10:
      Toggle(10, &infoBar_);
      first_.ShowInfoBar(infoBar_);
      second_.ShowInfoBar(infoBar_);
      break;
    default:
      break;
  }
}

void CDoublePreview2::OnHistogramSettingsChanged(CPreviewPane* pane, int displayType, int size, int dark,
                                                 int warning) {
  // The reporting pane made the change itself, so only the other one is brought into line.
  CImagePreview2& other = pane == &first_ ? second_ : first_;
  other.GetHistogramWnd()->SetDisplayOptions(displayType, size, dark, warning);
}

void CDoublePreview2::SaveSettings() const {
  const std::string key = KeyOf(registryKey_);
  KbaSaveRegInt(key.c_str(), "previewMode", previewMode_, 0);
  KbaSaveRegInt(key.c_str(), "infoBar", infoBar_, 0);
  KbaSaveRegBOOL(key.c_str(), "histogram", histogram_, 0);
  KbaSaveRegBOOL(key.c_str(), "blowout", blowout_, 0);
}

LRESULT CDoublePreview2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // A width or height of 0 is skipped, because Layout would return a half with a negative
      // extent.
      if (!creating_ && LOWORD(lParam) && HIWORD(lParam)) PlaceChildren();
      break;
    case WM_DESTROY:
      // The options are written once, when the window goes, instead of at each click.
      SaveSettings();
      break;
    case WM_PANE_PICKEDCOLOR:
    case WM_PANE_PICKEDPIXEL:
      // The dialog handles picked colours, so both messages go to the parent unchanged and its
      // answer is returned.
      return ::SendMessageW(::GetParent(m_hWnd), message, wParam, lParam);
    default:
      break;
  }
  // Only the background is painted here. WS_CLIPCHILDREN keeps the fill off the panes and buttons,
  // which avoids flicker; messages not handled here go on to the base class.
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
      })) {
    return 0;
  }
  return CPreviewHolder::WindowProc(message, wParam, lParam);
}
