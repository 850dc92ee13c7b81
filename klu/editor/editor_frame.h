// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's module window: one per editor tab. It makes and places the editor's windows
// (the view, the rebar with the tools' option bars, the tool column and the status bar with
// its progress bar), hands its commands and keys to the view first, and offers the shell what
// it asks of an editor (loading a path, the busy test, the document's file name, the hand-over
// of a developed image, the stored tool bars). The vector editor's frame is its own header's.
#pragma once

#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "kba/folder_items.h"
#include "kba/kim_formats.h"
#include "klu/controls/themed/theme_progress_ctrl.h"
#include "klu/controls/themed/theme_status_bar.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/tool_bar_host.h"
#include "klu/editor/tool_option_bars.h"
#include "klu/editor/vector_editor_frame.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/toolbars/toolbar_layouts.h"

class CKluBrowser;

// The format id under which a document is saved when it came from the RAW converter.
constexpr UINT kDevelopedImageSaveFormat = 150;

// Whether the path names a page document of the vector editor: a package by its name, or a file
// of another format that the vector editor opens.
bool IsVectorDocument(const wchar_t* path);

// What the raster editor edits: stills and GIFs that the suite opens itself. A file must exist
// (a folder is no file); a folder's item and a browser item are judged as their folder or their
// file answers. A data object is the editor's when it offers the editor's own picture blocks.
bool CanEditFile(const wchar_t* path);
bool CanEditFolderItem(IUnknown* folder, KDAITEM item);
bool IsEditableDataItem(IKdaItem* item);
bool IsEditorDataObject(IDataObject* data);

// The frame's own drop target: files dropped on the frame beside the view (on its tool column
// or its status bar) are taken and opened as the view takes them.
class CKluEditorFrameDropTarget : public CSimpleFileDropTarget {
 public:
  explicit CKluEditorFrameDropTarget(CKluEditorView& view) : view_(view) {}
  DWORD CanAcceptFiles(const wchar_t* files, POINT point) override { return view_.CanAcceptFiles(files, point); }
  BOOL OnDropFiles(const wchar_t* files, DWORD effect, POINT point) override {
    return view_.OnDropFiles(files, effect, point);
  }
  void OnDragEnter() override { view_.OnDragEnter(); }
  void OnDragLeave() override { view_.OnDragLeave(); }

 private:
  CKluEditorView& view_;
};

class CKluEditor : public CWnd, public CToolBarLayoutsClient, public CKluCoordinator::ImageTaker {
 public:
  CKluEditor();
  ~CKluEditor() override;

  // Whether the editor loads files of the path's type, judged by the name alone: the file may
  // not be at hand yet (an archived medium that is away, a path loaded later).
  static bool CanLoad(const wchar_t* path);

  // A visible child of the parent with the id, with all its windows; FALSE when it cannot be made.
  BOOL CreateIn(CWnd* parent, UINT id);
  // Loads the path in place of the document shown, as asked by the browser `source` (or none);
  // nonzero when the file was opened. The path becomes the tab's file name in any case.
  BOOL LoadPath(const wchar_t* path, CKluBrowser* source = nullptr);
  // The paths the editor was asked to load, in order.
  const std::vector<std::wstring>& Recorded() const { return recorded_; }

  // Idle and, when "EditorCloseUseDirtyHack" is on, without unsaved changes.
  BOOL IsReusable() const { return !IsBusy(); }
  // Disabled, running an operation, or holding unsaved changes that count.
  BOOL IsBusy() const;
  void SetBusy(BOOL busy) { m_bBusy = busy; }
  BOOL IsModified() const;
  // Whether closing the editor must ask the user first (the view's answer).
  BOOL NeedsCloseQuestion() const;
  // The close test of the editor's tab: unsaved changes and a selection are asked about first
  // (the view's question); FALSE keeps the editor open (Cancel, or a save that failed).
  BOOL CanClose();
  void SetModified(BOOL modified);

