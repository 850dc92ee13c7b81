// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's metadata repair commands over the selected photos: the EXIF block moved to its
// place, EXIF removed, chosen JPEG blocks removed, the file times set from the EXIF capture time,
// and the EXIF preview rebuilt or dropped. Each asks first where it changes photos, passes over
// the files it cannot work on, asks before a read-only file is changed and tells every file it
// could not change; the photo itself is only ever replaced by a complete new copy.
#include <string>
#include <vector>

#include "kba/kim_formats.h"
#include "kba/kim_jpeg_exif.h"
#include "kba/kim_jpeg_markers.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/plugins/file_loop_prompts.h"
#include "klu/browser/plugins/item_paths.h"
#include "klu/browser/plugins/per_file_loop.h"
#include "klu/dialogs/progress/browse_progress.h"
#include "klu/shell/once_only_warnings.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/win/files.h"

namespace {

constexpr UINT kRebuildPreviewCommand = 10034, kDropPreviewCommand = 10036, kRemoveExifCommand = 10037,
               kFixExifPositionCommand = 10048, kRemoveBlocksCommand = 10057, kFileTimesCommand = 10095;
constexpr UINT kRebuildQuestion = 30449, kRebuildCaption = 30450, kDropQuestion = 30455, kDropCaption = 30456,
               kFixQuestion = 30457, kFixCaption = 30458, kRemoveExifQuestion = 30460, kRemoveBlocksCaption = 30461,
               kRemoveExifCaption = 30462;
constexpr UINT kFileCounter = 30084, kFileTimesFailed = 64000, kBlocksFailed = 64001;

// Tests only that the path has attributes, so a folder passes as well as a file. The preview
// commands use it as their filter, with no test of the file type.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Keeps the order of the paths. The callers filter before they start work, so a file that fails
// the test is neither asked about nor reported as failed.
std::vector<std::wstring> Passing(const std::vector<std::wstring>& paths, bool (*test)(const std::wstring&)) {
  std::vector<std::wstring> kept;
  for (const std::wstring& path : paths) {
    if (test(path)) kept.push_back(path);
  }
  return kept;
}

// These wrappers turn the library's integer answers into bool, which gives them the plain function
// type that Passing and RepairEachPhoto take.
bool IsJpeg(const std::wstring& path) { return IsJpegFileName(path.c_str()) != FALSE; }
bool HasWritableExif(const std::wstring& path) { return IsExifCompatibleByNameForReadAndWrite(path.c_str()) != 0; }
// Reading is tested apart from writing because setting the file times only reads the EXIF data,
// while removing EXIF must write it.
bool HasReadableExif(const std::wstring& path) { return IsExifCompatibleByNameForRead(path.c_str()) != 0; }

// The line break goes before each path but the first, so two paths a and b give a, break, b with
// no empty line at the end.
std::wstring Lines(const std::vector<std::wstring>& paths) {
  std::wstring lines;
  for (const std::wstring& path : paths) lines += (lines.empty() ? L"" : L"\n") + path;
  return lines;
}

// Does nothing for an empty list, so callers can call it without checking whether anything failed.
void TellFailed(HWND owner, UINT textId, const std::vector<std::wstring>& failed) {
  if (failed.empty()) return;
  AppMessageBox(owner, LoadTextFilled(textId, {Lines(failed)}).c_str(), MB_OK | MB_ICONWARNING, nullptr);
}

// The paths as one block: each followed by a zero character, the whole by one more.
std::wstring PathBlock(const std::vector<std::wstring>& paths) {
  // For a.jpg and b.jpg the block is 5 + 1 + 5 + 1 + 1 = 13 characters. The string holds the inner
  // zeros, but code that stops at the first zero would see a.jpg alone.
  std::wstring block;
  for (const std::wstring& path : paths) block.append(path).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

}  // namespace

BOOL CKluBrowser::OnRepairCommand(UINT id) {
  switch (id) {
    case kFixExifPositionCommand:
      RepairEachPhoto(kFixQuestion, kFixCaption, false, IsJpeg,
                      [](const std::wstring& path) { return KbaExifJPGMarkerPositionFixW(path.c_str()) != 0; });
      return TRUE;
    case kRemoveExifCommand:
      RepairEachPhoto(kRemoveExifQuestion, kRemoveExifCaption, true, HasWritableExif,
                      [](const std::wstring& path) { return KbaExifRemoveW(path.c_str()) != 0; });
      return TRUE;
    case kRebuildPreviewCommand:
    case kDropPreviewCommand: {
      // One body serves both commands; the flag picks the question, the caption and the last
      // argument of the library call, 0 to rebuild and 1 to drop.
      const bool rebuild = id == kRebuildPreviewCommand;
      RepairEachPhoto(rebuild ? kRebuildQuestion : kDropQuestion, rebuild ? kRebuildCaption : kDropCaption, true,
                      Exists, [rebuild](const std::wstring& path) {
                        return KimUpdateExifPreviewW(path.c_str(), rebuild ? 0 : 1) != 0;
                      });
      return TRUE;
    }
    case kRemoveBlocksCommand:
      RemoveChosenBlocks();
      return TRUE;
    case kFileTimesCommand:
      SetFileTimesFromExif();
      return TRUE;
    default:
      return FALSE;
  }
}

// Runs one repair over the selected photos that pass takesPart. The question comes first, and any
// answer but Yes ends the command before the photos are collected. The repair must return true on
// success, because false makes the loop ask about that file.
void CKluBrowser::RepairEachPhoto(UINT questionId, UINT captionId, bool withProgress,
                                  bool (*takesPart)(const std::wstring&),
                                  const std::function<bool(const std::wstring&)>& repair) {
  if (!m_folder.HasFolder()) return;
  if (AppMessageBoxId(m_hWnd, questionId, MB_YESNO | MB_ICONQUESTION, static_cast<int>(captionId)) != IDYES) return;
  std::vector<std::wstring> photos;
  const uint32_t collected = CollectSelectedPhotos(photos);
  const WaitCursor wait;
  const PerFileLoopOptions options{
      .shortcuts = (collected & kCollectedShortcuts) != 0, .askReadOnly = true, .askOnFailure = true};
  // Both prompt objects are built, and withProgress decides which one the loop gets. The cast
  // gives the two arms the interface type that the loop takes.
  CBrowserFileLoopPrompts shown(this, captionId, captionId);
  CQuietFileLoopPrompts quiet(this, captionId, captionId);
  // The filtered list is a temporary that lives until the call returns, so the loop may refer to
  // it while it runs but must not keep it.
  RunPerFileLoop(Passing(photos, takesPart), options, withProgress ? static_cast<IPerFileLoopPrompts&>(shown) : quiet,
                 repair);
}

// Hands all the JPEGs to the library in one call instead of using the per-file loop. That is why
// the shortcut question, the progress window and the report of failures are handled here.
void CKluBrowser::RemoveChosenBlocks() {
  const WaitCursor wait;
  std::vector<std::wstring> photos;
  const uint32_t collected = CollectSelectedPhotos(photos);
  const std::vector<std::wstring> jpegs = Passing(photos, IsJpeg);
  if (jpegs.empty()) return;
  // Asked only once there is a JPEG to work on, so a selection without any ends with no question.
  if ((collected & kCollectedShortcuts) && !ConfirmApplyOnShortcuts(this, kRemoveBlocksCaption)) return;
  CBrowseProgress progress;
  progress.SetTextId(kRemoveBlocksCaption);
  progress.SetRange(static_cast<int>(jpegs.size()));
  // The window is optional: if it cannot be created, the work still runs, and the callback gets a
  // null pointer in its place.
  if (progress.CreateWithTitle(this, kFileCounter)) ShowWindowNormal(&progress);
  // One entry for each path, in the same order as the block, all starting at zero. The library
  // writes through the raw pointer, so the size must match the count passed with it.
  std::vector<int> failed(jpegs.size(), 0);
  KbaJPGMarkerRemoveCheckedW(PathBlock(jpegs).c_str(), static_cast<int>(jpegs.size()), OnCopyProgress,
                             progress.m_hWnd ? &progress : nullptr, failed.data());
  // Closed before the failures are told, so that the message does not appear beside a finished
  // progress window.
  if (progress.m_hWnd) progress.DestroyWindow();
  std::vector<std::wstring> unchanged;
  for (size_t i = 0; i < jpegs.size(); ++i) {
    // A nonzero entry marks the file at the same index as not changed: 0, 1, 0 for three files
    // reports the second one only.
    if (failed[i]) unchanged.push_back(jpegs[i]);
  }
  TellFailed(m_hWnd, kBlocksFailed, unchanged);
}

// Works without a progress window or a question for each file. A failure does not stop the run;
// the failed paths are gathered and shown in one message at the end.
void CKluBrowser::SetFileTimesFromExif() {
  if (!ConfirmSetFileTime(this)) return;
  std::vector<std::wstring> photos;
  CollectSelectedPhotos(photos);
  const WaitCursor wait;
  std::vector<std::wstring> failed;
  for (const std::wstring& photo : Passing(photos, HasReadableExif)) {
    if (!KimSetFileTimeAsInExifW(photo.c_str())) failed.push_back(photo);
  }
  TellFailed(m_hWnd, kFileTimesFailed, failed);
}
