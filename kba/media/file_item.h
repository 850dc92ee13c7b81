// SPDX-License-Identifier: GPL-3.0-or-later
// The least of a file-system item that the media worker and the disk cache need until the
// folder model's items exist: a file with its path, size and last-write time that loads its
// thumbnail through the disk cache and the media loader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kba/media_loader.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

struct tagKdaContext;

class KdaFileItem {
 public:
  // The item of an existing file; null for a missing path or a folder.
  static std::unique_ptr<KdaFileItem> FromPath(const wchar_t* path);

  const std::wstring& Path() const { return path_; }
  // Loads for the load kind (the record is emptied first): thumbnails (kinds 2, 6, 7) come
  // from the context's disk cache when it holds one of this size and time, kind 6 from there
  // only; a decoded thumbnail is stored there. S_OK loaded, S_FALSE nothing, E_ACCESSDENIED
  // while the file cannot be opened (another program writes it), E_INVALIDARG.
  HRESULT LoadImage(tagKdaContext* context, int32_t loadKind, KdaLoadedImage* record);

 private:
  KdaFileItem(std::wstring path, uint64_t size, FILETIME lastWrite)
      : path_(std::move(path)), size_(size), lastWrite_(lastWrite) {}

  std::wstring path_;
  uint64_t size_;
  FILETIME lastWrite_;
};
