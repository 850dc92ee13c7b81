// SPDX-License-Identifier: GPL-3.0-or-later
// What the host of filter plug-ins hands a native filter: the parameter block of a run, the
// procedure suites it offers and the selectors it sends. Native plug-ins are built against this
// header; its layout is this host's own. Rectangles are in picture pixels from the top-left
// corner, right and bottom exclusive; rates are 16.16 fixed-point numbers.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

// Selectors, in the order a run sends them (about is sent alone).
enum KPISelector : int16_t {
  kKPISelectorAbout = 0,
  kKPISelectorParameters = 1,
  kKPISelectorPrepare = 2,
  kKPISelectorStart = 3,
  kKPISelectorContinue = 4,
  kKPISelectorFinish = 5,
};

// Results a filter gives that the host reads as "the user cancelled".
constexpr int16_t kKPIUserCancelled = -128;

constexpr uint32_t kKPIHostSignature = 0x4B4C5539;
constexpr int16_t kKPIModeRGB = 3;
constexpr int16_t kKPIModeRGB48 = 11;

struct KPIRect {
  int32_t top, left, bottom, right;
};

struct KPISize {
  int32_t v, h;  // height, width
};

using KPIHandle = struct KPIHandleBlock*;

struct KPIPlatformData {
  HWND window;
};

struct KPIAboutRecord {
  void* reserved;
  KPIPlatformData* platformData;
};

struct KPIBufferProcs {
  int16_t version, count;  // 2, 5
  int16_t (*allocate)(int32_t size, void** buffer);
  void* (*lock)(void* buffer, BOOL moveHigh);
  void (*unlock)(void* buffer);
  void (*free)(void* buffer);
  int32_t (*space)();
};

struct KPIResourceProcs {
  int16_t version, count;  // 3, 4
  int16_t (*countResources)(uint32_t type);
  KPIHandle (*getResource)(uint32_t type, int16_t index);
  void (*deleteResource)(uint32_t type, int16_t index);
  int16_t (*addResource)(uint32_t type, KPIHandle data);
};

struct KPIHandleProcs {
  int16_t version, count;  // 1, 8
  KPIHandle (*newHandle)(int32_t size);
  void (*disposeHandle)(KPIHandle handle);
  int32_t (*getSize)(KPIHandle handle);
  int16_t (*setSize)(KPIHandle handle, int32_t size);
  void* (*lockHandle)(KPIHandle handle, BOOL moveHigh);
  void (*unlockHandle)(KPIHandle handle);
  void (*recoverSpace)(int32_t size);
  void (*disposeRegularHandle)(KPIHandle handle);
};

// Pixels a filter asks the host to show: `bounds` of `baseAddr`, steps in bytes.
struct KPIPixelMap {
  int32_t version;
  KPIRect bounds;
  int32_t imageMode;
  int32_t rowBytes, colBytes, planeBytes;
  const void* baseAddr;
};

struct KPIColorServicesInfo {
  int32_t infoSize;  // 56
  int16_t selector;  // 0 choose, 1 convert, 2 sample point, 3 special colour
  int16_t sourceSpace, resultSpace;
  BOOL resultGamutInfoValid, resultInGamut;
  void* reserved;
  int16_t colorComponents[4];
  const char* pickerPrompt;
  void* pointToSample;  // must be null: sampling is not offered
};
static_assert(sizeof(KPIColorServicesInfo) == 56);

struct KPIFilterRecord {
  KPIHandle parameters;  // the filter's own settings; null at the start of every run
  KPISize imageSize;
  int16_t planes;
  KPIRect filterRect;
  uint32_t backColor, foreColor;
  uint32_t hostSig;
  void (*hostProc)(int16_t selector, intptr_t* data);
  int32_t maxSpace, bufferSpace;

  // The filter's requests, and the buffers the host gives for them.
  KPIRect inRect;
  int16_t inLoPlane, inHiPlane;
  KPIRect outRect;
  int16_t outLoPlane, outHiPlane;
  void* inData;
  int32_t inRowBytes;
  void* outData;
  int32_t outRowBytes;
  BOOL isFloating, haveMask, autoMask;
  KPIRect maskRect;
  void* maskData;
  int32_t maskRowBytes;
  int32_t inputRate, maskRate;

  BOOL (*abortProc)();
  void (*progressProc)(int32_t done, int32_t total);
  int16_t imageMode;
  int32_t imageHRes, imageVRes;
  KPISize wholeSize;
  KPIPlatformData* platformData;
  KPIBufferProcs* bufferProcs;
  KPIResourceProcs* resourceProcs;
  void (*processEvent)(void* event);
  int16_t (*displayPixels)(const KPIPixelMap* source, const KPIRect* rect, int32_t row, int32_t column,
                           void* deviceContext);
  KPIHandleProcs* handleProcs;
  int16_t (*colorServices)(KPIColorServicesInfo* info);
  int16_t (*advanceState)();
  int16_t filterCase;
  int16_t (*getPropertyObsolete)(uint32_t signature, uint32_t key, int32_t index, intptr_t* simple,
                                 KPIHandle* complex);
  BOOL supportsPadding;
  int16_t inputPadding, outputPadding, maskPadding;
  BOOL samplingSupport;
  int16_t inLayerPlanes, outLayerPlanes;
  int16_t inColumnBytes, outColumnBytes, inPlaneBytes, outPlaneBytes;
  int16_t depth;
  char* errorString;
};
