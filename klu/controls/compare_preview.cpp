// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/compare_preview.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "kba/kim_loading.h"
#include "kba/registry.h"
#include "klu/controls/ext_histogram_wnd.h"
#include "klu/controls/lists/ext_list_ctrl.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/gdi/dc.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/menu.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/ui/window_batch.h"
#include "platform/win/text.h"

IMPLEMENT_DYNAMIC(CComparePreview, CWnd)

namespace {

constexpr wchar_t kCompareClass[] = L"KDA_WND_COMPAREPREVIEW";
constexpr int kCommandBase = 100;
constexpr int kToolBand = 30;
constexpr int kButtonWidth = 26, kButtonHeight = 24;
constexpr COLORREF kLayoutMask = RGB(0xC0, 0xC0, 0xC0);
constexpr UINT kLayoutBitmapFirst = 4020;
constexpr UINT kFolderNotMade = 30229, kFolderNotWritable = 30230;

// A command's caption: a command-table name (positive) or a text of the language module
// (negative); and its stock icon, -1 for the layouts' bitmaps.
struct CommandLook {
  int caption;
  int icon;
};
constexpr CommandLook kLooks[kCompareCommands] = {
    {10254, 0},   {10236, 1},   {-31130, 70}, {-31131, 71}, {-31128, 109}, {-31129, 24},
    {-31119, 72}, {-31117, 73}, {-31120, 66}, {10387, 88},  {10412, 89},   {10393, 36},
    {-30202, -1}, {-30203, -1}, {-30204, -1}, {-30205, -1}, {-30206, -1},  {-30207, -1},
};

constexpr int kPaneCounts[kCompareLayouts] = {1, 2, 2, 3, 3, 4};

bool SamePath(const wchar_t* a, const wchar_t* b) { return a && b && kp::EqualsNoCase(a, b); }

int ThirdOf(int start, int size, int coordinate) {
  if (coordinate < start + static_cast<int>(static_cast<float>(size) / 3.0f + 0.5f)) return 0;
  if (coordinate > start + static_cast<int>(static_cast<float>(size) * 2.0f / 3.0f + 0.5f)) return 2;
  return 1;
}

// The path cut at its last slash: the folder dialog starts there.
std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'/');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

RECT ClientOf(HWND window) {
  RECT r{};
  if (window) ::GetClientRect(window, &r);
  return r;
}

}  // namespace

int ComparePaneCount(int layout) { return layout >= 0 && layout < kCompareLayouts ? kPaneCounts[layout] : 0; }

RECT ComparePaneRect(int layout, int pane, const RECT& client) {
  if (pane < 0 || pane >= ComparePaneCount(layout)) return RECT{};
  const int l = client.left, r = client.right, b = client.bottom;
  const int c = client.top + kToolBand;
  const int a = (r - l) / 2, d = (b - c) / 2;
  switch (layout) {
    case 0: return RECT{l, c, r, b};
    case 1: return pane == 0 ? RECT{l, c, r, c + d - 1} : RECT{l, c + d + 1, r, c + 2 * d};
    case 2: return pane == 0 ? RECT{l, c, l + a - 1, b} : RECT{l + a + 1, c, l + 2 * a, b};
    case 3: {
      const int m = (b - c) / 3;
      return RECT{l, c + pane * m, r, c + (pane + 1) * m - 2};
    }
    case 4: {
      const int m = (r - l) / 3;
      return RECT{l + pane * m, c, l + (pane + 1) * m - 2, b};
    }
    default: {
      const bool right = pane % 2 == 1, lower = pane >= 2;
      return RECT{right ? l + a + 1 : l, lower ? c + d + 1 : c, right ? l + 2 * a : l + a - 1,
                  lower ? c + 2 * d : c + d - 1};
    }
  }
}

// ---- Construction, settings, creation ----

CComparePreview::CComparePreview(const PaneFactory& makePane) : infoTemplate(kCompareDefaultInfoTemplate) {
  for (std::unique_ptr<CPreviewPane>& pane : panes) pane = makePane();
}

