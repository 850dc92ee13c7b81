// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/panels/file_panel_view.h"

#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"

namespace {

// The holder's pages, the shown one checked.
constexpr UINT kPagesMenu = 2030;

}  // namespace

// Ties a panel holder to the life of the view and keeps the view's kind and menu button in step
// with the panel shown. The kind picks the first panel in CreateContent; from then on the active
// panel decides the kind, through OnPanelChanged. LoadSettings has an effect only once
// CreateContent has shown a panel. The destructor calls DestroyContent itself, since a base
// destructor can no longer reach this override.
CFilePanelPanelView::~CFilePanelPanelView() { DestroyContent(); }

void CFilePanelPanelView::CreateContent() {
  auto made = std::make_unique<CKluFilePanelHolder>();
  if (!made->Create(this, GetContentRect(), 0)) return;
  // Stored before the command is sent: the activation calls back into UpdateMenuButton, which does
  // nothing without a holder.
  holder = std::move(made);
  SetContent(holder->m_hWnd);
  const UINT command =
      GetPanelType() == kPanelPreview ? CKluFilePanelHolder::kPreviewCommand : CKluFilePanelHolder::kInformationCommand;
  ::SendMessageW(holder->m_hWnd, WM_COMMAND, command, 0);
  if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->RefreshWindow(holder.get());
}

void CFilePanelPanelView::DestroyContent() {
  if (!holder) return;
  // The base lets go of the window before the holder destroys it.
  SetContent(nullptr);
  holder.reset();
}

void CFilePanelPanelView::LoadSettings(const wchar_t* key) {
  // A view whose first command found no panel in the holder's table keeps its kind.
  if (holder && holder->GetActivePanel()) holder->LoadActivePanel(key);
}

void CFilePanelPanelView::SaveSettings(const wchar_t* key) {
  if (holder) holder->SaveActivePanel(key);
}

void CFilePanelPanelView::ShowNextPage() {
  if (holder) holder->NextPanel();
}

void CFilePanelPanelView::CreateCaptionControls() {
  CreateMenuButton(TRUE);
  UpdateMenuButton();
}

void CFilePanelPanelView::OnMenuButton() {
  if (holder) TrackMenuOfButton(kPagesMenu, holder->m_hWnd, false);
}

void CFilePanelPanelView::UpdateMenuButton() {
  if (!holder) return;
  SetPanelType(holder->GetActivePanelId() == CKluFilePanelHolder::kPreviewCommand ? kPanelPreview : kPanelInformation);
  CaptionMenuButton(kPagesMenu, holder->m_hWnd);
}
