// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/photo_edits/file_transforms.h"

#include "kba/kim.h"
#include "kba/kim_codecs.h"
#include "kba/kim_file_transforms.h"
#include "kba/kim_formats.h"
#include "kba/kim_jpeg_exif.h"
#include "kba/kim_loading.h"
#include "kba/registry.h"
#include "klu/browser/plugins/item_paths.h"
#include "klu/browser/plugins/per_file_loop.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/once_only_warnings.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/dialog.h"
#include "platform/win/files.h"

namespace {

constexpr wchar_t kShowOnceKey[] = L"Dialogs\\ShowOnce";
// Written by a Yes for all in ReadOnlyQuestion and read back by KluTransformFiles, so both have to
// use the same name.
constexpr wchar_t kHideReadOnly[] = L"HideRotateROWarning";
constexpr wchar_t kHideNonRgb[] = L"HideNonRGBWarning";
constexpr UINT kReducedResolutionFlag = 0x2000;
// Format ids whose files cannot be rewritten besides camera RAW ones.
constexpr UINT kPhotoshopFormat = 130;
constexpr UINT kPaintShopProFormat = 160;
constexpr UINT kTurnByFlagText = 30934;
constexpr UINT kTurnByFlagCaption = 30935;

// Reads the registry on each call, so an answer stored while a batch is running already counts for
// its next file.
bool ShownOnce(const wchar_t* name) { return KbaLoadRegBOOLW(kShowOnceKey, name, FALSE, 0) != 0; }

// The read-only question of one command; a Yes for all is stored when `storeYes` so that
// later commands no longer ask.
ReadOnlyAnswers ReadOnlyQuestion(const KluTransformPrompts& prompts, bool storeYes) {
  // Stays empty without `storeYes`; a Yes for all then lasts no longer than the returned object.
  std::function<void()> onYesToAll;
  if (storeYes) onYesToAll = [] { KbaSaveRegBOOLW(kShowOnceKey, kHideReadOnly, TRUE, 0); };
  // The question keeps a reference to `prompts`, so the prompts must outlive the returned object.
  // Both callers hold them as a parameter for their whole run.
  return ReadOnlyAnswers(
      [&prompts](const std::wstring& path, bool* applyToAll) { return prompts.confirmReadOnly(path.c_str(), applyToAll); },
      std::move(onYesToAll));
}

// Tells about what the transform loses and asks about colour models other than grey,
// palette and RGB; false when the file is to be skipped.
bool ColourModelAllowed(const std::wstring& path, const KluTransformPrompts& prompts) {
  const HIMAGE image = KimLoadImageFromFileW(path.c_str(), 0, 0, KIMLOAD_METADATA, nullptr, nullptr, nullptr);
  // A file that cannot be opened is let through. The transform itself then fails on it, and the
  // user gets the failure question instead of a silent skip.
  if (!image) return true;
  tagKbaFormatInfo format{};
  KbaGetFormatInfo(image, format);
  // The format was copied into a local structure, so the image can go before the questions are put
  // and is released on each path from here.
  KIMDeleteImage(image);
  // The two notices are independent and only inform; one file can cause both. Only the colour
  // model question can make the file be skipped.
  if (format.flags & kReducedResolutionFlag) prompts.showReducedResolution();
  if (format.flags & KIM_FORMATFLAG_TIFF_LAYERS) prompts.showNoLayers();
  if (KimIsNonRgbColourKind(static_cast<int32_t>(format.mode))) return prompts.confirmNonRgb(path.c_str());
  return true;
}

// Consulted only after an attempt has failed, to choose between a notice and a question; no file
// is turned away beforehand because of its format.
bool CannotBeRewritten(const std::wstring& path) {
  const UINT format = KIMGetFormatFileNDAW(path.c_str());
  return IsDigitalCameraRaw(format) || format == kPhotoshopFormat || format == kPaintShopProFormat;
}

// The question after a failed attempt: a file of a kind that cannot be rewritten is only told
// about and passed over.
int AskAfterFailure(const std::wstring& path, const KluTransformPrompts& prompts) {
  if (CannotBeRewritten(path)) {
    prompts.showCantWrite(path.c_str());
    // Answering as if the user had chosen Ignore moves on to the next file, since another try
    // would not help with such a format.
    return IDIGNORE;
  }
  return prompts.askFailure(path.c_str());
}

// Runs `attempt` for each file (it answers whether the file is settled: changed or passed
// over), asking after each failure, and stops on cancel or abort.
template <typename Attempt>
void EachFile(const std::vector<std::wstring>& paths, const KluTransformPrompts& prompts, Attempt attempt) {
  for (const std::wstring& path : paths) {
    // Asked before each file, so a cancel takes effect between files and those already changed
    // stay changed.
    if (!prompts.step()) return;
    const int answer = RetryWhileAsked([&] { return attempt(path); }, [&] { return AskAfterFailure(path, prompts); });
    // Only Abort ends the batch; after any other outcome the loop goes on with the next file.
    if (answer == IDABORT) return;
  }
}

// The selected raster images as the paths of their files; whether a shortcut was among them.
bool SelectedPhotoPaths(IKdaFolder* folder, std::vector<std::wstring>& paths) {
  // Without a folder the list is left as it was and no shortcut is reported.
  if (!folder) return false;
  ItemPathCriteria criteria;
  criteria.needSelection = true;
  criteria.images = true;
  criteria.targetPaths = true;
  return (CollectItemPaths(ShownFolder{nullptr, folder}, paths, criteria) & kCollectedShortcuts) != 0;
}

}  // namespace