CComparePreview::~CComparePreview() {
  if (m_hWnd) DestroyWindow();
}

void CComparePreview::SetFileCommands(CompareFileCommands* commands) {
  fileCommands = commands;
  SetFileButtonsEnabled();
}

void CComparePreview::SetFileButtonsEnabled() {
  for (unsigned command = kCompareCopy; command <= kCompareDelete; ++command) {
    if (buttons[command].m_hWnd) ::EnableWindow(buttons[command].m_hWnd, fileCommands != nullptr);
  }
}

BOOL CComparePreview::Create(CWnd* parent, const RECT& rect) {
  const wchar_t* key = registryKey.GetString();
  layout = KbaLoadRegIntW(key, L"previewMode", 5, 0, 5, 0);
  histogram = KbaLoadRegBOOLW(key, L"histogram", FALSE, 0);
  blowout = KbaLoadRegBOOLW(key, L"blowout", FALSE, 0);
  infoBar = KbaLoadRegBOOLW(key, L"infoBar", TRUE, 0);
  wheelMode = KbaLoadRegIntW(key, L"wheel", 0, 0, 0, 0);
  infoTemplate = LoadRegString(key, L"infoFS", kCompareDefaultInfoTemplate).c_str();
  if (!RegisterControlClass(kCompareClass, CS_DBLCLKS, GetSysColorBrush(COLOR_BTNFACE))) return FALSE;
  if (!CreateEx(0, kCompareClass, L"ComparePreview", WS_CHILD | WS_CLIPCHILDREN, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, nullptr)) {
    return FALSE;
  }
  ShowWindow(SW_SHOW);
  const RECT client = ClientOf(m_hWnd);
  for (int i = 0; i < kComparePanes; ++i) {
    CPreviewPane& pane = *panes[i];
    CString paneKey;
    paneKey.Format(L"%s\\Preview%i", key, i);
    pane.SetRegistryKey(paneKey);
    pane.ShowBlowout(blowout);
    pane.SetActive(i == activePane);
    pane.SetInfoTemplate(infoTemplate);
    pane.SetFileMode(TRUE);
    pane.Create(this, this, ComparePaneRect(layout, i, client), infoBar, FALSE, histogram);
    if (pane.PaneWindow()) ::ShowWindow(pane.PaneWindow(), SW_HIDE);
  }
  for (unsigned i = 0; i < kCompareCommands; ++i) {
    const int groups = (i > 1) + (i > 5) + (i > 8) + (i > 11);
    const int left = client.left + 29 * static_cast<int>(i) + 13 * groups;
    CKBitmapButton& button = buttons[i];
    button.Create(GetCommandText(i).GetString(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                  RECT{left, client.top, left + kButtonWidth, client.top + kButtonHeight}, this, kCommandBase + i);
    button.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(theThemeManager.GetDialogFont()), 0);
    if (kLooks[i].icon >= 0) {
      button.SetStockIcon(kLooks[i].icon, FALSE);
    } else {
      button.SetBitmaps(kLayoutBitmapFirst + (i - kCompareLayoutFirst), kLayoutMask, FALSE, FALSE);
    }
  }
  if (histogram) buttons[kCompareHistogram].SetCheck(1);
  if (blowout) buttons[kCompareBlowout].SetCheck(1);
  if (infoBar) buttons[kCompareInfoBar].SetCheck(1);
  SetFileButtonsEnabled();
  creating = FALSE;
  return TRUE;
}

void CComparePreview::SaveSettings() {
  const wchar_t* key = registryKey.GetString();
  KbaSaveRegIntW(key, L"previewMode", layout, 0);
  KbaSaveRegBOOLW(key, L"histogram", histogram, 0);
  KbaSaveRegBOOLW(key, L"blowout", blowout, 0);
  KbaSaveRegBOOLW(key, L"infoBar", infoBar, 0);
  KbaSaveRegIntW(key, L"wheel", wheelMode, 0);
  KbaSaveRegStringW(key, L"infoFS", infoTemplate.GetString(), 0);
}

