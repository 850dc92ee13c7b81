// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/panels/file_panel_holder.h"

#include <cwchar>
#include <iterator>

#include "kba/registry.h"
#include "klu/browser/command_numbers.h"
#include "klu/browser/panels/file_panel_view.h"
#include "klu/browser/panels/file_preview_panel.h"
#include "klu/browser/panels/info_panel.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "platform/gdi/draw.h"
#include "platform/ui/afx/afxmsg.h"

// Hosts one file panel at a time as a child window, forwards the preview cache's notifications to
// it and refreshes the parent view's caption after each. Menu commands, the step to the next page
// and the stored number all end in ActivatePanel, which builds the new panel before it drops the
// old one. activePanel and activePanelId change together: set on activation, cleared by
// DestroyPanel. The window joins the shared cache and the coordinator in WM_CREATE and leaves them
// in WM_DESTROY.
IMPLEMENT_DYNAMIC(CKluFilePanelHolder, CWnd)

namespace {

constexpr wchar_t kActivePanelValue[] = L"ActivePanelID";
constexpr wchar_t kHolderClass[] = L"KluFilePanelHolder";
constexpr wchar_t kPanelClass[] = L"KluFilePanel";

// NextPanel walks this order and LoadActivePanel falls back to the first row, so reordering
// changes both.
const CKluFilePanelHolder::Panel kPanels[] = {
    {CKluFilePanelHolder::kPreviewCommand, RUNTIME_CLASS(CKluFilePreviewPanel)},
    {CKluFilePanelHolder::kInformationCommand, RUNTIME_CLASS(CKluFileInformationPanelNew)},
};

}  // namespace

CKluFilePanelHolder::CKluFilePanelHolder() : cacheCustomize(this) {}

CKluFilePanelHolder::~CKluFilePanelHolder() {
  // Destroyed here so that WM_DESTROY still reaches this class's WindowProc; once the base
  // destructor runs, the override is out of reach.
  if (m_hWnd) DestroyWindow();
}

BOOL CKluFilePanelHolder::Create(CWnd* parent, const RECT& rect, UINT id) {
  return CreateControlWindow(*this, kHolderClass, 0, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id);
}

std::span<const CKluFilePanelHolder::Panel> CKluFilePanelHolder::Panels() const { return kPanels; }

const CKluFilePanelHolder::Panel* CKluFilePanelHolder::FindPanel(UINT command) const {
  for (const Panel& panel : Panels()) {
    if (panel.command == command) return &panel;
  }
  return nullptr;
}

void CKluFilePanelHolder::OnSelect(Entry* entry) {
  // The panel hears the news first, because UpdateTitle then asks it for a title built from its
  // new state.
  if (activePanel) activePanel->OnSelect(entry);
  UpdateTitle(1);
}

void CKluFilePanelHolder::OnImageReady(Entry* entry) {
  if (activePanel) activePanel->OnImageReady(entry);
  UpdateTitle(1);
}

void CKluFilePanelHolder::OnClear(BOOL redraw) {
  if (activePanel) activePanel->OnClear(redraw);
  UpdateTitle(redraw);
}

HRESULT CKluFilePanelHolder::ActivatePanel(const CRuntimeClass* panelClass, UINT command) {
  // The class test is what makes the static_cast below valid.
  if (!panelClass || !panelClass->IsDerivedFrom(RUNTIME_CLASS(CKluFilePanelBase))) return E_INVALIDARG;
  auto* panel = static_cast<CKluFilePanelBase*>(panelClass->CreateObject());
  if (!panel) return E_OUTOFMEMORY;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (!CreateControlWindow(*panel, kPanelClass, 0, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, client, this, 0)) {
    delete panel;
    return E_FAIL;
  }
  // The old panel is given up only after the new window exists. DestroyPanel also zeroes the id,
  // so both fields must be set after it.
  DestroyPanel();
  activePanel = panel;
  activePanelId = command;
  UpdateTitle(1);
  if (auto* view = dynamic_cast<CFilePanelPanelView*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)))) {
    view->OnPanelChanged();
  }
  return S_OK;
}

void CKluFilePanelHolder::NextPanel() {
  const std::span<const Panel> panels = Panels();
  if (panels.empty()) return;
  const Panel* active = FindPanel(activePanelId);
  // Wraps at the end of the table: with two rows, row 0 leads to row 1 and row 1 back to row 0. An
  // id without a row, such as 0, leads to the first.
  const Panel* next = active && active + 1 != panels.data() + panels.size() ? active + 1 : panels.data();
  ActivateEntry(*next);
}

void CKluFilePanelHolder::DestroyPanel() {
  // The field is emptied before the window goes, so a call that reaches the holder during the
  // destruction finds no panel instead of a dying one.
  CKluFilePanelBase* panel = std::exchange(activePanel, nullptr);
  activePanelId = 0;
  if (!panel) return;
  if (panel->m_hWnd) panel->DestroyWindow();
  delete panel;
}

