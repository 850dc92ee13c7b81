// SPDX-License-Identifier: GPL-3.0-or-later
// The vector editor's module window, one per Vector editor tab: it owns the option bar (in the
// module tab set's bar area), the status bar with its progress bar and the view window into
// which the page engine draws, binds one page document and its engine view, answers the
// engine's document and view UI groups, keeps the title and the tab's file name, watches the
// document's file, and routes keys and the mouse to the engine. Documents come in as ".kvp"
// packages (editable) or other vector formats of the media layer (read-only).
#pragma once

#include <string>

#include "kba/orv_document.h"
#include "kba/orv_ui_manager.h"
#include "kba/orv_view.h"
#include "klu/controls/lists/simple_file_drop_target.h"
#include "klu/controls/themed/theme_progress_ctrl.h"
#include "klu/controls/themed/theme_status_bar.h"
#include "klu/editor/vector_editor_current_styles.h"
#include "klu/editor/vector_editor_rebar.h"
#include "klu/editor/vector_editor_sections.h"
#include "klu/shell/files/file_change_monitor.h"
#include "platform/ui/afx/afxwnd.h"

class CKluVectorEditor;

// Whether the path names an existing file that the media loader opens as a page document;
// false for null or empty.
bool IsVectorDocumentFile(const wchar_t* path);

// The child window the engine's view draws into; its messages go to the engine view.
class CKluVectorEditorView : public CWnd {
 public:
  explicit CKluVectorEditorView(CKluVectorEditor* frame) : frame_(frame) {}
  BOOL Create(CWnd* parent, const RECT& rect);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The engine view's answer to the message; true when it handled it.
  bool ToEngine(UINT message, WPARAM wParam, LPARAM lParam);
  bool WantsContextMenu() const;

  CKluVectorEditor* frame_;
};

class CKluVectorEditor : public CWnd, public CSimpleFileDropTarget, public CFileChangeMonitor {
 public:
  using XDocUICtrl = CKluVectorEditorDocValues;
  using XViewUICtrl = CKluVectorEditorViewCallbacks;

  // The timer that polls the file watch, and its period.
  static constexpr UINT_PTR kWatchTimer = 1;
  static constexpr UINT kWatchPeriod = 1000;
  // The frame's private messages.
  static constexpr UINT kOptionsChanged = 0x8077;
  static constexpr UINT kStartTimer = 0x809E;
  static constexpr UINT kStopTimer = 0x809F;
  // The option bar's control id and the status bar's.
  static constexpr UINT kReBarId = 1024;
  static constexpr UINT kStatusBarId = 0xE801;

  CKluVectorEditor();
  ~CKluVectorEditor() override;

  // A visible child of the parent with the id; FALSE when it cannot be made.
  BOOL CreateIn(CWnd* parent, UINT id);
  // The media context for loading; registers the frame as drop target; 1.
  BOOL SetMediaContext(void* context);

  // The shell's call: opens the path; nonzero when it opened.
  BOOL LoadPath(const wchar_t* path) { return OpenFile(path) == 1; }
  // The document's path; empty for none or an unnamed document.
  const std::wstring& GetFileName() const { return filePath_; }

  // ---- The window ----
  void UpdateTitle();
  void LayoutChildren();
  // The context menu at a point in frame client coordinates.
  void ShowContextMenu(POINT point);
  // Editing on for a document opened read-only, with the UI groups registered; once.
  void EnableEditing();
  const std::wstring& GetCaptionText() const { return caption_; }

  // ---- Documents ----
  // 1 when opened, 0 when not, E_INVALIDARG for a null or empty path.
  HRESULT OpenFile(const wchar_t* path);
  HRESULT LoadFile(const wchar_t* path);
  HRESULT BindDocument(IUnknown* object);
  BOOL AttachDocument(IUnknown* object);
  // 0 when the user cancelled.
  BOOL CloseDocument();
  BOOL QuerySaveChanges();
  BOOL Save();
  BOOL SaveAs();
  BOOL SaveToFile(const wchar_t* path);
  BOOL Reload();
  const wchar_t* GetFilePath() const { return filePath_.empty() ? nullptr : filePath_.c_str(); }
  void SetFilePath(const wchar_t* path);

