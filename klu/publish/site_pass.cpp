// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/site_pass.h"

#include <wchar.h>

#include "kba/album.h"
#include "klu/browser/safe_file_names.h"
#include "klu/browser/web/bad_name_dialogs.h"
#include "klu/publish/html/html_template.h"
#include "klu/publish/publish_wizards.h"
#include "klu/publish/site_state_file.h"
#include "klu/publish/template_settings/controls_xml.h"
#include "klu/publish/template_settings/template_variables.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"

namespace {

// Brings a site's galleries up to date one after another and then removes output that no gallery
// accounts for. RunSitePass marks the output folders, and RunGalleries hands each gallery to
// BringUpToDate, which regenerates it unless both its sources and its output match the recorded
// state. Along the way pass.keep and pass.serverRules are handed to the state file functions, and
// the clean-up relies on the finished keep list. A failure or stop ends the run at that gallery
// and skips the clean-up. CheckSiteFileNames works separately, on a list of kept paths.
constexpr UINT kPassEndText = 30721, kPreparingFailedText = 30727, kTemplateGoneText = 30730,
               kTemplateMovedText = 30731;
constexpr wchar_t kAttributesSection[] = L"Attributes";
constexpr wchar_t kRescanKey[] = L"DisabledRescan";
constexpr UINT kSiteCodePage = 65001;

// The sink's callbacks are optional; without this one the pass can still be stopped through the
// host's IsCancelled.
bool Stopped(const SitePassSink& sink) { return sink.stopped && sink.stopped(); }

void Status(const SitePassSink& sink, const std::wstring& text) {
  if (sink.progress) sink.progress->SetStatus(text.c_str());
}

void ClearStep(const SitePassSink& sink) {
  if (sink.progress) sink.progress->SetProgress(0);
}

// The browser leaves every gallery's output alone while the pass runs (a null value lets it
// rescan again).
void MarkRescan(const std::vector<SHtmlPublishSitePublishItem>& galleries, const wchar_t* value) {
  for (const SHtmlPublishSitePublishItem& gallery : galleries) {
    KdaAlbumSetAttrW(WithoutTrailingSlash(gallery.outputFolder).c_str(), kAttributesSection, kRescanKey, value);
  }
}

int Ask(const SitePass& pass, const std::wstring& text, UINT type) {
  // With no callback the answer is IDNO, so a moved template counts as refused and its gallery
  // fails.
  return pass.questions.messageBox ? pass.questions.messageBox(text, type) : IDNO;
}

// The gallery's template as its settings name it, moved to where a later version keeps it
// when the user agrees; empty when it is gone or the user refuses.
std::wstring GalleryTemplate(const SitePass& pass, const std::wstring& settingsFile) {
  const std::wstring stored = ReadSiteValue(settingsFile, kSiteSection, L"TemplatePath", L"");
  const std::wstring found = UpgradeTemplatePath(stored);
  if (found.empty()) {
    Ask(pass, LoadTextFilled(kTemplateGoneText, {stored}), MB_OK | MB_ICONERROR);
    return std::wstring();
  }
  // Paths that differ only in case count as the same, so they raise no question and the stored
  // text stays as it is.
  if (wcscasecmp(found.c_str(), stored.c_str()) != 0) {
    if (Ask(pass, LoadTextFilled(kTemplateMovedText, {stored, found}), MB_YESNO | MB_ICONERROR) != IDYES) {
      return std::wstring();
    }
    WriteSiteValue(settingsFile, kSiteSection, L"TemplatePath", found.c_str());
  }
  return found;
}

enum class GalleryEnd { kDone, kFailed, kStopped };

// Generates the gallery from its template's working copy with the site's stored settings and
// records what it made.
GalleryEnd Regenerate(SitePass& pass, const SHtmlPublishSitePublishItem& gallery, const std::wstring& templatePath,
                      const std::wstring& configVer, const std::vector<std::wstring>& sources) {
  const std::wstring& settingsFile = gallery.effectiveSettingsFile;
  // A missing OutEncoding reads as empty text, which wcstol turns into code page 0.
  const UINT codePage =
      static_cast<UINT>(wcstol(ReadSiteValue(settingsFile, kSiteSection, L"OutEncoding", L"").c_str(), nullptr, 10));
  CHtmlTemplate templ(templatePath, 0);
  const std::wstring working = templ.Extract(std::wstring());
  if (working.empty()) {
    Ask(pass, LoadTextFilled(kPreparingFailedText, {templatePath}), MB_OK | MB_ICONERROR);
    return GalleryEnd::kFailed;
  }
  GalleryScriptHost& host = *pass.host;
  // The flag changes only after a successful load, and a later gallery's load overwrites it, so it
  // describes the template loaded last.
  if (host.LoadTemplate(working, pass.sink.progress)) pass.templateDeclaresCodePage = host.ScriptCodePage() != 0;
  CVariables variables;
  // The store is set first, so that the controls are loaded into variables already tied to the
  // site's settings. The file name is appended without a separator, so the working folder must end
  // in one.
  variables.SetStore(settingsFile, kSitePublishSettingsSection, kSiteCodePage);
  LoadControlsXml(nullptr, working + L"controls.xml", nullptr, 1.0, 1.0, variables, std::wstring());
  Status(pass.sink, L"");
  ClearStep(pass.sink);
  const HWND owner = pass.sink.progress ? pass.sink.progress->GetWindow() : nullptr;
  // The high bit of GetKeyState means the key is down, so holding the left Shift key at this
  // moment passes true.
  const std::wstring mainPage = host.GenerateGallery(
      gallery.relativePath, gallery.items, variables.GetScriptText(), gallery.outputFolder, codePage, owner,
      (::GetKeyState(VK_LSHIFT) & 0x8000) != 0, variables.GetValue(kGpsLinkVariable));
  Status(pass.sink, L"");
  ClearStep(pass.sink);
  // Leaving here keeps a failed generation from being recorded as the gallery's state.
  if (mainPage.empty()) return GalleryEnd::kFailed;
  return RecordSiteGeneration(gallery.ownSettingsFile, configVer, sources, host.OutputList(), host.SpecialFiles(),
                              gallery.relativePath, pass.keep, pass.serverRules, pass.sink)
             ? GalleryEnd::kDone
             : GalleryEnd::kStopped;
}

// One gallery: kept as it stands when its sources and output match its state file, else made
// again.
GalleryEnd BringUpToDate(SitePass& pass, const SHtmlPublishSitePublishItem& gallery) {
  // Settings are read from the effective file, while the state checks and the record use the
  // gallery's own file; the two must not be swapped.
  const std::wstring& settingsFile = gallery.effectiveSettingsFile;
  const std::wstring configVer = ReadSiteValue(settingsFile, kSiteSection, L"ConfigVer", kSiteConfigVerMissing);
  const std::wstring templatePath = GalleryTemplate(pass, settingsFile);
  if (templatePath.empty()) return GalleryEnd::kFailed;
  // Template entries come first, then the gallery's items. The same list is checked here and
  // recorded by Regenerate, so both sides of a later comparison are built alike.
  std::vector<std::wstring> sources = TemplateSourceEntries(templatePath);
  sources.insert(sources.end(), gallery.items.begin(), gallery.items.end());
  const SiteCheck sourceCheck = CheckSiteSourceFiles(gallery.ownSettingsFile, sources, pass.sink);
  if (sourceCheck == SiteCheck::kStopped) return GalleryEnd::kStopped;
  if (sourceCheck == SiteCheck::kMatches) {
    // Output is checked only once the sources match. The call gets the keep list as well, since
    // the files of an unchanged gallery must survive the clean-up too.
    const SiteCheck outputCheck = KeepCurrentSiteOutput(gallery.ownSettingsFile, configVer, gallery.relativePath,
                                                        pass.keep, pass.serverRules, pass.sink);
    if (outputCheck == SiteCheck::kStopped) return GalleryEnd::kStopped;
    if (outputCheck == SiteCheck::kMatches) return GalleryEnd::kDone;
  }
  if (Stopped(pass.sink)) return GalleryEnd::kStopped;
  return Regenerate(pass, gallery, templatePath, configVer, sources);
}

SitePassEnd RunGalleries(SitePass& pass) {
  const int count = static_cast<int>(pass.galleries.size());
  for (int k = 0; k < count; ++k) {
    // The index is the number of galleries already finished: with three galleries the reports are
    // 0, 1 and 2 of 3.
    if (pass.sink.overall) pass.sink.overall(k, count);
    const GalleryEnd end = BringUpToDate(pass, pass.galleries[static_cast<size_t>(k)]);
    if (end == GalleryEnd::kFailed) return SitePassEnd::kFailed;
    // The host is asked even after a gallery that went well, so a cancel during the last one still
    // ends as stopped and prevents the clean-up.
    if (end == GalleryEnd::kStopped || pass.host->IsCancelled()) return SitePassEnd::kStopped;
  }
  return SitePassEnd::kCompleted;
}

// The site's files, and the album data file that marks each gallery's output while the pass
// runs: no gallery lists it, and the clean-up must not take it.
std::vector<std::wstring> KeptLocally(const SitePass& pass) {
  // Works on a copy, so the album data files protect themselves from the clean-up without entering
  // pass.keep as site files.
  std::vector<std::wstring> keep = pass.keep;
  for (const SHtmlPublishSitePublishItem& gallery : pass.galleries) {
    wchar_t file[MAX_PATH * 2] = {};
    if (KdaAlbumGetIniNameW(WithoutTrailingSlash(gallery.outputFolder).c_str(), file, MAX_PATH * 2)) {
      keep.push_back(file);
    }
  }
  return keep;
}

std::wstring WithoutOneSeparator(std::wstring path) {
  if (!path.empty() && (path.back() == L'/' || path.back() == L'\\')) path.pop_back();
  return path;
}

}  // namespace

