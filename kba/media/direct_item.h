// SPDX-License-Identifier: GPL-3.0-or-later
// The direct image item: an IKdaItem over a path and images its creator holds.
#pragma once

#include <string>

#include "kba/media/item_base.h"

class CKdaImageItem : public CKluItem_Base {
 public:
  struct Values {
    HIMAGE preview = 0;
    HIMAGE information = 0;
    bool writable = false;
    std::wstring path;
    int width = -1;
    int height = -1;
    int bitsPerPixel = -1;
    IUnknown* keepAlive = nullptr;
  };
  explicit CKdaImageItem(const Values& values);
  ~CKdaImageItem() override;

  BOOL IsAlive() override { return TRUE; }
  HRESULT GetPath(IKluPath** path) override;
  HRESULT GetKind(int32_t* kind) override;
  HRESULT TestFlags(uint32_t mask, uint32_t* flags) override;
  HRESULT GetFilePath(wchar_t* buffer, size_t length) override;
  HRESULT GetTargetPath(wchar_t* buffer, size_t length, BOOL* isFile) override;
  HRESULT GetDisplayName(wchar_t* buffer, size_t length) override;
  HRESULT GetTypeName(wchar_t* buffer, size_t length) override;
  HRESULT GetFileSize(uint32_t* low, uint32_t* high) override;
  HRESULT GetImageInfo(int32_t* imageType, int32_t* width, int32_t* height, int32_t* bitsPerPixel,
                       uint32_t* previewFlags) override;
  HRESULT GetDetailValue(void* buffer, InfoItemDetails* details) override;
  HRESULT SetDetailValue(const void* value, InfoItemDetails* details) override;
  HRESULT CommitChanges() override;
  HRESULT DiscardChanges() override;
  HRESULT RequestImage(tagKdaContext* context, int32_t loadKind, KdaNotify* notify, KdaOperation** operation) override;
  HRESULT LoadImage(tagKdaContext* context, int32_t loadKind, KdaLoadedImage* image) override;
  HRESULT GetRating(int32_t* rating, BOOL noRefresh) override;
  HRESULT GetLabel(wchar_t* buffer, size_t length, BOOL noRefresh) override;
  HRESULT Reconcile(IKluPath* path, IKdaItem** replacement, IKdaItem* parent, uint32_t* changes) override;

 private:
  // Loads the information image from the file when there is none yet; false without one.
  bool EnsureInformation();
  // The preview reduced to the context's thumbnail size, or a whole copy when it fits.
  HRESULT MakeThumbnail(tagKdaContext* context, HIMAGE* thumbnail);
  // The file's last-write time in local time.
  HRESULT ModifiedTime(FILETIME* time);
  HRESULT MetadataValue(void* buffer, InfoItemDetails* details);

  Values values_;
  bool ownsInformation_ = false;
};
