// SPDX-License-Identifier: GPL-3.0-or-later
// The develop engine contract: one opened photo developed with changing parameters, into
// previews or into a file. Each engine lives in one develop slot and develops only on that
// slot's worker thread.
#pragma once

#include "kba/kim.h"

namespace kdrk {

// Progress of a develop; a negative answer asks the develop to stop.
using DevelopProgress = int (*)(int done, int total, void* context);

class CBaseEngine {
 public:
  virtual ~CBaseEngine() = default;
  virtual BOOL Open(const wchar_t* source, const wchar_t* dng_path) = 0;
  virtual void Close() = 0;
  // A preview at 1/scale of the full size; `roi` (left, top, right, bottom in 0..1, or null)
  // asks for that part at full quality. The caller owns the image and its preview info.
  virtual HIMAGE DevelopPreview(DevelopProgress progress, void* context, int scale, const float* roi) = 0;
  virtual BOOL DevelopToFile(DevelopProgress progress, void* context) = 0;
  virtual void SetParamBlock(int id, const void* block) = 0;
  virtual void SetParamString(int id, const wchar_t* text) = 0;
  virtual void SetParamValue(int id, float value) = 0;
  virtual float GetParamValue(int id) = 0;
  virtual BOOL IsParamSupported(int id) = 0;
  virtual const wchar_t* GetSourcePath() = 0;
  virtual void ResetOrientation() = 0;
  virtual const wchar_t* GetDngPath() = 0;
};

// The record every preview image carries as its user data.
struct tagPreviewInfo {
  UINT size;  // 24
  UINT scale;
  float left, top, right, bottom;
};
static_assert(sizeof(tagPreviewInfo) == 24);

// Deletes a preview image, freeing the preview info it carries first.
void DeletePreviewImage(HIMAGE image);

}  // namespace kdrk
