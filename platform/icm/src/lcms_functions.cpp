// SPDX-License-Identifier: GPL-3.0-or-later
// The Little CMS functions that the colour management calls, forwarded to the library, which
// loads with the first of them instead of being linked: a process that never manages colour
// never maps it. The file is compiled into each library that calls Little CMS (this one and
// the support library), and its forwarders are hidden, so that each serves only its own
// library's calls and never stands in for Little CMS before another library of the process.
//
// Without Little CMS every forwarder answers zero or null: no profile opens or is made and no
// transform is created, so colour is managed as for profiles the library cannot read.
#include <lcms2.h>

#include "platform/win/library_functions.h"

namespace {

// The single list of names behind both the slots and the lookup. A forwarder below compiles only
// if its function is listed here, because KP_LCMS_CALL takes the address of the slot with that
// name.
#define KP_LCMS_FUNCTIONS(X) \
  X(cmsBuildGamma) X(cmsCloseProfile) X(cmsCreateLab2Profile) X(cmsCreateProfilePlaceholder) \
  X(cmsCreateProofingTransform) X(cmsCreateRGBProfile) X(cmsCreateTransform) X(cmsCreate_sRGBProfile) \
  X(cmsD50_XYZ) X(cmsD50_xyY) X(cmsDeleteTransform) X(cmsDoTransform) X(cmsDoTransformLineStride) \
  X(cmsEvalToneCurveFloat) X(cmsFreeToneCurve) X(cmsGetColorSpace) X(cmsGetPCS) \
  X(cmsGetToneCurveParametricType) X(cmsGetToneCurveParams) X(cmsIsMatrixShaper) X(cmsIsTag) \
  X(cmsIsToneCurveMonotonic) X(cmsMLUalloc) X(cmsMLUfree) X(cmsMLUsetASCII) X(cmsOpenProfileFromMem) \
  X(cmsReadRawTag) X(cmsReadTag) X(cmsReverseToneCurve) X(cmsSaveProfileToFile) X(cmsSaveProfileToMem) \
  X(cmsSetColorSpace) X(cmsSetDeviceClass) X(cmsSetHeaderRenderingIntent) X(cmsSetLogErrorHandler) \
  X(cmsSetPCS) X(cmsSetProfileVersion) X(cmsWriteTag) X(cmsxyY2XYZ)

// One pointer for each listed function, under the function's own name.
struct LcmsFunctions {
  KP_LCMS_FUNCTIONS(KP_FUNCTION_SLOT)
};

// Defines Lcms(), through which KP_LCMS_CALL reaches the table. The empty wide literal joins with
// the file name macro and makes the whole name wide.
KP_FUNCTION_TABLE(LcmsFunctions, Lcms, KP_LCMS_FUNCTIONS, L"" KP_LCMS_FILE)

#define KP_LCMS_CALL(name, ...) kp::CallOrZero<Lcms, &LcmsFunctions::name>(__VA_ARGS__)

}  // namespace

