// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/preview_windows.h"

#include "kba/kim_drawing.h"
#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Runs a window that hosts one image pane under a row of buttons, and a simpler window that paints
// a borrowed picture. A button click arrives as WM_COMMAND in the holder base, which turns the
// control id into a command index for the virtual OnCommand; that calls the pane and keeps three
// switches in step with the button checks. The switches are read from the registry in Create and
// written back on WM_DESTROY, so SetRegistryKey has to be called before Create.
constexpr wchar_t kSingleClass[] = L"KDA_WND_SINGLEPREVIEW";
constexpr int kCommandBase = 100;
constexpr int kToolBand = 29;

struct ToolButton {
  unsigned command;
  int left;
  int icon;
};
// The command indexes both the button array and kCaptions, so the three must stay in step. Indexes
// 4 to 7 have a caption but no button here. Buttons are 24 wide and start 27 apart, with a wider
// gap before index 8.
constexpr ToolButton kButtons[] = {{0, 0, 70},   {1, 27, 71},   {2, 54, 109},  {3, 81, 24},
                                   {8, 132, 72}, {9, 159, 73}, {10, 186, 66}};
// The caption texts of command indexes 0 to 10.
constexpr UINT kCaptions[] = {31130, 31131, 31128, 31129, 31113, 31116, 31114, 31115, 31119, 31117, 31120};

}  // namespace

LRESULT CPreviewHolder::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Code 0 is what both a menu choice and a button click send. An id below 100 wraps to a huge
  // index (99 gives 4294967295), which CSinglePreview::OnCommand ignores in its default case.
  if (message == WM_COMMAND && HIWORD(wParam) == 0) {
    OnCommand(static_cast<unsigned>(LOWORD(wParam) - kCommandBase));
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- CSinglePreview ----

CSinglePreview::CSinglePreview(std::unique_ptr<CPreviewPane> p) : pane(std::move(p)) {}

CSinglePreview::~CSinglePreview() {
  // Destroyed here, while the object is still a CSinglePreview: in a base destructor WM_DESTROY
  // would no longer reach the override below, and the switches would not be saved.
  if (m_hWnd) DestroyWindow();
}

void CSinglePreview::SetRegistryKey(const CString& key) {
  registryKey = key;
  pane->SetRegistryKey(key);
}

BOOL CSinglePreview::Create(CWnd* parent, const RECT& rect) {
  const wchar_t* key = registryKey.GetString();
  // Loaded before any window exists, because the pane and the button checks are both set up from
  // these values.
  histogramShown = KbaLoadRegBOOLW(key, L"histogram", FALSE, 0);
  blowoutShown = KbaLoadRegBOOLW(key, L"blowout", FALSE, 0);
  infoBarShown = KbaLoadRegBOOLW(key, L"infobar", FALSE, 0);
  if (!RegisterControlClass(kSingleClass, CS_DBLCLKS, GetSysColorBrush(COLOR_BTNFACE))) return FALSE;
  if (!CreateEx(0, kSingleClass, L"SinglePreview", WS_CHILD | WS_CLIPCHILDREN, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, nullptr)) {
    return FALSE;
  }
  ShowWindow(SW_SHOW);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  client.top += kToolBand;
  // Set ahead of Create, which takes the information bar and the histogram as arguments but not
  // the blow-out marks.
  pane->ShowBlowout(blowoutShown);
  pane->Create(this, this, client, infoBarShown, FALSE, histogramShown);
  for (const ToolButton& b : kButtons) {
    CKBitmapButton& button = buttons[b.command];
    CString caption;
    caption.LoadStringW(AfxGetResourceHandle(), kCaptions[b.command]);
    button.Create(caption.GetString(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{b.left, 0, b.left + 24, 23}, this,
                  kCommandBase + b.command);
    button.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(theThemeManager.GetDialogFont()), 0);
    button.SetStockIcon(b.icon, FALSE);
  }
  if (histogramShown) buttons[8].SetCheck(1);
  if (blowoutShown) buttons[9].SetCheck(1);
  if (infoBarShown) buttons[10].SetCheck(1);
  // Until here WM_SIZE leaves the pane alone, so sizes sent during creation don't move a
  // half-built window.
  creating = FALSE;
  return TRUE;
}

CString CSinglePreview::GetCommandText(unsigned command) {
  CString text;
  // The index is unsigned, so this one test also rejects wrapped ids; the text then stays empty.
  if (command < sizeof kCaptions / sizeof kCaptions[0]) text.LoadStringW(AfxGetResourceHandle(), kCaptions[command]);
  return text;
}

void CSinglePreview::OnCommand(unsigned command) {
  // The old cursor is put back after the switch, so a case must end in break; a return would leave
  // the wait cursor on.
  const HCURSOR previous = ::SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  switch (command) {
    case 0: pane->ZoomIn(nullptr); break;
    case 1: pane->ZoomOut(nullptr); break;
    case 2: pane->SetZoom(1.0f, nullptr); break;
    case 3: pane->SetZoom(0.0f, nullptr); break;
    case 8:
      // OnHistogramToggle comes through here too, so that the field, the button check and the pane
      // change together whichever side asked.
      histogramShown = !histogramShown;
      buttons[8].SetCheck(histogramShown);
      pane->ShowHistogram(histogramShown);
      if (pane->PaneWindow()) ::RedrawWindow(pane->PaneWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      break;
    case 9:
      blowoutShown = !blowoutShown;
      buttons[9].SetCheck(blowoutShown);
      pane->ShowBlowout(blowoutShown);
      if (pane->PaneWindow()) {
        ::InvalidateRect(pane->PaneWindow(), nullptr, TRUE);
        ::UpdateWindow(pane->PaneWindow());
      }
      break;
    case 10:
      infoBarShown = !infoBarShown;
      buttons[10].SetCheck(infoBarShown);
      pane->ShowInfoBar(infoBarShown);
      break;
    default: break;
  }
  ::SetCursor(previous);
}

LRESULT CSinglePreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      const LRESULT result = CPreviewHolder::WindowProc(message, wParam, lParam);
      // A minimized window reports size 0 by 0; the pane then keeps its last size.
      if (LOWORD(lParam) == 0 || HIWORD(lParam) == 0 || creating || !pane->PaneWindow()) return result;
      // The pane gets all but the tool band: a client area of 300 by 400 puts it at y 29 with a
      // height of 371.
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      ::SetWindowPos(pane->PaneWindow(), nullptr, client.left, client.top + kToolBand, client.right - client.left,
                     client.bottom - client.top - kToolBand, SWP_NOZORDER | SWP_NOACTIVATE);
      return result;
    }
    case WM_DESTROY: {
      // Saved on the message and not in the destructor, so the switches are also kept when the
      // parent's destruction takes this window down.
      const wchar_t* key = registryKey.GetString();
      KbaSaveRegBOOLW(key, L"histogram", histogramShown, 0);
      KbaSaveRegBOOLW(key, L"blowout", blowoutShown, 0);
      KbaSaveRegBOOLW(key, L"infobar", infoBarShown, 0);
      break;
    }
    // Passed on unchanged to this window's parent, whose answer goes back to the sender.
    case WM_PANE_PICKEDCOLOR:
    case WM_PANE_PICKEDPIXEL: return ::SendMessageW(::GetParent(m_hWnd), message, wParam, lParam);
    default: break;
  }
  return CPreviewHolder::WindowProc(message, wParam, lParam);
}

