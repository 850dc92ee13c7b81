// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/develop_to_file.h"

#include <sys/stat.h>

#include <cerrno>

#include "kba/change_journal.h"
#include "kba/image_crop.h"
#include "kba/image_rotation.h"
#include "kba/image_scaling.h"
#include "kba/kim_batch_steps.h"
#include "kba/kim_formats.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_info.h"
#include "kba/kim_prepare.h"
#include "kba/kim_saving.h"
#include "kdrk/develop/dng_engine.h"
#include "platform/win/text.h"

namespace kdrk {
namespace {

// Works out where a developed photo goes, creates the folders on the way, then finishes the
// full-size image and saves it. DevelopToFile asks OutputPath for the name first, and an empty
// answer ends the work before the costly develop. The image then passes through rotation, crop,
// resize and depth conversion in that order, each step working on the result of the one before.
constexpr int kFormatTiff48 = 0, kFormatTiffZip = 2, kFormatJpeg = 3, kFormatJxr = 4;
constexpr UINT kIdTiff = 30, kIdJpeg = 90, kIdHdPhoto = 210;
constexpr UINT kTiffZip = 6;
constexpr uint32_t kItemSettings = 108;

bool Exists(const std::wstring& path) {
  struct stat info {};
  return stat(kp::WideToUtf8(path).c_str(), &info) == 0;
}

bool IsFolder(const std::wstring& path) {
  struct stat info {};
  return stat(kp::WideToUtf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

const wchar_t* ExtensionOf(int format) {
  if (format == kFormatJpeg) return L".jpg";
  if (format == kFormatJxr) return L".hdp";
  return L".tif";
}

// A format number without its own case becomes plain TIFF, matching the .tif that ExtensionOf
// gives it.
tagKbaFormatInfo SaveSettingsOf(int format) {
  tagKbaFormatInfo info{};
  switch (format) {
    case kFormatJpeg:
      info.format_id = kIdJpeg;
      info.quality = 99.0;
      break;
    case kFormatJxr: info.format_id = kIdHdPhoto; break;
    case kFormatTiffZip:
      info.format_id = kIdTiff;
      info.compression = kTiffZip;
      break;
    default: info.format_id = kIdTiff; break;
  }
  return info;
}

}  // namespace

std::wstring TidyFolderPath(std::wstring path, bool trailing_slash) {
  path += L'/';
  // Doubled slashes and then /./ parts must go first, so that the /../ loop finds a real folder
  // name to remove: /a//../b and /a/./../b both become /b/.
  for (size_t at; (at = path.find(L"//")) != std::wstring::npos;) path.erase(at, 1);
  for (size_t at; (at = path.find(L"/./")) != std::wstring::npos;) path.erase(at, 2);
  for (size_t at; (at = path.find(L"/../")) != std::wstring::npos;) {
    // For /a/../b/, at is 2 and before is 0, so five characters go and /b/ stays. When at is 0
    // only /.. is cut, so a path can't climb above the root.
    const size_t before = at == 0 ? 0 : path.rfind(L'/', at - 1);
    path.erase(before == std::wstring::npos ? 0 : before, at + 3 - (before == std::wstring::npos ? 0 : before));
  }
  if (path.empty() || path[0] != L'/') path.insert(path.begin(), L'/');
  if (!trailing_slash && path.size() > 1) path.pop_back();
  return path;
}

bool CreateFolderTree(const std::wstring& path) {
  const std::wstring tidy = TidyFolderPath(path, true);
  if (IsFolder(tidy)) return true;
  // Starting at 1 skips the root, and the trailing slash makes the last folder a level too: /a/b/
  // creates /a, then /a/b.
  for (size_t at = tidy.find(L'/', 1); at != std::wstring::npos; at = tidy.find(L'/', at + 1)) {
    const std::wstring level = tidy.substr(0, at);
    if (mkdir(kp::WideToUtf8(level).c_str(), 0777) == 0) {
      KluJournalNotifyChangeOrAddFileOrFolder(level.c_str(), 0, nullptr);
    } else if (!IsFolder(level)) {
      return false;
    }
  }
  return true;
}

// With source /p/x.nef, destination out gives /p/out/, while /out gives /out/. The folder exists
// once a path is returned; empty means it couldn't be created.
std::wstring ResolveDestination(const std::wstring& source, const std::wstring& destination) {
  std::wstring folder;
  if (!destination.empty() && destination[0] == L'/') {
    folder = TidyFolderPath(destination, true);
  } else {
    const size_t slash = source.find_last_of(L'/');
    const std::wstring photo_folder = slash == std::wstring::npos ? L"./" : source.substr(0, slash + 1);
    folder = TidyFolderPath(photo_folder + destination, true);
  }
  return CreateFolderTree(folder) ? folder : std::wstring();
}

std::wstring OutputPath(const std::wstring& source, const std::wstring& destination, const std::wstring& forced_name,
                        int format, bool number_existing) {
  // A forced name is returned untouched: no folder is created, no extension added and
  // number_existing has no effect.
  if (!forced_name.empty()) return forced_name;
  const size_t slash = source.find_last_of(L'/');
  std::wstring folder = slash == std::wstring::npos ? L"" : source.substr(0, slash + 1);
  std::wstring name = slash == std::wstring::npos ? source : source.substr(slash + 1);
  const size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos) name.erase(dot);
  if (!destination.empty()) {
    folder = ResolveDestination(source, destination);
    if (folder.empty()) return {};
  }
  // If /p/x.jpg and /p/x (1).jpg exist, numbering answers /p/x (2).jpg. Without number_existing
  // the first candidate is returned even if it exists.
  for (int i = 0;; ++i) {
    const std::wstring candidate =
        folder + (i == 0 ? name : name + L" (" + std::to_wstring(i) + L")") + ExtensionOf(format);
    if (!number_existing || !Exists(candidate)) return candidate;
  }
}

BOOL CDNGEngine::DevelopToFile(DevelopProgress progress, void* context) {
  if (!decoder_) return FALSE;
  const int format = Int(16);
  const std::wstring output =
      OutputPath(source_path_, settings_.GetString(34), settings_.GetString(35), format, Int(36) == 1);
  if (output.empty()) return FALSE;
  KimImageRef image(Develop(progress, context, 1, nullptr, false));
  if (!image) return FALSE;
  const float angle = settings_.StoredValue(45);
  if (angle != 0) {
    image.Reset(KIMRotateImageEx(image.Get(), angle, 0, 0));
    if (!image) return FALSE;
  }
  const auto& crop = *static_cast<const CropRect*>(settings_.GetBlock(50));
  // A full-frame crop is skipped. The pixel rectangle is computed from the rotated image's size,
  // so this must follow the rotation.
  if (crop.left > 0 || crop.top > 0 || crop.right < 1 || crop.bottom < 1) {
    RECT pixels = CropRectToPixelsRotated(crop, KIMWidth(image.Get()), KIMHeight(image.Get()), angle);
    image.Reset(KIMCropImage(image.Get(), pixels, 1));
    if (!image) return FALSE;
  }
  if (const int percent = Int(83); percent > 0) {
    // Both start as the percentage; the first call, without a target image, turns them into the
    // pixel size for sized. The percentage applies to the cropped image.
    uint32_t width = static_cast<uint32_t>(percent), height = static_cast<uint32_t>(percent);
    if (!KimConvertResize(image.Get(), 0, width, height, 7, 3, 0, 0)) return FALSE;
    KimImageRef sized(KimCreateImageEx(static_cast<int>(width), static_cast<int>(height), KIMbpp(image.Get()), 0, 1));
    if (!sized || !KimConvertResize(image.Get(), sized.Get(), width, height, 4, 3, 0, 0)) return FALSE;
    image.Reset(sized.Detach());
  }
  const tagKbaFormatInfo save = SaveSettingsOf(format);
  // Format 0 and JPEG XR keep their depth; the others are brought to 24 bits before saving.
  if (KIMbpp(image.Get()) != 24 && format != kFormatTiff48 && format != kFormatJxr) {
    image.Reset(KimMakeTrueColor(image.Get(), -1));
    if (!image) return FALSE;
  }
  if (!archive_.empty()) {
    InfoItemDetails details{};
    details.id = kItemSettings;
    details.type = kInfoTypeBlock;
    details.size = static_cast<uint32_t>(archive_.size());
    KimInfoSetDataValue(image.Get(), archive_.data(), &details);
  }
  KimSetImageResolution(image.Get(), 300, 300, 1);
  return KimSaveImageToFileW(output.c_str(), image.Get(), &save, nullptr, nullptr, nullptr) ? TRUE : FALSE;
}

}  // namespace kdrk