// A command that is no transform gives -1. The caller has to sort that out, because
// KluTransformFiles passes its code on unchecked.
int KluTransformCodeOfCommand(UINT command) {
  switch (command) {
    case 10464: return kKluTransformFlipVertical;
    case 10463: return kKluTransformFlipHorizontal;
    case 10467: return kKluTransformRotateRight;
    case 10466: return kKluTransformRotateLeft;
    case 10465: return kKluTransformRotate180;
    default: return -1;
  }
}

// Both choices go into the code: landscape with a right turn gives 8, and without landscape a left
// turn gives 11.
int KluProportionsTransformCode(bool doLandscape, bool rotateRight) {
  if (doLandscape) return rotateRight ? 8 : 9;
  return rotateRight ? 10 : 11;
}

// Without a coordinator the options keep the defaults of their structure.
KluTransformOptions KluCoordinatorTransformOptions() {
  KluTransformOptions options;
  if (const CKluCoordinator* coordinator = GetCoordinator()) {
    // The sense is reversed here: the coordinator stores whether edges are trimmed, the options
    // whether they are kept.
    options.keepEdges = coordinator->bTransformTrim == FALSE;
    options.allPages = coordinator->GetApplyOnAllPages() != FALSE;
  }
  return options;
}

// The callbacks hold `loop` by reference and `owner` as a plain pointer, so both must exist for as
// long as the prompts are used.
KluTransformPrompts KluBrowserTransformPrompts(IPerFileLoopPrompts& loop, CWnd* owner) {
  KluTransformPrompts prompts;
  prompts.confirmReadOnly = [&loop](const wchar_t* path, bool* applyToAll) {
    // Any answer other than Yes leaves the file unchanged.
    return loop.AskReadOnly(path, true, applyToAll) == IDYES;
  };
  prompts.confirmNonRgb = [owner](const wchar_t* path) { return ConfirmNonRGBWarning(owner, path, TRUE) != FALSE; };
  prompts.showReducedResolution = [owner] { ShowReducedResWarning(owner); };
  prompts.showNoLayers = [owner] { ShowNoLayersWarning(owner); };
  prompts.showCantWrite = [owner](const wchar_t* path) { ShowCantWriteRawWarning(owner, path); };
  prompts.askFailure = [&loop](const wchar_t* path) { return loop.AskAbortRetryIgnore(path); };
  prompts.step = [&loop] { return loop.StepProgress(); };
  return prompts;
}

std::vector<std::wstring> KluSelectedPhotoPaths(IKdaFolder* folder) {
  std::vector<std::wstring> paths;
  // Whether shortcuts were among the selection is dropped here; KluTransformSelectedFilesByFlag
  // calls the helper directly because it needs to know.
  SelectedPhotoPaths(folder, paths);
  return paths;
}