void CKluFilePanelHolder::SaveActivePanel(const wchar_t* key) {
  if (!key || !activePanel) return;
  // A command without a number is not written, since LoadActivePanel reads 0 as nothing stored;
  // the earlier value then stays.
  if (const int number = HelpTopicFromCommand(static_cast<int>(activePanelId))) {
    KbaSaveRegIntW(key, kActivePanelValue, number, 0);
  }
}

void CKluFilePanelHolder::LoadActivePanel(const wchar_t* key) {
  if (!key || Panels().empty()) return;
  const int number = KbaLoadRegIntW(key, kActivePanelValue, 0, INT32_MIN, INT32_MAX, 0);
  const Panel* stored = number ? FindPanel(static_cast<UINT>(CommandFromHelpTopic(number))) : nullptr;
  const Panel& wanted = stored ? *stored : Panels().front();
  // The panel that the view's first command showed stays when it is the stored one: making it
  // again would destroy a panel just made (which stores its settings on the way) for its twin.
  if (activePanel && activePanelId == wanted.command) return;
  ActivateEntry(wanted);
}

void CKluFilePanelHolder::UpdateTitle(BOOL force) {
  const HWND view = ::GetParent(m_hWnd);
  CKluPreviewImageCache* cache = SharedPreviewCache();
  const Entry* current = cache ? cache->GetCurrent() : nullptr;
  // After a clear without redraw the caption goes blank at once, without asking the panel for its
  // text for no photo.
  if (!current && !force) {
    ::SetWindowTextW(view, L"");
    return;
  }
  wchar_t old[kTitleSize] = {};
  ::GetWindowTextW(view, old, kTitleSize);
  wchar_t text[kTitleSize] = {};
  // A panel that returns FALSE may have left text in the buffer, so it is reset before the item's
  // own name is tried. Without a panel the text stays empty.
  if (activePanel && !activePanel->GetTitle(text, kTitleSize)) {
    text[0] = 0;
    if (current && current->item) current->item->GetDisplayName(text, kTitleSize);
  }
  // Equal text is not set again, which spares the view a needless WM_SETTEXT.
  if (std::wcscmp(old, text) != 0) ::SetWindowTextW(view, text);
}

BOOL CKluFilePanelHolder::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  const Panel* panel = FindPanel(nID);
  if (!panel || (nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI)) {
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
  // With pHandlerInfo the framework only asks whether a handler exists; the command must not run.
  if (pHandlerInfo) return TRUE;
  if (nCode == CN_COMMAND) {
    ActivateEntry(*panel);
  } else if (auto* ui = static_cast<CCmdUI*>(pExtra)) {
    ui->Enable(TRUE);
    ui->SetCheck(activePanelId == nID ? 1 : 0);
  }
  return TRUE;
}

void CKluFilePanelHolder::Paint() {
  PAINTSTRUCT ps{};
  // BeginPaint is needed even when a panel covers the client area and nothing is drawn: it
  // validates the window, which would otherwise get WM_PAINT again and again.
  const HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (!activePanel) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const HBRUSH face = ::CreateSolidBrush(theThemeManager.GetColorScheme(TRUE)->clrFace);
    ::FillRect(dc, &client, face);
    ::DeleteObject(face);
  }
  ::EndPaint(m_hWnd, &ps);
}

LRESULT CKluFilePanelHolder::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      if (CWnd::WindowProc(message, wParam, lParam) == -1) return -1;
      CKluPreviewImageCache* cache = SharedPreviewCache();
      registration = cache ? cache->AddCustomize(&cacheCustomize) : nullptr;
      // Returning -1 from WM_CREATE makes the window creation fail, so a holder never stays
      // without its cache registration.
      if (!registration) return -1;
      GetCoordinator()->AddFilePanelHolder(this);
      return 0;
    }
    case WM_DESTROY:
      // Leaves the cache before the panel goes, so no notification arrives halfway; the exchange
      // keeps a registration from being removed twice.
      if (CKluPreviewImageCache* cache = SharedPreviewCache(); cache && registration) {
        cache->RemoveCustomize(std::exchange(registration, nullptr));
      }
      DestroyPanel();
      if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->RemoveFilePanelHolder(this);
      break;
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (activePanel && activePanel->m_hWnd) FillClientArea(m_hWnd, activePanel->m_hWnd);
      ::InvalidateRect(m_hWnd, nullptr, TRUE);
      ::UpdateWindow(m_hWnd);
      return result;
    }
    case WM_PAINT:
      Paint();
      return 0;
    case WM_KLU_OPTIONSCHANGED:
      if (activePanel && activePanel->m_hWnd) ::SendMessageW(activePanel->m_hWnd, message, wParam, lParam);
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