CString CComparePreview::GetCommandText(unsigned command) {
  CString text;
  if (command >= kCompareCommands) return text;
  const int caption = kLooks[command].caption;
  if (caption > 0) {
    // Empty for a command the table has no name for.
    if (const wchar_t* name = CCommandTable::GetName(caption)) text = name;
  } else {
    text.LoadStringW(AfxGetResourceHandle(), static_cast<UINT>(-caption));
  }
  return text;
}

// ---- Files of the panes ----

void CComparePreview::SetInfoTemplate(const CString& text) {
  infoTemplate = text;
  for (const std::unique_ptr<CPreviewPane>& pane : panes) pane->SetInfoTemplate(text);
}

void CComparePreview::SetFastDrawing(BOOL fast) {
  for (const std::unique_ptr<CPreviewPane>& pane : panes) pane->SetFastDrawing(fast);
}

int CComparePreview::IndexOfPath(const wchar_t* path) const {
  if (!path || !fileList) return -1;
  for (int i = 0; i < fileList->GetItemCount(); ++i) {
    if (SamePath(fileList->GetItemText(i), path)) return i;
  }
  return -1;
}

int CComparePreview::IndexOf(const CPreviewPane* pane) const {
  for (int i = 0; i < kComparePanes; ++i) {
    if (panes[i].get() == pane) return i;
  }
  return -1;
}

void CComparePreview::LoadPaneImage(int index) {
  CPreviewPane& pane = *panes[index];
  const HIMAGE image = KdaLoadImageW(pane.GetPath(), nullptr, 0, 1, 0, nullptr, nullptr);
  pane.SetImage(image, TRUE, TRUE);
}

void CComparePreview::FollowPaneZero(int index) {
  if (panes[0]->HasImage()) {
    CopyView(0, index);
  } else {
    panes[index]->SetZoom(0.0f, nullptr);
  }
}

void CComparePreview::SetImages(const std::vector<std::wstring>& paths) {
  const int count = static_cast<int>(paths.size());
  if (count > 0 && count < ComparePaneCount(layout)) layout = count == 1 ? 0 : count == 2 ? 2 : 4;
  ApplyLayout(layout);
  const WaitCursor wait;
  for (int i = 0; i < count && i < kComparePanes; ++i) {
    panes[i]->SetPath(paths[static_cast<size_t>(i)].c_str());
    if (i < visiblePanes) LoadPaneImage(i);
  }
}

void CComparePreview::ShowInActivePane(const wchar_t* path) {
  CPreviewPane& pane = *panes[activePane];
  if (!path) {
    pane.SetPath(nullptr);
    pane.SetImage(0, TRUE, TRUE);
    return;
  }
  const WaitCursor wait;
  const HIMAGE image = KdaLoadImageW(path, nullptr, 0, 1, 0, nullptr, nullptr);
  pane.SetPath(path);
  pane.SetImage(image, TRUE, TRUE);
  if (activePane != 0) FollowPaneZero(activePane);
}

void CComparePreview::ForgetFile(const wchar_t* path) {
  if (fileList) {
    fileList->SetCurSel(-1, FALSE, FALSE);
    RedrawWnd(fileList);
  }
  for (int i = 0; i < visiblePanes; ++i) {
    if (!SamePath(panes[i]->GetPath(), path)) continue;
    panes[i]->SetPath(nullptr);
    panes[i]->SetImage(0, TRUE, TRUE);
  }
}

void CComparePreview::SelectInList(int index) {
  if (!fileList) return;
  fileList->SetCurSel(index, FALSE, FALSE);
  RedrawWnd(fileList);
}

// ---- Layouts ----

