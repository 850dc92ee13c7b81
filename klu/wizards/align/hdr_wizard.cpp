// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/align/hdr_wizard.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "kba/kim_blowouts.h"
#include "kba/kim_drawing.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_prepare.h"
#include "kba/registry.h"
#include "klu/browser/task_wizard_launch.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "klu/utils/wait_cursor.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/region.h"
#include "platform/ui/button.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Runs the HDR wizard from the choice of photos to the finished picture. CHDRSheet loads the
// photos into one CHDRData and gives its pages pointers to that and to one image set. The order
// page sorts the photos, lets the user drag them between three frames and on Next fills the
// alignment list. The blend page applies the alignment, blends reduced copies for its preview and
// the full photos on Next, and leaves the result in the image set. The child windows report mouse
// presses and releases to their page with kHDRPressMessage and kHDRReleaseMessage.
constexpr wchar_t kFrameClass[] = L"KeloHDRImageOrderFrame";
constexpr wchar_t kPreviewClass[] = L"KeloHDRPreview";
constexpr UINT kCountText = 30690, kSizesText = 30691, kNotLoadedText = 30079;
constexpr UINT kDragCursor = 20771, kPanCursor = 21569;
constexpr int kHeaderIcon = 175;
constexpr wchar_t kShowHistogram[] = L"ShowHistogram", kShowBlowOut[] = L"ShowBlowOut";
constexpr ToolIcon kBlendTools[] = {{CHDRBlend::kZoomInId, kZoomInIcon}, {CHDRBlend::kZoomOutId, kZoomOutIcon},
                                    {CHDRBlend::kActualId, 109},         {CHDRBlend::kFitId, kFitIcon},
                                    {CHDRBlend::kHistogramId, 72},       {CHDRBlend::kBlowOutId, 73}};

// Initialising this constant registers the wizard for kHDRCommand while the module's statics are
// set up; the value itself is not read here.
const bool kRunnerInstalled = [] {
  SetTaskWizardRunner(kHDRCommand, [](const TaskWizardLaunch& launch) {
    return RunHDRWizard(launch.parent, launch.registryKey.c_str(), launch.flags, launch.context, launch.folder);
  });
  return true;
}();

HCURSOR Cursor(UINT id, const wchar_t* stock) {
  const HCURSOR own = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
  return own ? own : ::LoadCursorW(nullptr, stock);
}

