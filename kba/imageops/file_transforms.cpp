// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/file_transforms.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "kba/change_journal.h"
#include "kba/formats/jpeg_frame_header.h"
#include "kba/imageops/geometric_transforms.h"
#include "kba/kim.h"
#include "kba/kim/crash_points.h"
#include "kba/kim/file_access_scopes.h"
#include "kba/kim/image_object.h"
#include "kba/kim_codecs.h"
#include "kba/kim_file_transforms.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_formats.h"
#include "kba/kim_info.h"
#include "kba/kim_info_support.h"
#include "kba/kim_jpeg_exif.h"
#include "kba/kim_jpeg_rewrite.h"
#include "kba/kim_loading.h"
#include "kba/kim_metadata.h"
#include "kba/kim_pages.h"
#include "kba/kim_saving.h"
#include "kba/kim_settings.h"
#include "kba/kim_streams.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/xmp_packet.h"
#include "platform/win/text.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kItemOrientation = 28;
constexpr uint32_t kItemWidth = 99;
constexpr uint32_t kItemHeight = 100;
constexpr uint32_t kLoadWhole = 0x2130FFFF;  // every page, metadata, 16 bits and alpha kept

// The loaded picture of a path with its metadata only, or 0.
HIMAGE LoadMetadata(const fs::path& path) {
  return KimLoadImageFromFileW(path.wstring().c_str(), 0, 0, KIMLOAD_METADATA, nullptr, nullptr, nullptr);
}

int ItemValue(HIMAGE image, uint32_t id) {
  InfoItemDetails details{};
  details.id = id;
  return KimInfoGetDataValue(image, nullptr, &details) ? details.value.integer : 0;
}

// The orientation value 1 to 8 of the file, 0 when it has none.
int FileOrientation(const fs::path& path) {
  const KimImageRef image(LoadMetadata(path));
  const int orientation = image ? ItemValue(image.Get(), kItemOrientation) : 0;
  return orientation >= 1 && orientation <= 8 ? orientation : 0;
}

// Codes 8 to 11 resolved by the upright picture's width minus height; other codes as they are.
int ResolveShapeCode(int code, int width_minus_height) {
  switch (code) {
    case 8:
      return width_minus_height < 0 ? 3 : 0;
    case 9:
      return width_minus_height < 0 ? 5 : 0;
    case 10:
      return width_minus_height > 0 ? 3 : 0;
    case 11:
      return width_minus_height > 0 ? 5 : 0;
    default:
      return code;
  }
}

bool Turns(int code) { return code == 3 || code == 5 || code == 6 || code == 7; }

// The single code for a picture of width x height stored under `upright` code: turned upright,
// then by `code` (0 to 11); -1 for a code outside 0 to 11.
int EffectiveCode(int upright, int code, int width, int height) {
  if (code < 0 || code > 11) return -1;
  const int shown_width = Turns(upright) ? height : width;
  const int shown_height = Turns(upright) ? width : height;
  return KimComposeTransforms(upright, ResolveShapeCode(code, shown_width - shown_height));
}

// A new, empty file beside `target` with the extension of `extension_from`, removed again at
// the end of its scope unless it was kept.
class WorkFile {
 public:
  WorkFile(const fs::path& target, const fs::path& extension_from, const char* role) {
    const std::string extension = extension_from.extension().string();
    std::string pattern =
        (target.parent_path() / ("." + target.stem().string() + "." + role + ".XXXXXX")).string() + extension;
    const int fd = mkstemps(pattern.data(), static_cast<int>(extension.size()));
    if (fd < 0) return;
    close(fd);
    path_ = pattern;
  }
  ~WorkFile() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove(path_, ignored);
  }
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  explicit operator bool() const { return !path_.empty(); }
  const fs::path& path() const { return path_; }
  void Keep() { path_.clear(); }

 private:
  fs::path path_;
};

bool CopyBytes(const fs::path& from, const fs::path& to) {
  std::error_code error;
  return fs::copy_file(from, to, fs::copy_options::overwrite_existing, error) && !error;
}

// Copies the JPEG's EXIF thumbnail anew from the transformed picture, with orientation 1,
// when the source had one.
bool RemakeThumbnail(const fs::path& source, const fs::path& result) {
  tagSTREAMCB stream{};
  if (!KimOpenFileStream(source.wstring().c_str(), L"rb", 0, &stream, 1)) return false;
  CExifData* raw_exif = nullptr;
  int has_thumbnail = 0;
  const int read = KimReadJpegExif(&stream, &raw_exif, &has_thumbnail);
  KimCloseFileStream(&stream, 1);
  const std::unique_ptr<CExifData> exif(raw_exif);
  if (read != 0 || !exif || !has_thumbnail) return true;
  if (ExifEntry* entry = exif->FindMainTag(kExifTagOrientation)) entry->SetNumber(kExifTypeShort, 1);
  // The picture itself, not the old thumbnail, which the rewrite has turned away.
  const KimImageRef preview(KimLoadImageFromFileW(result.wstring().c_str(), 0, 0,
                                                  KIMLOAD_PIXELS | KIMLOAD_NO_EXIF_THUMB, nullptr, nullptr, nullptr));
  if (!preview) return false;
  return KbaExifJPGUpdateDataW(result.wstring().c_str(), exif.get(), preview.Get(), 0) != 0;
}