void CComparePreview::ApplyLayout(int newLayout) {
  layout = newLayout;
  const int oldCount = visiblePanes;
  visiblePanes = ComparePaneCount(layout);
  const RECT client = ClientOf(m_hWnd);
  for (int i = 0; i < kComparePanes; ++i) {
    const HWND window = panes[i]->PaneWindow();
    if (!window) continue;
    if (i < visiblePanes) {
      const RECT r = ComparePaneRect(layout, i, client);
      ::SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    } else {
      ::ShowWindow(window, SW_HIDE);
    }
  }
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  for (int i = 0; i < visiblePanes; ++i) {
    if (panes[i]->PaneWindow()) ::UpdateWindow(panes[i]->PaneWindow());
  }
  for (int i = oldCount; i < visiblePanes; ++i) {
    if (!panes[i]->GetPath() || panes[i]->HasImage()) continue;
    LoadPaneImage(i);
    if (i != 0) FollowPaneZero(i);
  }
  for (int i = 0; i < kCompareLayouts; ++i) {
    if (buttons[kCompareLayoutFirst + i].m_hWnd) buttons[kCompareLayoutFirst + i].SetCheck(i == layout);
  }
  if (activePane >= visiblePanes) ActivatePane(panes[visiblePanes - 1].get());
}

// ---- Views in step ----

POINT CComparePreview::MappedOffsets(int from, int to, int x, int y) {
  int sw = 0, sh = 0, tw = 0, th = 0;
  panes[from]->GetImageSize(&sw, &sh);
  panes[to]->GetImageSize(&tw, &th);
  if (sw <= 0 || sh <= 0) return POINT{x, y};
  const RECT target = ClientOf(panes[to]->PaneWindow());
  const int hw = (target.right - target.left) / 2, hh = (target.bottom - target.top) / 2;
  const float rx = static_cast<float>(tw) / static_cast<float>(sw);
  const float ry = static_cast<float>(th) / static_cast<float>(sh);
  return POINT{static_cast<int>(rx * static_cast<float>(x + hw) - static_cast<float>(hw) + 0.5f),
               static_cast<int>(ry * static_cast<float>(y + hh) - static_cast<float>(hh) + 0.5f)};
}

void CComparePreview::CopyView(int from, int to) {
  CPreviewPane& source = *panes[from];
  CPreviewPane& target = *panes[to];
  if (!source.HasImage() || !target.HasImage()) return;
  float zoom = 0.0f;
  int x = -1, y = -1;
  source.GetView(&zoom, &x, &y);
  if (x == -1 || y == -1) {
    const RECT drawn = source.GetImageRect();
    if (x == -1) x = -drawn.left;
    if (y == -1) y = -drawn.top;
  }
  const POINT mapped = MappedOffsets(from, to, x, y);
  target.SetView(zoom, mapped.x, mapped.y);
  target.InvalidateImage(TRUE);
}

void CComparePreview::CopyViewToOthers(int lead) {
  for (int i = 0; i < visiblePanes; ++i) {
    if (i != lead) CopyView(lead, i);
  }
}

float CComparePreview::LeadZoom() const {
  for (int i = 0; i < visiblePanes; ++i) {
    if (panes[i]->HasImage()) return panes[i]->GetZoom();
  }
  return 0.0f;
}

void CComparePreview::Zoom(POINT* anchor, CPreviewPane* pane, bool in) {
  const auto zoomPane = [&](int index, POINT* at) { in ? panes[index]->ZoomIn(at) : panes[index]->ZoomOut(at); };
  if (std::fabs(LeadZoom()) < 0.001f) {
    // From fit, the pane whose image is shrunk the most leads.
    int lead = -1;
    float smallest = 0.0f;
    for (int i = 0; i < visiblePanes; ++i) {
      if (!panes[i]->HasImage()) continue;
      float scale = 1.0f;
      panes[i]->GetFitZoom(&scale);
      if (lead == -1 || scale < smallest) {
        lead = i;
        smallest = scale;
      }
    }
    if (lead == -1) return;
    zoomPane(lead, anchor);
    CopyViewToOthers(lead);
  } else if (const int index = IndexOf(pane); index >= 0) {
    zoomPane(index, anchor);
    CopyViewToOthers(index);
  } else {
    for (int i = 0; i < visiblePanes; ++i) zoomPane(i, nullptr);
  }
}