// The halves are read as signed, because a captured mouse left of or above the window gives
// negative coordinates: 0xFFFB means -5.
POINT PointOf(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

// The child window over the placeholder, with a sunken edge; its client size.
bool CreateOverPlaceholder(CWnd* window, const wchar_t* className, CWnd* page, HWND placeholder, DWORD style) {
  if (page == nullptr || placeholder == nullptr || !RegisterControlClass(className, CS_DBLCLKS)) return false;
  RECT rect{};
  ::GetWindowRect(placeholder, &rect);
  ::MapWindowPoints(nullptr, page->m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
  // The rectangle is in the page's client coordinates by now, as a child window is placed relative
  // to its parent.
  return window->CreateEx(WS_EX_CLIENTEDGE, className, L"", WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top, page->m_hWnd, nullptr) != FALSE;
}

// Painting through a memory bitmap of the client size filled with the window colour.
template <class Draw>
void PaintBuffered(HWND hwnd, HDC dc, Draw draw) {
  RECT client{};
  ::GetClientRect(hwnd, &client);
  const HDC memory = ::CreateCompatibleDC(dc);
  const HBITMAP bitmap = ::CreateCompatibleBitmap(dc, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
  const HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::FillRect(memory, &client, ::GetSysColorBrush(COLOR_WINDOW));
  draw(memory, client);
  ::BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
}

// The rectangle of that size centred in the client area, never left or above it.
RECT Centred(const RECT& client, int width, int height) {
  const int left = std::max(0, (static_cast<int>(client.right) - width) / 2);
  const int top = std::max(0, (static_cast<int>(client.bottom) - height) / 2);
  return RECT{left, top, left + width, top + height};
}

void EnableItem(HWND page, UINT id, bool on) { ::EnableWindow(::GetDlgItem(page, id), on ? TRUE : FALSE); }

// Answers a pointer into the path, valid as long as the path is. Both separators are looked for,
// and the later one counts.
const wchar_t* FileName(const wchar_t* path) {
  const wchar_t* slash = std::wcsrchr(path, L'\\');
  const wchar_t* forward = std::wcsrchr(path, L'/');
  if (forward != nullptr && (slash == nullptr || forward > slash)) slash = forward;
  return slash != nullptr ? slash + 1 : path;
}

}  // namespace

// ---- Order page frames ----

BOOL CHDRImageOrderFrame::CreateOver(CWnd* page, HWND placeholder) {
  m_page = page;
  if (!CreateOverPlaceholder(this, kFrameClass, page, placeholder, 0)) return FALSE;
  ::ShowWindow(placeholder, SW_HIDE);
  return TRUE;
}

// The frame borrows the image. MakeDisplayCopies deletes the old copies, so new handles must be
// set before the next paint.
void CHDRImageOrderFrame::SetImage(HIMAGE image) {
  m_image = image;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CHDRImageOrderFrame::Paint(HDC dc) {
  PaintBuffered(m_hWnd, dc, [this](HDC memory, const RECT& client) {
    if (!m_image) return;
    const SIZE fitted = FitPictureSize(client.right, client.bottom, KIMWidth(m_image), KIMHeight(m_image));
    RECT target = Centred(client, fitted.cx, fitted.cy);
    KIMStretchBlt(memory, &target, m_image, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
  });
}

LRESULT CHDRImageOrderFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // PaintBuffered covers the whole client area, so erasing it beforehand would merely flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      if (PaintControlMessage(m_hWnd, msg, wParam, [this](HDC dc) { Paint(dc); })) return 0;
      break;
    case WM_SIZE: ::InvalidateRect(m_hWnd, nullptr, FALSE); break;
    // The capture brings the release here even when the button is let go over another frame. The
    // image handle serves as the frame's identity: the page compares it with those of its frames
    // to find the source.
    case WM_LBUTTONDOWN:
      ::SetCapture(m_hWnd);
      m_dragging = true;
      ::SetCursor(Cursor(kDragCursor, IDC_HAND));
      ::SendMessageW(m_page->m_hWnd, kHDRPressMessage, 0, static_cast<LPARAM>(m_image));
      return 0;
    case WM_LBUTTONUP: {
      if (!m_dragging) break;
      m_dragging = false;
      ::ReleaseCapture();
      ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
      // The page tests the release point against its frames, so it needs the point in its own
      // coordinates.
      POINT point = PointOf(lParam);
      ::MapWindowPoints(m_hWnd, m_page->m_hWnd, &point, 1);
      ::SendMessageW(m_page->m_hWnd, kHDRReleaseMessage, 0, MAKELPARAM(point.x, point.y));
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      return 0;
    }
    default: break;
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}

// ---- Order page ----

CHDRImageOrder::CHDRImageOrder() : CExtPropertyPage(kTemplate) { SetHeaderTextIds(30685, 30686); }

BOOL CHDRImageOrder::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  for (int i = 0; i < kHDRSlots; ++i) m_frames[i].CreateOver(this, ::GetDlgItem(m_hWnd, kFrameIds[i]));
  ::ShowWindow(::GetDlgItem(m_hWnd, kAreaId), SW_HIDE);
  // The hidden area control is resized with the page, and Layout takes the frames' space from it.
  m_resizeStack.AddDlgItem(m_hWnd, static_cast<int>(kAreaId), RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  Layout();
  return TRUE;
}

void CHDRImageOrder::Layout() {
  const HWND area = ::GetDlgItem(m_hWnd, kAreaId), caption = ::GetDlgItem(m_hWnd, kCaptionIds[0]);
  // A WM_SIZE can arrive before OnInitDialog has created the frames.
  if (area == nullptr || caption == nullptr || !m_frames[0].m_hWnd) return;
  RECT box{}, label{};
  ::GetWindowRect(area, &box);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&box), 2);
  ::GetWindowRect(caption, &label);
  const int labelHeight = label.bottom - label.top;
  // Two gaps of 8 are taken off first: a width of 916 gives sides of 300 and frames at 0, 308 and
  // 616 from the left edge.
  const int side = std::max(0, (static_cast<int>(box.right - box.left) - 16) / 3);
  for (int i = 0; i < kHDRSlots; ++i) {
    const int x = box.left + i * (side + 8);
    ::MoveWindow(m_frames[i].m_hWnd, x, box.top, side, side, TRUE);
    ::MoveWindow(::GetDlgItem(m_hWnd, kCaptionIds[i]), x, box.top - 26, side, labelHeight, TRUE);
    ::MoveWindow(::GetDlgItem(m_hWnd, kNameIds[i]), x, box.top + side + 10, side, labelHeight, TRUE);
  }
}

void CHDRImageOrder::ShowFrames() {
  for (int i = 0; i < kHDRSlots; ++i) {
    m_frames[i].SetImage(m_pData->DisplayCopy(m_frameSlots[i]));
    ::SetDlgItemTextW(m_hWnd, kNameIds[i], FileName(m_pData->GetPath(m_frameSlots[i])));
  }
}

BOOL CHDRImageOrder::OnSetActive() {
  CExtPropertyPage::OnSetActive();
  int w = 0, h = 0;
  m_pData->GetSize(&w, &h);
  if (w > 0 && h > 0) {
    // The longer side is brought to 500, also for smaller photos: 4000 x 3000 gives 0.125 and
    // copies of 500 x 375.
    const float zoom = w / 500.0f > h / 500.0f ? 500.0f / static_cast<float>(w) : 500.0f / static_cast<float>(h);
    m_pData->MakeDisplayCopies(zoom, 500, 500, 0, 0);
  }
  // Sorting reads the copies just made. It moves the slots themselves, so the frames start again
  // in slot order.
  m_pData->SortByBrightness();
  m_frameSlots = {0, 1, 2};
  ShowFrames();
  m_pSheet->SetWizardButtons(m_backAllowed ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_NEXT);
  return TRUE;
}

// Changes which slot a frame shows and leaves the data alone until Next. With frames showing slots
// {1, 2, 0}, dragging the first onto the second gives {2, 1, 0}.
void CHDRImageOrder::MoveFrame(int source, int target) {
  const std::array<int, kHDRSlots> order = DragOrder(source, target);
  const std::array<int, kHDRSlots> before = m_frameSlots;
  for (int j = 0; j < kHDRSlots; ++j) m_frameSlots[j] = before[order[j]];
  ShowFrames();
}

LRESULT CHDRImageOrder::OnWizardNext() {
  // Once the slots have moved, the assignment must go back to {0, 1, 2}, or a second Next would
  // permute them again. The list is filled last because its reference is the photo that the normal
  // slot holds after the reordering.
  if (m_frameSlots != std::array<int, kHDRSlots>{0, 1, 2}) m_pData->Reorder(m_frameSlots);
  m_frameSlots = {0, 1, 2};
  const WaitCursor wait;
  m_pData->FillAlignList(m_pImageSet);
  return CExtPropertyPage::OnWizardNext();
}

LRESULT CHDRImageOrder::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kHDRPressMessage) {
    m_dragSource = -1;
    // An empty frame sends 0, which must not match another empty frame; the source then stays -1
    // and MoveFrame changes nothing.
    for (int i = 0; i < kHDRSlots; ++i)
      if (m_frames[i].Image() != 0 && m_frames[i].Image() == static_cast<HIMAGE>(lParam)) m_dragSource = i;
    return 0;
  }
  if (msg == kHDRReleaseMessage) {
    const POINT point = PointOf(lParam);
    int target = -1;
    for (int i = 0; i < kHDRSlots && target < 0; ++i) {
      RECT rect{};
      ::GetWindowRect(m_frames[i].m_hWnd, &rect);
      ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
      if (point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom) target = i;
    }
    MoveFrame(m_dragSource, target);
    m_dragSource = -1;
    return 0;
  }
  const LRESULT result = CExtPropertyPage::WindowProc(msg, wParam, lParam);
  // The frames are laid out from the area control, so this waits until the base class has handled
  // the new size.
  if (msg == WM_SIZE) Layout();
  return result;
}

