// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publish_wizards.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kba/folder_items.h"
#include "kba/registry.h"
#include "klu/browser/task_wizard_launch.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/publish/html/publish_file_utils.h"
#include "klu/publish/site_pass.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/message_pump.h"
#include "platform/ui/dialog.h"
#include "platform/win/text.h"

namespace {

// Runs the HTML gallery sheet in one of three modes and installs the runner that opens the print
// publisher for a browser command. The constructor adds the pages of the mode and reserves a
// preview folder; the caller of a site mode then fills m_site and the lists, and DoModal records
// them before it shows the sheet or gives a preset answer. While a site is published, the page
// calls back into BringSiteUpToDate, which leaves the file list that AcceptSiteNames checks
// afterwards. The destructor clears the temporary paths.
constexpr UINT kCaptionText = 100, kSiteTitleText = 30711;
constexpr UINT kPublishCommandId = 10073;
constexpr int kHeaderIcon = 112;
constexpr wchar_t kSkipValue[] = L"bSkipImageSelectPage";

// The preview's folder inside a private folder of the temporary folder, so that deleting and
// making it again cannot meet somebody else's file of that name.
constexpr char kTempPattern[] = "KPLXXXXXX";
constexpr wchar_t kPreviewFolder[] = L"gallery/";

// An unset and an empty TMPDIR both lead to /tmp. ReserveTempName puts the slash after the result
// itself.
std::string TempFolder() {
  const char* folder = ::getenv("TMPDIR");
  return folder != nullptr && folder[0] != 0 ? folder : "/tmp";
}

// lstat looks at a link itself, so a link whose target is gone still counts as existing.
bool Exists(const std::wstring& path) {
  struct stat info {};
  return ::lstat(kp::WideToUtf8(path).c_str(), &info) == 0;
}

std::wstring ReplaceAll(std::wstring text, const std::wstring& from, const std::wstring& to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not replaced again.
  for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The static is made on first use and shared by all runs. LastRequest hands out a reference to it,
// so the next DoModal changes what a caller still holds; LastHtmlRun works the same way.
PublishWizardRequest& LastHtmlPublish() {
  static PublishWizardRequest request;
  return request;
}

CHtmlPublishWizard::Run& LastHtmlRun() {
  static CHtmlPublishWizard::Run run;
  return run;
}

std::function<INT_PTR()>& HtmlAnswer() {
  // Starts empty, which DoModal takes as the order to show the sheet.
  static std::function<INT_PTR()> answer;
  return answer;
}

// Copies the values out of the tree, so the recorded run stays readable after the caller has freed
// the galleries.
void Flatten(const SGallery& gallery, std::vector<CHtmlPublishWizard::Run::Gallery>& out) {
  out.push_back({gallery.relativePath, gallery.selected});
  for (const std::unique_ptr<SGallery>& sub : gallery.subGalleries) Flatten(*sub, out);
}

// Searches depth first and stops at the first match. Marks already set on other galleries stay,
// since nothing here clears them.
bool MarkIn(SGallery& gallery, const std::wstring& relativePath) {
  if (gallery.relativePath == relativePath) {
    gallery.selected = 1;
    return true;
  }
  for (const std::unique_ptr<SGallery>& sub : gallery.subGalleries) {
    if (MarkIn(*sub, relativePath)) return true;
  }
  return false;
}

// The publish page as the pass's display: its status line, bars and log; its waiting messages
// are let through after every file so that it repaints and its Stop button works.
SitePassSink PageSink(CHtmlPublishSitePublish& page) {
  // The callbacks hold the page by reference, so the sink must not be used after the page is gone.
  SitePassSink sink;
  sink.progress = &page;
  sink.stopped = [&page] {
    // A click on Stop is just a queued message until it is pumped; asking the page first would
    // report the state before the click.
    PumpMessages();
    return page.StopPressed();
  };
  sink.overall = [&page](int position, int count) { page.ShowOverall(position, count); };
  return sink;
}

// The browser's page-publishing commands run the print publisher on the browser's folder, with
// the publication type of the command; the runner is installed when the program starts.
const bool kPublishRunnerInstalled = [] {
  SetTaskWizardRunner(kPublishCommandId, [](const TaskWizardLaunch& launch) {
    // The browser's window is already a framework window, which a second object cannot attach.
    CWnd* owner = launch.parent != nullptr ? CWnd::FromHandle(launch.parent) : nullptr;
    CPublishWizard wizard(owner, 0, launch.registryKey.c_str(),
                          static_cast<int>(launch.flags), launch.context, launch.folderHandle, nullptr,
                          launch.publishType);
    return wizard.DoModal();
  });
  return true;
}();

}  // namespace

void MarkSelectedGallery(SHtmlPublishSite& site) {
  MarkIn(site.galleries, site.relativePath);
  // Taken from the path alone, not from the search, so it is set even when the tree has no gallery
  // of that path.
  site.isRoot = site.relativePath.empty() ? 1 : 0;
}

std::wstring UpgradeTemplatePath(const std::wstring& stored) {
  // The steps must run from the oldest name upwards: an 8 becomes 9, then 10, then 11. In the
  // opposite order an 8 would stop at 9.
  std::wstring path = ReplaceAll(stored, L"Lumiva 8", L"Lumiva 9");
  path = ReplaceAll(path, L"Lumiva 9", L"Lumiva 10");
  path = ReplaceAll(path, L"Lumiva 10", L"Lumiva 11");
  return Exists(path) ? path : std::wstring();
}

CHtmlPublishWizard::CHtmlPublishWizard(CWnd* parent, UINT startPage, const wchar_t* registryKey, int flags,
                                       tagKdaContext* context, IUnknown* folder, int siteSettings, int sitePublish)
    : CExtWizard(kCaptionText, parent, startPage, registryKey, static_cast<UINT>(flags)),
      m_request(MakePublishWizardRequest(parent, registryKey, flags, context, folder, nullptr, 0)),
      m_siteSettings(siteSettings),
      m_sitePublish(sitePublish) {
  m_pContext = context;
  // m_pSourceFolder is a plain pointer; the reference that keeps the folder alive belongs to
  // m_callerFolder, so the folder is marked as not owned.
  m_bFolderOwned = FALSE;
  if (folder != nullptr && folder->QueryInterface(IID_IKdaFolder, m_callerFolder.PutVoid()) == S_OK) {
    m_pSourceFolder = m_callerFolder.Get();
  }
  // Must be read before AddModePages, which turns it off when a site's settings are configured, as
  // that mode has no image page.
  m_bSkipImagePage = KbaLoadRegBOOLW(kHtmlPublishKey, kSkipValue, FALSE, 0);
  AddModePages();
  ReserveTempName();
}

CHtmlPublishWizard::~CHtmlPublishWizard() {
  // The order matters: rmdir removes an empty folder only, so the preview folder inside has to go
  // first.
  DeleteTempPaths();
  if (!m_tempParent.empty()) ::rmdir(kp::WideToUtf8(m_tempParent).c_str());
}

void CHtmlPublishWizard::AddModePages() {
  m_imagePage.SetWizard(this);
  m_templatePage.SetWizard(this);
  m_settingsPage.SetWizard(this);
  m_finishPage.SetWizard(this);
  m_siteConfigPage.SetWizard(this);
  m_sitePublishPage.SetWizard(this);
  if (m_sitePublish) {
    // The lambdas keep this wizard's pointer; the page is a member of the wizard, so it cannot
    // outlive it.
    m_sitePublishPage.SetRegenerationPass([this](CHtmlPublishSitePublish& page) { return BringSiteUpToDate(page); });
    m_sitePublishPage.SetNameCheck([this](CHtmlPublishSitePublish& page) { return AcceptSiteNames(page); });
    AddPage(&m_sitePublishPage);
  } else if (m_siteSettings) {
    m_bSkipImagePage = FALSE;
    AddPage(&m_templatePage);
    AddPage(&m_settingsPage);
    AddPage(&m_siteConfigPage);
  } else {
    AddPage(&m_imagePage);
    AddPage(&m_templatePage);
    AddPage(&m_settingsPage);
    AddPage(&m_finishPage);
  }
}

bool CHtmlPublishWizard::BringSiteUpToDate(CHtmlPublishSitePublish& page) {
  SitePass pass;
  pass.galleries = m_siteGalleries;
  pass.outputRoot = m_site.outputFolder;
  pass.host = &m_scriptHost;
  pass.sink = PageSink(page);
  pass.questions = PageQuestions(page.m_hWnd);
  const SitePassEnd end = RunSitePass(pass);
  // The results are taken over before the outcome is looked at, so a stopped pass also replaces
  // m_siteKeep and hands over the rules it gathered.
  m_templateDeclaresCodePage = pass.templateDeclaresCodePage;
  m_siteKeep = std::move(pass.keep);
  page.m_rules.insert(page.m_rules.end(), pass.serverRules.begin(), pass.serverRules.end());
  return end == SitePassEnd::kCompleted;
}

bool CHtmlPublishWizard::AcceptSiteNames(CHtmlPublishSitePublish& page) {
  return CheckSiteFileNames(m_siteKeep, PageSink(page), PageQuestions(page.m_hWnd));
}

void CHtmlPublishWizard::ReserveTempName() {
  std::string pattern = TempFolder() + "/" + kTempPattern;
  // mkdtemp makes the folder and writes its final name into the pattern, which is why the string
  // must be writable. On failure the reserved name stays empty and there is nothing to delete.
  if (::mkdtemp(pattern.data()) == nullptr) return;
  m_tempParent = kp::Utf8ToWide(pattern);
  m_reservedTempName = m_tempParent + L"/" + kPreviewFolder;
  m_tempPaths.push_back(m_reservedTempName);
}

void CHtmlPublishWizard::DeleteTempPaths() {
  while (!m_tempPaths.empty()) {
    const std::wstring path = m_tempPaths.front();
    // The entry leaves the list before anything is deleted, so a path that cannot be removed is
    // not tried again and the loop ends.
    m_tempPaths.pop_front();
    struct stat info {};
    const std::string name = kp::WideToUtf8(path);
    if (::lstat(name.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      DeleteFolderTree(path);
    } else {
      ::unlink(name.c_str());
    }
  }
}

BOOL CHtmlPublishWizard::OnInitDialog() {
  CExtWizard::OnInitDialog();
  SetHeaderState(kHeaderIcon);
  const wchar_t* title = CCommandTable::GetName(kHtmlPublishCommand);
  if (title != nullptr && title[0] != 0) SetWindowText(title);
  if (GetLeftBanner().m_hWnd != nullptr) GetLeftBanner().ShowWindow(SW_HIDE);
  if (GetRightBanner().m_hWnd != nullptr) GetRightBanner().ShowWindow(SW_HIDE);
  // Comes after the command's name has been set, so in the site modes this title replaces it.
  if (m_siteSettings || m_sitePublish) SetWindowText(LoadText(kSiteTitleText).c_str());
  // The publish page, the sheet's only one, was activated before the header existed.
  if (m_sitePublish) m_sitePublishPage.OnSetActive();
  // Runs the image page's Next step without the user. If the page refuses with -1, the sheet stays
  // on it so that the user can choose the images.
  if (m_bSkipImagePage && m_imagePage.OnWizardNext() != -1) SetActivePage(&m_templatePage);
  return TRUE;
}

INT_PTR CHtmlPublishWizard::DoModal() {
  // Recorded at the start of the run and not in the constructor, because the caller fills m_site
  // and the lists in between.
  LastHtmlPublish() = m_request;
  Run run;
  run.request = m_request;
  run.siteSettings = m_siteSettings;
  run.sitePublish = m_sitePublish;
  run.siteMode = m_site.siteMode;
  run.root = m_site.root;
  run.outputFolder = m_site.outputFolder;
  run.relativePath = m_site.relativePath;
  run.isRoot = m_site.isRoot;
  Flatten(m_site.galleries, run.galleries);
  run.siteSettingsPath = m_siteSettingsPath;
  run.albumSettingsPath = m_albumSettingsPath;
  run.chosenPaths = m_chosenPaths;
  run.siteGalleries = m_siteGalleries;
  LastHtmlRun() = std::move(run);
  // The records are complete by now, so the answering function can already read LastRequest and
  // LastRun.
  if (HtmlAnswer()) return HtmlAnswer()();
  return CExtWizard::DoModal();
}

const PublishWizardRequest& CHtmlPublishWizard::LastRequest() { return LastHtmlPublish(); }

const CHtmlPublishWizard::Run& CHtmlPublishWizard::LastRun() { return LastHtmlRun(); }

void CHtmlPublishWizard::AnswerWith(std::function<INT_PTR()> answer) { HtmlAnswer() = std::move(answer); }
