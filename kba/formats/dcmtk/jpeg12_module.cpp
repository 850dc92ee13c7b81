// SPDX-License-Identifier: GPL-3.0-or-later
// DCMTK's IJG decoders of 8, 12 and 16 bits, chosen by the frame's precision.
#include "kba/formats/jpeg12_module.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmjpeg/djcparam.h>
#include <dcmtk/dcmjpeg/djdijg12.h>
#include <dcmtk/dcmjpeg/djdijg16.h>
#include <dcmtk/dcmjpeg/djdijg8.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<DJDecoder> DecoderFor(int precision, const DJCodecParameter& parameters) {
  if (precision <= 8) return std::make_unique<DJDecompressIJG8Bit>(parameters, OFFalse);
  if (precision <= 12) return std::make_unique<DJDecompressIJG12Bit>(parameters, OFFalse);
  return std::make_unique<DJDecompressIJG16Bit>(parameters, OFFalse);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int KbaDecodeJpeg12(int precision, const uint8_t* bytes,
                                                                      uint32_t size, uint8_t* out, uint32_t out_size,
                                                                      uint32_t sample_bytes) {
  try {
    // The decoder takes its input as writable bytes, so it gets a copy.
    std::vector<uint8_t> input(bytes, bytes + size);
    const DJCodecParameter parameters(ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_default, EPC_default);
    const std::unique_ptr<DJDecoder> decoder = DecoderFor(precision, parameters);
    return decoder->bytesPerSample() == sample_bytes && decoder->init().good() &&
                   decoder->decode(input.data(), size, out, out_size, OFFalse).good()
               ? 1
               : 0;
  } catch (...) {
    return 0;  // no exception leaves the module
  }
}