// The lossless JPEG rewrite of `source` by `code` into `result`, with orientation 1.
bool LosslessJpeg(const fs::path& source, const fs::path& result, int code) {
  {
    tagSTREAMCB in{}, out{};
    if (!KimOpenFileStream(source.wstring().c_str(), L"rb", 0, &in, 1)) return false;
    const KimFileStreamScope close_in(&in);
    if (!KimOpenFileStream(result.wstring().c_str(), L"w+b", 0, &out, 1)) return false;
    const KimFileStreamScope close_out(&out);
    if (KimTransformJpegLossless(&in, &out, code) != 0) return false;
    out.seek(&out, 0, SEEK_SET);
    KimStreamSetJpegOrientation(&out, 1);
  }
  return RemakeThumbnail(source, result);
}

// One page transformed by the code into a new page (0 when the code leaves it as it is).
HIMAGE TransformedPage(HIMAGE page, int code, bool* failed) {
  *failed = false;
  if (code == 0) return 0;
  const HIMAGE result = KimTransformHIMAGE(page, 0, nullptr, code, 1);
  *failed = result == 0;
  return result;
}

enum class Reencoded { kFailed, kUnchanged, kWritten };

// Loads the file with every page, turns the first (or every) page upright and by the code
// and saves the result in the file's own format; a file that nothing changes is not saved.
Reencoded Reencode(const fs::path& source, const fs::path& result, int upright, int code, bool all_pages) {
  const KimImageRef loaded(
      KimLoadImageFromFileW(source.wstring().c_str(), 0, 0, kLoadWhole, nullptr, nullptr, nullptr));
  if (!loaded) return Reencoded::kFailed;
  const int pages = KimGetPageCount(loaded.Get());
  std::vector<int> codes;
  for (int i = 1; i <= pages; ++i) {
    const HIMAGE page = KimGetPage(loaded.Get(), i);
    codes.push_back(i == 1 || all_pages ? EffectiveCode(upright, code, KIMWidth(page), KIMHeight(page)) : 0);
    if (codes.back() < 0) return Reencoded::kFailed;
  }
  if (upright == 0 && std::all_of(codes.begin(), codes.end(), [](int c) { return c == 0; })) {
    return Reencoded::kUnchanged;
  }
  bool failed = false;
  KimImageRef document(TransformedPage(loaded.Get(), codes[0], &failed));
  if (failed) return Reencoded::kFailed;
  // An unchanged first page is copied when further pages follow it, so that they join the copy.
  if (!document) document.Reset(pages > 1 ? KimCreateImageFrom(loaded.Get()) : KIMCreateImageFrom(loaded.Get(), 1));
  if (!document) return Reencoded::kFailed;
  if (upright) KimMarkUpright(document.Get());
  for (int i = 2; i <= pages; ++i) {
    const HIMAGE page = KimGetPage(loaded.Get(), i);
    HIMAGE next = TransformedPage(page, codes[i - 1], &failed);
    if (failed) return Reencoded::kFailed;
    if (!next) next = KIMCreateImageFrom(page, 1);
    KimAddPage(document.Get(), next, i - 1);
  }
  const bool saved = KimSaveImageToFileW(result.wstring().c_str(), document.Get(), nullptr, nullptr, nullptr, nullptr);
  return saved ? Reencoded::kWritten : Reencoded::kFailed;
}

// Whether the file holds a picture that the loader reads again: the check before the backup
// goes.
bool ReadsBack(const fs::path& path) {
  std::error_code error;
  if (fs::file_size(path, error) == 0 || error) return false;
  const KimImageRef image(LoadMetadata(path));
  return static_cast<bool>(image);
}

// Puts the finished work file in place of the destination: the destination (when there is
// one) is first copied aside, the work file renamed over it and read back; only then does the
// copy go. A result that does not read back is replaced by the copy again.
bool Install(WorkFile& work, const fs::path& destination) {
  if (!ReadsBack(work.path())) return false;
  KimCrashPoint(kKimStepTransformWritten);
  std::error_code error;
  const bool existed = fs::exists(destination, error);
  std::optional<WorkFile> backup;
  if (existed) {
    backup.emplace(destination, destination, "backup");
    struct stat original {};
    if (!*backup || !CopyBytes(destination, backup->path())) return false;
    if (stat(destination.c_str(), &original) == 0) chmod(work.path().c_str(), original.st_mode & 07777);
  }
  KimCrashPoint(kKimStepTransformBackedUp);
  if (rename(work.path().c_str(), destination.c_str()) != 0) return false;
  work.Keep();
  KimCrashPoint(kKimStepTransformReplaced);
  if (ReadsBack(destination)) return true;
  if (existed) {
    // The copy goes back in place; should even that fail, it stays beside the file.
    rename(backup->path().c_str(), destination.c_str());
    backup->Keep();
  } else {
    fs::remove(destination, error);
  }
  return false;
}

