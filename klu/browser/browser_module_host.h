// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser asks of the main frame's module tabs when it opens an item elsewhere: the
// other browser of the Manager tab, the active browser's photo in a viewer tab, a file in an
// editor. The main frame registers its host while its tabs exist; without one (a browser on its
// own) nothing opens elsewhere.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win/types.h"

class CKluBrowser;
class CScreenCaptureController;
class CWnd;
struct IDataObject;

class IBrowserModuleHost {
 public:
  virtual ~IBrowserModuleHost() = default;
  // A second browser opened beside the active one, or the other browser focused; null without
  // an active Manager tab.
  virtual CKluBrowser* GetOrCreateBrowser() = 0;
  // The active browser's focused photo in a viewer tab, the first one when `reuse` is set.
  virtual void ShowActiveInViewer(BOOL reuse) = 0;
  // The file in the vector editor (a page document) or the editor: in a window that can take it
  // when `reuse` is set, else in a new tab; FALSE when nothing opened.
  virtual BOOL OpenDocument(const wchar_t* path, BOOL reuse, CKluBrowser* source) = 0;
  // The full-screen slide show of the browser's folder, replacing one still running; with
  // `allKinds` every kind of file is shown, with `showSettings` the settings come first. FALSE
  // when the show did not start.
  virtual BOOL ShowFullScreenViewer(CKluBrowser* browser, BOOL allKinds, BOOL showSettings) = 0;
  // The data object's picture as the image of a new editor tab; FALSE (the user told why) when
  // it holds no picture or no editor tab can open.
  virtual BOOL PasteAsNewEditorImage(IDataObject* data) = 0;
  // The RAW converter started on the photos, naming the focused one when `focus` is not empty;
  // FALSE when it did not start.
  virtual BOOL StartRawConverter(const std::vector<std::wstring>& photos, const std::wstring& focus) = 0;
  // The application's screen capture controller; null without one.
  virtual CScreenCaptureController* GetScreenCaptureController() { return nullptr; }
  // The scan command over the folder (empty for none) with the main frame's scanner bridge,
  // the browser as the dialogs' parent; FALSE without a frame.
  virtual BOOL ScanIntoFolder(CWnd* /*browser*/, const wchar_t* /*folder*/) { return FALSE; }
  // Runs the work (an import the user started) while connected volumes offer no import of
  // their own; nothing runs while such an offer is open.
  virtual void WhileVolumeOffersWait(const std::function<void()>& work) { work(); }
};

void SetBrowserModuleHost(IBrowserModuleHost* host);
IBrowserModuleHost* GetBrowserModuleHost();

// Whether the editor or the vector editor can show the file.
BOOL CanOpenInModule(const wchar_t* path);
