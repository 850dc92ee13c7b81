// SPDX-License-Identifier: GPL-3.0-or-later
// The IPL image layer: the IplImage header over a block of pixels (channels, depth, row step,
// region of interest, mask), its creation, checks, memory and release, region geometry, border
// settings, status codes with their texts and the error path, and the general copy.
//
// The last status and the error mode belong to the calling thread, so concurrent operations
// never read one another's status. Every reported failure returns its status to the operation;
// none ends the process.
#pragma once

#include <cstdint>

#include "platform/ipp/ippi.h"

constexpr int IPL_DEPTH_SIGN = static_cast<int>(0x80000000u);
constexpr int IPL_DEPTH_1U = 1;
constexpr int IPL_DEPTH_8U = 8;
constexpr int IPL_DEPTH_16U = 16;
constexpr int IPL_DEPTH_32F = 32;
constexpr int IPL_DEPTH_8S = IPL_DEPTH_SIGN | 8;
constexpr int IPL_DEPTH_16S = IPL_DEPTH_SIGN | 16;
constexpr int IPL_DEPTH_32S = IPL_DEPTH_SIGN | 32;

// Flags of iplDeallocate.
constexpr int IPL_IMAGE_HEADER = 1;
constexpr int IPL_IMAGE_DATA = 2;
constexpr int IPL_IMAGE_ROI = 4;
constexpr int IPL_IMAGE_TILE = 8;
constexpr int IPL_IMAGE_MASK = 16;
constexpr int IPL_IMAGE_ALL = 31;

struct IplROI {
  int coi;  // 0 all channels, 1..nChannels that channel alone
  int xOffset;
  int yOffset;  // rows in memory order from imageData
  int width;
  int height;
};

// Only ever inspected: no operation processes tiled images.
struct IplTileDesc {
  void* callBack;
  void* reserved1;
  void* reserved2;
  int tileWidth;
  int tileHeight;
};

struct IplImage {
  int headerSize;
  int version;
  int nChannels;
  int alphaChannel;  // 0, or nChannels (the alpha channel is the last)
  int depth;
  char colorModel[4];
  char channelSeq[4];
  int dataOrder;  // 0 pixel order, 1 plane order
  int origin;
  int alignment;  // 4, 8, 16 or 32
  int width;
  int height;
  IplROI* roi;
  IplImage* maskROI;
  void* userData;
  IplTileDesc* tileInfo;
  int dataSize;
  char* imageData;
  int widthStep;
  int borderModes[4];
  int borderValues[4];
  char* allocatedData;  // the block iplAllocateImage made, or null when the pixels are another's
};

// ---- Headers, memory and release ----

// A new header (from the layer's allocator), or null: a field check failure is reported with
// "Incorrect data-ins"; no memory gives null without a report.
IplImage* ownCreateImageHeader(int nChannels, int alphaChannel, int depth, const char* colorModel,
                               const char* channelSeq, int dataOrder, int origin, int alignment, int width, int height,
                               IplROI* roi, IplImage* maskROI, void* userData, IplTileDesc* tileInfo);
// Pixel memory of the header's own, optionally filled with the value's pattern; failures are
// reported and leave the header unchanged.
void iplAllocateImage(IplImage* image, int fill, int value);
void iplAllocateImageFP(IplImage* image, int fill, float value);
// Frees the parts the flags select (IPL_IMAGE_*); null does nothing.
void iplDeallocate(IplImage* image, int flags);
int ownCheckHeaderFields(int nChannels, int alphaChannel, int depth, const char* colorModel, const char* channelSeq,
                         int dataOrder, int origin, int alignment, int width, int height, const IplImage* maskROI);
// Every non-zero result is also stored as the last status.
int ownCheckImageHeader(const IplImage* image);

// ---- Regions ----

IplROI* ownCreateRoi(int coi, int xOffset, int yOffset, int width, int height);
void ownDeleteRoi(IplROI* roi);
void ownSetRoi(IplROI* roi, int coi, int xOffset, int yOffset, int width, int height);
// The region cut to the image: 0 (nothing written) for a region without area, else 1.
int ownRoiSize(const IplImage* image, IppiSize* size);
// The region's first byte, the distance between planes and the channels to process.
void ownRoiData(const IplImage* image, char** data, int* planeStep, int* channels);
void ownRoiSizeMasked(const IplImage* image, IppiSize* size);
void ownCommonRoi2(const IplImage* a, const IplImage* b, IppiSize* size);
void ownCommonRoi3(const IplImage* a, const IplImage* b, const IplImage* c, IppiSize* size);
// The value is clamped to the depth's range; sides is a mask of indexes 0 to 3.
void ownSetBorderMode(IplImage* image, int mode, int sides, int value);

// ---- Status and errors ----

void iplSetErrMode(int mode);
int iplGetErrMode();
void iplSetErrStatus(int status);
int ownGetErrStatus();
const char* ownStatusText(int status);
int ownDefaultErrorHandler(int status, const char* operation, const char* text, const char* file, int line);
// Stores the status as the last status (except -1 and -8) and calls the handler; status 0
// calls nothing and gives 0.
int ownReportError(int status, const char* operation, const char* text, const char* file, int line);

// ---- Copy ----

// 0 after a copy, the handler's result after a reported failure, -4 without work memory.
int iplCopy(const IplImage* source, IplImage* destination);
