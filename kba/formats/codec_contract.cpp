// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/codec_contract.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "kba/formats/bmi_codec.h"
#include "kba/formats/bmp_codec.h"
#include "kba/formats/dicom_codec.h"
#include "kba/formats/gif_codec.h"
#include "kba/formats/ico_codec.h"
#include "kba/formats/jpeg2000_codec.h"
#include "kba/formats/jpeg_codec.h"
#include "kba/formats/jpeg_writer.h"
#include "kba/formats/jxr_codec.h"
#include "kba/formats/macpaint_codec.h"
#include "kba/formats/mdm_codec.h"
#include "kba/formats/mpo_codec.h"
#include "kba/formats/pcd_codec.h"
#include "kba/formats/pcx_codec.h"
#include "kba/formats/png_codec.h"
#include "kba/formats/pnm_codec.h"
#include "kba/formats/psd_codec.h"
#include "kba/formats/psp_codec.h"
#include "kba/formats/raw_codec.h"
#include "kba/formats/rwz_library.h"
#include "kba/formats/tiff_codec.h"
#include "kba/formats/tga_codec.h"
#include "kba/formats/tiff_writer.h"
#include "kba/kim_formats.h"
#include "kba/formats/wbmp_codec.h"
#include "kba/formats/wpg_codec.h"
#include "kba/runtime.h"
#include "kba/runtime/last_error.h"

