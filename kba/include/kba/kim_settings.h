// SPDX-License-Identifier: GPL-3.0-or-later
// Process-wide settings of the bitmap core: the options every image operation consults,
// the operating mode, the processor-acceleration flags, the floating-point rounding
// helpers, the message callback handed to the dialogs library, the file-sync hooks that a
// host installs and the application name written into files.
//
// Options are plain values without a lock: they are written at start and from the
// user-interface thread and read from any thread.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// ---- File-sync hooks ------------------------------------------------------------------
// Every file read or write of the bitmap core is bracketed by these calls: the image
// streams, loaders, savers and file operations call KimFileSyncReadStart() before reading
// a file, KimFileSyncWriteStart() before writing one and KimFileSyncAccessEnd() after
// either. Each calls the hook the host installed, or does nothing when there is none.
using KimFileSyncCallback = void (*)();

// Installs the three hooks; each may be null. Cleared by the bitmap core's start.
extern "C" KBA_API void KimSetFileSyncHandlers(KimFileSyncCallback read_start, KimFileSyncCallback write_start,
                                               KimFileSyncCallback access_end);
extern "C" KBA_API void KimFileSyncReadStart();
extern "C" KBA_API void KimFileSyncWriteStart();
extern "C" KBA_API void KimFileSyncAccessEnd();

// ---- Message callback -------------------------------------------------------------------
// The host's message callback, which the dialogs library keeps for its own windows.
using KimMessageCallback = int (*)(MSG*);

// Stores the callback (null allowed) and, when the dialogs library is already loaded in the
// process, hands it over at once; otherwise the library receives it when it is loaded.
extern "C" KBA_API void KimSetMessageCallback(KimMessageCallback callback);
extern "C" KBA_API KimMessageCallback KimGetMessageCallback();

// ---- Options ------------------------------------------------------------------------------
// Default JPEG quality 1..100 (95): a value outside the range is refused with 0.
extern "C" KBA_API int KimGetDefaultJpegQuality();
extern "C" KBA_API int KimSetDefaultJpegQuality(int quality);

// Metadata (all 1 at start except the IPTC encoding, 0).
extern "C" KBA_API int KimExifGetKeepMakerNote();
extern "C" KBA_API int KimExifSetKeepMakerNote(int keep);
extern "C" KBA_API int KimGetReadFromAdobeXMP();
extern "C" KBA_API int KimSetReadFromAdobeXMP(int read);
extern "C" KBA_API int KimGetUseForDNGSidecarXMP();
extern "C" KBA_API int KimSetUseForDNGSidecarXMP(int use);
extern "C" KBA_API int KimGetWriteKeywordsToEXIF();
extern "C" KBA_API int KimSetWriteKeywordsToEXIF(int write);
extern "C" KBA_API int KimGetReadKeywordsFromIPTC();
extern "C" KBA_API int KimSetReadKeywordsFromIPTC(int read);
extern "C" KBA_API int KimGetWriteTextToEXIF();
extern "C" KBA_API int KimSetWriteTextToEXIF(int write);
extern "C" KBA_API int KimGetWriteTextToIPTC();
extern "C" KBA_API int KimSetWriteTextToIPTC(int write);
// Code page of IPTC texts that carry no encoding marker.
extern "C" KBA_API int KimInfoGetPrimaryIPTCEncoding();
extern "C" KBA_API void KimInfoSetPrimaryIPTCEncoding(int code_page);
extern "C" KBA_API int KimGetFixCanonExpositionValues();
extern "C" KBA_API void KimSetFixCanonExpositionValues(int fix);
extern "C" KBA_API int KimGetPreferMakernoteOverExif();
extern "C" KBA_API void KimSetPreferMakernoteOverExif(int prefer);
// Decimals shown for focal lengths: -1 (the reader chooses) or 0..8; the setter stores -1
// for any negative value and 8 for any value above 8.
extern "C" KBA_API int KimGetFocalLengthPrecision();
extern "C" KBA_API void KimSetFocalLengthPrecision(int precision);