  // ---- UI groups ----
  BOOL RegisterUISections();
  void UnregisterUISections();
  // The state words of the two groups while they are registered.
  const uint32_t* DocumentStates() const { return documentStates_; }
  const uint32_t* ViewStates() const { return viewStates_; }
  XDocUICtrl& DocValues() { return docValues_; }

  IOrvDocument* Document() const { return document_; }
  IOrvView* View() const { return view_; }
  BOOL IsEditingEnabled() const { return editing_; }
  BOOL IsModified() const { return modified_; }
  BOOL AreSectionsRegistered() const { return sectionsRegistered_; }
  CKluVectorEditorView& ViewWindow() { return viewWindow_; }
  CKluVectorEditorReBar& ReBar() { return reBar_; }
  CThemeStatusBar& StatusBar() { return statusBar_; }

  // The text being edited in place with the shape tool (typed keys belong to it).
  bool IsTextEditActive();
  // Whether the document has no selection (or there is none bound).
  bool IsSelectionEmpty();

  // ---- Commands ----
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* message) override;
  // A document command, a view command, or a value set and then executed, each as one undo
  // step of the document; FALSE when the state does not allow it.
  BOOL RunDocumentCommand(uint32_t id);
  BOOL RunViewCommand(uint32_t id);
  BOOL RunValueCommand(uint32_t id, uint64_t cell);
  // The document's modified callback.
  static void OnDocumentModified(int modified, void* frame);

  // ---- Drops and the file watch ----
  DWORD CanAcceptFiles(const wchar_t* files, POINT point) override;
  BOOL OnDropFiles(const wchar_t* files, DWORD effect, POINT point) override;
  void OnFileChanged() override;
  void OnFileRemoved() override {}
  // One poll of the file watch, as timer 1 runs it.
  void PollFileWatch();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  friend class CKluVectorEditorView;
  friend class CKluVectorEditorDocValues;

  LRESULT OnCreate(WPARAM wParam, LPARAM lParam);
  void OnDestroy();
  void OnPaint();
  void OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnQueryHotkey(LPARAM lParam);
  void SetModified(BOOL modified);
  HRESULT WriteDocument(const wchar_t* path);
  void ReleaseDocument();
  HRESULT SetUpView();
  // The commands of this frame: a handler and its update rule.
  BOOL RunCommand(UINT id, int code);
  BOOL UpdateCommand(UINT id, CCmdUI* ui);
  IOrvUIManager* DocumentManager(int32_t* index);
  IOrvUIManager* ViewManager(int32_t* index);
  void SelectTool(int32_t tool);
  // The drawing tools of the engine's standard shapes (rectangle, ellipse): chosen by the class
  // of the object they draw.
  BOOL RunShapeToolCommand(UINT id);
  BOOL UpdateShapeToolCommand(UINT id, CCmdUI* ui);
  void SelectShapeTool(uint32_t shape);
  void OnFontChosen();
  void OnSizeChosen();
  void OnLineSpacingChanged();
  void Copy();
  void Paste();
  bool CanCopy();
  bool CanPaste();
  uint32_t CurrentPage();
  void GoToPage(uint32_t page);
  void DeleteCurrentPage();
  void FileCommand(UINT id);

  void* mediaContext_ = nullptr;
  CKluVectorEditorReBar reBar_;
  CThemeStatusBar statusBar_;
  int statusBarVisible_ = 1;
  int statusBarHeight_ = 20;
  std::wstring caption_;
  CThemeProgressCtrl progress_;
  CKluVectorEditorView viewWindow_{this};
  std::wstring filePath_;
  IOrvDocument* document_ = nullptr;
  IOrvView* view_ = nullptr;
  BOOL editing_ = FALSE;
  BOOL modified_ = FALSE;
  BOOL sectionsRegistered_ = FALSE;
  BOOL timerBusy_ = FALSE;
  BOOL saving_ = FALSE;
  uint32_t documentStates_[kVectorDocumentCommands] = {};
  uint32_t viewStates_[kVectorViewCommands] = {};
  XDocUICtrl docValues_{this};
  XViewUICtrl viewCallbacks_;
  // The answer to the engine's question for the current pen and fill, while the groups are
  // registered.
  CKluVectorEditorCurrentStyles* currentStyles_ = nullptr;
  bool toolSwitching_ = false;
  bool dropRegistered_ = false;
};