void CComparePreview::SetZoom(float zoom, POINT* anchor) {
  if (layout == 0) {
    panes[0]->SetZoom(zoom, anchor);
    return;
  }
  int lead = -1;
  long long largest = 0;
  for (int i = 0; i < visiblePanes; ++i) {
    int w = 0, h = 0;
    if (!panes[i]->HasImage() || !panes[i]->GetImageSize(&w, &h)) continue;
    const long long pixels = static_cast<long long>(w) * h;
    if (lead == -1 || pixels > largest) {
      lead = i;
      largest = pixels;
    }
  }
  if (lead == -1) return;
  panes[lead]->SetZoom(zoom, anchor);
  CopyViewToOthers(lead);
}

void CComparePreview::OnPaneScrolled(CPreviewPane* pane, int x, int y) {
  if (layout == 0) {
    panes[0]->ScrollTo(x, y);
    return;
  }
  const int from = IndexOf(pane);
  if (from < 0) return;
  panes[from]->ScrollTo(x, y);
  if (!panes[from]->HasImage()) return;
  int sw = 0, sh = 0;
  panes[from]->GetImageSize(&sw, &sh);
  for (int i = 0; i < visiblePanes; ++i) {
    if (i == from || !panes[i]->HasImage()) continue;
    int tw = 0, th = 0;
    panes[i]->GetImageSize(&tw, &th);
    const POINT to = tw == sw && th == sh ? POINT{x, y} : MappedOffsets(from, i, x, y);
    panes[i]->ScrollTo(to.x, to.y);
  }
}

// ---- The middle button, the histograms, activation ----

HIMAGE CComparePreview::GetCompareImage(CPreviewPane* pane, POINT point) {
  const int from = IndexOf(pane);
  if (layout == 0 || from < 0) return 0;
  const RECT r = ClientOf(pane->PaneWindow());
  int shown = 0;
  switch (layout) {
    case 1:
    case 2: shown = from == 0 ? 1 : 0; break;
    case 3: shown = ThirdOf(r.top, r.bottom - r.top, point.y); break;
    case 4: shown = ThirdOf(r.left, r.right - r.left, point.x); break;
    default: shown = (point.y >= (r.top + r.bottom) / 2 ? 2 : 0) + (point.x >= (r.left + r.right) / 2 ? 1 : 0); break;
  }
  if (highlightedPane != -1 && highlightedPane != shown) panes[highlightedPane]->SetHighlight(FALSE);
  panes[shown]->SetHighlight(TRUE);
  highlightedPane = shown;
  return panes[shown]->GetDisplayImage();
}

void CComparePreview::EndCompareImage() {
  if (highlightedPane >= 0 && highlightedPane < visiblePanes) panes[highlightedPane]->SetHighlight(FALSE);
  highlightedPane = -1;
}

void CComparePreview::OnHistogramSettingsChanged(CPreviewPane* pane, int displayType, int size, int dark,
                                                 int warning) {
  for (const std::unique_ptr<CPreviewPane>& other : panes) {
    if (other.get() == pane) continue;
    if (CExtHistogramWnd* window = other->GetHistogramWnd()) window->SetDisplayOptions(displayType, size, dark, warning);
  }
}

void CComparePreview::ActivatePane(CPreviewPane* pane) {
  panes[activePane]->SetActive(FALSE);
  activePane = IndexOf(pane) < 0 ? 0 : IndexOf(pane);
  panes[activePane]->SetActive(TRUE);
  const int index = IndexOfPath(panes[activePane]->GetPath());
  if (fileList && index != fileList->GetCurSel()) SelectInList(index);
}

