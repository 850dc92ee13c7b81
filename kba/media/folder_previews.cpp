// SPDX-License-Identifier: GPL-3.0-or-later
// Previews of folders: the picture the folder's album data names, or a picture composed of
// reduced pictures found in the folder and its subfolders, drawn into the context's frame
// image or onto a transparent white canvas.
#include "kba/media/folder_previews.h"

#include <cstring>
#include <string>
#include <vector>

#include "kba/album.h"
#include "kba/file_previews.h"
#include "kba/imageops/ipl/block_copy.h"
#include "kba/kim_effects.h"
#include "kba/kim_stretch.h"
#include "kba/kim_transparency.h"
#include "kba/media/media_context.h"
#include "kba/media/media_loader.h"
#include "kba/media/preview_settings.h"
#include "kba/media/shell_item.h"
#include "kba/media/util.h"
#include "kba/media_util.h"
#include "platform/com/unknown.h"
#include "platform/win/files.h"
#include "platform/win/process.h"
#include "platform/win/text.h"

namespace {

using kba::media::IsPathSeparator;

constexpr size_t kGridPictures = 4;

// A picture reduced for one place of the preview.
struct Picture {
  HIMAGE image = 0;
  ~Picture() { KIMDeleteImage(image); }
};

std::wstring Join(const std::wstring& folder, std::wstring_view name) {
  std::wstring path = folder;
  if (path.empty() || !IsPathSeparator(path.back())) path.push_back(L'/');
  return path.append(name);
}

// A size of the preview: the placement's (inclusive edges) or the grid cell's.
SIZE PlaceSize(const std::vector<RECT>& placements, size_t index, SIZE cell) {
  if (placements.empty()) return cell;
  const RECT& place = placements[std::min(index, placements.size() - 1)];
  return {std::abs(place.right - place.left) + 1, std::abs(place.bottom - place.top) + 1};
}

// The thumbnail of a file that qualifies as a picture, or 0.
HIMAGE PictureOf(tagKdaContext* context, const std::wstring& path, const WIN32_FIND_DATAW& entry) {
  constexpr DWORD kSkipped = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  if ((entry.dwFileAttributes & kSkipped) || (entry.nFileSizeLow == 0 && entry.nFileSizeHigh == 0)) return 0;
  const size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos || IsPathSeparator(path[path.size() - 1]) || path.find_last_of(L"\\/") > dot) return 0;
  kp::ComPtr<IKdaItem> item;
  item.Attach(KdaCreateShellItem(context, path.c_str(), KDA_ITEM_OPTIONS_FOLDER));
  int32_t type = 0;
  if (!item || FAILED(item->GetImageInfo(&type, nullptr, nullptr, nullptr, nullptr)) || type < 1 || type > 4) return 0;
  KdaLoadedImage loaded{};
  if (item->LoadImage(context, KDA_LOAD_THUMBNAIL, &loaded) != S_OK || loaded.kind != KDA_LOADED_IMAGE) {
    KdaFreeLoadedImage(&loaded);
    return 0;
  }
  // The picture is copied into the preview without blending.
  return KdaOpaquePreview(reinterpret_cast<HIMAGE>(std::exchange(loaded.object, nullptr)));
}

// Collects pictures depth first: the folder's "*.jpg" files, its other files, then each
// subfolder one level deeper, never entering `depthLimit`.
class PictureSearch {
 public:
  PictureSearch(tagKdaContext* context, const std::vector<RECT>& placements, SIZE cell, size_t wanted, int depthLimit)
      : context_(context), placements_(placements), cell_(cell), wanted_(wanted), depthLimit_(depthLimit) {}

  std::vector<HIMAGE> Run(const std::wstring& folder) {
    Search(folder, 0);
    return std::move(found_);
  }

 private:
  bool Full() const { return found_.size() >= wanted_; }

