// SPDX-License-Identifier: GPL-3.0-or-later
// The libtiff functions that the TIFF, DNG and EXIF code calls, forwarded to libtiff, which
// loads on the first of them instead of being linked: a process that never reads or writes a
// TIFF-structured file never maps it, nor the codec libraries under it (Lerc, JBIG, WebP,
// zstd, lzma, libdeflate). The forwarders are hidden, so they serve only this library's own
// calls and never stand in for libtiff before another library of the process. The variadic
// field calls go through libtiff's va_list forms.
//
// Without libtiff every forwarder answers zero or null: no TIFF handle is ever opened, so a
// TIFF-structured file reads as one libtiff cannot open and nothing is written through it.
#include <tiffio.h>

#include <cstdarg>

#include "platform/win/library_functions.h"

namespace {

#define KBA_TIFF_FUNCTIONS(X) \
  X(TIFFVSetField) X(TIFFVGetField) X(TIFFVGetFieldDefaulted) X(TIFFClose) X(TIFFOpen) X(TIFFWriteScanline) \
  X(TIFFStripSize) X(TIFFSetDirectory) X(TIFFWriteDirectory) X(TIFFReadEncodedStrip) X(TIFFIsTiled) \
  X(TIFFScanlineSize) X(TIFFReadScanline) X(TIFFFindField) X(TIFFClientdata) X(TIFFWriteEncodedStrip) \
  X(TIFFNumberOfDirectories) X(TIFFNumberOfStrips) X(TIFFMergeFieldInfo) X(TIFFDefaultStripSize) \
  X(TIFFComputeTile) X(TIFFWriteRawTile) X(TIFFWriteRawStrip) X(TIFFTileSize64) X(TIFFTileSize) \
  X(TIFFTileRowSize) X(TIFFSwabArrayOfLong) X(TIFFSetWarningHandler) X(TIFFSetTagExtender) X(TIFFSetFileno) \
  X(TIFFSetErrorHandler) X(TIFFScanlineSize64) X(TIFFReadRGBAImageOriented) X(TIFFReadEncodedTile) \
  X(TIFFReadEXIFDirectory) X(TIFFOpenOptionsSetWarningHandlerExtR) X(TIFFOpenOptionsSetErrorHandlerExtR) \
  X(TIFFOpenOptionsFree) X(TIFFOpenOptionsAlloc) X(TIFFNumberOfTiles) X(TIFFIsByteSwapped) X(TIFFGetSizeProc) \
  X(TIFFGetSeekProc) X(TIFFGetMapFileProc) X(TIFFGetCloseProc) X(TIFFFileno) X(TIFFFileName) X(TIFFFieldName) \
  X(TIFFFieldDataType) X(TIFFComputeStrip) X(TIFFClientOpenExt)

struct TiffFunctions {
  KBA_TIFF_FUNCTIONS(KP_FUNCTION_SLOT)
};

KP_FUNCTION_TABLE(TiffFunctions, Tiff, KBA_TIFF_FUNCTIONS, L"" KBA_TIFF_FILE)

#define KBA_TIFF_CALL(name, ...) kp::CallOrZero<Tiff, &TiffFunctions::name>(__VA_ARGS__)

}  // namespace

// The variadic field calls, each through its va_list form.
#define KBA_TIFF_VARIADIC(name, va_list_form)         \
  int name(TIFF* tiff, uint32_t tag, ...) {           \
    va_list values;                                   \
    va_start(values, tag);                            \
    const int done = va_list_form(tiff, tag, values); \
    va_end(values);                                   \
    return done;                                      \
  }
KBA_TIFF_VARIADIC(TIFFSetField, TIFFVSetField)
KBA_TIFF_VARIADIC(TIFFGetField, TIFFVGetField)
KBA_TIFF_VARIADIC(TIFFGetFieldDefaulted, TIFFVGetFieldDefaulted)

