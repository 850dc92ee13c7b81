// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the image document: the open page goes back into the file's image, which is written
// whole, with its other pages, metadata and colour profile; in place through the shared save
// routine, or with the format and its options chosen on a page of the filter dialog (the
// Format page for a save under another name, the web page for a web copy).
#include "kba/kim_formats.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_jpeg_exif.h"
#include "klu/editor/image_document.h"
#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_helpers.h"
#include "klu/filters/save_image_as.h"

namespace {

constexpr unsigned kNotReadyToSave = 30443;
constexpr unsigned kCannotWrite = 30330;
constexpr UINT kJpeg = 90;

}  // namespace

std::wstring CKluImageDocument::WriteInPlace(HIMAGE reference, const wchar_t* path) {
  const bool metadata_only =
      IsDigitalCameraRaw(formatInfo_.format_id) && extendedDataModified_ && !imageModified_ && !sourceChanged_;
  int options = metadata_only ? kSaveMetadataOnly : 0;
  std::wstring written;
  const int result = SaveImageInPlace(reference, path, owner_->DocumentWindow(), nullptr, &options, &written);
  if (result == 0) owner_->ShowMessage(kCannotWrite);
  if (result != 1) return std::wstring();
  return written.empty() ? std::wstring(path) : written;
}

std::wstring CKluImageDocument::WriteWithFormat(HIMAGE reference, const wchar_t* path, int pageId, UINT formatId) {
  const HWND window = owner_->DocumentWindow();
  tagKbaFormatInfo info{};
  info.format_id = formatId;
  CFilterDialog2 dialog(CWnd::FromHandle(window), pageId, &info);
  const std::wstring current = owner_->DocumentFilePath();
  dialog.AddImageForSave(reference, current.empty() ? nullptr : current.c_str(), path);
  if (dialog.DoModal() != IDOK) return std::wstring();
  const KimImageRef result(dialog.GetFirstResult(&info));
  if (!result) return std::wstring();
  std::wstring target = path;
  if (info.format_id != KIMGetFormatFileNDAW(path)) SetExtensionForFormat(target, nullptr, info.format_id);
  if (!KimSaveImageWithExifW(window, target.c_str(), result.Get(), &info)) {
    owner_->ShowMessage(kCannotWrite);
    return std::wstring();
  }
  KbaSetFormatInfo(reference, info);
  return target;
}

int CKluImageDocument::SaveToFile(const wchar_t* path, int inPlace) {
  return Save(path, [&](HIMAGE reference) {
    if (inPlace) return WriteInPlace(reference, path);
    return WriteWithFormat(reference, path, CFilterDialog2::kFormatPage, KIMGetFormatFileNDAW(path));
  });
}

int CKluImageDocument::SaveForWeb(const wchar_t* path) {
  return Save(path, [&](HIMAGE reference) {
    return WriteWithFormat(reference, path, CFilterDialog2::kFormatWebPage, kJpeg);
  });
}

int CKluImageDocument::Save(const wchar_t* path, const std::function<std::wstring(HIMAGE)>& write) {
  if (!owner_) return 0;
  if (!path || !source_ || !engine_ || !pageNumber_ || !pageImage_ || FAILED(WriteBackPage())) {
    owner_->ShowMessage(kNotReadyToSave);
    return 0;
  }
  const KimImageRef reference(KIMCreateImageFrom(source_, 1));
  if (!reference) return 0;
  const std::wstring written = write(reference.Get());
  if (written.empty()) return 0;
  KbaGetFormatInfo(reference.Get(), formatInfo_);
  owner_->SetFilePath(written.c_str());
  undo_.MarkReachable(held_);
  sourceChanged_ = imageModified_ = extendedDataModified_ = 0;
  NotifyChanged(0, 0);
  owner_->UpdateCapabilities();
  return 1;
}