// ---- Blend preview ----

CHDRPreview::~CHDRPreview() {
  // The preview owns both images; SetResultImage and SetPanImage take over what they are given.
  if (m_result) KIMDeleteImage(m_result);
  if (m_panImage) KIMDeleteImage(m_panImage);
}

BOOL CHDRPreview::CreateOver(CWnd* page, HWND placeholder) {
  m_page = page;
  if (!CreateOverPlaceholder(this, kPreviewClass, page, placeholder, WS_CLIPCHILDREN)) return FALSE;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  m_clientWidth = client.right, m_clientHeight = client.bottom;
  m_histogram.Create(this);
  ::ShowWindow(m_histogram.m_hWnd, SW_HIDE);
  return TRUE;
}

void CHDRPreview::SetResultImage(HIMAGE image, bool panAllowed) {
  if (m_result && m_result != image) KIMDeleteImage(m_result);
  m_result = image;
  m_panAllowed = panAllowed;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  RefreshHistogram();
}

void CHDRPreview::SetPanImage(HIMAGE image, int panX, int panY) {
  if (m_panImage && m_panImage != image) KIMDeleteImage(m_panImage);
  m_panImage = image;
  m_pan = POINT{panX, panY};
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  // During a drag the histogram shows the pan image. OnPanEnd brings it back to the result, either
  // directly or through the new blend.
  if (m_showHistogram && m_histogram.m_hWnd) m_histogram.SetImage(image, 0);
}

