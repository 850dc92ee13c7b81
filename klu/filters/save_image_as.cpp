// SPDX-License-Identifier: GPL-3.0-or-later
// The read-only state of a file is its owner's write permission. A format that is not
// writable, or a remembered answer that asks for another format, opens the filter dialog's
// Format page for the choice.
#include "klu/filters/save_image_as.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kba/change_journal.h"
#include "kba/kim_batch_steps.h"
#include "kba/kim_codecs.h"
#include "kba/kim_depth.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_formats.h"
#include "kba/kim_info_support.h"
#include "kba/kim_jpeg_exif.h"
#include "kba/kim_pages.h"
#include "kba/kim_prepare.h"
#include "kba/kim_saving.h"
#include "kba/kim_transparency.h"
#include "klu/dialogs/file_operations/overwrite_read_only_dialog.h"
#include "klu/dialogs/file_operations/save_original_dialog.h"
#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_helpers.h"
#include "klu/shell/shell_helpers.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kReadOnlyQuestion = 31353;
constexpr UINT kNotWritable = 30600, kUnknownFormat = 30606;
constexpr int kConvert = 1, kChooseFormat = 2;  // the remembered answers of the flags' low byte

bool IsGrey8(HIMAGE image) { return KIMbpp(image) == 8 && KimIsGrey8(image); }

bool IsWritable(UINT formatId) {
  KimFormatEnumRecord record{};
  for (int i = 0; KIMEnumerateExportFormatsW(i, &record) != 0; ++i) {
    if (record.format_id == formatId) return true;
  }
  return false;
}

// Whether a writable format can hold the image as it is.
bool CanHold(UINT formatId, HIMAGE image, bool transparent) {
  const int bpp = KIMbpp(image);
  switch (formatId) {
    case 90:
      return (bpp == 24 || IsGrey8(image)) && !transparent;
    case 20:
    case 50:
      return bpp != 16 && bpp != 24 && bpp != 48 && !transparent;
    case 80:
      return bpp != 4 && bpp != 16 && bpp != 48 && !transparent;
    case 30: {
      if (!transparent) return true;
      for (int i = 1; i <= KimGetPageCount(image); ++i) {
        HIMAGE page = KimGetPage(image, i);
        if (HasPixels(KIMGetImageTransparentImageEx(page)) && KIMbpp(page) != 24 && KIMbpp(page) != 48) return false;
      }
      return true;
    }
    case 100:
      return !transparent || bpp == 16 || bpp == 24 || bpp == 48 || IsGrey8(image);
    case 210:
      return (bpp == 16 || bpp == 24 || bpp == 48 || IsGrey8(image)) && !transparent;
    case 290:
      return transparent ? bpp == 24 || bpp == 48 : bpp == 16 || bpp == 24 || bpp == 48 || IsGrey8(image);
    default:
      return bpp != 16 && bpp != 48 && !transparent;
  }
}

std::string Narrow(const wchar_t* path) { return kp::WideToUtf8(path); }

