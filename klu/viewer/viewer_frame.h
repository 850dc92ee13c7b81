// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer module window as the shell needs it until the viewer is built: it records the
// paths it is started on and keeps the file it shows. Built in its full-screen form it is a
// top-level window of its own, made with new, that deletes itself once its window is gone.
#pragma once

#include <functional>
#include <string>

#include "klu/utils/recording_window.h"
#include "klu/viewer/viewer_folder_walk.h"

class CKluBrowser;

class CKluViewer : public CRecordingWindow {
 public:
  CKluViewer();
  ~CKluViewer() override;

  // Starts on the path; nonzero on success.
  BOOL StartOnPath(const wchar_t* path, BOOL /*reuse*/) {
    Record(path);
    m_strCurrentFile = path != nullptr ? path : L"";
    return TRUE;
  }
  // The file shown; empty when none.
  const std::wstring& GetCurrentFile() const { return m_strCurrentFile; }
  // The viewer of the second-monitor window.
  BOOL IsSecondMonitorViewer() const { return m_bSecondMonitor; }
  void SetSecondMonitorViewer(BOOL second) { m_bSecondMonitor = second; }

  // The full-screen form: starts on the browser's current items (the flags are the viewer's
  // choice of what to show), or on one file; FALSE when the window cannot be made (the caller
  // then deletes the viewer). `closed` runs when the window is gone, just before the viewer
  // deletes itself.
  BOOL StartFullScreen(CKluBrowser* browser, BOOL first, BOOL second, std::function<void()> closed);
  BOOL StartFullScreenOnFile(const wchar_t* path, BOOL slideShow, std::function<void()> closed);
  // Closes the full-screen window, as the viewer does when the user leaves it; the viewer is
  // deleted with it.
  void CloseFullScreen();
  BOOL IsSlideShow() const { return m_bSlideShow; }

  // The walk that lists the images of a folder for the viewer; its progress window reads the
  // count of images listed so far and asks it to stop.
  CViewerFolderWalk listWalk;
  int GetListedCount() const { return listWalk.GetListedCount(); }
  void CancelListing() { listWalk.CancelListing(); }

 protected:
  void PostNcDestroy() override;

 private:
  BOOL CreateFullScreen(std::function<void()> closed);

  std::wstring m_strCurrentFile;
  BOOL m_bSecondMonitor = FALSE;
  BOOL m_bSlideShow = FALSE;
  BOOL m_bFullScreen = FALSE;
  std::function<void()> m_closed;
};