void CHDRPreview::RefreshHistogram() {
  if (m_histogram.m_hWnd && m_result) m_histogram.SetImage(m_result, 0);
}

void CHDRPreview::ShowHistogram(bool show) {
  // This flag says what the preview shows at present. The page has its own of the same name for
  // the user's choice, which survives while a zoomed picture hides the histogram.
  m_showHistogram = show;
  if (!m_histogram.m_hWnd) return;
  if (show) {
    RefreshHistogram();
    m_histogram.RestorePosition();
  }
  ::ShowWindow(m_histogram.m_hWnd, show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void CHDRPreview::ShowBlowOuts(bool show) {
  m_showBlowOuts = show;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CHDRPreview::Paint(HDC dc) {
  PaintBuffered(m_hWnd, dc, [this](HDC memory, const RECT& client) {
    HIMAGE picture = m_dragging && m_panImage ? m_panImage : m_result;
    if (!picture || !m_result) return;
    // Sized by the result even while the pan image is shown, so the picture keeps its place when a
    // drag begins.
    RECT target = Centred(client, KIMWidth(m_result), KIMHeight(m_result));
    KimImageRef marked;
    if (m_showBlowOuts) {
      const CKluCoordinator* options = GetCoordinator();
      // The marks go on a separate image that is freed after drawing, and m_result stays unmarked
      // for the histogram. Without a coordinator the three options count as 1.
      marked.Reset(KIMDetectBlowOuts(picture, options ? options->GetBlowoutsDecolorize() : 1,
                                     options ? options->GetBlowoutsShowUnderExposure() : 1,
                                     options ? options->GetBlowoutsShowInChannels() : 1));
      if (marked.Get()) picture = marked.Get();
    }
    if (picture == m_panImage) {
      const HRGN clip = ::CreateRectRgn(target.left, target.top, target.right, target.bottom);
      ::SelectClipRgn(memory, clip);
      // The uncut picture is shifted by the pan offset and the clip region limits it to the
      // result's area: with offset 300, 0 its left edge lies 300 pixels left of the target.
      RECT whole{target.left - m_pan.x, target.top - m_pan.y, target.left - m_pan.x + KIMWidth(picture),
                 target.top - m_pan.y + KIMHeight(picture)};
      KIMStretchBlt(memory, &whole, picture, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
      ::SelectClipRgn(memory, nullptr);
      ::DeleteObject(clip);
    } else {
      KIMStretchBlt(memory, &target, picture, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
    }
  });
}

void CHDRPreview::Drag(POINT point) {
  if (!m_panImage) return;
  // The offset may run from 0 to the part that does not fit: a width of 2000 in a client width of
  // 800 allows 0 to 1200. Dragging 10 pixels to the right lowers x by 10, so the picture follows
  // the mouse.
  const int spanX = KIMWidth(m_panImage) - m_clientWidth, spanY = KIMHeight(m_panImage) - m_clientHeight;
  m_pan.x = spanX > 0 ? std::clamp<int>(m_last.x + m_pan.x - point.x, 0, spanX) : 0;
  m_pan.y = spanY > 0 ? std::clamp<int>(m_last.y + m_pan.y - point.y, 0, spanY) : 0;
  m_last = point;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

LRESULT CHDRPreview::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      if (PaintControlMessage(m_hWnd, msg, wParam, [this](HDC dc) { Paint(dc); })) return 0;
      break;
    case WM_SIZE:
      m_clientWidth = LOWORD(lParam), m_clientHeight = HIWORD(lParam);
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      break;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT && m_panAllowed) {
        ::SetCursor(Cursor(kPanCursor, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
      ::SetCapture(m_hWnd);
      m_last = PointOf(lParam);
      // SendMessage returns after the page has answered with SetPanImage, so the pan image is in
      // place before the first move is handled.
      m_dragging = true;
      ::SendMessageW(m_page->m_hWnd, kHDRPressMessage, 0, 0);
      return 0;
    case WM_MOUSEMOVE:
      if (m_dragging) Drag(PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      if (!m_dragging) break;
      // The offset is reported even after a plain click; the page compares it with the one at the
      // press.
      m_dragging = false;
      ::ReleaseCapture();
      ::SendMessageW(m_page->m_hWnd, kHDRReleaseMessage, 0, MAKELPARAM(m_pan.x, m_pan.y));
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      return 0;
    case WM_HISTOGRAM_HIDE: ::SendMessageW(m_page->m_hWnd, WM_HISTOGRAM_HIDE, 0, 0); return 0;
    default: break;
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}

// ---- Blend page ----

CHDRBlend::CHDRBlend() : CExtPropertyPage(kTemplate) {
  SetHeaderTextIds(30681, 30682);
  m_settings.SetDefaults();
}

BOOL CHDRBlend::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  // Creating the sliders can send EN_CHANGE. While m_showing is set, OnCommand ignores it, so that
  // the settings are not overwritten and nothing is blended yet.
  m_showing = true;
  for (size_t i = 0; i < kHDRSettingSliders.size(); ++i) {
    const HDRSettingSlider& s = kHDRSettingSliders[i];
    // Where the offset is 1, the slider starts at 1 percent: that gives 0.99 + 1, rounded to 2,
    // the setting's minimum, while 0 percent would give 1.
    m_sliders[i].CreateFromPlaceholder(s.sliderId, this, s.offset == 1 ? 1.0f : 0.0f, 100.0f, 1.0f, 0.0f, s.format,
                                       ESF_EDIT);
  }
  SetToolIcons(this, m_tools, kBlendTools, std::size(kBlendTools));
  const HWND placeholder = ::GetDlgItem(m_hWnd, kPreviewId);
  m_preview.CreateOver(this, placeholder);
  ::ShowWindow(placeholder, SW_HIDE);
  m_resizeStack.AddWindow(&m_preview, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  for (const ToolIcon& tool : kBlendTools)
    m_resizeStack.AddDlgItem(m_hWnd, static_cast<int>(tool.id), RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  for (UINT id : kLightsIds) m_resizeStack.AddDlgItem(m_hWnd, static_cast<int>(id), RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  for (UINT id : kShadowsIds) m_resizeStack.AddDlgItem(m_hWnd, static_cast<int>(id), RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  for (UINT id : {kContrastLabelId, kHDRSettingSliders[8].sliderId, kDefaultsId})
    m_resizeStack.AddDlgItem(m_hWnd, static_cast<int>(id), RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  SetFitZoom();
  m_zoom = m_fitZoom, m_pan = POINT{0, 0}, m_fitMode = true;
  m_pData->MakeDisplayCopies(m_zoom, m_preview.ClientWidth(), m_preview.ClientHeight(), 0, 0);
  const wchar_t* key = m_registryKey.GetString();
  for (const HDRSettingSlider& s : kHDRSettingSliders)
    m_settings.*s.field = KbaLoadRegIntW(key, s.name, m_settings.*s.field, s.minimum, s.maximum, 0);
  m_showHistogram = KbaLoadRegBOOLW(key, kShowHistogram, 0, 0) != 0;
  m_showBlowOut = KbaLoadRegBOOLW(key, kShowBlowOut, 0, 0) != 0;
  m_preview.ShowHistogram(m_showHistogram);
  m_tools[4].SetCheck(m_showHistogram ? 1 : 0);
  m_preview.ShowBlowOuts(m_showBlowOut);
  m_tools[5].SetCheck(m_showBlowOut ? 1 : 0);
  ShowSliders();
  return TRUE;
}

// m_showing stops the sliders' notifications from writing rounded percentages back: an intensity
// of 100 shows as 39 percent, which would turn into 99.
void CHDRBlend::ShowSliders() {
  m_showing = true;
  for (size_t i = 0; i < kHDRSettingSliders.size(); ++i)
    m_sliders[i].SetValue(static_cast<float>(HDRPercentFromSetting(kHDRSettingSliders[i], m_settings.*kHDRSettingSliders[i].field)));
  m_showing = false;
}

// The tighter side decides: 4000 x 3000 in 800 x 500 gives 500 / 3000, about 0.167. A photo
// smaller than the preview gets a zoom above 1. Without a photo or a client area the old value
// stays.
void CHDRBlend::SetFitZoom() {
  int w = 0, h = 0;
  m_pData->GetSize(&w, &h);
  const float pw = static_cast<float>(m_preview.ClientWidth()), ph = static_cast<float>(m_preview.ClientHeight());
  if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0) return;
  m_fitZoom = static_cast<float>(w) / pw > static_cast<float>(h) / ph ? pw / static_cast<float>(w) : ph / static_cast<float>(h);
}

BOOL CHDRBlend::OnSetActive() {
  CExtPropertyPage::OnSetActive();
  // From here on Rebuild also blends; before the first activation it stops at the display copies.
  m_activated = true;
  m_pSheet->SetWizardButtons(PSWIZB_NEXT);
  {
    const WaitCursor wait;
    m_pData->ApplyAlignment(*m_pImageSet);
  }
  // The cut to the common area can change the photo size, so the fit zoom is taken again after the
  // alignment.
  SetFitZoom();
  if (m_fitMode) m_zoom = m_fitZoom;
  Rebuild();
  // The lights controls need a dark photo. The shadows controls are off when there is a dark photo
  // but no bright one, so two photos with the dark slot empty get the shadows controls alone. The
  // loop below needs both id lists to be of equal length.
  const bool lights = m_pData->Photo(0) != 0, shadows = lights && m_pData->Photo(2) != 0;
  for (size_t i = 0; i < std::size(kLightsIds); ++i) {
    EnableItem(m_hWnd, kLightsIds[i], lights);
    EnableItem(m_hWnd, kShadowsIds[i], !lights || shadows);
  }
  return TRUE;
}

BOOL CHDRBlend::OnKillActive() {
  const wchar_t* key = m_registryKey.GetString();
  for (const HDRSettingSlider& s : kHDRSettingSliders) KbaSaveRegIntW(key, s.name, m_settings.*s.field, 0);
  KbaSaveRegIntW(key, kShowHistogram, m_showHistogram ? 1 : 0, 0);
  KbaSaveRegIntW(key, kShowBlowOut, m_showBlowOut ? 1 : 0, 0);
  return CExtPropertyPage::OnKillActive();
}

void CHDRBlend::Blend(HIMAGE dark, HIMAGE normal, HIMAGE bright, int width, int height, HIMAGE* result) {
  HDRExposures exposures;
  exposures.Set(dark, normal, bright);
  const HDRBlendSettings settings = m_settings.ForPictureSize(width, height);
  m_pSheet->SetProgressRange(0, settings.Contrast != 0 ? 5 : 4, 1);
  *result = exposures.Blend(settings, HDRBlendProgress, this);
  m_pSheet->SetProgressPos(0);
}

void CHDRBlend::RenderPreview() {
  const WaitCursor wait;
  int zw = 0, zh = 0;
  m_pData->GetZoomedSize(m_zoom, &zw, &zh);
  HIMAGE dark = 0, normal = 0, bright = 0, picture = 0;
  m_pData->GetImages(&dark, &normal, &bright, false);
  // The size passed is that of the whole zoomed picture although the copies may be cut to the
  // window, so the settings fitted to it do not change with the visible part.
  Blend(dark, normal, bright, zw, zh, &picture);
  m_preview.SetResultImage(picture, m_preview.ClientWidth() < zw || m_preview.ClientHeight() < zh);
}

LRESULT CHDRBlend::OnWizardNext() {
  const WaitCursor wait;
  int w = 0, h = 0;
  m_pData->GetSize(&w, &h);
  HIMAGE dark = 0, normal = 0, bright = 0, result = 0;
  m_pData->GetImages(&dark, &normal, &bright, true);
  Blend(dark, normal, bright, w, h, &result);
  // -1 keeps the wizard on this page when the blend gave no image.
  if (!result) return -1;
  const HIMAGE donor = normal ? normal : dark ? dark : bright;
  if (donor) KimTransferExtendedData(donor, result, 0, 0, 0, 0, 0);
  m_pImageSet->SetResultImage(result);
  return CExtPropertyPage::OnWizardNext();
}

// The copies come first, since RenderPreview blends them and they depend on m_zoom and m_pan.
void CHDRBlend::Rebuild() {
  m_pData->MakeDisplayCopies(m_zoom, m_preview.ClientWidth(), m_preview.ClientHeight(), m_pan.x, m_pan.y);
  if (m_activated) RenderPreview();
}

// Needs the new zoom in m_zoom and the old offset still in m_pan, and must run before Rebuild,
// which cuts the copies at the new offset.
void CHDRBlend::Recentre(float previousZoom) {
  int w = 0, h = 0;
  m_pData->GetSize(&w, &h);
  m_pan.x = HDRRecentre(w, m_preview.ClientWidth(), m_pan.x, previousZoom, m_zoom);
  m_pan.y = HDRRecentre(h, m_preview.ClientHeight(), m_pan.y, previousZoom, m_zoom);
  int zw = 0, zh = 0;
  m_pData->GetZoomedSize(m_zoom, &zw, &zh);
  const bool pannable = m_preview.ClientWidth() < zw || m_preview.ClientHeight() < zh;
  // m_showHistogram is left as it is, so the histogram returns once the picture fits again.
  if (m_showHistogram) m_preview.ShowHistogram(!pannable);
  EnableItem(m_hWnd, kHistogramId, !pannable);
}

void CHDRBlend::ZoomIn() {
  const float before = m_zoom;
  m_zoom = HDRZoomIn(m_zoom);
  m_fitMode = false;
  Recentre(before);
  Rebuild();
}

void CHDRBlend::ZoomOut() {
  const float before = m_zoom;
  m_zoom = HDRZoomOut(m_zoom, m_fitZoom);
  m_fitMode = false;
  Recentre(before);
  Rebuild();
}

void CHDRBlend::ZoomActual() {
  const float before = m_zoom;
  m_zoom = 1;
  m_fitMode = false;
  Recentre(before);
  Rebuild();
}

void CHDRBlend::ZoomToFit() {
  m_zoom = m_fitZoom, m_pan = POINT{0, 0};
  Rebuild();
  if (m_showHistogram) m_preview.ShowHistogram(true);
  EnableItem(m_hWnd, kHistogramId, true);
  // Set so that later size changes of the preview choose the zoom anew.
  m_fitMode = true;
}

void CHDRBlend::OnPreviewSized() {
  if (m_preview.ClientWidth() <= 0 || m_preview.ClientHeight() <= 0) return;
  if (m_fitMode) {
    SetFitZoom();
    m_zoom = m_fitZoom;
  }
  Rebuild();
}

void CHDRBlend::OnPanEnd(POINT offset) {
  // A click without movement needs no new blend. The redraw replaces the pan image shown during
  // the press, and the histogram goes back to the result.
  if (offset.x == m_panAtPress.x && offset.y == m_panAtPress.y) {
    ::InvalidateRect(m_preview.m_hWnd, nullptr, FALSE);
    m_preview.RefreshHistogram();
    return;
  }
  m_pan = offset;
  Rebuild();
}

// Serves both the button and the histogram's own hide message, so that choice, button and window
// agree.
void CHDRBlend::FlipHistogram() {
  m_showHistogram = !m_showHistogram;
  m_tools[4].SetCheck(m_showHistogram ? 1 : 0);
  m_preview.ShowHistogram(m_showHistogram);
}

BOOL CHDRBlend::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (HIWORD(wParam) == EN_CHANGE) {
    for (size_t i = 0; i < kHDRSettingSliders.size(); ++i) {
      if (kHDRSettingSliders[i].sliderId != id) continue;
      if (m_showing) return TRUE;
      const int percent = static_cast<int>(m_sliders[i].GetValue() + 0.5f);
      m_settings.*kHDRSettingSliders[i].field = HDRSettingFromPercent(kHDRSettingSliders[i], percent);
      RenderPreview();
      return TRUE;
    }
  }
  if (HIWORD(wParam) != BN_CLICKED) return CExtPropertyPage::OnCommand(wParam, lParam);
  switch (id) {
    case kZoomInId: ZoomIn(); return TRUE;
    case kZoomOutId: ZoomOut(); return TRUE;
    case kActualId: ZoomActual(); return TRUE;
    case kFitId: ZoomToFit(); return TRUE;
    case kHistogramId: FlipHistogram(); return TRUE;
    case kBlowOutId:
      m_showBlowOut = !m_showBlowOut;
      m_tools[5].SetCheck(m_showBlowOut ? 1 : 0);
      m_preview.ShowBlowOuts(m_showBlowOut);
      return TRUE;
    case kDefaultsId:
      m_settings.SetDefaults();
      // ShowSliders suppresses the notifications, so a single blend follows here instead of one
      // per changed slider.
      ShowSliders();
      RenderPreview();
      return TRUE;
    default: return CExtPropertyPage::OnCommand(wParam, lParam);
  }
}

LRESULT CHDRBlend::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case kHDRPressMessage:
      // The offset at the press is kept for OnPanEnd. The uncut picture is made anew at the press
      // and passes to the preview, which deletes it.
      m_panAtPress = m_pan;
      m_preview.SetPanImage(m_pData->CreateZoomedImage(m_zoom), m_pan.x, m_pan.y);
      return 0;
    case kHDRReleaseMessage: OnPanEnd(PointOf(lParam)); return 0;
    case WM_HISTOGRAM_HIDE: FlipHistogram(); return 0;
    case WM_MOUSEWHEEL:
      if (GET_WHEEL_DELTA_WPARAM(wParam) < 0)
        ZoomOut();
      else
        ZoomIn();
      return 0;
    default: break;
  }
  const LRESULT result = CExtPropertyPage::WindowProc(msg, wParam, lParam);
  // Runs after the base class so that the preview's new client size is known. Before OnInitDialog
  // there is no preview window, and the message needs no answer here.
  if (msg == WM_SIZE && m_preview.m_hWnd) OnPreviewSized();
  return result;
}

// ---- Finish page and sheet ----

CHDRFinish::CHDRFinish() : CMultiexposureDenoiseFinish(kTemplate, kEditorId, kSaveId) {
  SetHeaderTextIds(30683, 30684);
  m_resultSuffix = L"_hdr";
}

BOOL CHDRFinish::OnInitDialog() {
  CMultiexposureDenoiseFinish::OnInitDialog();
  for (UINT id : kTextIds)
    m_resizeStack.AddDlgItem(m_hWnd, static_cast<int>(id), RS_CENTER, RS_CENTER, RS_CENTER, RS_CENTER);
  return TRUE;
}

CHDRSheet::CHDRSheet(CWnd* parent, const wchar_t* key, UINT options, tagKdaContext* context, IKdaFolder* folder)
    : CCombiningSheet(parent, key, options, context, folder) {
  m_selectPage.SetHistoryName(L"HDRSourceFolder");
  m_selectPage.SetHeaderTextIds(30687, 30688);
  m_selectPage.m_maxCount = kHDRSlots;
  m_selectPage.m_countText = kCountText;
  m_selectPage.m_loadPhotos = [this](const std::vector<std::wstring>& paths) { return LoadExposures(paths); };
  m_pages.insert(m_pages.begin() + 1, &m_orderPage);
}

BOOL CHDRSheet::OnInitDialog() {
  // The pages use these pointers as soon as they become active, so they are set before InitFamily.
  m_orderPage.m_pData = m_createPage.m_pData = &m_data;
  m_orderPage.m_pImageSet = m_createPage.m_pImageSet = m_finishPage.m_pImageSet = &m_imageSet;
  m_orderPage.m_pSheet = m_createPage.m_pSheet = m_finishPage.m_pSheet = this;
  InitFamily(kHDRCommand);
  SetHeaderState(kHeaderIcon);
  return TRUE;
}

bool CHDRSheet::LoadExposures(const std::vector<std::wstring>& paths) {
  // Loading replaces the earlier photos. A failed load or a differing size empties the set again,
  // so no partial set remains.
  m_data.Clear();
  int firstWidth = 0, firstHeight = 0;
  for (size_t i = 0; i < paths.size() && i < static_cast<size_t>(kHDRSlots); ++i) {
    int w = 0, h = 0;
    if (!m_data.AddImage(paths[i].c_str(), &w, &h)) {
      m_data.Clear();
      AppMessageBoxId(m_selectPage.m_hWnd, kNotLoadedText, MB_ICONERROR, -1);
      return false;
    }
    if (i == 0) firstWidth = w, firstHeight = h;
    if (w != firstWidth || h != firstHeight) {
      m_data.Clear();
      AppMessageBoxId(m_selectPage.m_hWnd, kSizesText, MB_ICONERROR, -1);
      return false;
    }
  }
  // Two photos get an empty third slot; SortByBrightness gives it a mean of 0 and so moves it to
  // the dark end.
  if (m_data.Count() == 2) m_data.AddImage(nullptr, nullptr, nullptr);
  return true;
}

INT_PTR RunHDRWizard(HWND parent, const wchar_t* key, UINT options, tagKdaContext* context, IKdaFolder* folder) {
  return RunAlignFamilySheet<CHDRSheet>(parent, key, options, context, folder);
}