namespace {

int32_t WriteBmp(tagSTREAMCB* stream, HIMAGE image, const tagKbaFormatInfo*, KimProgressCallback progress,
                 void* user) {
  return KimSaveBMPToStream(stream, image, progress, user);
}

int32_t WritePcx(tagSTREAMCB* stream, HIMAGE image, const tagKbaFormatInfo*, KimProgressCallback progress,
                 void* user) {
  return KimSavePCXToStream(stream, image, progress, user);
}

int32_t ReadCameraRaw(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress, void* user) {
  return KimLoadRawFromStream(stream, context, progress, user, 0);
}

// The JPEG XR and HD Photo writers take the JPEG writer's settings: quality, grey modes 1 and 2,
// the progressive flag as frequency order, and the chroma subsampling code.
template <int32_t (*Writer)(tagSTREAMCB*, HIMAGE, int, bool, bool, int, KimProgressCallback, void*)>
int32_t WriteJpegXrFamily(tagSTREAMCB* stream, HIMAGE image, const tagKbaFormatInfo* settings,
                          KimProgressCallback progress, void* user) {
  if (!settings) return KimFinishStreamCodec(kKbaBadArgument);
  const bool grey = settings->mode == 1 || settings->mode == 2;
  return Writer(stream, image, static_cast<int>(settings->quality), grey,
                (settings->flags & KIM_FORMATFLAG_PROGRESSIVE_JPEG) != 0, static_cast<int>(settings->chroma_subsampling),
                progress, user);
}

int32_t WriteIco(tagSTREAMCB* stream, HIMAGE image, const tagKbaFormatInfo*, KimProgressCallback, void*) {
  return KimSaveICOToStream(stream, &image, 1);
}

// Calls an entry point under the codecs' fault guard, so that a fault inside a codec is
// reported as the codecs' (class 3) whichever part of the library called it.
template <auto Entry>
struct GuardedEntry;

template <typename Result, typename... Args, Result (*Entry)(Args...)>
struct GuardedEntry<Entry> {
  static Result Call(Args... args) {
    const Kba::ErFaultGuard guard(Kba::EAVCodecs);
    return Entry(args...);
  }
};

template <auto Entry>
constexpr auto Guarded() {
  return &GuardedEntry<Entry>::Call;
}

const KimCodecEntries kCodecs[] = {
    {kKimFormatBMP, Guarded<&KimGetInfoBMP>(), Guarded<&KimLoadBMPFromFile>(), Guarded<&KimSaveBMPToFile>(),
     Guarded<&KimLoadBMPFromStream>(), Guarded<&WriteBmp>()},
    {kKimFormatGIF, Guarded<&KimGetInfoGIF>(), Guarded<&KimLoadGIFFromFile>(), Guarded<&KimSaveGIFToFile>(),
     Guarded<&KimLoadGIFFromStream>(), nullptr},
    {kKimFormatJPEG, Guarded<&KimGetInfoJPEG>(), Guarded<&KimLoadJPEGFromFile>(), Guarded<&KimSaveJPEGToFile>(),
     Guarded<&KimLoadJPEGFromStream>(), Guarded<&KimSaveJPEGWithSettings>()},
    {kKimFormatTIFF, Guarded<&KimGetTIFFFileInfoW>(), Guarded<&KimLoadTIFFFileA>(), Guarded<&KimSaveTIFFFileA>(),
     Guarded<&KimLoadTIFFFromStream>(),
     Guarded<&KimWriteTIFFToStream>()},
    {kKimFormatPNG, Guarded<&KimGetPNGFileInfo>(), Guarded<&KimLoadPNGFile>(), Guarded<&KimSavePNGFile>(),
     Guarded<&KimLoadPNGFromStream>(), Guarded<&KimWritePNGToStream>()},
    {kKimFormatRAW, Guarded<&KimGetRawFileInfo>(), nullptr, nullptr, Guarded<&ReadCameraRaw>(), nullptr},
    {kKimFormatDNG, Guarded<&KimGetDNGFileInfo>(), nullptr, nullptr, Guarded<&KimLoadDNGFromStream>(), nullptr},
    {kKimFormatCRW, Guarded<&KimGetCRWFileInfo>(), nullptr, nullptr, Guarded<&KimLoadCRWFromStream>(), nullptr},
    {kKimFormatRAF, Guarded<&KimGetRAFFileInfo>(), nullptr, nullptr, Guarded<&KimLoadRAFFromStream>(), nullptr},
    {kKimFormatX3F, Guarded<&KimGetX3FFileInfo>(), nullptr, nullptr, Guarded<&KimLoadX3FFromStream>(), nullptr},
    {kKimFormatRWZ, nullptr, nullptr, nullptr, Guarded<&KimLoadRWZFromStream>(), nullptr},
    {kKimFormatBMI, Guarded<&KimGetBMIFileInfo>(), Guarded<&KimLoadBMIFile>(), Guarded<&KimSaveBMIFile>(), nullptr,
     nullptr},
    {kKimFormatICO, Guarded<&KimGetInfoICO>(), nullptr, nullptr, Guarded<&KimLoadICOFromStream>(), Guarded<&WriteIco>()},
    {kKimFormatPNM, Guarded<&KimGetPNMFileInfo>(), nullptr, nullptr, Guarded<&KimLoadPNMFromStream>(), nullptr},
    {kKimFormatWBMP, Guarded<&KimGetWBMPFileInfo>(), nullptr, nullptr, Guarded<&KimLoadWBMPFromStream>(), nullptr},
    {kKimFormatMPO, Guarded<&KimGetMPOFileInfo>(), nullptr, nullptr, Guarded<&KimLoadMPOFromStream>(), nullptr},
    {kKimFormatJP2, Guarded<&KimGetJPEG2000FileInfo>(), nullptr, nullptr, Guarded<&KimLoadJPEG2000FromStream>(), nullptr},
    {kKimFormatPCX, Guarded<&KimGetInfoPCX>(), Guarded<&KimLoadPCXFromFile>(), Guarded<&KimSavePCXToFile>(),
     Guarded<&KimLoadPCXFromStream>(), Guarded<&WritePcx>()},
    {kKimFormatTGA, Guarded<&KimGetInfoTGA>(), Guarded<&KimLoadTGAFromFile>(), Guarded<&KimSaveTGAToFile>(), nullptr,
     nullptr},
    {kKimFormatMacPaint, Guarded<&KimGetInfoMacPaint>(), Guarded<&KimLoadMacPaintFromFile>(),
     Guarded<&KimSaveMacPaintToFile>(), nullptr, nullptr},
    {kKimFormatWPG, Guarded<&KimGetInfoWPG>(), Guarded<&KimLoadWPGFromFile>(), Guarded<&KimSaveWPGToFile>(), nullptr,
     nullptr},
    {kKimFormatPCD, Guarded<&KimGetInfoPCD>(), Guarded<&KimLoadPCDFromFile>(), nullptr,
     Guarded<&KimLoadPCDFromStream>(), nullptr},
    {kKimFormatDICOM, Guarded<&KimGetInfoDICOM>(), nullptr, nullptr, Guarded<&KimLoadDICOMFromStream>(), nullptr},
    {kKimFormatMDM, Guarded<&KimGetInfoMDM>(), nullptr, nullptr, Guarded<&KimLoadMDMFromStream>(), nullptr},
    {kKimFormatPSD, Guarded<&KimGetInfoPSD>(), nullptr, nullptr, Guarded<&KimLoadPSDFromStream>(), nullptr},
    {kKimFormatPSP, Guarded<&KimGetInfoPSP>(), nullptr, nullptr, Guarded<&KimLoadPSPFromStream>(), nullptr},
    {kKimFormatCS1, Guarded<&KimGetInfoCS1>(), nullptr, nullptr, Guarded<&KimLoadCS1FromStream>(), nullptr},
    {kKimFormatHDP, Guarded<&KimGetHDPInfo>(), nullptr, nullptr, Guarded<&KimLoadHDPFromStream>(),
     Guarded<&WriteJpegXrFamily<&KimSaveHDPToStream>>()},
    {kKimFormatJXR, Guarded<&KimGetJXRInfo>(), nullptr, nullptr, Guarded<&KimLoadJXRFromStream>(),
     Guarded<&WriteJpegXrFamily<&KimSaveJXRToStream>>()},
};

}  // namespace

