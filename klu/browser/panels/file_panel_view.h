// SPDX-License-Identifier: GPL-3.0-or-later
// The Manager's file panel view: a panel view whose content is a file panel holder, showing the
// preview panel (preview kind) or the information panel (information kind) of the browser's
// current photo. Which panel was active is kept under the view's key; the holder's window
// text becomes the view's caption.
#pragma once

#include <memory>

#include "klu/browser/panels/file_panel_holder.h"
#include "klu/shell/panels/panel_view.h"

class CFilePanelPanelView : public CPanelView {
 public:
  CFilePanelPanelView() : CPanelView(TRUE) {}
  ~CFilePanelPanelView() override;

  void CreateContent() override;
  void DestroyContent() override;
  void LoadSettings(const wchar_t* key) override;
  void SaveSettings(const wchar_t* key) override;
  void ShowNextPage() override;
  // The caption's menu button lists the holder's pages, the shown one checked and captioned.
  void CreateCaptionControls() override;
  void OnMenuButton() override;
  // The view's kind follows the page shown, whose name the menu button then carries.
  void UpdateMenuButton() override;

  // The holder switched panels: the view's kind and its menu button follow the panel shown.
  void OnPanelChanged() { UpdateMenuButton(); }
  CKluFilePanelHolder* GetHolder() const { return holder.get(); }

 private:
  std::unique_ptr<CKluFilePanelHolder> holder;
};
