// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/kim_init.h"

#include "kba/formats/canon_library.h"
#include "kba/formats/rwz_library.h"
#include "kba/formats/jpeg2000_library.h"
#include "kba/imageops/dx_library.h"
#include "kba/kim/codec_texts.h"
#include "kba/kim/core_locks.h"
#include "kba/kim/current_stream.h"
#include "kba/kim/format_table.h"
#include "kba/kim/image_signatures.h"
#include "kba/kim/image_object.h"
#include "kba/kim/message_callback.h"
#include "kba/kim/older_loader.h"
#include "kba/kim/shared_palette.h"
#include "kba/kim/system_version.h"
#include "kba/kim/temp_files.h"
#include "kba/kim_icm.h"
#include "kba/kim_info.h"
#include "kba/kim_settings.h"
#include "kba/metadata/primary_sources.h"
#include "kba/metadata/xmp_packet.h"
#include "kba/runtime/dialogs_library.h"

namespace {

constexpr int kDefaultJpegQuality = 95;
constexpr int kFileToStreamMode = 2;
constexpr int kPrimaryReadSource = 4;
constexpr int kWriteTargets = 7;
constexpr int kFocalLengthPrecisionUnset = -1;

void SetOptionsToStartValues() {
  KimSetDefaultJpegQuality(kDefaultJpegQuality);
  KimExifSetKeepMakerNote(1);
  KimSetWriteKeywordsToEXIF(1);
  KimSetReadKeywordsFromIPTC(1);
  KimSetWriteTextToEXIF(1);
  KimSetWriteTextToIPTC(1);
  KimInfoSetPrimaryIPTCEncoding(0);
  KimSetReadFromAdobeXMP(1);
  KimSetUseForDNGSidecarXMP(1);
  KimSetPreserveSubsamplingSetting(1);
  KimExifPreviewsEnable(1);
  KimSetAllow16BitsPerChannel(1);
  CanonEDPreInit();
  KimSetAutoRotateImage(1);
  KimSetUseFullScreenPreview(0);
  KimSetUseLargePreview(1);
  KimSetFixCanonExpositionValues(1);
  KimSetResizeOnAsymmetricResolution(1);
  KimSetPreferMakernoteOverExif(0);
  KimRawSetUseLargeThumb(0);
  KimRawSetInterpolation(0);
  KimSetApplicationName(L"");
  KimSetFocalLengthPrecision(kFocalLengthPrecisionUnset);
}

}  // namespace

int KIMInit() {
  KbaResetDlgsLibrary();
  KimAIPResetDXLibrary();
  KimSetCustomInfoXMLPath(nullptr, 0);
  KXMPPrepare();
  KimCheckSystemVersion();
  // Resolves the acceleration flags once, so that image code reads a settled value.
  KimGetCpuAccel();
  KimJP2Init();
  KimSetFileToStreamMode(kFileToStreamMode);
  KimInfoSetPrimarySourceRead(kPrimaryReadSource);
  KimInfoSetPrimarySourceWrite(kWriteTargets);
  SetOptionsToStartValues();
  KimCreateSharedPalette();
  KimCreateCoreLocks();
  KimClearCurrentStreams();
  KimSetFileSyncHandlers(nullptr, nullptr, nullptr);
  KimClearMessageCallback();
  KimDSClearCertificateInfo();
  KimLoadCodecTexts();
  KimBuildFormatDescriptions();
  KimICMInitColorProfiles();
  return KimSetOperatingMode(0);
}

void KIMDone() {
  KimDSReleaseModule();
  KimAIPFreeDXLibrary();
  KbaFreeDlgsLibrary();
  CanonFinishSDK();
  KimFreeRwzLibrary();
  KimJP2Done();
  KimICMDeInitColorProfiles();
  KimDeleteTempFiles();
  KimReportLeakedImages();
  KXMPDone();
  KimDeleteCoreLocks();
  KimCloseLoadImageMutex();
  KimDeleteSharedPalette();
}