// Saving and loading.
extern "C" KBA_API int KimGetPreserveSubsamplingSetting();
extern "C" KBA_API int KimSetPreserveSubsamplingSetting(int preserve);
extern "C" KBA_API int KimIsExifPreviewsEnabled();
extern "C" KBA_API int KimExifPreviewsEnable(int enable);
extern "C" KBA_API int KimGetUseFullScreenPreview();
extern "C" KBA_API void KimSetUseFullScreenPreview(int use);
extern "C" KBA_API int KimGetUseLargePreview();
extern "C" KBA_API void KimSetUseLargePreview(int use);
extern "C" KBA_API int KimGetAllow16BitsPerChannel();
extern "C" KBA_API void KimSetAllow16BitsPerChannel(int allow);
extern "C" KBA_API int KimGetAutoRotateImage();
extern "C" KBA_API void KimSetAutoRotateImage(int rotate);
extern "C" KBA_API int KimGetResizeOnAsymmetricResolution();
extern "C" KBA_API void KimSetResizeOnAsymmetricResolution(int resize);
// How files are opened as streams for reading (2 at start).
extern "C" KBA_API int KimGetFileToStreamMode();
extern "C" KBA_API void KimSetFileToStreamMode(int mode);

// Camera RAW files.
extern "C" KBA_API int KimRawGetUseLargeThumb();
extern "C" KBA_API void KimRawSetUseLargeThumb(int use);
extern "C" KBA_API int KimRawGetInterpolation();
extern "C" KBA_API void KimRawSetInterpolation(int quality);
// Not set by the start: 0 until a program sets it.
extern "C" KBA_API int KimRawGetUseAutoWB();
extern "C" KBA_API void KimRawSetUseAutoWB(int use);
// RAW data inside TIFF files is always recognised: the getter answers 1, the setter
// changes nothing.
extern "C" KBA_API int KimRawGetRecognizeInTiff();
extern "C" KBA_API void KimRawSetRecognizeInTiff(int recognize);

// The program's name as the image layer writes it into files: at most 254 characters are
// kept, a null name empties it. The getter answers the library's buffer.
extern "C" KBA_API const wchar_t* KimGetApplicationName();
extern "C" KBA_API void KimSetApplicationName(const wchar_t* name);

// ---- Operating mode -----------------------------------------------------------------------
// Selects the full operating mode (the argument has no effect) and sets up the lists of
// formats offered for opening and saving; answers 1.
extern "C" KBA_API int KimSetOperatingMode(int mode);
// 1 once the library has started.
extern "C" KBA_API int KimGetOperatingMode();

// ---- Processor acceleration -------------------------------------------------------------
// Capability bit that the flags report when the processor has SSE2.
constexpr int kKimCpuAccelSse2 = 0x08000000;
// The acceleration flags: 0 when switched off, else the capability bits of the processor
// (determined on first use).
extern "C" KBA_API int KimGetCpuAccel();
// 0 switches acceleration off; a non-zero value switches it on again when it is off.
extern "C" KBA_API void KimEnableCpuAccel(int on);
// An accelerated scaler that no path selects; it does nothing.
extern "C" KBA_API void KimAIPSuperSamplingScale_sse(HIMAGE source, HIMAGE target, int flags, RECT* rect);
// Switches the OpenMP run time to dynamic thread adjustment.
extern "C" KBA_API void KimKillOpenMPThreads();

// ---- Floating-point rounding ------------------------------------------------------------
// Each answers the current rounding mode, then sets round-to-nearest or truncation.
// Callers bracket float-heavy loops with a set and KimRestoreFPmode(answer).
extern "C" KBA_API unsigned KimSetFPmodeToRounding();
extern "C" KBA_API unsigned KimSetFPmodeToChop();
extern "C" KBA_API void KimRestoreFPmode(unsigned mode);

// ---- Transparency masks -------------------------------------------------------------------
// Converts a one-channel mask of 16 bits per pixel into one of 8 (high bytes) or one of 8
// into one of 16 (value x 257). Both images must have the same size; an 8-bit target gets
// the grey palette first. Answers 1 when converted, else 0.
extern "C" KBA_API int KimConvertAlpha(HIMAGE source, HIMAGE target);
