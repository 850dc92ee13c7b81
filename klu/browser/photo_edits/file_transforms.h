// SPDX-License-Identifier: GPL-3.0-or-later
// Turning and mirroring the chosen photos in their files: the transform code of each
// command, and the loops that transform a list of files with the questions around them
// (read-only files, colour models other than RGB, formats that cannot be rewritten, files
// that fail), turn files upright by their orientation flag, or set that flag alone.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "klu/browser/photo_edits/rating_label_edits.h"
#include "kba/folder_items.h"
#include "klu/browser/plugins/per_file_loop.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/win/types.h"

// Transform codes of the bitmap core's file transform.
constexpr int kKluTransformByFlag = 0;
constexpr int kKluTransformFlipVertical = 1;
constexpr int kKluTransformFlipHorizontal = 2;
constexpr int kKluTransformRotateRight = 3;
constexpr int kKluTransformRotate180 = 4;
constexpr int kKluTransformRotateLeft = 5;

// The transform code of commands 10463 to 10467, or -1 for another command.
int KluTransformCodeOfCommand(UINT command);

// The code of a turn by proportions: portrait photos turned into landscape ones (or the
// other way), clockwise or anticlockwise.
int KluProportionsTransformCode(bool doLandscape, bool rotateRight);

// The user's settings passed to every transform.
struct KluTransformOptions {
  bool keepEdges = true;  // the inverse of trimming the edge blocks a lossless turn cannot move
  bool allPages = true;   // every page of a multi-page file
};

// The options as the user set them (trimming the edges, every page); the defaults without a
// coordinator.
KluTransformOptions KluCoordinatorTransformOptions();

// What the loops ask and tell the user; the browser shows its dialogs, tests answer.
struct KluTransformPrompts {
  // A read-only file: true to go on; `applyToAll` is set when the answer holds for the rest.
  std::function<bool(const wchar_t* path, bool* applyToAll)> confirmReadOnly;
  // A colour model other than grey, palette or RGB: true to go on with this file.
  std::function<bool(const wchar_t* path)> confirmNonRgb;
  std::function<void()> showReducedResolution;
  std::function<void()> showNoLayers;
  // A camera RAW, Photoshop or Paint Shop Pro file that could not be rewritten.
  std::function<void(const wchar_t* path)> showCantWrite;
  // Any other failure: IDABORT, IDRETRY or IDIGNORE.
  KluCommitFailureQuestion askFailure;
  // One step of the progress window; false when the user cancelled.
  std::function<bool()> step;
};

// The browser's prompts: the questions and progress of the per-file loop's prompts, and the
// shown-once notices and the colour-model question over the owner window.
KluTransformPrompts KluBrowserTransformPrompts(IPerFileLoopPrompts& loop, CWnd* owner);

// The photos a transform command works on: the selected raster images of the folder, as the
// paths of their files (a shortcut's target).
std::vector<std::wstring> KluSelectedPhotoPaths(IKdaFolder* folder);

// Transforms the selected photos with the code once the user agreed to change original
// files, with the loop's progress window around the work.
void KluTransformSelectedFiles(IKdaFolder* folder, int code, const KluTransformOptions& options,
                               IPerFileLoopPrompts& loop, CWnd* owner);

// Turns the selected photos upright by their orientation flag once the user agreed (message
// 30934, `confirm` in tests) and, when shortcuts are among them, agreed to change their
// targets.
void KluTransformSelectedFilesByFlag(IKdaFolder* folder, const KluTransformOptions& options, IPerFileLoopPrompts& loop,
                                     CWnd* owner, const std::function<bool()>& confirm = {});

// Transforms each file in place with the code. A read-only file is asked about unless the
// shown-once value "HideRotateROWarning" is set (a Yes for all sets it); the colour model is
// looked at unless "HideNonRGBWarning" is set. Answers how many files were transformed.
int KluTransformFiles(const std::vector<std::wstring>& paths, int code, const KluTransformOptions& options,
                       const KluTransformPrompts& prompts);

// Turns each file upright by its orientation flag (which is then reset); a read-only file
// is always asked about.
void KluTransformFilesByFlag(const std::vector<std::wstring>& paths, const KluTransformOptions& options,
                             const KluTransformPrompts& prompts);

// Sets the orientation flag of each file without touching its pixels; results are not
// looked at. `step` as in the prompts.
void KluSetOrientationOfFiles(const std::vector<std::wstring>& paths, int orientation,
                              const std::function<bool()>& step);
