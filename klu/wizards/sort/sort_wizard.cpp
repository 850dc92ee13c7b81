// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/sort/sort_wizard.h"

#include <algorithm>

#include "kba/album.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "kba/media_formats.h"
#include "klu/dialogs/progress/browse_progress.h"
#include "klu/dialogs/progress/sort_images_progress.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/com/hresult.h"
#include "platform/shell/special_folders.h"
#include "platform/win/clock.h"

namespace {

// Drives the sort engine from a three-page wizard. ApplyFilterWithProgress scans the source into
// the wizard's tree when it has none, then counts the tree under a copy of the chosen filter.
// SortFiles copies from that same tree, with an observer that passes the engine's questions and
// steps on to the user. Tree, filter copy and folder count stay in the wizard between these calls,
// so the count has to come before the copying.
constexpr UINT kCaption = 31455;
constexpr UINT kCountingText = 31456, kLookingText = 31463;
// The scan shows its progress only for more than this many folders within its first levels.
constexpr int kProgressFolders = 100, kEstimateDepth = 3;
constexpr UINT kSortTitle = 31460;
constexpr UINT kFolderFailedText = 30501;
constexpr UINT kCopyFailedText = 31462;

std::wstring DefaultTargetRoot() {
  if (CKluCoordinator* coordinator = GetCoordinator()) {
    // A null and an empty path both fall through to the shell's own pictures folder. If that fails
    // too, the default is an empty string.
    if (const wchar_t* pictures = coordinator->GetMyPicturesFolder(false); pictures != nullptr && *pictures != 0) {
      return pictures;
    }
  }
  wchar_t pictures[MAX_PATH] = {};
  return SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_MYPICTURES, nullptr, 0, pictures)) ? pictures : L"";
}

// Any result other than Retry or Ignore counts as Abort, so an unexpected value stops the sort
// instead of skipping a photo.
SortAnswer AnswerOf(int button) {
  if (button == IDRETRY) return SortAnswer::kRetry;
  if (button == IDIGNORE) return SortAnswer::kIgnore;
  return SortAnswer::kAbort;
}

// The questions go to message boxes over the wizard, the steps to the progress window.
class SortWizardObserver : public SortObserver {
 public:
  explicit SortWizardObserver(CSortWizard& wizard) : wizard_(wizard) {
    progress_.SetTitle(LoadText(kSortTitle).c_str());
    progress_.Create(&wizard);
    // With no checked files the range is still 1, never an empty one.
    progress_.SetRange(std::max(wizard.tree.checkedFiles, 1));
    progress_.ShowWindow(SW_SHOW);
    start_ = GetTickCount();
  }
  // The window goes down with the observer, so it closes on every way out of SortFiles.
  ~SortWizardObserver() override { progress_.DestroyWindow(); }

  SortAnswer AskFolder(const std::wstring& folder) override { return Ask(SortFolderFailedText(folder)); }
  SortAnswer AskCopy(const std::wstring& target) override { return Ask(LoadTextFilled(kCopyFailedText, {target})); }
  BOOL Step(const std::wstring& name, int handled, int total) override {
    // The unsigned difference stays right when the tick count wraps to 0 once during the sort.
    const double elapsed = (GetTickCount() - start_) / 1000.0;
    const double rate = elapsed > 0 ? handled / elapsed : 0;
    // With 20 of 100 files handled after 10 s the rate is 2 per second, which leaves 80 / 2 = 40
    // s. While no time has passed the rate is 0 and so is the estimate.
    const double remaining = rate > 0 ? (total - handled) / rate : 0;
    progress_.Step(name.c_str(), elapsed, remaining);
    return progress_.IsCancelled();
  }

 private:
  SortAnswer Ask(const std::wstring& text) {
    return AnswerOf(AppMessageBox(wizard_.m_hWnd, text.c_str(), MB_ABORTRETRYIGNORE | MB_ICONWARNING,
                                  LoadText(kCaption).c_str()));
  }

  CSortWizard& wizard_;
  CSortImagesProgress progress_;
  DWORD start_ = 0;
};

// One step of the scan's or the count's progress window; TRUE once the user cancelled.
// Without a window, FALSE.
BOOL SortScanProgressStep(CMultiProgress* progress) {
  if (progress == nullptr) return FALSE;
  progress->Step();
  return progress->IsCancelled() ? TRUE : FALSE;
}

// Shows a stage of the scan's progress window: the stage's text and its number of steps.
void ShowScanStage(CMultiProgress& progress, int stages, int stage, int steps, UINT textId) {
  // Stages count from 0: a scan is stage 0 of 2, and the count after it is stage 1.
  progress.SetItemCount(stages);
  progress.SetItemSteps(stage, steps);
  progress.SetCurrentItem(stage);
  progress.SetStatusTemplate(LoadText(textId).c_str());
  ShowWindowNormal(&progress);
}

}  // namespace

