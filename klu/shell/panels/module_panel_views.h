// SPDX-License-Identifier: GPL-3.0-or-later
// The panel views that hold a module's frame window (browser, editor, vector editor, viewer),
// and the RAW converter's panel, which holds the converter's own window.
#pragma once

#include "klu/browser/browser_frame.h"
#include "klu/editor/editor_frame.h"
#include "klu/shell/panels/panel_view.h"
#include "klu/shell/tasks/how_to_panel.h"
#include "klu/viewer/viewer_frame.h"

// The coordinator's window lists: a new module frame is registered (and, but for a viewer,
// given every option at once); a destroyed one leaves its list. Nothing without a coordinator.
void RegisterModuleFrame(CKluBrowser* frame);
void RegisterModuleFrame(CKluEditor* frame);
void RegisterModuleFrame(CKluVectorEditor* frame);
void RegisterModuleFrame(CKluViewer* frame);
void UnregisterModuleFrame(CKluBrowser* frame);
void UnregisterModuleFrame(CKluEditor* frame);
void UnregisterModuleFrame(CKluVectorEditor* frame);
void UnregisterModuleFrame(CKluViewer* frame);

// Whether the module frame's panel may close: the editor asks its own close test (which may ask
// the user about unsaved changes); the other frames always agree.
inline BOOL ModuleFrameMayClose(CKluEditor* frame) { return frame->CanClose(); }
inline BOOL ModuleFrameMayClose(CWnd* /*frame*/) { return TRUE; }

// A panel whose content is a module frame it creates and owns.
template <typename Frame>
class CModuleFramePanelView : public CPanelView {
 public:
  explicit CModuleFramePanelView(BOOL hasCaption) : CPanelView(hasCaption) {}
  ~CModuleFramePanelView() override {
    if (m_pFrame == nullptr) return;
    UnregisterModuleFrame(m_pFrame);
    delete m_pFrame;
  }

  void CreateContent() override {
    auto* frame = new Frame;
    if (!frame->CreateIn(this, 0)) {
      delete frame;
      return;
    }
    m_pFrame = frame;
    SetContent(frame->GetSafeHwnd());
    RegisterModuleFrame(frame);
  }
  void DestroyContent() override {
    if (m_pFrame == nullptr) return;
    UnregisterModuleFrame(m_pFrame);
    m_pFrame->DestroyWindow();
    delete m_pFrame;
    m_pFrame = nullptr;
    SetContent(nullptr);
  }
  BOOL CanClose() override { return m_pFrame == nullptr || ModuleFrameMayClose(m_pFrame); }
  Frame* GetFrame() const { return m_pFrame; }

 private:
  Frame* m_pFrame = nullptr;
};

using CEditorPanelView = CModuleFramePanelView<CKluEditor>;
using CVectorEditorPanelView = CModuleFramePanelView<CKluVectorEditor>;
using CViewerPanelView = CModuleFramePanelView<CKluViewer>;

// The Manager's browser panel: the last browser of a Manager bar refuses to close unless the
// application is closing.
class CBrowserPanelView : public CModuleFramePanelView<CKluBrowser> {
 public:
  CBrowserPanelView() : CModuleFramePanelView(TRUE) {}
  void CreateContent() override;
  void DestroyContent() override;
  BOOL CanClose() override;
  // The browser's view, sort order, panels and location under the panel's key (relative to the
  // application's registry root); a reset gives every one its default.
  void LoadSettings(const wchar_t* key) override;
  void SaveSettings(const wchar_t* key) override;
  void ResetSettings() override;
};

// The Manager's tasks panel.
class CTasksPanelView : public CPanelView {
 public:
  CTasksPanelView() : CPanelView(TRUE) {}
  void CreateContent() override;
  void DestroyContent() override;
  CHowToPanel& GetTasks() { return m_tasks; }

 private:
  CHowToPanel m_tasks;
};

// The RAW converter's window, re-parented into the panel by its creator.
class CRAWPanelView : public CPanelView {
 public:
  // The converter's message and the code that asks whether it may close; the answer's flags.
  static constexpr UINT kConverterMessage = 0x8006;
  static constexpr WPARAM kMayCloseCode = 5;
  static constexpr LRESULT kUnsavedFlag = 1;
  static constexpr LRESULT kBusyFlag = 2;

  void DestroyContent() override;
  BOOL CanClose() override;
};
