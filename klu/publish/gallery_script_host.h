// SPDX-License-Identifier: GPL-3.0-or-later
// What the gallery wizard's pages share of a gallery run: the script host with its progress
// window and the album description every run is given. It keeps the script engine's own
// records out of the wizard's header, whose site records have their own gallery tree.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win/types.h"

class GalleryScriptHost {
 public:
  GalleryScriptHost();
  ~GalleryScriptHost();
  GalleryScriptHost(const GalleryScriptHost&) = delete;
  GalleryScriptHost& operator=(const GalleryScriptHost&) = delete;

  // Loads the template's working copy into the script host; FALSE when it does not load (the
  // host has shown why).
  BOOL LoadTemplate(const std::wstring& templateFolder);
  // The code page the loaded template declares; 0 for none.
  UINT ScriptCodePage() const;
  // Runs the loaded template over the photos into the folder (ending in '/'); the path of the
  // main page, or an empty text.
  std::wstring Generate(const std::vector<std::wstring>& chosenPaths, const std::wstring& settingsText,
                        const std::wstring& outputFolder, UINT outputCodePage, HWND owner, BOOL showLog,
                        const std::wstring& gpsLink);

 private:
  struct State;
  std::unique_ptr<State> m_state;
};