// ---- CPreviewWnd ----

void CPreviewWnd::SetImage(HIMAGE picture) {
  image = picture;
  // Erasing is needed: a smaller new picture leaves parts of the old one uncovered, and only the
  // background fill removes them.
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

RECT CPreviewWnd::ImageRect() const {
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  // Without an image the size is 0 and the result is an empty rectangle at the centre. A 300 wide
  // image in a 200 wide client gets left -50 and right 250, so both sides are cropped alike.
  const int w = image ? KIMWidth(image) : 0, h = image ? KIMHeight(image) : 0;
  const int left = (c.left + c.right) / 2 - w / 2, top = (c.top + c.bottom) / 2 - h / 2;
  return RECT{left, top, left + w, top + h};
}

LRESULT CPreviewWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      const HDC dc = reinterpret_cast<HDC>(wParam);
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      const int saved = SaveDC(dc);
      if (image) {
        const RECT r = ImageRect();
        // The image area is left out of the fill, since painting covers it anyway and filling it
        // first would flicker.
        ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
      }
      FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
      RestoreDC(dc, saved);
      return 0;
    }
    default: break;
  }
  // At actual size; without an image the erased face shows.
  const auto paint = [this](HDC dc) {
    if (!image) return;
    RECT r = ImageRect();
    KIMBitBlt(dc, &r, image, nullptr, 2, SRCCOPY, 0);
  };
  if (PaintControlMessage(m_hWnd, message, wParam, paint)) return 0;
  return CWnd::WindowProc(message, wParam, lParam);
}
