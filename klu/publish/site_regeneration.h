// SPDX-License-Identifier: GPL-3.0-or-later
// The checks and the clean-up of a site's publishing pass: whether a gallery's stored sources
// and output still match the files, the server rules its template declared, what a generation
// leaves in the state file, and the removal of what no gallery produced any more from the
// site's output folder. Progress and texts go to the publishing page's progress display; after
// every file its waiting messages are let through and its Stop button is asked.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "klu/net/sync_engine.h"
#include "klu/publish/html/html_progress_sink.h"

struct SSpecialFile;

struct SitePassSink {
  // Status line, step progress and log; may be null. The generations report to it too.
  CVirtHtmlProgressDlg* progress = nullptr;
  // Lets waiting messages through; true once Stop was pressed.
  std::function<bool()> stopped;
  // The overall bar: the gallery at work of the count; may be empty.
  std::function<void(int position, int count)> overall;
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

// The stored output as the check above finds it: true when it matches, with its paths added
// to the keep list and its rules, behind the gallery's relative path, to the server's.
SiteCheck KeepCurrentSiteOutput(const std::wstring& stateFile, const std::wstring& configVer,
                                const std::wstring& relativePath, std::vector<std::wstring>& keep,
                                std::vector<SSyncRule>& serverRules, const SitePassSink& sink);
// A generation's record: the sources and the output with its rules written to the state file,
// and both added to the keep list and the server's rules; false when Stop ended the writing.
bool RecordSiteGeneration(const std::wstring& stateFile, const std::wstring& configVer,
                          const std::vector<std::wstring>& sources, const std::vector<std::wstring>& output,
                          const std::list<SSpecialFile>& rules, const std::wstring& relativePath,
                          std::vector<std::wstring>& keep, std::vector<SSyncRule>& serverRules,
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