  void Search(const std::wstring& folder, int depth) {
    if (depth >= depthLimit_ || Full()) return;
    Visit(folder, L"*.jpg", [&](const std::wstring& path, const WIN32_FIND_DATAW& entry) { Take(path, entry); });
    Visit(folder, L"*", [&](const std::wstring& path, const WIN32_FIND_DATAW& entry) {
      if (!kp::EqualsNoCase(std::wstring_view(path).substr(path.size() >= 4 ? path.size() - 4 : 0), L".jpg")) {
        Take(path, entry);
      }
    });
    Visit(folder, L"*", [&](const std::wstring& path, const WIN32_FIND_DATAW& entry) {
      constexpr DWORD kSkipped = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(entry.dwFileAttributes & kSkipped)) {
        Search(path, depth + 1);
      }
    });
  }

  template <typename Visitor>
  void Visit(const std::wstring& folder, const wchar_t* pattern, Visitor visit) {
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileW(Join(folder, pattern).c_str(), &entry);
    for (bool more = find != INVALID_HANDLE_VALUE; more && !Full(); more = FindNextFileW(find, &entry)) {
      const std::wstring_view name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      visit(Join(folder, name), entry);
    }
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
  }

  void Take(const std::wstring& path, const WIN32_FIND_DATAW& entry) {
    const HIMAGE picture = PictureOf(context_, path, entry);
    if (!picture) return;
    const SIZE size = PlaceSize(placements_, found_.size(), cell_);
    const HIMAGE reduced = KbaNormalizePreviewSize(picture, size.cx, size.cy, 1);
    if (reduced) found_.push_back(reduced);
  }

  tagKdaContext* context_;
  const std::vector<RECT>& placements_;
  SIZE cell_;
  size_t wanted_;
  int depthLimit_;
  std::vector<HIMAGE> found_;
};

// A copy of an image with a copy of its mask.
HIMAGE CopyWithMask(HIMAGE image) {
  if (!image) return 0;
  const HIMAGE copy = KIMCreateImage(KIMWidth(image), KIMHeight(image), KIMbpp(image));
  if (!copy) return 0;
  IPLBlt(image, copy, 0, 0);
  if (const HIMAGE mask = KIMGetImageTransparentImageEx(image)) KIMSetImageTransparentEx(copy, CopyWithMask(mask));
  return copy;
}

void FillBytes(HIMAGE image, BYTE value) {
  std::memset(KIMGetBits(image), value, static_cast<size_t>(KIMGetScanBytes(image)) * KIMHeight(image));
}

// A white canvas whose mask is fully transparent.
HIMAGE BlankCanvas(int width, int height) {
  const HIMAGE canvas = KIMCreateImage(width, height, 24);
  const HIMAGE mask = KIMCreateImage(width, height, 8);
  if (!canvas || !mask) {
    KIMDeleteImage(canvas);
    KIMDeleteImage(mask);
    return 0;
  }
  FillBytes(canvas, 0xFF);
  FillBytes(mask, 0);
  KIMSetImageTransparentEx(canvas, mask);
  return canvas;
}

// Makes the rectangle (edges inclusive, top row first) opaque; images keep their rows bottom-up.
void FillMaskRect(HIMAGE mask, const RECT& rect) {
  BYTE* bits = KIMGetBits(mask);
  const int stride = KIMGetScanBytes(mask);
  const int height = KIMHeight(mask);
  const int left = std::max<LONG>(rect.left, 0);
  const int right = std::min<LONG>(rect.right, KIMWidth(mask) - 1);
  for (int y = std::max<LONG>(rect.top, 0); y <= rect.bottom && y < height && right >= left; ++y) {
    std::memset(bits + static_cast<size_t>(height - 1 - y) * stride + left, 0xFF, right - left + 1);
  }
}