SitePassQuestions PageQuestions(HWND owner) {
  return {[owner](const std::wstring& text, UINT type) { return AppMessageBox(owner, text.c_str(), type, nullptr); },
          [owner](const std::wstring& name) {
            CHtmlSiteBadNameDlg3 notice(CWnd::FromHandle(owner));
            notice.m_strName = name.c_str();
            return notice.DoModal() == IDYES;
          }};
}

SitePassEnd RunSitePass(SitePass& pass) {
  // Results of an earlier run with the same pass must go, or its old paths would shield stale
  // files from the clean-up.
  pass.keep.clear();
  pass.serverRules.clear();
  MarkRescan(pass.galleries, L"1");
  SitePassEnd end = RunGalleries(pass);
  Status(pass.sink, LoadText(kPassEndText));
  if (pass.sink.overall) pass.sink.overall(0, static_cast<int>(pass.galleries.size()));
  ClearStep(pass.sink);
  // The clean-up needs a completed run: after a partial one the keep list lacks the galleries not
  // reached, and their files would look stale.
  if (end == SitePassEnd::kCompleted && !DeleteStaleFiles(pass.outputRoot, KeptLocally(pass), pass.sink)) {
    end = SitePassEnd::kStopped;
  }
  // Reached after success, failure and stop alike, so the marks do not outlast the pass.
  MarkRescan(pass.galleries, nullptr);
  return end;
}

bool CheckSiteFileNames(const std::vector<std::wstring>& keep, const SitePassSink& sink,
                        const SitePassQuestions& questions) {
  for (const std::wstring& entry : keep) {
    const std::wstring path = WithoutOneSeparator(entry);
    // Only the last component is checked. An entry "site/photos/" loses its closing separator
    // first and gives "photos"; otherwise the name would be empty.
    const size_t slash = path.find_last_of(L"/\\");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    // The buffer grows with the name, four characters for each one plus eight: a name of 10 gets
    // 48.
    std::vector<wchar_t> safe(name.size() * 4 + 8, L'\0');
    // The user is asked only about a name that fails the check, and a missing callback counts as a
    // refusal.
    if (!MakeSafeFileName(name.c_str(), safe.data(), static_cast<int>(safe.size())) &&
        !(questions.goOnWithName && questions.goOnWithName(name))) {
      return false;
    }
    if (Stopped(sink)) return false;
  }
  return true;
}
