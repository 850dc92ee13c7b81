// SPDX-License-Identifier: GPL-3.0-or-later
// The tab bars of the modules with one captionless panel: the viewer, the editor, the vector
// editor (each showing its module frame) and the RAW converter (showing the converter's window).
#pragma once

#include "klu/shell/panels/master_tab_bar.h"
#include "klu/shell/panels/module_panel_views.h"

// A bar whose one panel holds a module frame; the frame is null until the panel is made.
template <typename Frame, int kPanelType>
class CSingleFrameTabBar : public CMasterTabBar {
 public:
  // Makes the panel as a new column and answers its frame (null when it could not be made).
  Frame* CreateModulePanel() {
    auto* view = new CModuleFramePanelView<Frame>(FALSE);
    if (!view->CreatePanel(this, kPanelType)) {
      delete view;
      return nullptr;
    }
    m_pFrame = view->GetFrame();
    AddPanel(view);
    InsertPanelAsColumn(view);
    LayoutPanels();
    return m_pFrame;
  }
  Frame* GetModuleFrame() const { return m_pFrame; }

 private:
  Frame* m_pFrame = nullptr;
};

class CViewerTabBar : public CSingleFrameTabBar<CKluViewer, kPanelViewer> {
 public:
  CKluViewer* CreateViewerPanel() { return CreateModulePanel(); }
};

class CEditorTabBar : public CSingleFrameTabBar<CKluEditor, kPanelEditor> {
 public:
  CKluEditor* CreateEditorPanel() { return CreateModulePanel(); }
};

class CVectorEditorTabBar : public CSingleFrameTabBar<CKluVectorEditor, kPanelVectorEditor> {
 public:
  CKluVectorEditor* CreateVectorEditorPanel() { return CreateModulePanel(); }
};

class CRAWTabBar : public CMasterTabBar {
 public:
  // The converter's window becomes the panel's content; the caller re-parents it into the
  // panel. Answers the panel's tree node, null when the panel could not be made.
  CTabPanel* CreateRAWPanel(HWND converter);
};