int TIFFVSetField(TIFF* a, uint32_t b, va_list c) { return KBA_TIFF_CALL(TIFFVSetField, a, b, c); }
int TIFFVGetField(TIFF* a, uint32_t b, va_list c) { return KBA_TIFF_CALL(TIFFVGetField, a, b, c); }
int TIFFVGetFieldDefaulted(TIFF* a, uint32_t b, va_list c) { return KBA_TIFF_CALL(TIFFVGetFieldDefaulted, a, b, c); }
void TIFFClose(TIFF* a) { return KBA_TIFF_CALL(TIFFClose, a); }
TIFF* TIFFOpen(const char* a, const char* b) { return KBA_TIFF_CALL(TIFFOpen, a, b); }
int TIFFWriteScanline(TIFF* a, void* b, uint32_t c, uint16_t d) { return KBA_TIFF_CALL(TIFFWriteScanline, a, b, c, d); }
tmsize_t TIFFStripSize(TIFF* a) { return KBA_TIFF_CALL(TIFFStripSize, a); }
int TIFFSetDirectory(TIFF* a, tdir_t b) { return KBA_TIFF_CALL(TIFFSetDirectory, a, b); }
int TIFFWriteDirectory(TIFF* a) { return KBA_TIFF_CALL(TIFFWriteDirectory, a); }
tmsize_t TIFFReadEncodedStrip(TIFF* a, uint32_t b, void* c, tmsize_t d) {
  return KBA_TIFF_CALL(TIFFReadEncodedStrip, a, b, c, d);
}
int TIFFIsTiled(TIFF* a) { return KBA_TIFF_CALL(TIFFIsTiled, a); }
tmsize_t TIFFScanlineSize(TIFF* a) { return KBA_TIFF_CALL(TIFFScanlineSize, a); }
int TIFFReadScanline(TIFF* a, void* b, uint32_t c, uint16_t d) { return KBA_TIFF_CALL(TIFFReadScanline, a, b, c, d); }
const TIFFField* TIFFFindField(TIFF* a, uint32_t b, TIFFDataType c) { return KBA_TIFF_CALL(TIFFFindField, a, b, c); }
thandle_t TIFFClientdata(TIFF* a) { return KBA_TIFF_CALL(TIFFClientdata, a); }
tmsize_t TIFFWriteEncodedStrip(TIFF* a, uint32_t b, void* c, tmsize_t d) {
  return KBA_TIFF_CALL(TIFFWriteEncodedStrip, a, b, c, d);
}
tdir_t TIFFNumberOfDirectories(TIFF* a) { return KBA_TIFF_CALL(TIFFNumberOfDirectories, a); }
uint32_t TIFFNumberOfStrips(TIFF* a) { return KBA_TIFF_CALL(TIFFNumberOfStrips, a); }
int TIFFMergeFieldInfo(TIFF* a, const TIFFFieldInfo b[], uint32_t c) {
  return KBA_TIFF_CALL(TIFFMergeFieldInfo, a, b, c);
}
uint32_t TIFFDefaultStripSize(TIFF* a, uint32_t b) { return KBA_TIFF_CALL(TIFFDefaultStripSize, a, b); }
uint32_t TIFFComputeTile(TIFF* a, uint32_t b, uint32_t c, uint32_t d, uint16_t e) {
  return KBA_TIFF_CALL(TIFFComputeTile, a, b, c, d, e);
}
tmsize_t TIFFWriteRawTile(TIFF* a, uint32_t b, void* c, tmsize_t d) {
  return KBA_TIFF_CALL(TIFFWriteRawTile, a, b, c, d);
}
tmsize_t TIFFWriteRawStrip(TIFF* a, uint32_t b, void* c, tmsize_t d) {
  return KBA_TIFF_CALL(TIFFWriteRawStrip, a, b, c, d);
}
uint64_t TIFFTileSize64(TIFF* a) { return KBA_TIFF_CALL(TIFFTileSize64, a); }
tmsize_t TIFFTileSize(TIFF* a) { return KBA_TIFF_CALL(TIFFTileSize, a); }
tmsize_t TIFFTileRowSize(TIFF* a) { return KBA_TIFF_CALL(TIFFTileRowSize, a); }
void TIFFSwabArrayOfLong(uint32_t* a, tmsize_t b) { return KBA_TIFF_CALL(TIFFSwabArrayOfLong, a, b); }
TIFFErrorHandler TIFFSetWarningHandler(TIFFErrorHandler a) { return KBA_TIFF_CALL(TIFFSetWarningHandler, a); }
TIFFExtendProc TIFFSetTagExtender(TIFFExtendProc a) { return KBA_TIFF_CALL(TIFFSetTagExtender, a); }
int TIFFSetFileno(TIFF* a, int b) { return KBA_TIFF_CALL(TIFFSetFileno, a, b); }
TIFFErrorHandler TIFFSetErrorHandler(TIFFErrorHandler a) { return KBA_TIFF_CALL(TIFFSetErrorHandler, a); }
uint64_t TIFFScanlineSize64(TIFF* a) { return KBA_TIFF_CALL(TIFFScanlineSize64, a); }
int TIFFReadRGBAImageOriented(TIFF* a, uint32_t b, uint32_t c, uint32_t* d, int e, int f) {
  return KBA_TIFF_CALL(TIFFReadRGBAImageOriented, a, b, c, d, e, f);
}
tmsize_t TIFFReadEncodedTile(TIFF* a, uint32_t b, void* c, tmsize_t d) {
  return KBA_TIFF_CALL(TIFFReadEncodedTile, a, b, c, d);
}
int TIFFReadEXIFDirectory(TIFF* a, toff_t b) { return KBA_TIFF_CALL(TIFFReadEXIFDirectory, a, b); }
void TIFFOpenOptionsSetWarningHandlerExtR(TIFFOpenOptions* a, TIFFErrorHandlerExtR b, void* c) {
  return KBA_TIFF_CALL(TIFFOpenOptionsSetWarningHandlerExtR, a, b, c);
}
void TIFFOpenOptionsSetErrorHandlerExtR(TIFFOpenOptions* a, TIFFErrorHandlerExtR b, void* c) {
  return KBA_TIFF_CALL(TIFFOpenOptionsSetErrorHandlerExtR, a, b, c);
}
void TIFFOpenOptionsFree(TIFFOpenOptions* a) { return KBA_TIFF_CALL(TIFFOpenOptionsFree, a); }
TIFFOpenOptions* TIFFOpenOptionsAlloc() { return KBA_TIFF_CALL(TIFFOpenOptionsAlloc); }
uint32_t TIFFNumberOfTiles(TIFF* a) { return KBA_TIFF_CALL(TIFFNumberOfTiles, a); }
int TIFFIsByteSwapped(TIFF* a) { return KBA_TIFF_CALL(TIFFIsByteSwapped, a); }
TIFFSizeProc TIFFGetSizeProc(TIFF* a) { return KBA_TIFF_CALL(TIFFGetSizeProc, a); }
TIFFSeekProc TIFFGetSeekProc(TIFF* a) { return KBA_TIFF_CALL(TIFFGetSeekProc, a); }
TIFFMapFileProc TIFFGetMapFileProc(TIFF* a) { return KBA_TIFF_CALL(TIFFGetMapFileProc, a); }
TIFFCloseProc TIFFGetCloseProc(TIFF* a) { return KBA_TIFF_CALL(TIFFGetCloseProc, a); }
int TIFFFileno(TIFF* a) { return KBA_TIFF_CALL(TIFFFileno, a); }
const char* TIFFFileName(TIFF* a) { return KBA_TIFF_CALL(TIFFFileName, a); }
const char* TIFFFieldName(const TIFFField* a) { return KBA_TIFF_CALL(TIFFFieldName, a); }
TIFFDataType TIFFFieldDataType(const TIFFField* a) { return KBA_TIFF_CALL(TIFFFieldDataType, a); }
uint32_t TIFFComputeStrip(TIFF* a, uint32_t b, uint16_t c) { return KBA_TIFF_CALL(TIFFComputeStrip, a, b, c); }
TIFF* TIFFClientOpenExt(const char* a, const char* b, thandle_t c, TIFFReadWriteProc d, TIFFReadWriteProc e, TIFFSeekProc f, TIFFCloseProc g, TIFFSizeProc h, TIFFMapFileProc i, TIFFUnmapFileProc j, TIFFOpenOptions* k) {
  return KBA_TIFF_CALL(TIFFClientOpenExt, a, b, c, d, e, f, g, h, i, j, k);
}
