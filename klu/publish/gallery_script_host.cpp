// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/gallery_script_host.h"

#include "klu/publish/html/html_progress_dlg.h"
#include "klu/publish/html/script_engine.h"

struct GalleryScriptHost::State {
  CHTMLEngine engine;
  CHtmlProgressDlg progress;
  SAlbum album;
};

GalleryScriptHost::GalleryScriptHost() : m_state(std::make_unique<State>()) {}

GalleryScriptHost::~GalleryScriptHost() {
  if (m_state->progress.m_hWnd != nullptr) m_state->progress.DestroyWindow();
}

BOOL GalleryScriptHost::LoadTemplate(const std::wstring& templateFolder) {
  return m_state->engine.LoadTemplate(templateFolder, &m_state->progress);
}

UINT GalleryScriptHost::ScriptCodePage() const { return m_state->engine.GetScriptCodePage(); }

std::wstring GalleryScriptHost::Generate(const std::vector<std::wstring>& chosenPaths, const std::wstring& settingsText,
                                         const std::wstring& outputFolder, UINT outputCodePage, HWND owner,
                                         BOOL showLog, const std::wstring& gpsLink) {
  return m_state->engine.GenerateAlbum(chosenPaths, settingsText, outputFolder, outputCodePage, owner, showLog,
                                       m_state->album, gpsLink);
}
