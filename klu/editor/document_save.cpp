// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the image document: the open page goes back into the file's image, which is written
// whole, with its other pages, metadata and colour profile.
#include "kba/kim_formats.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_jpeg_exif.h"
#include "klu/editor/image_document.h"
#include "klu/filters/save_image_as.h"

namespace {

constexpr unsigned kNotReadyToSave = 30443;
constexpr unsigned kCannotWrite = 30330;

}  // namespace

std::wstring CKluImageDocument::WriteFile(HIMAGE reference, const wchar_t* path, int inPlace) {
  const HWND window = owner_ ? owner_->DocumentWindow() : nullptr;
  if (inPlace) {
    const bool metadata_only = IsDigitalCameraRaw(formatInfo_.format_id) && extendedDataModified_ &&
                               !imageModified_ && !sourceChanged_;
    int options = metadata_only ? kSaveMetadataOnly : 0;
    std::wstring written;
    const int result = SaveImageInPlace(reference, path, window, nullptr, &options, &written);
    if (result == 0 && owner_) owner_->ShowMessage(kCannotWrite);
    if (result != 1) return std::wstring();
    return written.empty() ? std::wstring(path) : written;
  }
  tagKbaFormatInfo info{};
  info.format_id = KIMGetFormatFileNDAW(path);
  if (!KimSaveImageWithExifW(window, path, reference, &info)) {
    if (owner_) owner_->ShowMessage(kCannotWrite);
    return std::wstring();
  }
  KbaSetFormatInfo(reference, info);
  return path;
}

int CKluImageDocument::SaveToFile(const wchar_t* path, int inPlace) {
  if (!path || !source_ || !engine_ || !pageNumber_ || !pageImage_ || FAILED(WriteBackPage())) {
    if (owner_) owner_->ShowMessage(kNotReadyToSave);
    return 0;
  }
  const KimImageRef reference(KIMCreateImageFrom(source_, 1));
  if (!reference) return 0;
  const std::wstring written = WriteFile(reference.Get(), path, inPlace);
  if (written.empty()) return 0;
  KbaGetFormatInfo(reference.Get(), formatInfo_);
  if (owner_) owner_->SetFilePath(written.c_str());
  undo_.MarkReachable(held_);
  sourceChanged_ = imageModified_ = extendedDataModified_ = 0;
  NotifyChanged(0, 0);
  if (owner_) owner_->UpdateCapabilities();
  return 1;
}
