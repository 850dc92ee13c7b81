// SPDX-License-Identifier: GPL-3.0-or-later
// The preview settings of a media context, shared with its transfer contexts: whether folders
// get previews composed of their pictures (and how deep those are searched), whether videos
// get a preview frame, and the frame and placements of composed folder previews for normal
// and large thumbnails. The switches are read on any thread.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "kba/kim.h"
#include "kba/media_context.h"
#include "kba/media/folder_source.h"
#include "platform/win/types.h"

inline constexpr IID IID_KdaPreviewSettings = {
    0x5C1E0B7A, 0x2F4D, 0x4E1B, {0x9C, 0x3A, 0x61, 0x7D, 0x0E, 0x58, 0x2B, 0x94}};

// The frame image and placements of composed folder previews; it owns the frame image. Either
// given at once, or drawn by a folder-picture maker when first asked for (by the first of the
// threads that compose a preview with them; the others wait for it).
class FolderPreviewSettings final : public COrvUnknown<IUnknown, IID_IUnknown> {
 public:
  FolderPreviewSettings(HIMAGE frame, std::vector<RECT> placements)
      : frame_(frame), placements_(std::move(placements)) {}
  FolderPreviewSettings(KdaFolderPictureMaker maker, int width, int height, bool large)
      : maker_(maker), width_(width), height_(height), large_(large) {}
  ~FolderPreviewSettings() override;
  HIMAGE Frame();
  const std::vector<RECT>& Placements();

 private:
  void Make();

  KdaFolderPictureMaker maker_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  bool large_ = false;
  std::once_flag made_;
  HIMAGE frame_ = 0;
  std::vector<RECT> placements_;
};

class PreviewSettings final : public COrvUnknown<IUnknown, IID_KdaPreviewSettings> {
 public:
  ~PreviewSettings() override;

  std::atomic<LONG> folderPreview{1};
  std::atomic<LONG> folderDepth{5};
  std::atomic<LONG> videoPreview{0};

  // Puts new settings in a slot (large or normal) and releases the old ones.
  void Replace(bool large, FolderPreviewSettings* settings);
  // The settings of a slot with one reference for the caller, or null.
  FolderPreviewSettings* Take(bool large);

 private:
  std::mutex lock_;
  FolderPreviewSettings* normal_ = nullptr;
  FolderPreviewSettings* large_ = nullptr;
};
