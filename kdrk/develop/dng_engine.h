// SPDX-License-Identifier: GPL-3.0-or-later
// The develop engine on the support library's DNG develop interface. The interface renders
// the raw data into linear ProPhoto RGB (stage 4), which the engine keeps as a cache, so that a
// change that only affects the post-processing develops again without rendering; a change
// that affects the rendering drops the cache. Regions of interest are rendered at full
// resolution over a background from the previous or a quarter-scale render.
#pragma once

#include <string>
#include <vector>

#include "kba/kim_raw.h"
#include "kdrk/develop/base_engine.h"
#include "kdrk/develop/progress_account.h"
#include "kdrk/settings/param_lib.h"

namespace kdrk {

// The record by which block 84 hands over the settings archive.
struct tagParamBlockRecord {
  UINT size;  // 24
  const void* data;
  UINT length;
};
static_assert(sizeof(tagParamBlockRecord) == 24);

class CDNGEngine final : public CBaseEngine {
 public:
  CDNGEngine();
  ~CDNGEngine() override;
  CDNGEngine(const CDNGEngine&) = delete;
  CDNGEngine& operator=(const CDNGEngine&) = delete;

  BOOL Open(const wchar_t* source, const wchar_t* dng_path) override;
  void Close() override;
  HIMAGE DevelopPreview(DevelopProgress progress, void* context, int scale, const float* roi) override;
  BOOL DevelopToFile(DevelopProgress progress, void* context) override;
  void SetParamBlock(int id, const void* block) override;
  void SetParamString(int id, const wchar_t* text) override;
  void SetParamValue(int id, float value) override;
  float GetParamValue(int id) override;
  BOOL IsParamSupported(int id) override;
  const wchar_t* GetSourcePath() override { return source_path_.c_str(); }
  void ResetOrientation() override { orientation_ = 0; }
  const wchar_t* GetDngPath() override { return dng_path_.c_str(); }

  // The develop: a new image of the photo's full pixel size, or 0.
  HIMAGE Develop(DevelopProgress progress, void* context, int scale, const float* roi, bool keep_cache);

 private:
  struct Region {
    float f[4] = {0, 0, 0, 0};
    bool Empty() const { return !(f[2] > f[0] && f[3] > f[1]); }
  };

  void PushRenderSettings();
  void DropCache();
  Region ExpandRoi(const Region& roi, HIMAGE image) const;
  HIMAGE GetCachedStage(int scale, const Region& roi);
  HIMAGE GetCachedStageSized(int width, int height);
  bool RenderStage4(const Region& roi, int scale, bool keep_cache, tagProgressAccount* account);
  HIMAGE RenderRegionOverBackground(const Region& roi, const Region& expanded, bool keep_cache,
                                    tagProgressAccount* account);
  int ApplyHdr(HIMAGE* image, int scale, const Region& roi, tagProgressAccount* account);
  HIMAGE PostStage4(HIMAGE stage4, int scale, const Region& roi, bool preview, tagProgressAccount* account);
  bool HdrLights() const;
  bool HdrShadows() const;
  int Int(UINT id) const { return static_cast<int>(settings_.StoredValue(id)); }
  bool On(UINT id) const { return Int(id) != 0; }

  KimDNGSDKDecoder* decoder_ = nullptr;
  UINT capabilities_ = 0;
  std::wstring dng_path_, source_path_;
  bool delete_on_close_ = true;
  double taken_temperature_ = 0, taken_tint_ = 0;

  HIMAGE cache_ = 0;
  int cache_scale_ = 0;
  Region cache_roi_;
  int orientation_ = 0;
  int last_width_ = 0, last_height_ = 0;
  double measured_x_ = 0, measured_y_ = 0;

  CParamLib settings_;
  int exposure_tenths_ = 0;
  int lights_ = 0;  // stored negated
  double wb_x_ = 0, wb_y_ = 0;
  std::vector<BYTE> archive_;
};

}  // namespace kdrk
