// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/finish_page.h"

#include <fcntl.h>
#include <unistd.h>

#include <kba/registry.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "klu/shell/shell_helpers.h"
#include "kmo/app/main_wizard.h"
#include "kmo/app/render_dialog.h"
#include "kmo/engine/disc_scripts.h"
#include "kmo/engine/menu_templates.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/files.h"
#include "platform/win/text.h"

namespace fs = std::filesystem;

namespace {

// The wizard's finish page builds the disc on demand and passes the result to a burner or a folder
// copy. The button commands go through EnsureBuilt, which runs Build when this visit has no disc
// yet; Build sets m_bBuilt, m_strWorkFolder and m_strDvdFolder together and only on success.
// Started burners are remembered with the folder they read. LeaveWorkFolder, called when the page
// is left and on destruction, removes folders that no running burner needs.
constexpr UINT kTemplate = 3379, kTitle = 31851, kSubtitle = 31850;
constexpr UINT kBrowseTitle = 32083, kCopied = 32084, kNotCopied = 32085;
constexpr wchar_t kSettingsKey[] = L"Preferences";
constexpr wchar_t kLastTarget[] = L"LastTarget4VIDEO_TS";
constexpr size_t kLabelLength = 32;
constexpr int kComparisonSlots = 8;
constexpr int kComparisonTemplate = 7;

// This process's standard output and error sent into the log for the scope (nothing when the
// log cannot be made), so that the encoder's threads and every tool it starts write there.
class CLogRedirection {
 public:
  explicit CLogRedirection(const std::wstring& log) {
    // The log's own descriptor closes at exec, but dup2 clears that flag on its copies, so started
    // tools inherit the log as their output and error.
    m_nLog = open(kp::WideToUtf8(log).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_nLog < 0) return;
    // Text still buffered belongs to the old output and has to be written before the descriptors
    // change.
    std::fflush(stdout);
    std::fflush(stderr);
    m_nOutput = dup(STDOUT_FILENO);
    m_nError = dup(STDERR_FILENO);
    dup2(m_nLog, STDOUT_FILENO);
    dup2(m_nLog, STDERR_FILENO);
  }
  ~CLogRedirection() {
    if (m_nLog < 0) return;
    // Flushed before the old descriptors return, or the last buffered lines would miss the log.
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(m_nOutput, STDOUT_FILENO);
    dup2(m_nError, STDERR_FILENO);
    for (int fd : {m_nOutput, m_nError, m_nLog}) close(fd);
  }
  CLogRedirection(const CLogRedirection&) = delete;
  CLogRedirection& operator=(const CLogRedirection&) = delete;

 private:
  int m_nLog = -1, m_nOutput = -1, m_nError = -1;
};

// A new folder only this user can enter, in the temporary folder; empty when none can be made.
std::wstring MakeWorkFolder() {
  std::error_code error;
  std::string pattern = (fs::temp_directory_path(error) / "KmoXXXXXX").string();
  // mkdtemp replaces the X characters inside `pattern` and creates the folder with access for its
  // owner alone.
  if (error || !mkdtemp(pattern.data())) return {};
  return kp::Utf8ToWide(pattern);
}

// Removes the folder and what it holds; links inside are removed, not followed.
void RemoveFolder(const std::wstring& folder) {
  std::error_code error;
  if (!folder.empty()) fs::remove_all(fs::path(kp::WideToUtf8(folder)), error);
}

// Copies the VIDEO_TS folder into the target folder; a VIDEO_TS folder already there is not
// replaced (the copy fails). Links are copied as links.
BOOL CopyDiscFolder(const std::wstring& source, const std::wstring& target) {
  const fs::path from = kp::WideToUtf8(source);
  const fs::path to = fs::path(kp::WideToUtf8(target)) / "VIDEO_TS";
  std::error_code error;
  // symlink_status does not follow a link, so even a link with no target counts as something
  // already there.
  if (fs::exists(fs::symlink_status(to, error))) return FALSE;
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
  return !error;
}

}  // namespace

// Replaces character by character, so the length is kept up to the limit: "Trip 2024!" becomes
// "TRIP_2024_". Only an empty title gives "DVD"; "!!" gives "__".
std::wstring MakeVolumeLabel(const std::wstring& title) {
  std::wstring label;
  for (wchar_t ch : title) {
    if (label.size() == kLabelLength) break;
    const wchar_t upper = static_cast<wchar_t>(std::towupper(ch));
    const bool allowed = (upper >= L'A' && upper <= L'Z') || (upper >= L'0' && upper <= L'9') || upper == L'_';
    label += allowed ? upper : L'_';
  }
  return label.empty() ? L"DVD" : label;
}

