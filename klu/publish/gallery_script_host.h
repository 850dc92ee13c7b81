// SPDX-License-Identifier: GPL-3.0-or-later
// What the gallery wizard's pages share of a gallery run: the script host with its progress
// window and the album description every run is given. It keeps the script engine's own
// records out of the wizard's header, whose site records have their own gallery tree.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/types.h"

class CVirtHtmlProgressDlg;
struct SSpecialFile;

class GalleryScriptHost {
 public:
  GalleryScriptHost();
  ~GalleryScriptHost();
  GalleryScriptHost(const GalleryScriptHost&) = delete;
  GalleryScriptHost& operator=(const GalleryScriptHost&) = delete;

  // Loads the template's working copy into the script host; FALSE when it does not load (the
  // host has shown why).
  BOOL LoadTemplate(const std::wstring& templateFolder);
  // The same with the runs reporting to the sink (a publishing page) instead of the host's
  // progress window.
  BOOL LoadTemplate(const std::wstring& templateFolder, CVirtHtmlProgressDlg* sink);
  // The working copy of the loaded template, ending in '/'; empty before a load.
  std::wstring TemplateFolder() const;
  // The code page the loaded template declares; 0 for none.
  UINT ScriptCodePage() const;
  // Runs the loaded template over the photos into the folder (ending in '/'); the path of the
  // main page, or an empty text.
  std::wstring Generate(const std::vector<std::wstring>& chosenPaths, const std::wstring& settingsText,
                        const std::wstring& outputFolder, UINT outputCodePage, HWND owner, BOOL showLog,
                        const std::wstring& gpsLink);
  // A gallery of a site: the run's output list starts with the output folder and its rules
  // empty, and the album's current gallery is the one of the relative path.
  std::wstring GenerateGallery(const std::wstring& relativePath, const std::vector<std::wstring>& sources,
                               const std::wstring& settingsText, const std::wstring& outputFolder,
                               UINT outputCodePage, HWND owner, BOOL showLog, const std::wstring& gpsLink);
  // What the last run wrote and the server rules it declared.
  const std::vector<std::wstring>& OutputList() const;
  const std::list<SSpecialFile>& SpecialFiles() const;
  void Cancel();
  BOOL IsCancelled() const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};
