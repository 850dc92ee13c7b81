// SPDX-License-Identifier: GPL-3.0-or-later
// The project of the panorama wizard: the ordered list of chosen photos, each with its preview
// copy, working copy and projected copy and what the stitching run finds out about it; the
// camera facts read from the photos; the settings of the run; the result images; and the zoom of
// the wizard's grid of photos. The wizard sheet owns one project for its whole life.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "platform/win/types.h"

struct sPanoramaImage {
  wchar_t path[260];
  HIMAGE hPreview;    // 24 bits, scaled by previewScale; every matching and layout step uses it
  HIMAGE hWork;       // 24 bits, scaled by workScale
  HIMAGE hProjected;  // the cylindrical projection of the preview copy
  int previewWidth, previewHeight, workWidth, workHeight;
  double relRoll, stepX, stepY;  // rotation and mean offset against the previous photo
  double centerStepX, centerStepY;
  int offsetX, offsetY;
  int projWidth, projHeight;
  double shift;
  double centerX, centerY;
  int left, top;
  double roll;
  float prevPoints[12][2];
  int prevPointCount;
  float nextPoints[12][2];
  int nextPointCount;
  int16_t lumaShift[3];
};

// Camera facts; also the entry of the recent-camera list.
struct sCameraInfo {
  uint32_t flags;  // the kCamera* bits
  int32_t makerModelRead;
  float focalLength;
  float focalLength35;
  int cropFactor;  // times 100
  int firstWidth, firstHeight;
  wchar_t maker[256];
  wchar_t model[256];
};

constexpr uint32_t kCameraFocalRead = 0x1;
constexpr uint32_t kCameraFocal35Read = 0x2;
constexpr uint32_t kCameraMakerRead = 0x4;
constexpr uint32_t kCameraModelRead = 0x8;
constexpr uint32_t kCameraFocalsDiffer = 0x10;
constexpr uint32_t kCameraSizesDiffer = 0x20;

void InitPanoramaImage(sPanoramaImage* image);
void ResetCameraInfo(sCameraInfo* camera);

class CPanoramaData {
 public:
  CPanoramaData();
  ~CPanoramaData();
  CPanoramaData(const CPanoramaData&) = delete;
  CPanoramaData& operator=(const CPanoramaData&) = delete;

  // Appends a record for the path (truncated to 259 characters).
  void AddImage(const wchar_t* path);
  // 1 when index names a record whose path equals path exactly.
  int IsImageAt(int index, const wchar_t* path) const;
  // Loads the record's photo and makes its preview and working copies, reading the camera facts
  // into camera when given; 1 on success, 0 when the file cannot be loaded or converted.
  int LoadImageAt(int index, sCameraInfo* camera);
  // Frees the copies of every record from index on and shortens the list to index records.
  void RemoveImagesFrom(int index);
  void FreeProjectedImages();
  void FreeResults();
  void FreeResultView();
  // Keeps the panorama as hResult (the earlier results freed) and records its size.
  void SetResult(HIMAGE panorama);
  void Clear();
  void SetLayout(int newLayout);
  void UpdateImagesPerRow();
  // 1 ascending, 2 descending by path; other values keep the order.
  void SortImagesByName(int order);
  // The focal length in pixels of the first preview copy (400 x 300 without photos).
  int GetFocalPixels() const;

  void UpdateViewScale();
  void ZoomIn();
  void ZoomOut();
  void ZoomToActualSize();
  void ZoomToWindow(int mode, int width, int height, int gap, int margin);
  void GetCellImageRect(int x, int y, int w, int h, RECT* out) const;

  sPanoramaImage* images = nullptr;
  int imageCount = 0, capacity = 0, growBy = 0;
  HIMAGE hResult = 0, hResultWork = 0, hResultView = 0;
  sCameraInfo camera{};
  int layout = 1;  // 1 one row, 2 one column
  int focal35 = 0;
  int maxSourceBpp = 24;
  int outputBpp = 24;
  int sourceFormat = 90;
  double centerShift = 0, centerRoll = 0;
  int overlapPercentX = 50, overlapPercentY = 20;
  int mergeOption1 = 1;
  float mergeOption2 = 0.0f;
  float maxRotation = 90.0f;
  int mergeOption3 = 1;
  int imagesPerRow = 1;
  int cellWidth = 100, cellHeight = 100;
  int resultWidth = 0, resultHeight = 0;
  float viewScale = 1.0f;
  float previewScale = 0.0f;
  float workScale = 0.0f;
  int listChanged = 1;
  int resultDirty = 1, viewDirty = 1;
  int fitMode = 1;

 private:
  bool Reserve(int wanted);
};
