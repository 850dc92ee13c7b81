// SPDX-License-Identifier: GPL-3.0-or-later
// The checks and the clean-up of a site's publishing pass: whether a gallery's stored sources
// and output still match the files, the server rules its template declared, and the removal
// of what no gallery produced any more from the site's output folder. Progress and texts go to
// the publishing page's progress display; after every file its waiting messages are let
// through and its Stop button is asked.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "klu/net/sync_engine.h"
#include "klu/publish/html/html_progress_sink.h"

struct SSpecialFile;

struct SitePassSink {
  // Status line, step progress and log; may be null.
  CVirtHtmlProgressDlg* progress = nullptr;
  // Lets waiting messages through; true once Stop was pressed.
  std::function<bool()> stopped;
};

enum class SiteCheck { kMatches, kDiffers, kStopped };

// The stored sources name the state file itself and exactly these entries with their current
// checksums (paths and checksums compared without regard to letter case).
SiteCheck CheckSiteSourceFiles(const std::wstring& stateFile, const std::vector<std::wstring>& sources,
                               const SitePassSink& sink);
// The stored output was made with this settings version and every stored file is still there
// with its checksum; fills the stored paths and the stored server rules. A rule without its
// file mask makes the output count as changed, so that a damaged count cannot hold the pass.
SiteCheck CheckSiteGeneratedFiles(const std::wstring& stateFile, const std::wstring& configVer,
                                  std::vector<std::wstring>& generated, std::list<SSpecialFile>& rules,
                                  const SitePassSink& sink);

// Appends the gallery's rules to the server's, each folder mask behind the gallery's relative
// path (ending in '/') without one trailing '/'.
void AddSpecialFileRules(const std::wstring& relativePath, const std::list<SSpecialFile>& rules,
                         std::vector<SSyncRule>& serverRules);

// Removes from the output folder (ending in '/') everything the keep list does not name (an
// entry with or without one trailing '/', letter case aside), entering the folders it names.
// Links are removed as links and never followed; nothing outside the folder is touched.
// False when Stop ended it.
bool DeleteStaleFiles(const std::wstring& outputRoot, const std::vector<std::wstring>& keep, const SitePassSink& sink);