BOOL CComparePreview::OnPaneContextMenu(CPreviewPane* pane, POINT point) {
  const HMENU menu = CreatePopupMenu();
  const auto add = [&](unsigned command, UINT flags, const wchar_t* suffix) {
    CString text = GetCommandText(command);
    text += suffix;
    AppendMenuW(menu, MF_STRING | flags, kCommandBase + command, text.GetString());
  };
  const auto separator = [&] { AppendMenuW(menu, MF_SEPARATOR, 0, nullptr); };
  add(kComparePrevious, 0, L"");
  add(kCompareNext, 0, L"");
  separator();
  for (unsigned command = kCompareZoomIn; command <= kCompareFit; ++command) add(command, 0, L"");
  separator();
  add(kCompareHistogram, histogram ? MF_CHECKED : 0, L"");
  add(kCompareBlowout, blowout ? MF_CHECKED : 0, L"");
  add(kCompareInfoBar, infoBar ? MF_CHECKED : 0, L"");
  separator();
  for (unsigned command = kCompareCopy; command <= kCompareDelete; ++command) {
    add(command, fileCommands ? 0 : MF_GRAYED, L"...");
  }
  separator();
  for (int i = 0; i < kCompareLayouts; ++i) add(kCompareLayoutFirst + i, 0, L"");
  CheckMenuRadioItem(menu, kCommandBase + kCompareLayoutFirst, kCommandBase + kCompareLayoutFirst + 5,
                     kCommandBase + kCompareLayoutFirst + layout, MF_BYCOMMAND);
  POINT screen = point;
  ::ClientToScreen(pane && pane->PaneWindow() ? pane->PaneWindow() : m_hWnd, &screen);
  const UINT chosen =
      ExtTrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr, TRUE);
  DestroyMenu(menu);
  if (chosen >= kCommandBase) OnCommand(chosen - kCommandBase);
  return TRUE;
}

BOOL CComparePreview::OnPaneWheel(CPreviewPane* pane, short delta, POINT) {
  if (wheelMode != 1) return FALSE;
  if (IndexOf(pane) != activePane) ActivatePane(pane);
  const WaitCursor wait;
  OnCommand(delta < 0 ? kCompareNext : kComparePrevious);
  return TRUE;
}

// ---- Commands ----

void CComparePreview::OnCommand(unsigned command) {
  const WaitCursor wait;
  switch (command) {
    case kComparePrevious: Browse(-1); break;
    case kCompareNext: Browse(1); break;
    case kCompareZoomIn: Zoom(nullptr, nullptr, true); break;
    case kCompareZoomOut: Zoom(nullptr, nullptr, false); break;
    case kCompareActualSize: SetZoom(1.0f, nullptr); break;
    case kCompareFit: SetZoom(0.0f, nullptr); break;
    case kCompareHistogram:
    case kCompareBlowout:
    case kCompareInfoBar: ToggleSwitch(command); break;
    case kCompareCopy:
    case kCompareMove: CopyOrMove(command == kCompareCopy); break;
    case kCompareDelete: DeleteActive(); break;
    default:
      if (command >= kCompareLayoutFirst && command < kCompareCommands) ApplyLayout(command - kCompareLayoutFirst);
      break;
  }
}