// The parameter letters carry no meaning here: arguments pass on in the library's order. The curve
// belongs to the caller, who releases it with cmsFreeToneCurve.
cmsToneCurve* cmsBuildGamma(cmsContext a, cmsFloat64Number b) { return KP_LCMS_CALL(cmsBuildGamma, a, b); }
cmsBool cmsCloseProfile(cmsHPROFILE a) { return KP_LCMS_CALL(cmsCloseProfile, a); }
cmsHPROFILE cmsCreateLab2Profile(const cmsCIExyY* a) { return KP_LCMS_CALL(cmsCreateLab2Profile, a); }
cmsHPROFILE cmsCreateProfilePlaceholder(cmsContext a) { return KP_LCMS_CALL(cmsCreateProfilePlaceholder, a); }
cmsHTRANSFORM cmsCreateProofingTransform(cmsHPROFILE a, cmsUInt32Number b, cmsHPROFILE c, cmsUInt32Number d,
                                         cmsHPROFILE e, cmsUInt32Number f, cmsUInt32Number g, cmsUInt32Number h) {
  return KP_LCMS_CALL(cmsCreateProofingTransform, a, b, c, d, e, f, g, h);
}
// The profile stores copies of the three curves, so the caller still frees its own.
cmsHPROFILE cmsCreateRGBProfile(const cmsCIExyY* a, const cmsCIExyYTRIPLE* b, cmsToneCurve* const c[3]) {
  return KP_LCMS_CALL(cmsCreateRGBProfile, a, b, c);
}
// The finished transform no longer needs its profiles, which may be closed before it is used.
cmsHTRANSFORM cmsCreateTransform(cmsHPROFILE a, cmsUInt32Number b, cmsHPROFILE c, cmsUInt32Number d, cmsUInt32Number e,
                                 cmsUInt32Number f) {
  return KP_LCMS_CALL(cmsCreateTransform, a, b, c, d, e, f);
}
cmsHPROFILE cmsCreate_sRGBProfile() { return KP_LCMS_CALL(cmsCreate_sRGBProfile); }
// Points to a constant inside the library and is never freed. Without the library it is null, not
// a white point, so it can be read through only once the library is known to be there.
const cmsCIEXYZ* cmsD50_XYZ() { return KP_LCMS_CALL(cmsD50_XYZ); }
const cmsCIExyY* cmsD50_xyY() { return KP_LCMS_CALL(cmsD50_xyY); }
// Returning a void expression is valid C++, which lets the void forwarders share the form of the
// others.
void cmsDeleteTransform(cmsHTRANSFORM a) { return KP_LCMS_CALL(cmsDeleteTransform, a); }
// Without the library the output is left as it was. Creating a transform answers null in that
// case, so a caller that tests for null does not get this far.
void cmsDoTransform(cmsHTRANSFORM a, const void* b, void* c, cmsUInt32Number d) {
  return KP_LCMS_CALL(cmsDoTransform, a, b, c, d);
}
// Takes the bytes per line of source and destination separately, so rows with different padding go
// through in one call.
void cmsDoTransformLineStride(cmsHTRANSFORM a, const void* b, void* c, cmsUInt32Number d, cmsUInt32Number e,
                              cmsUInt32Number f, cmsUInt32Number g, cmsUInt32Number h, cmsUInt32Number i) {
  return KP_LCMS_CALL(cmsDoTransformLineStride, a, b, c, d, e, f, g, h, i);
}
cmsFloat32Number cmsEvalToneCurveFloat(const cmsToneCurve* a, cmsFloat32Number b) {
  return KP_LCMS_CALL(cmsEvalToneCurveFloat, a, b);
}
void cmsFreeToneCurve(cmsToneCurve* a) { return KP_LCMS_CALL(cmsFreeToneCurve, a); }
// Zero is none of the library's colour space signatures, so a comparison with RGB or any other
// space fails without it.
cmsColorSpaceSignature cmsGetColorSpace(cmsHPROFILE a) { return KP_LCMS_CALL(cmsGetColorSpace, a); }
cmsColorSpaceSignature cmsGetPCS(cmsHPROFILE a) { return KP_LCMS_CALL(cmsGetPCS, a); }
// Zero is also the library's answer for a curve that is not a single parametric segment, so a
// caller falls back to sampling the curve in both cases.
cmsInt32Number cmsGetToneCurveParametricType(const cmsToneCurve* a) {
  return KP_LCMS_CALL(cmsGetToneCurveParametricType, a);
}
// Points into the curve, so it is not freed and lasts as long as the curve. How many values count
// depends on the parametric type.
cmsFloat64Number* cmsGetToneCurveParams(const cmsToneCurve* a) { return KP_LCMS_CALL(cmsGetToneCurveParams, a); }
cmsBool cmsIsMatrixShaper(cmsHPROFILE a) { return KP_LCMS_CALL(cmsIsMatrixShaper, a); }
cmsBool cmsIsTag(cmsHPROFILE a, cmsTagSignature b) { return KP_LCMS_CALL(cmsIsTag, a, b); }
cmsBool cmsIsToneCurveMonotonic(const cmsToneCurve* a) { return KP_LCMS_CALL(cmsIsToneCurveMonotonic, a); }
cmsMLU* cmsMLUalloc(cmsContext a, cmsUInt32Number b) { return KP_LCMS_CALL(cmsMLUalloc, a, b); }
void cmsMLUfree(cmsMLU* a) { return KP_LCMS_CALL(cmsMLUfree, a); }
// The language and country codes are two letters and a terminator each, which fills the three
// bytes.
cmsBool cmsMLUsetASCII(cmsMLU* a, const char b[3], const char c[3], const char* d) {
  return KP_LCMS_CALL(cmsMLUsetASCII, a, b, c, d);
}
cmsHPROFILE cmsOpenProfileFromMem(const void* a, cmsUInt32Number b) {
  return KP_LCMS_CALL(cmsOpenProfileFromMem, a, b);
}
// With a null buffer the library answers the tag's size, so reading takes two calls: one to size
// the buffer and one to fill it. Zero stands for a missing tag.
cmsUInt32Number cmsReadRawTag(cmsHPROFILE a, cmsTagSignature b, void* c, cmsUInt32Number d) {
  return KP_LCMS_CALL(cmsReadRawTag, a, b, c, d);
}
// The result stays owned by the profile: it is not freed, and it is invalid after cmsCloseProfile.
void* cmsReadTag(cmsHPROFILE a, cmsTagSignature b) { return KP_LCMS_CALL(cmsReadTag, a, b); }
// Makes a new curve, which needs its own cmsFreeToneCurve besides that of the original.
cmsToneCurve* cmsReverseToneCurve(const cmsToneCurve* a) { return KP_LCMS_CALL(cmsReverseToneCurve, a); }
cmsBool cmsSaveProfileToFile(cmsHPROFILE a, const char* b) { return KP_LCMS_CALL(cmsSaveProfileToFile, a, b); }
// A null buffer asks for the byte count through the last argument. Without the library that count
// is not written, so the result is tested before the count is used.
cmsBool cmsSaveProfileToMem(cmsHPROFILE a, void* b, cmsUInt32Number* c) {
  return KP_LCMS_CALL(cmsSaveProfileToMem, a, b, c);
}
void cmsSetColorSpace(cmsHPROFILE a, cmsColorSpaceSignature b) { return KP_LCMS_CALL(cmsSetColorSpace, a, b); }
void cmsSetDeviceClass(cmsHPROFILE a, cmsProfileClassSignature b) { return KP_LCMS_CALL(cmsSetDeviceClass, a, b); }
void cmsSetHeaderRenderingIntent(cmsHPROFILE a, cmsUInt32Number b) {
  return KP_LCMS_CALL(cmsSetHeaderRenderingIntent, a, b);
}
// Applies to the library's global context, not to one profile or transform.
void cmsSetLogErrorHandler(cmsLogErrorHandlerFunction a) { return KP_LCMS_CALL(cmsSetLogErrorHandler, a); }
void cmsSetPCS(cmsHPROFILE a, cmsColorSpaceSignature b) { return KP_LCMS_CALL(cmsSetPCS, a, b); }
void cmsSetProfileVersion(cmsHPROFILE a, cmsFloat64Number b) { return KP_LCMS_CALL(cmsSetProfileVersion, a, b); }
// The library keeps its own copy of the data, so the caller still frees what it passed. Null data
// removes the tag.
cmsBool cmsWriteTag(cmsHPROFILE a, cmsTagSignature b, const void* c) { return KP_LCMS_CALL(cmsWriteTag, a, b, c); }
// The result comes back through the first pointer, which is left untouched without the library.
void cmsxyY2XYZ(cmsCIEXYZ* a, const cmsCIExyY* b) { return KP_LCMS_CALL(cmsxyY2XYZ, a, b); }
