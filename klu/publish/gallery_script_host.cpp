// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/gallery_script_host.h"

#include "klu/publish/html/html_progress_dlg.h"
#include "klu/publish/html/script_engine.h"

// Forwards a gallery run to the script engine and keeps in one heap object what outlives a single
// run: the engine, its progress window and the album record. A template has to be loaded before a
// run, and the load also settles where the runs report. Generate hands the stored album to the
// engine as it stands, while GenerateGallery first resets the engine's records and points the
// album at one gallery.
struct GalleryScriptHost::State {
  CHTMLEngine engine;
  CHtmlProgressDlg progress;
  SAlbum album;
};

GalleryScriptHost::GalleryScriptHost() : m_state(std::make_unique<State>()) {}

GalleryScriptHost::~GalleryScriptHost() {
  // The window is destroyed here, while the engine and the other members of State still exist; a
  // null handle means there is none to destroy.
  if (m_state->progress.m_hWnd != nullptr) m_state->progress.DestroyWindow();
}

BOOL GalleryScriptHost::LoadTemplate(const std::wstring& templateFolder) {
  return LoadTemplate(templateFolder, &m_state->progress);
}

BOOL GalleryScriptHost::LoadTemplate(const std::wstring& templateFolder, CVirtHtmlProgressDlg* sink) {
  return m_state->engine.LoadTemplate(templateFolder, sink);
}

std::wstring GalleryScriptHost::TemplateFolder() const { return m_state->engine.GetTemplateFolder(); }

UINT GalleryScriptHost::ScriptCodePage() const { return m_state->engine.GetScriptCodePage(); }

std::wstring GalleryScriptHost::Generate(const std::vector<std::wstring>& chosenPaths, const std::wstring& settingsText,
                                         const std::wstring& outputFolder, UINT outputCodePage, HWND owner,
                                         BOOL showLog, const std::wstring& gpsLink) {
  return m_state->engine.GenerateAlbum(chosenPaths, settingsText, outputFolder, outputCodePage, owner, showLog,
                                       m_state->album, gpsLink);
}

std::wstring GalleryScriptHost::GenerateGallery(const std::wstring& relativePath, const std::vector<std::wstring>& sources,
                                                const std::wstring& settingsText, const std::wstring& outputFolder,
                                                UINT outputCodePage, HWND owner, BOOL showLog,
                                                const std::wstring& gpsLink) {
  // The list is cut to one entry and the rules are emptied before the run, so a second gallery
  // does not start with the files or rules of the first.
  m_state->engine.GetOutputList().assign(1, outputFolder);
  m_state->engine.ClearSpecialFiles();
  m_state->album.currentRelativePath = relativePath;
  MarkCurrentGallery(m_state->album, nullptr);
  return Generate(sources, settingsText, outputFolder, outputCodePage, owner, showLog, gpsLink);
}

const std::vector<std::wstring>& GalleryScriptHost::OutputList() const { return m_state->engine.GetOutputList(); }

const std::list<SSpecialFile>& GalleryScriptHost::SpecialFiles() const { return m_state->engine.GetSpecialFiles(); }

void GalleryScriptHost::Cancel() { m_state->engine.Cancel(); }

BOOL GalleryScriptHost::IsCancelled() const { return m_state->engine.IsCancelled(); }
