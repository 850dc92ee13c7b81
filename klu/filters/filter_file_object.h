// SPDX-License-Identifier: GPL-3.0-or-later
// One file, or one image handed over in memory, of a filter run: the source with its
// transparency split off into a mask, the working images the chain passes from element to
// element, the result with its mask, the editor's selection mask, and the paths (source,
// output, and the final name of a result written under a temporary name). It loads its
// source on demand, writes its result and settles an output file that exists already.
#pragma once

#include <string>

#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "platform/win/types.h"

class CFilterQueue;

class CFilterFileObject {
 public:
  // Flags.
  static constexpr int kPixelsUnchanged = 1;
  // Image flags of in-memory images.
  static constexpr int kKeepGreyOr16Bit = 0x100;
  static constexpr int kKeepPaletteOut = 0x200;
  // Overwrite modes.
  enum OverwriteMode { kAsk = 0, kSkip = 1, kOverwrite = 2, kNewName = 3 };

  CFilterFileObject();
  ~CFilterFileObject();
  CFilterFileObject(const CFilterFileObject&) = delete;
  CFilterFileObject& operator=(const CFilterFileObject&) = delete;

  int InitFromFile(const wchar_t* path, const wchar_t* note);
  int InitFromImage(HIMAGE image, HIMAGE selectionMask, const wchar_t* path, int maskOwned, int imageFlags,
                    int allPages);
  void ReleaseImages(int withSource);

  HIMAGE GetSourceImage();
  HIMAGE GetSourceMask();
  HIMAGE GetWorkSource();
  HIMAGE GetWorkMask();
  // Each takes the reference it is given and frees the image it replaces.
  void SetWorkSource(HIMAGE image);
  void SetWorkMask(HIMAGE image);
  void SetTarget(HIMAGE image);
  void SetTargetMask(HIMAGE image);
  HIMAGE GetTarget() const { return target_; }
  HIMAGE GetTargetMask() const { return targetMask_; }
  HIMAGE GetSelectionMask();
  HIMAGE GetRawSelectionMask() const { return selectionMask_; }
  void SetSelectionMask(HIMAGE mask, int owned);

  void SetFormatInfo(const tagKbaFormatInfo* info);
  void GetFormatInfo(tagKbaFormatInfo* info) const { *info = outputFormat_; }
  void SetFixedOutputPath(const wchar_t* path);
  const std::wstring& GetFixedOutputPath() const { return fixedOutputPath_; }
  void SetOutputPath(const wchar_t* path);
  const std::wstring& GetOutputPath() const { return outputPath_; }
  const std::wstring& GetFinalPath() const { return finalPath_; }
  const wchar_t* GetSourcePath() const { return sourcePath_.empty() ? nullptr : sourcePath_.c_str(); }
  const wchar_t* GetDisplayName() const;
  // The second text given with the file (the browser's shown name).
  const std::wstring& GetNote() const { return note_; }
  int IsSourceBorrowed() const { return sourceBorrowed_; }

  int GetFlags() const { return flags_; }
  void SetFlags(int flags) { flags_ = flags; }
  int GetImageFlags() const { return imageFlags_; }
  int GetPagesMode() const { return pagesMode_; }
  int GetSourceSize() const { return sourceSize_; }
  int GetOutputSize() const { return outputSize_; }
  void SetOutputSize(int size) { outputSize_ = size; }
  int LoadFailed() const { return loadFailed_; }
  int NeedsFullRun() const { return needsFullRun_; }
  void SetNeedsFullRun(int flag) { needsFullRun_ = flag; }

  // Writes the result: 0 failure, 1 written, 2 nothing to write or skipped, 3 cancelled.
  // `saveFlags` is the save routine's flags word kept for the run (save_image_as.h).
  int SaveResult(CFilterQueue* queue, void* mediaContext, HWND ownerWnd, int* overwriteMode, int force,
                 int* saveFlags = nullptr);
  // Settles an existing output file: 1 go on (path may have changed), 0 do not write (path
  // emptied when skipped), -1 the folder cannot be made.
  static int CheckTargetPath(HWND ownerWnd, std::wstring& path, int* mode);
  // Moves a result written under a temporary name to its final name: 1 done or nothing to
  // do, 0 failure or cancel.
  int MoveToOutput(HWND ownerWnd, int* mode);

  static int IsExistingFolder(const wchar_t* path);
  static int EnsureFolderPath(const wchar_t* path);

 private:
  static void TakeImage(HIMAGE& slot, HIMAGE image);
  // The same, `*reserved` set when the name was taken for this item by creating it empty.
  static int CheckTargetPath(HWND ownerWnd, std::wstring& path, int* mode, bool* reserved);
  int LoadSource();
  int WriteTarget(const std::wstring& path, void* mediaContext, HWND ownerWnd, int* overwriteMode, int* saveFlags);
  int MoveSourceTo(const std::wstring& path);
  void ProtectLaterSources(CFilterQueue* queue);

  int flags_ = 0;
  int imageFlags_ = 0;
  tagKbaFormatInfo outputFormat_{};
  std::wstring outputPath_;
  std::wstring fixedOutputPath_;
  std::wstring finalPath_;
  std::wstring sourcePath_;
  std::wstring note_;
  int sourceSize_ = 0;
  int outputSize_ = 0;
  HIMAGE source_ = 0;
  HIMAGE sourceMask_ = 0;
  int sourceBorrowed_ = 0;
  HIMAGE workSource_ = 0;
  HIMAGE target_ = 0;
  HIMAGE workMask_ = 0;
  HIMAGE targetMask_ = 0;
  HIMAGE selectionMask_ = 0;
  int selectionMaskBorrowed_ = 0;
  int pagesMode_ = 0;
  int loadFailed_ = 0;
  int needsFullRun_ = 1;
};
