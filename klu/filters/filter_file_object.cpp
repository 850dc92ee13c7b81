// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/filter_file_object.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cwchar>
#include <cwctype>

#include "kba/change_journal.h"
#include "kba/debug_log.h"
#include "kba/kim_files.h"
#include "kba/kim_loading.h"
#include "kba/kim_pages.h"
#include "kba/kim_saving.h"
#include "kba/kim_transparency.h"
#include "klu/dialogs/file_operations/file_exist_dialog.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/save_image_as.h"
#include "klu/shell/free_file_name.h"
#include "klu/shell/once_only_warnings.h"
#include "klu/utils/path_helpers.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kLoadFlags = 0x200000;

// Clears the handle as well, so freeing the same slot twice does no harm.
void Free(HIMAGE& image) {
  if (image != 0) KIMDeleteImage(image);
  image = 0;
}

std::string Narrow(const std::wstring& path) { return kp::WideToUtf8(path); }

// Size of the file as listed in its folder (low 32 bits), 0 when it is not found.
int ListedSize(const std::wstring& path) {
  struct stat info {};
  if (path.empty() || stat(Narrow(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  // The size wraps at 4 GiB: a file of 5 GiB gives 1073741824.
  return static_cast<int>(static_cast<uint32_t>(info.st_size));
}

bool IsFile(const std::wstring& path) {
  struct stat info {};
  // Anything that exists and is not a folder counts as taken, unlike ListedSize, which accepts
  // regular files only.
  return !path.empty() && stat(Narrow(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// Keeps the trailing slash: "/a/b.jpg" gives "/a/" and "b.jpg" gives an empty text. Callers rely
// on this when they cut the folder's length off a path to get the bare name.
std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'/');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// Takes the name for this writer alone: 1 created, 0 taken by another file, -1 another error.
int Reserve(const std::wstring& path) {
  // O_EXCL makes the test and the creation one step, so two writers cannot both get the name.
  const int fd = open(Narrow(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    close(fd);
    return 1;
  }
  return errno == EEXIST ? 0 : -1;
}

// Removes a reserved name that nothing was written under.
void Unreserve(const std::wstring& path) {
  struct stat info {};
  // The size is checked again, so a file that has received content in the meantime is kept.
  if (stat(Narrow(path).c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
    unlink(Narrow(path).c_str());
}

void Journal(const std::wstring& path) { KluJournalNotifyChangeOrAddFileOrFolder(path.c_str(), 0, nullptr); }

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && wcscasecmp(a.c_str(), b.c_str()) == 0;
}

// Each page of the target with pixels in its mask page carries that mask as its transparency.
void AttachMasks(HIMAGE target, HIMAGE mask, bool attach) {
  const int pages = KimGetPageCount(target);
  for (int i = 1; i <= pages; ++i) {
    HIMAGE page = KimGetPage(target, i);
    if (!attach) {
      KIMSetImageTransparent(page, nullptr, 0);
      KIMSetImageTransparentEx(page, 0);
      continue;
    }
    HIMAGE m = mask != 0 ? KimGetPage(mask, i) : 0;
    // Target and mask pages are paired by number. The page gets an image made from the mask page,
    // while the mask itself stays with its owner. A page whose mask page is empty is left as it
    // is.
    if (m != 0 && KIMGetBits(m) != nullptr && KIMWidth(m) > 0) KIMSetImageTransparentEx(page, KIMCreateImageFrom(m, 1));
  }
}

}  // namespace

CFilterFileObject::CFilterFileObject() = default;

CFilterFileObject::~CFilterFileObject() {
  // An exception leaving a destructor would end the program, so it is logged and dropped here.
  try {
    ReleaseImages(1);
  } catch (...) {
    Kba::DebugLogPrintW(Kba::DltException, L"CFilterFileObject - exception in object destructor\n");
  }
}

// Only records the paths and the listed size; the pixels are loaded by the first GetSourceImage.
int CFilterFileObject::InitFromFile(const wchar_t* path, const wchar_t* note) {
  ReleaseImages(1);
  sourcePath_ = path != nullptr ? path : L"";
  note_ = note != nullptr ? note : L"";
  sourceSize_ = ListedSize(sourcePath_);
  return 1;
}

int CFilterFileObject::InitFromImage(HIMAGE image, HIMAGE selectionMask, const wchar_t* path, int maskOwned,
                                     int imageFlags, int allPages) {
  // Must come before the members are set, because the old ownership flags decide whether the old
  // images are freed.
  ReleaseImages(1);
  sourcePath_ = path != nullptr ? path : L"";
  if (!sourcePath_.empty()) sourceSize_ = ListedSize(sourcePath_);
  source_ = image;
  HIMAGE own = image != 0 && KIMIsImageTransparent(image) ? KIMGetImageTransparentImageEx(image) : 0;
  // A transparency image of another size than the picture is ignored, as the mask has to match it
  // pixel for pixel.
  sourceMask_ = own != 0 && KIMWidth(own) == KIMWidth(image) && KIMHeight(own) == KIMHeight(image) ? own : 0;
  // The caller keeps the image and its mask: ReleaseImages will forget both without freeing them.
  sourceBorrowed_ = 1;
  selectionMask_ = selectionMask;
  selectionMaskBorrowed_ = maskOwned != 0 ? 0 : 1;
  imageFlags_ = imageFlags;
  pagesMode_ = allPages != 0 ? 0 : 1;
  return 1;
}

void CFilterFileObject::ReleaseImages(int withSource) {
  Free(target_);
  Free(workSource_);
  Free(targetMask_);
  Free(workMask_);
  // With withSource 0 just the working and result images go, so the chain can start again from the
  // source already loaded.
  if (withSource == 0) return;
  if (sourceBorrowed_ == 0) {
    Free(source_);
    Free(sourceMask_);
  }
  source_ = 0;
  sourceMask_ = 0;
  if (selectionMaskBorrowed_ == 0) Free(selectionMask_);
  selectionMask_ = 0;
}

// Loads the file and moves the transparency of its pages into sourceMask_, a document with one
// mask page per source page. When the image has no transparency, sourceMask_ stays 0.
int CFilterFileObject::LoadSource() {
  if (KIMGetFormatFileNDAW(sourcePath_.c_str()) == 0) return 0;
  HIMAGE loaded = KdaLoadImageW(sourcePath_.c_str(), nullptr, 0, 1, kLoadFlags, nullptr, nullptr);
  if (loaded == 0) return 0;
  source_ = loaded;
  Free(sourceMask_);
  if (KIMIsImageTransparent(loaded) == 0) return 1;
  const int pages = KimGetPageCount(loaded);
  for (int j = 1; j <= pages; ++j) {
    HIMAGE page = KimGetPage(loaded, j);
    HIMAGE alpha = 0;
    if (KIMIsImageTransparent(page) != 0) {
      int owned = 0;
      alpha = KimGetTransparencyAsAlpha(page, 1, &owned);
      // An alpha image that is not owned still belongs to the page. It is copied before the page's
      // transparency is cleared below.
      if (alpha != 0 && owned == 0) alpha = KIMCreateImageFrom(alpha, 1);
      if (alpha != 0) KimInitAlphaPalette(alpha);
      if (alpha != 0 && (KIMWidth(alpha) != KIMWidth(page) || KIMHeight(alpha) != KIMHeight(page))) Free(alpha);
      KIMSetImageTransparent(page, nullptr, 0);
      KIMSetImageTransparentEx(page, 0);
    }
    // An empty image holds the place of a page without usable alpha, so that mask page j always
    // belongs to source page j. If only page 3 of 3 is transparent, the mask has two empty pages
    // and then the alpha.
    if (alpha == 0) alpha = KIMCreateEmptyImage();
    if (sourceMask_ == 0) {
      sourceMask_ = alpha;
    } else {
      KimAddPage(sourceMask_, alpha, j - 1);
    }
  }
  return 1;
}

HIMAGE CFilterFileObject::GetSourceImage() {
  // A failed load is remembered, so the many callers of this method do not each try the file
  // again.
  if (loadFailed_ != 0) return source_;
  if (source_ == 0 && LoadSource() == 0) loadFailed_ = 1;
  // Without a listed size, as for an image with no path, the size of the pixels stands in: 12000
  // bytes per line and 3000 lines give 36000000.
  if (sourceSize_ == 0 && source_ != 0) sourceSize_ = KIMGetScanBytes(source_) * KIMHeight(source_);
  return source_;
}

// The source is requested first because loading it is what fills sourceMask_.
HIMAGE CFilterFileObject::GetSourceMask() { return GetSourceImage() != 0 ? sourceMask_ : 0; }

HIMAGE CFilterFileObject::GetWorkSource() {
  // The chain works on an image made from the source, so the source stays as loaded. After
  // ReleaseImages(0) the next call makes a new one.
  if (workSource_ == 0 && GetSourceImage() != 0) workSource_ = KIMCreateImageFrom(source_, 1);
  return workSource_;
}

HIMAGE CFilterFileObject::GetWorkMask() {
  if (workMask_ == 0 && GetSourceImage() != 0 && sourceMask_ != 0) workMask_ = KIMCreateImageFrom(sourceMask_, 1);
  return workMask_;
}

// The slot takes the reference handed over and frees the image it held; a reference to the
// image it holds already is one too many (a disabled element passes its source on as it is).
void CFilterFileObject::TakeImage(HIMAGE& slot, HIMAGE image) {
  if (image == slot) {
    // Free clears just the local parameter here; the slot keeps its handle and its own reference.
    if (image != 0) Free(image);
    return;
  }
  Free(slot);
  slot = image;
}

void CFilterFileObject::SetWorkSource(HIMAGE image) { TakeImage(workSource_, image); }

void CFilterFileObject::SetWorkMask(HIMAGE image) { TakeImage(workMask_, image); }

void CFilterFileObject::SetTarget(HIMAGE image) { TakeImage(target_, image); }

void CFilterFileObject::SetTargetMask(HIMAGE image) { TakeImage(targetMask_, image); }

// The mask is given out only while it fits both the source and the result, so it stops applying
// once an element changes the size. It reads source_ directly and does not trigger a load: before
// one, the answer is 0.
HIMAGE CFilterFileObject::GetSelectionMask() {
  if (source_ == 0 || selectionMask_ == 0) return 0;
  const int w = KIMWidth(selectionMask_), h = KIMHeight(selectionMask_);
  if (w != KIMWidth(source_) || h != KIMHeight(source_)) return 0;
  if (target_ != 0 && (w != KIMWidth(target_) || h != KIMHeight(target_))) return 0;
  return selectionMask_;
}

void CFilterFileObject::SetSelectionMask(HIMAGE mask, int owned) {
  // Handing over the mask already held must not free it, or the slot would keep a dead handle.
  if (selectionMaskBorrowed_ == 0 && selectionMask_ != mask) Free(selectionMask_);
  selectionMask_ = mask;
  selectionMaskBorrowed_ = owned != 0 || mask == 0 ? 0 : 1;
}

void CFilterFileObject::SetFormatInfo(const tagKbaFormatInfo* info) { outputFormat_ = info != nullptr ? *info : tagKbaFormatInfo{}; }

void CFilterFileObject::SetFixedOutputPath(const wchar_t* path) { fixedOutputPath_ = path != nullptr ? path : L""; }

void CFilterFileObject::SetOutputPath(const wchar_t* path) {
  // Once a fixed path is set it wins over whatever is passed here.
  outputPath_ = !fixedOutputPath_.empty() ? fixedOutputPath_ : (path != nullptr ? path : L"");
}

// Can return null, for an image that has neither an output nor a source path.
const wchar_t* CFilterFileObject::GetDisplayName() const {
  if (!outputPath_.empty()) return outputPath_.c_str();
  return GetSourcePath();
}

int CFilterFileObject::IsExistingFolder(const wchar_t* path) {
  if (path == nullptr || path[0] == L'\0') return 0;
  return DirectoryExists(path, FALSE) ? 1 : 0;
}

int CFilterFileObject::EnsureFolderPath(const wchar_t* path) {
  if (path == nullptr || path[0] == L'\0') return 0;
  if (IsExistingFolder(path) != 0) return 1;
  return CreateFolderPath(path, FALSE, FALSE) ? 1 : 0;
}

int CFilterFileObject::CheckTargetPath(HWND ownerWnd, std::wstring& path, int* mode) {
  bool reserved = false;
  return CheckTargetPath(ownerWnd, path, mode, &reserved);
}

// Settles the name before anything is written. A free name is created empty at once; an existing
// file is treated by the mode, where a null mode means asking. If `*reserved` comes back true and
// the write then fails, the caller has to remove the empty file with Unreserve.
int CFilterFileObject::CheckTargetPath(HWND ownerWnd, std::wstring& path, int* mode, bool* reserved) {
  *reserved = false;
  if (!IsFile(path)) {
    const std::wstring folder = FolderOf(path);
    if (!folder.empty() && IsExistingFolder(folder.c_str()) == 0 && EnsureFolderPath(folder.c_str()) == 0) return -1;
    // The name is taken at once, so that no other writer settles on it meanwhile.
    const int taken = Reserve(path);
    // Zero means another writer created the file after the check above, so it is handled as an
    // existing file. Other errors go on without a reservation and are left for the write to meet.
    if (taken != 0) {
      *reserved = taken == 1;
      return 1;
    }
  }
  const int m = mode != nullptr ? *mode : kAsk;
  if (m == kSkip) {
    // Skip and cancel both return 0; the emptied path is how the callers tell a skip from a
    // cancel.
    path.clear();
    return 0;
  }
  if (m == kOverwrite) return 1;
  wchar_t free[MAX_PATH + 1] = {};
  // The free name is needed before the question, since the dialog shows it as the suggestion.
  if (!MakeFreeFileName(path.c_str(), free, MAX_PATH + 1)) return -1;
  bool rename = m == kNewName;
  if (m == kAsk) {
    CDlgFileExist question(CWnd::FromHandle(ownerWnd));
    question.SetTexts(path, std::wstring(free).substr(FolderOf(free).size()));
    const bool confirmed = question.DoModal() == IDOK;
    // The confirmed default action is stored in the caller's mode, so it can settle the following
    // files without a question.
    if (confirmed && mode != nullptr) *mode = question.GetDefaultAction();
    rename = confirmed && question.IsRenameChosen();
    // The suggested name is not going to be used, so an empty file standing under it is removed.
    if (!rename) Unreserve(free);
    if (!confirmed) return 0;
  }
  if (!rename) return 1;
  path = free;
  *reserved = true;
  return 1;
}

// If the output name is the source of another listed file, writing it now would destroy that
// file's input. The result goes to a temporary name instead: "/p/b.jpg" becomes "/p/ren.b.jpg",
// and finalPath_ keeps the real name for MoveToOutput. Names differing only in case count as
// equal.
void CFilterFileObject::ProtectLaterSources(CFilterQueue* queue) {
  if (outputPath_.empty() || queue == nullptr || queue->GetFileList() == nullptr) return;
  for (const auto& other : *queue->GetFileList()) {
    if (other.get() == this || other->GetSourcePath() == nullptr) continue;
    if (!EqualNoCase(outputPath_, other->GetSourcePath())) continue;
    finalPath_ = outputPath_;
    outputPath_ = FolderOf(finalPath_) + L"ren." + finalPath_.substr(FolderOf(finalPath_).size());
    return;
  }
}

int CFilterFileObject::SaveResult(CFilterQueue* queue, void* mediaContext, HWND ownerWnd, int* overwriteMode,
                                  int force, int* saveFlags) {
  // needsFullRun_ starts at 1, so a file cannot be saved until the flag has been cleared by
  // SetNeedsFullRun.
  if ((loadFailed_ != 0 && force == 0) || needsFullRun_ != 0) return 0;
  // An image handed over in memory is not written to disk; its result stays in target_ for the
  // caller.
  if (sourceBorrowed_ != 0) return target_ != 0 ? 2 : 0;
  ProtectLaterSources(queue);
  // A changed image or a chosen output format means writing pixels. Otherwise only the name can
  // differ, and the source file itself is moved below.
  if ((target_ != 0 && target_ != source_) || outputFormat_.format_id != 0) {
    if (target_ == 0) return 0;
    // Going from 48 bits per pixel to fewer loses depth, so the user is asked, unless an output
    // format was chosen explicitly. A refusal counts as cancelled.
    if (source_ != 0 && KIMbpp(source_) == 48 && KIMbpp(target_) < 48 && outputFormat_.format_id == 0 &&
        !ConfirmSave16ToLess(CWnd::FromHandle(ownerWnd), sourcePath_.c_str()))
      return 3;
    std::wstring path = outputPath_.empty() ? sourcePath_ : outputPath_;
    return WriteTarget(path, mediaContext, ownerWnd, overwriteMode, saveFlags);
  }
  if (outputPath_.empty() || outputPath_ == sourcePath_) return 2;
  std::wstring path = outputPath_;
  bool reserved = false;
  const int settled = CheckTargetPath(ownerWnd, path, overwriteMode, &reserved);
  if (settled < 0) return 0;
  if (settled == 0) return path.empty() ? 2 : 3;
  // Reached after a failed load only with force set: if the source file is gone there is nothing
  // to move, and the reserved name is given back.
  if (loadFailed_ != 0 && !IsFile(sourcePath_)) {
    if (reserved) Unreserve(path);
    return 2;
  }
  if (!MoveSourceTo(path)) {
    if (reserved) Unreserve(path);
    return 0;
  }
  return 1;
}

int CFilterFileObject::WriteTarget(const std::wstring& given, void* mediaContext, HWND ownerWnd, int* overwriteMode,
                                   int* saveFlags) {
  std::wstring path = given;
  bool reserved = false;
  // Without an output path the result replaces the source, and no question about an existing file
  // is asked.
  if (!outputPath_.empty()) {
    // The name the routine will write (its format's extension) is the one settled here.
    if (outputFormat_.format_id == 0) path = SaveImageAsPath(target_, path.c_str());
    const int settled = CheckTargetPath(ownerWnd, path, overwriteMode, &reserved);
    if (settled < 0) return 0;
    if (settled == 0) return path.empty() ? 2 : 3;
    // Keeps the name really used, which MoveToOutput later needs as the place to move from.
    outputPath_ = path;
  }
  // The masks are joined to the pages just for the save and taken off again below, so target_ and
  // targetMask_ stay separate for later use.
  AttachMasks(target_, targetMask_, true);
  int result = 0;
  if (outputFormat_.format_id != 0) {
    result = KimSaveImageToFileW(path.c_str(), target_, &outputFormat_, nullptr, nullptr, nullptr) != 0 ? 1 : 0;
  } else {
    // The save routine keeps its own flags word for the run: the overwrite mode is not one.
    int flags = saveFlags != nullptr ? *saveFlags : 0;
    if ((flags_ & kPixelsUnchanged) != 0) flags |= kSaveMetadataOnly;
    result = SaveImageAs(target_, path.c_str(), ownerWnd, mediaContext, &flags, nullptr);
    // The metadata-only flag holds for this file alone. It is removed before the word is stored,
    // or the next file with changed pixels would inherit it.
    if (saveFlags != nullptr) *saveFlags = flags & ~kSaveMetadataOnly;
  }
  AttachMasks(target_, 0, false);
  if (result == 1) Journal(path);
  if (result != 1 && reserved) Unreserve(path);
  return result;
}

int CFilterFileObject::MoveSourceTo(const std::wstring& path) {
  // The copy is tried only when the move fails; in that case the source file stays where it is.
  if (KMoveFileW(sourcePath_.c_str(), path.c_str(), 0, 1) == 0 && KCopyFileW(sourcePath_.c_str(), path.c_str(), 0, 1) == 0)
    return 0;
  Journal(path);
  return 1;
}

int CFilterFileObject::MoveToOutput(HWND ownerWnd, int* mode) {
  // An empty finalPath_ means the result was written directly under its own name.
  if (finalPath_.empty()) return 1;
  std::wstring path = finalPath_;
  bool reserved = false;
  const int settled = CheckTargetPath(ownerWnd, path, mode, &reserved);
  // A skip counts as done and leaves the result under its temporary name; a cancel or a folder
  // that cannot be made returns 0.
  if (settled < 1) return path.empty() ? 1 : 0;
  if (KMoveFileW(outputPath_.c_str(), path.c_str(), 0, 1) == 0 &&
      KCopyFileW(outputPath_.c_str(), path.c_str(), 0, 1) == 0) {
    if (reserved) Unreserve(path);
    return 0;
  }
  Journal(path);
  // Cleared so that a second call finds nothing left to move.
  finalPath_.clear();
  return 1;
}