void KluTransformSelectedFiles(IKdaFolder* folder, int code, const KluTransformOptions& options,
                               IPerFileLoopPrompts& loop, CWnd* owner) {
  if (!ConfirmChangeOriginal(owner)) return;
  const std::vector<std::wstring> paths = KluSelectedPhotoPaths(folder);
  // Returns before BeginProgress, so an empty selection shows no progress and needs no
  // EndProgress.
  if (paths.empty()) return;
  const WaitCursor wait;
  loop.BeginProgress(paths.size());
  KluTransformFiles(paths, code, options, KluBrowserTransformPrompts(loop, owner));
  loop.EndProgress();
}

void KluTransformSelectedFilesByFlag(IKdaFolder* folder, const KluTransformOptions& options, IPerFileLoopPrompts& loop,
                                     CWnd* owner, const std::function<bool()>& confirm) {
  if (!folder) return;
  // A caller's own `confirm` replaces the message box entirely; the box appears only when the
  // function is empty.
  const bool agreed = confirm ? confirm()
                              : AppMessageBoxId(owner ? owner->GetSafeHwnd() : nullptr, kTurnByFlagText,
                                                MB_YESNO | MB_ICONQUESTION, kTurnByFlagCaption) == IDYES;
  if (!agreed) return;
  const WaitCursor wait;
  std::vector<std::wstring> paths;
  // The shortcut question is put only when the selection held one. Refusing it ends the command
  // before progress begins, so no file has been touched.
  if (SelectedPhotoPaths(folder, paths) && !loop.ConfirmShortcuts()) return;
  loop.BeginProgress(paths.size());
  KluTransformFilesByFlag(paths, options, KluBrowserTransformPrompts(loop, owner));
  loop.EndProgress();
}

// Returns the number of files really changed; files passed over or given up after a failure are
// not counted.
int KluTransformFiles(const std::vector<std::wstring>& paths, int code, const KluTransformOptions& options,
                      const KluTransformPrompts& prompts) {
  // One object serves the whole batch, so an answer given for all files holds for the files after
  // it.
  ReadOnlyAnswers readOnly = ReadOnlyQuestion(prompts, true);
  int transformed = 0;
  EachFile(paths, prompts, [&](const std::wstring& path) {
    // The stored setting is tested first, and once it is on the question is never reached. A
    // refusal answers true, which settles the file without a failure question.
    if (!ShownOnce(kHideReadOnly) && !readOnly.MayChange(path)) return true;
    if (!ShownOnce(kHideNonRgb) && !ColourModelAllowed(path, prompts)) return true;
    // Source and target are the same path, so the file is rewritten in place. A result of 0 leads
    // to the failure question, and a retry goes through both checks above again.
    if (KimTransformBitmapW(path.c_str(), path.c_str(), code, options.keepEdges, options.allPages) == 0) return false;
    ++transformed;
    return true;
  });
  return transformed;
}

void KluTransformFilesByFlag(const std::vector<std::wstring>& paths, const KluTransformOptions& options,
                             const KluTransformPrompts& prompts) {
  // Here a Yes for all is not stored, and the stored setting is not consulted either, so each
  // command asks anew. The colour model check of KluTransformFiles is not made.
  ReadOnlyAnswers readOnly = ReadOnlyQuestion(prompts, false);
  EachFile(paths, prompts, [&](const std::wstring& path) {
    // A file that may not be changed counts as settled and the transform is not tried; otherwise a
    // result of 0 leads to the failure question.
    return !readOnly.MayChange(path) ||
           KimTransformByFlagW(path.c_str(), path.c_str(), options.keepEdges, options.allPages) != 0;
  });
}

void KluSetOrientationOfFiles(const std::vector<std::wstring>& paths, int orientation,
                              const std::function<bool()>& step) {
  for (const std::wstring& path : paths) {
    // Cancelling stops before the next file; orientations already set stay. No read-only or
    // failure question is asked on this path.
    if (!step()) return;
    KimSetImageOrientation(path.c_str(), orientation, 0);
  }
}