// The side file is where the new value goes: an image read without XMP data gets an empty
// record first.
bool HasXmpRecord(HIMAGE image) {
  const KimImageLock object(image, kKimLockWrite);
  if (!object) return false;
  if (!object->xmp_data) object->xmp_data = KimXMPData::Create(nullptr, 0).release();
  return object->xmp_data != nullptr;
}

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code error;
  return a == b || fs::equivalent(a, b, error);
}

// A camera RAW file keeps its bytes: its new orientation goes into its XMP side file.
int TransformRaw(const wchar_t* source, const wchar_t* destination, int code) {
  if (source != destination || !KimGetReadFromAdobeXMP()) return 0;
  // Code 0: the orientation value already shows the picture upright; there is nothing to turn.
  if (code == 0) return 1;
  const KimImageRef image(LoadMetadata(source));
  if (!image) return 0;
  const int orientation = std::max(ItemValue(image.Get(), kItemOrientation), 1);
  const int width = ItemValue(image.Get(), kItemWidth), height = ItemValue(image.Get(), kItemHeight);
  const int upright = KimUprightTransform(orientation);
  // A shape code for a picture of unknown size keeps the orientation.
  if (code >= 8 && code <= 11 && (width <= 0 || height <= 0)) return 1;
  const int effective = EffectiveCode(upright, code, width, height);
  if (effective < 0) return 0;
  const int wanted = KimOrientationOfUpright(effective);
  if (wanted == orientation && ItemValue(image.Get(), kItemOrientation) != 0) return 1;
  InfoItemDetails details{};
  details.id = kItemOrientation;
  details.type = kInfoTypeInteger;
  details.value.integer = wanted;
  if (!HasXmpRecord(image.Get()) || !KimInfoSetDataValue(image.Get(), nullptr, &details)) return 0;
  return KimWriteXMPDataFile(image.Get(), source);
}

int TransformFile(const fs::path& source, const fs::path& destination, UINT format, int code, bool strict,
                  bool all_pages) {
  if (code < 0 || code > 11) return 0;
  const bool upright_first = code == 0 || KimGetAutoRotateImage();
  const int orientation = upright_first ? FileOrientation(source) : 0;
  const int upright = KimUprightTransform(orientation);
  const bool jpeg = format == kKimFormatJPEG;
  const std::optional<KimJpegFrame> frame = jpeg ? KimReadJpegFrame(source.string()) : std::nullopt;
  const bool lossless_format = jpeg || format == kKimFormatHDP || format == kKimFormatJXR;
  // Only JPEG reports whole blocks: the others take the lossless route when not strict.
  const bool lossless = lossless_format && (!strict || (frame && frame->WholeBlocks()));
  if (lossless && !frame) return 0;  // no lossless rewrite of HD Photo and JPEG XR, nor of a damaged JPEG

  WorkFile work(destination, source, "turn");
  if (!work) return 0;
  const KimFileSyncWriteScope sync;
  if (lossless) {
    const int effective = EffectiveCode(upright, code, frame->width, frame->height);
    if (effective < 0) return 0;
    if (effective == 0) {
      if (SameFile(source, destination) && orientation <= 1) return 1;
      if (!CopyBytes(source, work.path())) return 0;
      if (orientation > 1 && !KimSetImageOrientation(work.path().wstring().c_str(), 1, format)) return 0;
    } else if (!LosslessJpeg(source, work.path(), effective)) {
      return 0;
    }
    if (!Install(work, destination)) return 0;
  } else {
    const Reencoded reencoded = Reencode(source, work.path(), upright, code, all_pages);
    if (reencoded == Reencoded::kFailed) return 0;
    if (reencoded == Reencoded::kUnchanged) {
      if (SameFile(source, destination)) return 1;
      if (!CopyBytes(source, work.path())) return 0;
    }
    if (!Install(work, destination)) return 0;
  }
  KluJournalNotifyChangeOrAddFileOrFolder(destination.wstring().c_str(), 0, nullptr);
  return 1;
}

}  // namespace

int KimTransformBitmapW(const wchar_t* source, const wchar_t* destination, int code, int strict, int all_pages) try {
  if (!source || !destination) return 0;
  const UINT format = KIMGetFormatFileNDAW(source);
  if (IsDigitalCameraRaw(format)) return TransformRaw(source, destination, code);
  return TransformFile(fs::path(source), fs::path(destination), format, code, strict != 0, all_pages != 0);
} catch (...) {
  return 0;
}

int KimTransformByFlagW(const wchar_t* source, const wchar_t* destination, int strict, int all_pages) {
  return KimTransformBitmapW(source, destination, 0, strict, all_pages);
}

int KimTransformByFlagA(const char* source, const char* destination, int strict) try {
  if (!source || !destination) return 0;
  const std::wstring wide_source = kp::Utf8ToWide(source), wide_destination = kp::Utf8ToWide(destination);
  return KimTransformBitmapW(wide_source.c_str(), wide_destination.c_str(), 0, strict, 1);
} catch (...) {
  return 0;
}
