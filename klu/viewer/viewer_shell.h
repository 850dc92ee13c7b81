// SPDX-License-Identifier: GPL-3.0-or-later
// What the viewer asks of the main window: handing the shown file to the editor or the browser,
// printing it, starting a full-screen slide show on it, the main window's own full screen and
// closing a hosted viewer's tab. The viewer library cannot reach the shell, which links it, so
// the shell registers its form here at start and removes it when it goes; without one these
// commands do nothing.
#pragma once

#include "platform/win/types.h"

class IKluViewerShell {
 public:
  virtual ~IKluViewerShell() = default;
  // `viewer` is the hosted frame whose tab closes before the file opens, or null to close
  // nothing (the caller then closes its own window).
  virtual void OpenInEditor(HWND viewer, const wchar_t* path) = 0;
  virtual void ShowInBrowser(HWND viewer, const wchar_t* path) = 0;
  // Whether the editor or the vector editor can open the file.
  virtual BOOL CanEditFile(const wchar_t* path) = 0;
  // Opens the file in the editor that can open it and sends that window its print command.
  virtual void PrintFile(const wchar_t* path) = 0;
  // Replaces the main window's slide-show window with a new one on the file; with
  // `showSettings` it first runs the settings sheet.
  virtual void StartSlideShow(const wchar_t* path, BOOL showSettings) = 0;
  // The main window's full screen of a hosted module on or off.
  virtual void ToggleFullScreen() = 0;
  // Closes the tab whose panel holds the hosted viewer.
  virtual void CloseViewerTab(HWND viewer) = 0;
};

// The registered shell, or null.
IKluViewerShell* ViewerShell();
// Registers the shell (null removes it).
void SetViewerShell(IKluViewerShell* shell);