CSortWizard::CSortWizard(CWnd* parent, UINT startPage, const wchar_t* key, const wchar_t* source)
    : CExtWizard(kCaption, parent, startPage, key, 0) {
  AddPage(&formatPage);
  AddPage(&filterPage);
  AddPage(&foldersPage);
  // For an album path or a null source the source folder stays empty.
  if (source != nullptr && !KdaAlbumIsAlbumPathW(source)) sourceFolder = source;
  defaultTarget = DefaultTargetRoot();
}

CSortWizard::~CSortWizard() {
  KdaFormatDeleteExtFilter(filter);
  FreeTree();
}

HRESULT CSortWizard::ScanSource(CMultiProgress& progress) {
  FreeTree();
  const WaitCursor wait;
  // A shallow scan tells whether the tree is large enough for a progress window.
  BuildSortFolderTree(sourceFolder, targetFolder, TRUE, kEstimateDepth, {}, &tree, nullptr);
  // The estimate has to be read before FreeTree drops the shallow tree.
  const int estimate = tree.includedFolders;
  FreeTree();
  // 100 folders show no window, 101 do.
  showProgress = estimate > kProgressFolders;
  if (showProgress) ShowScanStage(progress, 2, 0, estimate, kLookingText);
  // Without a window the callback gets null and returns FALSE each time, so such a scan cannot be
  // cancelled through it.
  CMultiProgress* const shown = showProgress ? &progress : nullptr;
  int folders = 0;
  const HRESULT result = BuildSortFolderTree(
      sourceFolder, targetFolder, TRUE, 0, [shown](const wchar_t*) { return SortScanProgressStep(shown); }, &tree,
      &folders);
  // A failed scan leaves the previous folder count in place.
  if (SUCCEEDED(result)) folderCount = folders;
  return result;
}

HRESULT CSortWizard::ApplyFilterWithProgress(const KdaExtFilter* chosen) {
  const WaitCursor wait;
  // The old copy goes before the new one is made, so the caller must not pass the wizard's own
  // filter here.
  KdaFormatDeleteExtFilter(filter);
  filter = KdaFormatDuplicateExtFilter(chosen);
  CMultiProgress progress;
  progress.SetTextId(kCaption);
  progress.Create(this, L"");
  int stages = 1;
  // With a tree from an earlier scan the count is the only stage, and showProgress and folderCount
  // still hold what that scan found.
  if (tree.root == nullptr) {
    stages = 2;
    const HRESULT scanned = ScanSource(progress);
    if (FAILED(scanned)) {
      progress.DestroyWindow();
      return scanned;
    }
  }
  if (showProgress) ShowScanStage(progress, stages, stages - 1, folderCount, kCountingText);
  CMultiProgress* const shown = showProgress ? &progress : nullptr;
  const HRESULT counted =
      ApplySortFilter(&tree, SortFilter{.extensions = filter, .sizeLimited = sizeLimited, .minimumSize = minimumSize},
                      [shown](const wchar_t*) { return SortScanProgressStep(shown); });
  progress.DestroyWindow();
  return counted;
}

HRESULT CSortWizard::SortFiles() {
  SortWizardObserver observer(*this);
  // The job takes the same filter and size rule as the count.
  const SortJob job{.target = targetFolder, .folderTemplate = folderTemplate,
                    .filter = SortFilter{.extensions = filter, .sizeLimited = sizeLimited, .minimumSize = minimumSize},
                    .context = GetAppMediaContext()};
  // The qualifier is needed because the member of the same name hides the engine's function.
  return ::SortFiles(tree, job, observer, nullptr);
}

std::wstring SortFolderFailedText(const std::wstring& folder) {
  std::wstring text = LoadText(kFolderFailedText);
  // Only the first %1 is replaced, so a folder name that contains %1 itself is left as it is. A
  // text without the mark comes back unchanged.
  if (const size_t place = text.find(L"%1"); place != std::wstring::npos) text.replace(place, 2, folder);
  return text;
}

INT_PTR RunSortWizard(HWND parent, const wchar_t* key, const wchar_t* source, std::wstring* sorted) {
  CSortWizard wizard(CWnd::FromHandle(parent), 0, key, source);
  const INT_PTR result = wizard.DoModal();
  // Read while the wizard still exists, and written whatever DoModal returned.
  if (sorted != nullptr) *sorted = wizard.sortedTarget;
  return result;
}
