// SPDX-License-Identifier: GPL-3.0-or-later
// A site's publishing pass before the upload: every gallery of the site generated again only
// when its stored sources or output no longer match the files (its template moved to where a
// later version keeps it when the user agrees), with the site's stored settings; the list of
// local files that make up the site and the server rules its templates declared; the removal
// of what no gallery produced any more; and the check of the published names.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "klu/publish/gallery_script_host.h"
#include "klu/publish/html_site_data.h"
#include "klu/publish/site_regeneration.h"

// What the pass asks the user over its page; the page's own boxes unless set otherwise.
struct SitePassQuestions {
  // A message box: the button chosen.
  std::function<int(const std::wstring& text, UINT type)> messageBox;
  // The notice that a published name is not web-safe: true when the user goes on.
  std::function<bool(const std::wstring& name)> goOnWithName;
};
// The message boxes and the bad-name notice over the window.
SitePassQuestions PageQuestions(HWND owner);

struct SitePass {
  // The galleries, the root first.
  std::vector<SHtmlPublishSitePublishItem> galleries;
  // The site's output folder, ending in '/'.
  std::wstring outputRoot;
  // The wizard's script host, reporting to the sink's progress display.
  GalleryScriptHost* host = nullptr;
  SitePassSink sink;
  SitePassQuestions questions;
  // What the pass found: the local files of the site, the server rules, and whether the last
  // template loaded declares a code page.
  std::vector<std::wstring> keep;
  std::vector<SSyncRule> serverRules;
  int templateDeclaresCodePage = 0;
};

enum class SitePassEnd { kCompleted, kFailed, kStopped };

// The galleries brought up to date one by one, then the clean-up of the output folder, which
// runs only when every gallery is current and nothing was stopped; the browser does not rescan
// a gallery's output while the pass runs.
SitePassEnd RunSitePass(SitePass& pass);
// False when a name of the keep list is not web-safe and the user does not go on, or when
// Stop ended the check.
bool CheckSiteFileNames(const std::vector<std::wstring>& keep, const SitePassSink& sink,
                        const SitePassQuestions& questions);