void CComparePreview::RepaintPane(int index) {
  if (const HWND window = panes[index]->PaneWindow()) {
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
}

void CComparePreview::ToggleSwitch(unsigned command) {
  BOOL& on = command == kCompareHistogram ? histogram : command == kCompareBlowout ? blowout : infoBar;
  on = !on;
  buttons[command].SetCheck(on);
  for (int i = 0; i < kComparePanes; ++i) {
    CPreviewPane& pane = *panes[i];
    if (command == kCompareHistogram) {
      pane.ShowHistogram(on);
      RepaintPane(i);
    } else if (command == kCompareBlowout) {
      pane.ShowBlowout(on);
      RepaintPane(i);
    } else {
      pane.ShowInfoBar(on);
    }
  }
}

BOOL CComparePreview::ShownInOtherPane(int listIndex) const {
  const wchar_t* path = fileList->GetItemText(listIndex);
  for (int i = 0; i < visiblePanes; ++i) {
    if (i != activePane && SamePath(panes[i]->GetPath(), path)) return TRUE;
  }
  return FALSE;
}

void CComparePreview::Browse(int step) {
  const int index = IndexOfPath(panes[activePane]->GetPath());
  if (index == -1) return;
  int candidate = index + step;
  while (candidate >= 0 && candidate < fileList->GetItemCount() && ShownInOtherPane(candidate)) candidate += step;
  if (candidate < 0 || candidate >= fileList->GetItemCount()) return;
  const std::wstring path = fileList->GetItemText(candidate);
  ShowInActivePane(path.c_str());
  SelectInList(candidate);
}

void CComparePreview::CopyOrMove(bool copy) {
  const wchar_t* path = panes[activePane]->GetPath();
  if (!fileCommands || !path) return;
  // The whole path, double-terminated for the shell.
  const std::wstring source = std::wstring(path) + L'\0';
  const std::wstring start = FolderOf(path);
  std::wstring folder;
  if (!fileCommands->ChooseTargetFolder(m_hWnd, copy, start.c_str(), &folder)) return;
  if (!CreateFolderPathEx(folder.c_str(), FALSE, FALSE)) {
    AppMessageBoxId(m_hWnd, kFolderNotMade, MB_OK | MB_ICONSTOP, -1);
    return;
  }
  if (!IsFolderWritable(folder.c_str())) {
    AppMessageBoxId(m_hWnd, kFolderNotWritable, MB_OK | MB_ICONSTOP, -1);
    return;
  }
  if (fileCommands->RunFileOperation(m_hWnd, folder.c_str(), source.c_str(), copy ? 0 : 1) && !copy) {
    DropActiveFile();
  }
}

void CComparePreview::DeleteActive() {
  const wchar_t* path = panes[activePane]->GetPath();
  if (!fileCommands || !path) return;
  const std::wstring source = std::wstring(path) + L'\0';
  const int operation = ::GetKeyState(VK_SHIFT) < 0 ? 4 : 2;
  if (fileCommands->RunFileOperation(m_hWnd, nullptr, source.c_str(), operation)) DropActiveFile();
}

void CComparePreview::DropActiveFile() {
  const int removed = IndexOfPath(panes[activePane]->GetPath());
  if (fileList && removed >= 0) fileList->DeleteItem(removed, TRUE, TRUE, TRUE);
  if (!fileList || fileList->GetItemCount() == 0) {
    ShowInActivePane(nullptr);
    ::PostMessageW(::GetParent(m_hWnd), WM_COMMAND, IDCANCEL, 0);
    return;
  }
  const int count = fileList->GetItemCount();
  for (int i = removed < 0 ? 0 : std::min(removed, count - 1); i < count; ++i) {
    if (ShownInOtherPane(i)) continue;
    const std::wstring path = fileList->GetItemText(i);
    ShowInActivePane(path.c_str());
    return;
  }
  ShowInActivePane(nullptr);
}

// ---- Messages ----

LRESULT CComparePreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: return TRUE;
    case WM_SIZE: {
      const LRESULT result = CPreviewHolder::WindowProc(message, wParam, lParam);
      if (LOWORD(lParam) == 0 || HIWORD(lParam) == 0 || creating) return result;
      const RECT client = ClientOf(m_hWnd);
      HDWP batch = BeginDeferWindowPos(kComparePanes);
      for (int i = 0; i < kComparePanes && batch; ++i) {
        const HWND window = panes[i]->PaneWindow();
        if (!window) continue;
        const RECT r = ComparePaneRect(layout, i, client);
        batch = DeferWindowPos(batch, window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOZORDER);
      }
      if (batch) EndDeferWindowPos(batch);
      return result;
    }
    case WM_DESTROY: SaveSettings(); break;
    default: break;
  }
  const auto paint = [this](HDC dc) {
    RECT client = ClientOf(m_hWnd);
    FillSolidRectInclusive(dc, client, GetSysColor(COLOR_BTNFACE));
  };
  if (PaintControlMessage(m_hWnd, message, wParam, paint)) return 0;
  return CPreviewHolder::WindowProc(message, wParam, lParam);
}
