// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/disc/burn_data_cd_wizard.h"

#include <unistd.h>

#include <sys/stat.h>

#include "klu/shell/shell_helpers.h"
#include "klu/utils/burn_project.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// Holds what the wizard's two pages share and turns it into the list for the outputs. The
// browser's entries are kept by reference, while StageDiscViewer writes the viewer's files into a
// temporary folder and lists them separately in m_viewerFiles. OutputList joins both lists when
// the viewer is added, and Burn passes the result on as a job. The current directory is noted at
// the start and set again at the end.
constexpr wchar_t kWorkingPrefix[] = L"KDC", kStagingPrefix[] = L"KCD";

std::wstring CurrentDirectory() {
  wchar_t folder[MAX_PATH] = {};
  GetCurrentFolder(folder);
  return folder;
}

// Anything but a regular file, and a path that cannot be read, counts as 0.
uint64_t FileSize(const std::wstring& path) {
  struct stat status {};
  return stat(kp::WideToUtf8(path).c_str(), &status) == 0 && S_ISREG(status.st_mode)
             ? static_cast<uint64_t>(status.st_size)
             : 0;
}

// The zeroed entry keeps both texts terminated when they are cut at MAX_PATH - 1. A folder entry
// passes on its source "*" unchanged.
BurnFileEntry BurnEntry(const SCDFile& entry) {
  BurnFileEntry burn{};
  std::wcsncpy(burn.szSourcePath, entry.source, MAX_PATH - 1);
  std::wcsncpy(burn.szName, entry.name, MAX_PATH - 1);
  return burn;
}

}  // namespace

CBurnDataCDWizard::CBurnDataCDWizard(UINT captionId, const CDataDiscList& discFiles, const wchar_t* browserFolder,
                                     const wchar_t* volumeLabel, CWnd* parent, UINT firstPage, int sortOrder)
    : CPropertySheet(captionId, parent, firstPage),
      m_discFiles(discFiles),
      m_workingFolder(kWorkingPrefix),
      m_strCurrentDirectory(CurrentDirectory()),
      m_strBrowserFolder(browserFolder ? browserFolder : L""),
      m_strVolumeLabel(volumeLabel ? volumeLabel : L""),
      m_nSortOrder(sortOrder),
      m_pageViewer(*this),
      m_pageSummary(*this) {
  // The order of these calls is the order of the pages, so firstPage 0 opens the viewer's options
  // and 1 the summary.
  AddPage(&m_pageViewer);
  AddPage(&m_pageSummary);
  SetWizardMode();
}

CBurnDataCDWizard::~CBurnDataCDWizard() {
  // Runs before the temporary folders go, since they are members and are destroyed after this
  // body.
  if (!m_strCurrentDirectory.empty() && chdir(kp::WideToUtf8(m_strCurrentDirectory).c_str()) != 0) {
    // The folder went away meanwhile: the process stays where it is.
  }
}

BOOL CBurnDataCDWizard::StageDiscViewer(const DiscViewerOptions& options) {
  const WaitCursor wait;
  // Emptied first, so that a repeated call does not list the files twice and a failed one leaves
  // none listed.
  m_viewerFiles = CDataDiscList();
  auto staging = std::make_unique<CTemporaryFolder>(kStagingPrefix);
  // Without a folder made for the staging nothing is written anywhere.
  if (!staging->IsMade()) return FALSE;
  // The path is read before the move below, which leaves the local pointer null. The assignment
  // also destroys the folder of an earlier call.
  const std::wstring folder = staging->Path() + L"/";
  m_stagingFolder = std::move(staging);
  m_strStagingFolder = folder;
  WriteViewerSettings(folder, options, m_nSortOrder);
  WriteAutorun(folder);
  WriteViewerAlbumAttributes(folder);
  WriteDiscFileList(folder, m_discFiles);
  const std::wstring programs = ProgramFolderPath() + L"/";
  // Without the viewer program the cache entry names a file that does not exist.
  RunViewerCache(programs, folder);
  // AddViewerFile reads the size at once, so the entries are added only after the files are
  // written and the cache run has ended. Each folder entry comes before the files inside it.
  AddViewerFile(folder + L"autorun.inf", L"/autorun.inf");
  AddViewerFile(programs + kDiscLauncherProgram, L"/start.exe");
  AddViewerFile(kFolderEntrySource, L"/KCDViewer");
  AddViewerFile(folder + L"_@KdaAlbumData.kda", L"/KCDViewer/_@KdaAlbumData.kda");
  AddViewerFile(kFolderEntrySource, L"/KCDViewer/Program");
  AddViewerFile(folder + L"viewer.ini", L"/KCDViewer/Program/viewer.ini");
  AddViewerCache(folder + kViewerCacheFolder);
  for (const std::wstring& name : ViewerProgramFiles(programs)) AddViewerFile(programs + name, L"/KCDViewer/Program/" + name);
  return TRUE;
}

void CBurnDataCDWizard::AddViewerFile(const std::wstring& source, const std::wstring& target) {
  SCDFile entry{};
  std::wcsncpy(entry.source, source.c_str(), MAX_PATH - 1);
  std::wcsncpy(entry.name, target.c_str(), MAX_PATH - 1);
  // Compares the text, not the pointer. The size is 0 for a folder entry and for a source that
  // does not exist.
  entry.size = source == kFolderEntrySource ? 0 : FileSize(source);
  m_viewerFiles.Append(entry);
}

void CBurnDataCDWizard::AddViewerCache(const std::wstring& cacheFolder) {
  const std::wstring target = std::wstring(L"/KCDViewer/Program/") + kViewerCacheFolder;
  AddViewerFile(kFolderEntrySource, target);
  AddViewerFile(cacheFolder + L"/" + kViewerCacheFile, target + L"/" + kViewerCacheFile);
}

std::vector<SCDFile> CBurnDataCDWizard::OutputList() const {
  std::vector<SCDFile> list(m_discFiles.Entries().begin(), m_discFiles.Entries().end());
  // Decided anew at each call: switching the viewer off leaves its staged list in place and just
  // omits it here. With 10 disc entries and 50 viewer entries the result has 60 or 10.
  if (m_bAddViewer) list.insert(list.end(), m_viewerFiles.Entries().begin(), m_viewerFiles.Entries().end());
  return list;
}

BOOL CBurnDataCDWizard::Burn(BOOL saveImage) {
  BurnDataJob job;
  for (const SCDFile& entry : OutputList()) job.entries.push_back(BurnEntry(entry));
  job.strVolumeLabel = m_strVolumeLabel;
  job.bSaveImage = saveImage;
  // The video job is left empty, as this project holds data only. The same job serves disc and
  // image; only bSaveImage differs.
  if (WriteBurnProjectXml(m_hWnd, &job, BurnVideoJob{})) return TRUE;
  AppMessageBoxId(m_hWnd, kBurnFailedText, MB_OK | MB_ICONERROR, -1);
  return FALSE;
}