// Slot 0 is the source and is not copied onto itself, but the second loop gives it settings like
// the others. The project must already hold the comparison slots and the menu slot, because the
// indexes are not checked here.
void PrepareComparisonTitles(SKmoProject& project) {
  const SKmoSlideshow& first = project.slideshows[0];
  for (int i = 1; i < kComparisonSlots; ++i) {
    SKmoSlideshow& copy = project.slideshows[static_cast<size_t>(i)];
    copy.images = first.images;
    copy.sounds = first.sounds;
    copy.eSoundMode = first.eSoundMode;
    copy.cMenuImageFileName = first.cMenuImageFileName;
    copy.menuTextParams = first.menuTextParams;
    copy.titleParams = first.titleParams;
    copy.subtitleParams = first.subtitleParams;
    copy.rcMenuImage = first.rcMenuImage;
    copy.rcMenuText = first.rcMenuText;
    copy.rcMenuHighlight = first.rcMenuHighlight;
    copy.clImageBGColor = first.clImageBGColor;
    // The timing and timeline are updated after the slot has received its new pictures, sounds and
    // sound mode.
    project.UpdateTiming(i, false);
    project.UpdateTimeline(i);
  }
  for (int i = 0; i < kComparisonSlots; ++i) {
    SKmoSlideshow& slot = project.slideshows[static_cast<size_t>(i)];
    // The slot number encodes both settings: slot 6 gets interlace 6 / 4 = 1 and antiflicker 6 % 4
    // = 2, while slots 0 to 3 have interlace 0.
    slot.iInterlaced = i / 4;
    slot.iAntiflickering = i % 4;
    SetComparisonLabel(slot, i, false);
  }
  project.slideshows[kKmoMenuSlot].iInterlaced = 0;
  project.slideshows[kKmoMenuSlot].iAntiflickering = 3;
  SelectMenuTemplate(project, kComparisonTemplate);
}

CKmoPFinish::CKmoPFinish()
    : CKmoWizardPage(kTemplate, kTitle, kSubtitle, PSWIZB_BACK), m_pfnStartBurner(&StartBurnProject) {}

CKmoPFinish::~CKmoPFinish() {
  // Ended burners are dropped and their folders removed first; the loop below then detaches those
  // that still run.
  LeaveWorkFolder();
  // A burner still running keeps its folder: it is the burner's to read.
  for (SBurner& burner : m_Burners) burner.process->Detach();
}

BOOL CKmoPFinish::OnInitDialog() {
  CKmoWizardPage::OnInitDialog();
  ::ShowWindow(::GetDlgItem(m_hWnd, kBuildId), SW_HIDE);
  // The hidden build button stays in the layout, and OnCommand still answers its id.
  m_resizeStack.AddDlgItem(m_hWnd, kBuildId, RS_LEFT, RS_TOP, RS_LEFT, RS_TOP);
  for (int id : {kBurnId, kImageId, kFolderId})
    m_resizeStack.AddDlgItem(m_hWnd, id, RS_CENTER, RS_CENTER, RS_CENTER, RS_CENTER);
  return TRUE;
}

BOOL CKmoPFinish::OnSetActive() {
  // Every visit starts without a disc, so changes made on earlier pages reach the next build.
  // Clearing the names deletes nothing; OnKillActive has already dealt with the folder.
  m_bBuilt = FALSE;
  m_strWorkFolder.clear();
  m_strDvdFolder.clear();
  return CKmoWizardPage::OnSetActive();
}

BOOL CKmoPFinish::OnKillActive() {
  LeaveWorkFolder();
  return CKmoWizardPage::OnKillActive();
}

BOOL CKmoPFinish::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kBuildId: BuildOnly(); return TRUE;
      case kBurnId: Burn(FALSE); return TRUE;
      case kImageId: Burn(TRUE); return TRUE;
      case kFolderId: SaveFolder(); return TRUE;
      default: break;
    }
  }
  return CKmoWizardPage::OnCommand(wParam, lParam);
}

