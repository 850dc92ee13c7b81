// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/preview_settings.h"

#include <cstring>
#include <new>
#include <utility>

#include "kba/media/media_context.h"
#include "kba/media_context.h"

namespace {

// Sets up the previews of a context: the exported functions find its PreviewSettings and either
// set the atomic switches there or put a new FolderPreviewSettings in the normal or large slot. A
// slot's object is replaced whole, so a thread that got the old one through Take can go on using
// it until it releases it. A maker is only stored at first and runs when Frame or Placements is
// first asked for.
PreviewSettings* SettingsOf(tagKdaContext* context) { return context ? KdaContextPreviewSettings(context) : nullptr; }

// Puts new folder-preview settings (null when they could not be made) in a slot of the
// context's preview settings.
HRESULT PutSettings(PreviewSettings* settings, bool large, FolderPreviewSettings* replacement) {
  if (!replacement) return E_OUTOFMEMORY;
  replacement->AddRef();
  settings->Replace(large, replacement);
  return S_OK;
}

// Placements are copied, so the caller's array need not outlive the call; a null array or a count
// below one gives an empty list. The frame passes to the new settings only on success and stays
// the caller's after an error.
HRESULT SetParams(tagKdaContext* context, HIMAGE frame, const RECT* placements, int count, bool large) {
  if (!context) return E_INVALIDARG;
  PreviewSettings* settings = SettingsOf(context);
  if (!settings) return E_FAIL;
  std::vector<RECT> copied;
  if (placements && count > 0) {
    try {
      copied.assign(placements, placements + count);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
  return PutSettings(settings, large, new (std::nothrow) FolderPreviewSettings(frame, std::move(copied)));
}

}  // namespace

FolderPreviewSettings::~FolderPreviewSettings() {
  if (frame_) KIMDeleteImage(frame_);
}

void FolderPreviewSettings::Make() {
  if (!maker_) return;
  // A maker that throws counts as done too, since the exception does not leave the lambda, so it
  // is not called a second time.
  std::call_once(made_, [this] {
    // The maker is the caller's code; what it throws stops here, leaving no frame.
    try {
      std::vector<RECT> placements(4);  // before the picture, which nothing would free if this threw
      frame_ = maker_(width_, height_, placements.data(), large_ ? TRUE : FALSE);
      if (frame_) placements_ = std::move(placements);
    } catch (...) {
    }
  });
}

HIMAGE FolderPreviewSettings::Frame() {
  Make();
  return frame_;
}

const std::vector<RECT>& FolderPreviewSettings::Placements() {
  Make();
  return placements_;
}

PreviewSettings::~PreviewSettings() {
  Replace(false, nullptr);
  Replace(true, nullptr);
}

void PreviewSettings::Replace(bool large, FolderPreviewSettings* settings) {
  FolderPreviewSettings* old = nullptr;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    old = std::exchange(large ? large_ : normal_, settings);
  }
  // Released outside the lock, as this may be the last reference, which deletes the frame image.
  if (old) old->Release();
}

FolderPreviewSettings* PreviewSettings::Take(bool large) {
  const std::lock_guard<std::mutex> hold(lock_);
  FolderPreviewSettings* settings = large ? large_ : normal_;
  // Added under the lock; otherwise Replace on another thread could drop the last reference
  // between the read and this line.
  if (settings) settings->AddRef();
  return settings;
}

extern "C" KBA_API HRESULT KdaFolderPreviewEnable(tagKdaContext* context, BOOL enable, int depth) {
  if (!context) return E_INVALIDARG;
  PreviewSettings* settings = SettingsOf(context);
  if (!settings) return E_FAIL;
  settings->folderDepth = depth;
  // Written after the depth, so that a thread that sees this call turn the switch on also finds
  // its depth.
  settings->folderPreview = enable ? 1 : 0;
  return S_OK;
}

extern "C" KBA_API HRESULT KdaVideoPreviewEnable(tagKdaContext* context, BOOL enable) {
  if (!context) return E_INVALIDARG;
  PreviewSettings* settings = SettingsOf(context);
  if (!settings) return E_FAIL;
  settings->videoPreview = enable ? 1 : 0;
  return S_OK;
}

extern "C" KBA_API HRESULT KdaFolderPreviewSetParams(tagKdaContext* context, HIMAGE frame, const RECT* placements,
                                                     int count) {
  return SetParams(context, frame, placements, count, false);
}

extern "C" KBA_API HRESULT KdaFolderPreviewSetParamsLarge(tagKdaContext* context, HIMAGE frame,
                                                          const RECT* placements, int count) {
  return SetParams(context, frame, placements, count, true);
}

extern "C" KBA_API HRESULT KdaFolderPreviewSetMaker(tagKdaContext* context, KdaFolderPictureMaker maker, int width,
                                                    int height, BOOL large) {
  if (!context) return E_INVALIDARG;
  PreviewSettings* settings = SettingsOf(context);
  if (!settings) return E_FAIL;
  return PutSettings(settings, large != FALSE,
                     new (std::nothrow) FolderPreviewSettings(maker, width, height, large != FALSE));
}
