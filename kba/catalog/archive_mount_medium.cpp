// SPDX-License-Identifier: GPL-3.0-or-later
// The object an archive item hands to its host when it needs its medium: it tells the host
// which medium to ask for and mounts it where the user inserted it, once the volume there is
// the archived one.
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "kba/archive.h"
#include "kba/catalog/archive_manager.h"
#include "kba/media/removable_media.h"
#include "platform/win/text.h"

namespace {

class CKdaArchiveMountMedium final : public COrvUnknown<IKdaMountMedium, IID_IKdaMountMedium> {
 public:
  CKdaArchiveMountMedium(CKdaArchiveManager* manager, const ADOBMediumRecord& medium)
      : manager_(manager),
        mediumId_(medium.mediumId),
        label_(medium.volumeLabel),
        displayName_(medium.displayName),
        path_(medium.path),
        serial_(static_cast<DWORD>(medium.volumeSerialNumber)) {}

  HRESULT GetPath(wchar_t** path) override { return Copy(path_, path); }
  HRESULT GetVolumeLabel(wchar_t** label) override { return Copy(label_, label); }
  HRESULT GetDisplayName(wchar_t** name) override { return Copy(displayName_, name); }
  HRESULT GetVolumeSerialNumber(DWORD* serial) override {
    if (!serial) return E_INVALIDARG;
    *serial = serial_;
    return S_OK;
  }

  HRESULT Mount(const wchar_t* path) override {
    if (IsMounted() == S_OK) return S_FALSE;
    const wchar_t* root = path ? path : path_.c_str();
    // A folder that is not there holds no medium, though the volume above it answers.
    std::error_code error;
    if (!std::filesystem::is_directory(kp::WideToUtf8(root), error)) return E_FAIL;
    DWORD serial = 0;
    if (KdaMediumGetTypeW(root, &serial, nullptr, 0) == kKdaMediumUnknown) return E_FAIL;
    if (serial != serial_) return KDA_E_ARCHIVE_OTHER_MEDIUM;
    return manager_->MountMediumById(root, mediumId_);
  }

  HRESULT IsMounted() override {
    if (mediumId_ == -1) return E_INVALIDARG;
    if (!manager_->mediumsLoaded()) return E_UNEXPECTED;
    const ArchiveMedium* medium = manager_->FindMedium(mediumId_);
    return medium && medium->IsMounted() ? S_OK : S_FALSE;
  }

 private:
  static HRESULT Copy(const std::wstring& text, wchar_t** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    return KdaArchiveCopyText(text.c_str(), out);
  }

  CKdaArchiveManager* manager_;
  int32_t mediumId_;
  std::wstring label_;
  std::wstring displayName_;
  std::wstring path_;
  DWORD serial_;
};

}  // namespace

HRESULT KdaArchiveCreateMountMedium(CKdaArchiveManager* manager, const ADOBMediumRecord& medium,
                                    IKdaMountMedium** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  if (!manager) return E_INVALIDARG;
  *object = new (std::nothrow) CKdaArchiveMountMedium(manager, medium);
  if (!*object) return E_OUTOFMEMORY;
  (*object)->AddRef();
  return S_OK;
}