int32_t KimFinishStreamCodec(int32_t code) {
  KbaSetLastError(code);
  return code;
}

int32_t KimFileRecordImageDepth(int32_t bits_per_pixel) {
  if (bits_per_pixel <= 1) return 1;
  if (bits_per_pixel <= 4) return 4;
  if (bits_per_pixel <= 8) return 8;
  if (bits_per_pixel <= 24) return 24;
  return 32;
}

int64_t KimFileRecordRowLength(int32_t width, int32_t bits_per_pixel) {
  const int64_t pixels = std::max(width, 0);
  const int64_t packed = (pixels + 7) / 8;
  int64_t bytes = 0;
  switch (KimFileRecordImageDepth(bits_per_pixel)) {
    case 1: bytes = packed; break;
    case 4: bytes = 4 * packed; break;
    case 8: bytes = pixels; break;
    case 24: bytes = 3 * pixels; break;
    default: bytes = 4 * pixels; break;
  }
  return (bytes + 3) / 4 * 4;
}

int32_t KimPixelsPerMetre(uint32_t unit, double value) {
  constexpr double kInchesPerMetre = 1 / 0.0254;
  const double factor = unit == 1 ? kInchesPerMetre : unit == 2 ? 100 : unit == 3 ? 1 : 0;
  const double rounded = std::floor(value * factor + 0.5);
  if (!(rounded > 0)) return 0;
  constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
  return rounded < kLargest ? static_cast<int32_t>(rounded) : kLargest;
}

void KimRecordPaletteToTable(const tagKimFileRecord& record, RGBQUAD* table, int entries) {
  for (int i = 0; i < std::min(entries, 256); ++i) {
    table[i] = RGBQUAD{record.palette[i].blue, record.palette[i].green, record.palette[i].red, 0};
  }
}

const KimCodecEntries* KimFindCodecEntries(int32_t format_id) {
  const auto found = std::find_if(std::begin(kCodecs), std::end(kCodecs),
                                  [format_id](const KimCodecEntries& entries) { return entries.formatId == format_id; });
  return found == std::end(kCodecs) ? nullptr : found;
}