bool IsReadOnlyFile(const wchar_t* path) {
  struct stat info {};
  return stat(Narrow(path).c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0;
}

void ClearReadOnly(const wchar_t* path) {
  struct stat info {};
  if (stat(Narrow(path).c_str(), &info) == 0) chmod(Narrow(path).c_str(), (info.st_mode & 07777) | S_IWUSR);
}

// The read-only rule: false when the user keeps the file as it is.
bool MayWrite(const wchar_t* path, HWND parent, int* flags) {
  if (!IsReadOnlyFile(path)) return true;
  if (flags != nullptr && (*flags & kSaveClearReadOnly) != 0) {
    ClearReadOnly(path);
    return true;
  }
  COverwriteReadonlyFileDlg question(CWnd::FromHandle(parent), FALSE, flags == nullptr);
  question.m_strMessage = LoadTextFilled(kReadOnlyQuestion, {path});
  if (question.DoModal() != IDYES) return false;
  ClearReadOnly(path);
  if (flags != nullptr && question.m_bApplyToAll) *flags |= kSaveClearReadOnly;
  return true;
}

// Metadata only: into a JPEG itself, or for camera RAW and DNG into the XMP side file (a RAW
// photo is never rewritten, whatever the DNG side-file option says); -1 when the format takes
// a whole save instead.
int SaveMetadataOnly(HIMAGE image, const wchar_t* path, UINT formatId, HWND parent, int* flags) {
  if (formatId == 90) {
    if (!MayWrite(path, parent, flags)) return 0;
    return KimWriteSpecialDataFile(path, path, image, parent, nullptr, nullptr) != 0 ? 1 : 0;
  }
  if (IsDigitalCameraRaw(formatId) != 0 || formatId == 180) {
    if (KimWriteXMPDataFile(image, path) == 0) return 0;
    // The photo itself is never rewritten: only its last-write time says it changed.
    const int fd = open(Narrow(path).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      futimens(fd, nullptr);
      close(fd);
    }
    KluJournalNotifyChangeOrAddFileOrFolder(path, 0, nullptr);
    return 1;
  }
  return -1;
}

// A 16- or 48-bit image is written with a 16-bit transparency mask.
void WidenMask(HIMAGE image) {
  const int bpp = KIMbpp(image);
  const HIMAGE mask = KIMGetImageTransparentImageEx(image);
  if ((bpp != 16 && bpp != 48) || !HasPixels(mask) || KIMbpp(mask) == 16) return;
  HIMAGE wide = KimCreateImageEx(KIMWidth(mask), KIMHeight(mask), 16, 0, 1);
  if (wide != 0 && KimConvertColors(mask, wide, 0, 16, 0, nullptr, nullptr, 0) != 0) {
    KIMSetImageTransparentEx(image, wide);
  } else if (wide != 0) {
    KIMDeleteImage(wide);
  }
}

// The path with the extension of the format when the path's own names another format.
std::wstring PathForFormat(const wchar_t* path, UINT formatId) {
  std::wstring target = path != nullptr ? path : L"";
  if (formatId == 0 || !IsWritable(formatId)) return target;
  if (KIMGetFormatFileNDAW(target.c_str()) != formatId) SetExtensionForFormat(target, nullptr, formatId);
  return target;
}

// The description of the readable format, for the warning that it cannot be written.
std::wstring ReadableFormatName(UINT formatId) {
  KimFormatEnumRecord record{};
  for (int i = 0; formatId != 0 && KIMEnumerateImportFormatsW(i, &record) != 0; ++i) {
    if (record.format_id == formatId) return record.name;
  }
  return LoadText(kUnknownFormat);
}

// The user chooses the format on the Format page of the filter dialog, over the image alone;
// the dialog's result image (0 when it gives none), with the choice in `info`. False when the
// dialog is left any other way than by OK.
bool ChooseFormat(HIMAGE image, const wchar_t* path, HWND parent, tagKbaFormatInfo& info, HIMAGE* chosen) {
  if (info.format_id == 0) info = tagKbaFormatInfo{90, 16, 85.0, 4, 0, 0, 0};
  CFilterDialog2 dialog(CWnd::FromHandle(parent), CFilterDialog2::kFormatPage, &info);
  dialog.LetChooseFormat();
  dialog.AddImageForSave(image, path, path);
  if (dialog.DoModal() != IDOK) return false;
  *chosen = dialog.GetFirstResult(&info);
  return true;
}

// Asks whether to convert the image or choose another format: 1 convert, 2 choose, 0 when the
// question is left. A remembered answer goes into the low byte of `flags`, beside its other bits.
int AskHowToSave(const wchar_t* path, HWND parent, int* flags) {
  CDlgSaveOriginal question(path != nullptr ? path : L"", CWnd::FromHandle(parent));
  if (question.DoModal() != IDOK) return 0;
  const int answer = question.IsConvertChosen() ? kConvert : kChooseFormat;
  if (question.m_bRemember != 0) *flags = (*flags & ~kSaveAnswerMask) | answer;
  return answer;
}

// The image to write in `info`'s format: the caller's, a converted copy, or the image of the
// format the user chose (`chosen` set); 1 to go on, 0 failed, 3 cancelled.
int PrepareImage(HIMAGE image, const wchar_t* path, HWND parent, int* flags, tagKbaFormatInfo& info,
                 HIMAGE* saved, bool* chosen) {
  if (info.format_id == 0 || !IsWritable(info.format_id)) {
    const std::wstring warning = LoadTextFilled(kNotWritable, {ReadableFormatName(info.format_id)});
    AppMessageBox(parent, warning.c_str(), MB_OK | MB_ICONWARNING, nullptr);
    *chosen = true;
  } else if (!CanHold(info.format_id, image, HasPixels(KIMGetImageTransparentImageEx(image)))) {
    int answer = flags != nullptr ? (*flags & kSaveAnswerMask) : kConvert;
    if (answer == 0) answer = AskHowToSave(path, parent, flags);
    if (answer == 0) return 3;
    *chosen = answer == kChooseFormat;
    if (!*chosen) {
      *saved = KimConvertImageToProperDepth(image, info);
      return *saved != 0 ? 1 : 0;
    }
  }
  if (!*chosen) return 1;
  if (!ChooseFormat(image, path, parent, info, saved)) return 3;
  if (*saved == 0) return 0;
  KbaSetFormatInfo(*saved, info);
  return 1;
}

}  // namespace

std::wstring SaveImageAsPath(HIMAGE image, const wchar_t* path) {
  tagKbaFormatInfo info{};
  if (image == 0 || KbaGetFormatInfo(image, info) == 0) return path != nullptr ? path : L"";
  return PathForFormat(path, info.format_id);
}

int SaveImageAs(HIMAGE image, const wchar_t* path, HWND parent, void*, int* flags, std::wstring* savedPath) {
  if (image == 0 || path == nullptr) return 0;
  tagKbaFormatInfo info{};
  KbaGetFormatInfo(image, info);
  if (flags != nullptr && (*flags & kSaveMetadataOnly) != 0) {
    const int written = SaveMetadataOnly(image, path, info.format_id, parent, flags);
    if (written >= 0) return written;
  }
  HIMAGE saved = image;
  bool choose = false;
  const int prepared = PrepareImage(image, path, parent, flags, info, &saved, &choose);
  if (prepared != 1) return prepared;
  const std::wstring target = PathForFormat(path, info.format_id);
  int result = 0;
  if (MayWrite(target.c_str(), parent, flags)) {
    WidenMask(saved);
    result = KimSaveImageWithExifW(parent, target.c_str(), saved, &info) != 0 ? 1 : 0;
  }
  if (saved != image) {
    // A converted copy always hands its format settings back, a chosen format once it is saved.
    tagKbaFormatInfo used{};
    if ((result == 1 || !choose) && KbaGetFormatInfo(saved, used) != 0) KbaSetFormatInfo(image, used);
    KIMDeleteImage(saved);
  }
  if (result == 1 && savedPath != nullptr) *savedPath = target;
  return result;
}