  // The document's file name; empty for a document without one.
  const std::wstring& GetFileName() const { return m_strFileName; }
  // Names the document's file (null or empty: none).
  void SetFileName(const wchar_t* path);
  UINT GetSaveFormat() const { return m_nSaveFormat; }
  void SetSaveFormat(UINT format) { m_nSaveFormat = format; }
  // A developed image hand-over: the save format, the source's path as the document's file
  // name, and the document marked modified.
  void TakeDevelopedImage(UINT saveFormat, const wchar_t* sourcePath);
  // Shows a picture the shell hands over (a paste, a drop, an archived photo whose medium is
  // away) as the document, named by the path or by nothing.
  BOOL TakeImage(HIMAGE image, const wchar_t* path) override;
  // Opens the file and, when it opened, walks the folder (the browser's view of it when given,
  // else the file's own) for the next and previous commands.
  BOOL OpenFileInFolder(const wchar_t* path, IUnknown* browserFolder);
  // The same for the file of a folder's item; FALSE for an item without a file.
  BOOL OpenItem(IKdaItem* item, IUnknown* browserFolder);
  // The path becomes the document's file name (none for null); with `walk` the walk moves to
  // the path's folder, or stops for null.
  void SetSourceFile(const wchar_t* path, BOOL walk);
  // The file the folder walk stands at; FALSE when no folder is walked.
  BOOL GetBrowsedFile(wchar_t* buffer, int length);

  // The names of the undo (redo) steps, newest first, and stepping n of them at once; the
  // undo and redo buttons' drop-downs offer them.
  void GetUndoList(std::vector<std::wstring>& names) const;
  void GetRedoList(std::vector<std::wstring>& names) const;
  int UndoSteps(int n);
  int RedoSteps(int n);

  // One (0) or two (1) tool columns, then the layout.
  void SetToolColumns(int two);
  BOOL IsTwoToolColumns() const { return toolColumn.IsTwoColumns(); }
  void ShowToolAreas(BOOL show);
  void RecalcLayout();

  // Stored tool bars 3, 4, 5 and 12.
  void RefreshToolBar(int bar, int argument1, int argument2) override;
  void ShowToolBar(int bar, BOOL show) override;

  CKluEditorView& View() { return view; }
  CKluEditorReBar& ReBar() { return reBar; }
  CToolBarHost& ToolColumn() { return toolColumn; }
  CThemeStatusBar& StatusBar() { return statusBar; }
  CKluEditorFrameDropTarget& DropTarget() { return dropTarget; }

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnCreate(WPARAM wParam, LPARAM lParam);
  void OnDestroy();
  int ReBarHeight(int width);
  // The undo (redo) button's drop-down: the menu of steps under the button; nonzero when a
  // step was chosen.
  static int UndoDropDown(HWND button, void* frame);
  static int RedoDropDown(HWND button, void* frame);
  int StepDropDown(HWND button, bool undo);
  // The multi-filter button's drop-down: the stored filter presets under the button; the chosen
  // one goes to the frame as its command.
  static int MultiFilterDropDown(HWND button, void* frame);
  // The menu under the button (TPM_RETURNCMD and the given flags), its choice returned; the
  // focus then comes back to the frame.
  UINT TrackBelow(HWND button, HMENU menu, UINT flags);

  CKluEditorView view;
  CKluEditorFrameDropTarget dropTarget{view};
  CKluEditorReBar reBar;
  CToolBarHost toolColumn;
  int toolColumnShown = 1;
  CThemeStatusBar statusBar;
  int statusBarShown = 1;
  int statusBarHeight = 20;
  CThemeProgressCtrl progress;
  BOOL largeIcons = FALSE;
  HBRUSH background = nullptr;
  int themed = 1;

  std::vector<std::wstring> recorded_;
  std::wstring m_strFileName;
  BOOL m_bBusy = FALSE;
  UINT m_nSaveFormat = 0;
};