// The order matters. The current folder joins the kept ones, ended burners are dropped, and then
// each kept folder without a burner is removed. With the last two steps exchanged, an ended burner
// would hold its folder until the next call. If two burners read one folder and one has ended, the
// folder stays for the other.
void CKmoPFinish::LeaveWorkFolder() {
  if (!m_strWorkFolder.empty()) m_KeptFolders.push_back(m_strWorkFolder);
  m_strWorkFolder.clear();
  m_bBuilt = FALSE;
  std::erase_if(m_Burners, [](const SBurner& burner) { return !burner.process->IsRunning(); });
  std::erase_if(m_KeptFolders, [this](const std::wstring& folder) {
    for (const SBurner& burner : m_Burners)
      if (burner.folder == folder) return false;
    RemoveFolder(folder);
    return true;
  });
}

// Runs in a fresh folder and touches the page's own state only at the end, so after a cancelled or
// failed build the next button press builds again.
HRESULT CKmoPFinish::Build() {
  if (!wizard) return E_UNEXPECTED;
  SKmoProject& project = wizard->Project();
  const std::wstring folder = MakeWorkFolder();
  if (folder.empty()) return E_FAIL;
  if (project.bComparisonMode) PrepareComparisonTitles(project);
  SetBuildPaths(project, folder);
  HRESULT result = E_FAIL;
  {
    // The inner scope ends the redirection before the result is handled, so the log is flushed and
    // closed before it is shown or its folder is removed.
    CLogRedirection log(project.workPaths[KP_LOG]);
    CKmoRenderDlg render(this);
    render.SetProject(&project);
    render.DoModal();
    result = render.GetResult();
  }
  // E_ABORT is itself a failure code, so it must be tested before FAILED; otherwise a cancelled
  // build would open the log.
  if (result == E_ABORT) {
    RemoveFolder(folder);
    return result;
  }
  if (FAILED(result)) {
    // The folder stays for the log that the user reads.
    ShowLog(project.workPaths[KP_LOG]);
    return result;
  }
  // Takes back the menu template chosen by PrepareComparisonTitles and sets the project's own
  // interlace and antiflicker settings to 0.
  if (project.bComparisonMode) {
    SelectMenuTemplate(project, 0);
    project.bInterlaced = 0;
    project.iAntiflickering = 0;
  }
  m_bBuilt = TRUE;
  m_strWorkFolder = folder;
  m_strDvdFolder = project.workPaths[KP_DVD_FOLDER];
  return S_OK;
}

HRESULT CKmoPFinish::EnsureBuilt() { return m_bBuilt ? S_OK : Build(); }

void CKmoPFinish::ShowLog(const std::wstring& log) {
  ShellExecuteW(m_hWnd, L"open", log.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CKmoPFinish::BuildOnly() { EnsureBuilt(); }

void CKmoPFinish::Burn(BOOL saveImage) {
  if (FAILED(EnsureBuilt()) || !m_bBuilt) return;
  BurnVideoJob job;
  // The wizard exists here: Build returns E_UNEXPECTED without one, and m_bBuilt is set nowhere
  // else.
  job.strVolumeLabel = MakeVolumeLabel(wizard->Project().cMenuTitle);
  job.bSaveImage = saveImage;
  job.strSourcePath = m_strDvdFolder;
  auto process = std::make_unique<CProcess>();
  // A started burner is stored together with its folder, which keeps LeaveWorkFolder from deleting
  // files still being read. If the start fails, `process` is released on return and the disc stays
  // built for another try.
  if (m_pfnStartBurner(nullptr, job, *process)) m_Burners.push_back({std::move(process), m_strWorkFolder});
}

void CKmoPFinish::SaveFolder() {
  if (FAILED(EnsureBuilt()) || !m_bBuilt) return;
  wchar_t* stored = KbaLoadRegStringW(kSettingsKey, kLastTarget, L"", 0);
  wchar_t target[MAX_PATH] = {};
  // The buffer is zeroed and at most MAX_PATH - 1 characters are copied, so the text stays
  // terminated however long the stored path is.
  if (stored) wcsncpy(target, stored, MAX_PATH - 1);
  KbaFreeLoadedStringW(stored);
  if (!BrowseForFolder(m_hWnd, kBrowseTitle, target)) return;
  // The choice is stored before the copy, so it is offered again even when the copy fails. A
  // cancelled browse returns above and leaves the old one.
  KbaSaveRegStringW(kSettingsKey, kLastTarget, target, 0);
  const BOOL copied = CopyDiscFolder(m_strDvdFolder + L"/VIDEO_TS", target);
  const std::wstring text = KmoLoadText(copied ? kCopied : kNotCopied);
  ::MessageBoxW(m_hWnd, text.c_str(), text.c_str(), MB_OK);
}
