// SPDX-License-Identifier: GPL-3.0-or-later
// What the editors ask of the main window: bringing the module tab that holds the editor to the
// front before it asks the user about its document, so that the question is never put over
// another tab, closing that tab, its full-screen mode, its file name, the bar area and the
// switch to the Manager or a Viewer, and a page document handed over to the vector editor tab
// (OpenVectorDocument). The editor library cannot reach the shell, which links
// it, so the shell registers its form here at start and removes it when it goes; without one
// nothing is brought forward.
#pragma once

#include "platform/win/types.h"

struct IUnknown;

class IKluEditorShell {
 public:
  virtual ~IKluEditorShell() = default;
  // Activates the tab whose panel holds the window (the window itself or one of its children);
  // nothing when no tab holds it or it is already in front.
  virtual void ActivateTabOfWindow(HWND window) = 0;
  // Closes the tab whose panel holds the window as the tab's own close does (the module may
  // refuse); nothing when no tab holds it.
  virtual void CloseTabOfWindow(HWND window) = 0;
  // Switches the main window's full-screen mode for a hosted module on or off (the pan tool's
  // middle click).
  virtual void ToggleFullScreen() = 0;
  // The tab whose panel holds the window shows the path's file name (the unnamed text for an
  // empty path) with "*" when modified; nothing when no tab holds it.
  virtual void SetTabFileName(HWND /*window*/, const wchar_t* /*path*/, BOOL /*modified*/) {}
  // The window in which a module places its bar row; null when the shell has none.
  virtual HWND GetBarHostWindow() const { return nullptr; }
  // The main window switches to the Manager, which shows the active tab's document in its
  // folder; an editor's tab is asked first whether it may close.
  virtual void ShowActiveInManager() {}
  // The same to a Viewer tab, the first one when `reuse` is set.
  virtual void ShowActiveInViewer(BOOL /*reuse*/) {}
  // The page document opened in the vector editor tab (made when there is none), which takes
  // over one reference to it; FALSE when it is no page document or no editor could be had, and
  // the reference stays the caller's.
  virtual BOOL OpenInVectorEditorTab(IUnknown* /*document*/) { return FALSE; }
};

// The registered shell, or null.
IKluEditorShell* EditorShell();
// Registers the shell (null removes it).
void SetEditorShell(IKluEditorShell* shell);
// The document handed over to the registered shell's vector editor tab, which takes the
// reference the caller added for it; 1 on success, 0 when no shell is registered, the object is
// no page document or no editor could be had (the reference then stays the caller's).
int OpenVectorDocument(IUnknown* document);