HIMAGE Compose(tagKdaContext* context, const std::wstring& folder, int32_t loadKind, FolderPreviewSettings* settings,
               int depthLimit) {
  int width = 0;
  int height = 0;
  KdaContextGetThumbnailSize(context, &width, &height);
  const bool large = loadKind == KDA_LOAD_LARGE_PREVIEW || loadKind == KDA_LOAD_SCREEN_PREVIEW;
  if (large) {
    width *= 2;
    height *= 2;
  }
  const SIZE cell{width / 2 - 3, height / 2 - 3};
  const HIMAGE frame = settings ? settings->Frame() : 0;
  static const std::vector<RECT> kNone;
  const std::vector<RECT>& placements = settings ? settings->Placements() : kNone;
  const size_t wanted = placements.empty() ? kGridPictures : placements.size();
  std::vector<HIMAGE> pictures = PictureSearch(context, placements, cell, wanted, depthLimit).Run(folder);
  if (pictures.empty()) return CopyWithMask(frame);
  const HIMAGE canvas = frame ? CopyWithMask(frame) : BlankCanvas(width, height);
  const HIMAGE mask = canvas ? KIMGetImageTransparentImageEx(canvas) : 0;
  for (size_t i = 0; i < pictures.size() && canvas; ++i) {
    RECT place{};
    if (!placements.empty()) {
      place = placements[std::min(i, placements.size() - 1)];
    } else {
      place.left = (i % 2 == 0) ? 2 : cell.cx + 4;
      place.top = i < 2 ? 2 : cell.cy + 4;
      place.right = place.left + cell.cx;
      place.bottom = place.top + cell.cy;
    }
    RECT fitted = place;
    KimCalcStretchRect(&fitted, KIMWidth(pictures[i]), KIMHeight(pictures[i]), TRUE);
    IPLBlt(pictures[i], canvas, fitted.left, fitted.top);
    if (mask) FillMaskRect(mask, fitted);
  }
  for (HIMAGE picture : pictures) KIMDeleteImage(picture);
  return canvas;
}

}  // namespace

int KdaLoadFolderPreview(tagKdaContext* context, const wchar_t* folder, int32_t loadKind, KdaLoadedImage* record) {
  *record = KdaLoadedImage{KDA_LOADED_NONE, nullptr, GetCurrentThreadId()};
  if (!context || !folder) return 0;
  wchar_t named[MAX_PATH] = {};
  if (KdaAlbumGetFolderPreviewW(folder, named, MAX_PATH) && named[0]) {
    const std::wstring picture = std::wcschr(named, L'/') || std::wcschr(named, L'\\') ? named : Join(folder, named);
    if (!kp::EqualsNoCase(picture, folder) &&
        KdaLoadMediaFileW(context, picture.c_str(), loadKind, record, nullptr, nullptr, nullptr)) {
      return 1;
    }
  }
  const bool normal = loadKind == KDA_LOAD_THUMBNAIL || loadKind == KDA_LOAD_BACKGROUND_THUMBNAIL;
  const bool large = loadKind == KDA_LOAD_LARGE_PREVIEW || loadKind == KDA_LOAD_SCREEN_PREVIEW;
  PreviewSettings* preview = KdaContextPreviewSettings(context);
  if ((!normal && !large) || !preview) return 0;
  FolderPreviewSettings* settings = preview->Take(large);
  const HIMAGE image = Compose(context, folder, loadKind, settings, preview->folderDepth.load());
  if (settings) settings->Release();
  if (!image) return 0;
  record->kind = KDA_LOADED_IMAGE;
  record->object = reinterpret_cast<void*>(image);
  return 1;
}

HIMAGE KdaLoadFolderPreviewAsHIMAGEW(tagKdaContext* context, const wchar_t* folder, int32_t loadKind) {
  KdaLoadedImage record{};
  if (!KdaLoadFolderPreview(context, folder, loadKind, &record)) return 0;
  if (record.kind == KDA_LOADED_IMAGE) return reinterpret_cast<HIMAGE>(std::exchange(record.object, nullptr));
  KdaFreeLoadedImage(&record);
  return 0;
}
