// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's side of the whole-process JPEG and TIFF decoding benchmarks: a program that links
// the support library and what it needs, nothing of the benchmarks or their peers, so that its
// start is the suite's own.
// decode_child <decoder> <input> <output> decodes the file once and writes its pixels as a PPM
// file: JPEG at full size, 1/8 and 1/2 and TIFF through the row-by-row path loaders, whose rows
// go out a strip at a time as they are decoded, and TIFF also through the stream reader into an
// image of the whole picture.
#include "bench/peers/decode_to_file.h"
#include "bench/peers/jpeg_wanted_sizes.h"
#include "kba/formats/jpeg_codec.h"
#include "kba/formats/tiff_codec.h"

namespace {

constexpr PathForms kJpegRows{&KimGetInfoJPEGForSize, &KimLoadJPEGFromFileForSize};

// The TIFF codec's path forms decode at full size only: the wanted size goes unused.
constexpr PathForms kTiffRows{
    [](tagKimFileRecord* record, const wchar_t* path, DWORD offset, int, int) {
      return KimGetTIFFFileInfoW(record, path, offset);
    },
    [](tagKimFileRecord* record, const char* path, DWORD offset, int, int, KimRowCallback per_row) {
      return KimLoadTIFFFileA(record, path, offset, per_row);
    }};

constexpr ProcessDecoder kDecoders[] = {
    {"jpeg", nullptr, 0, nullptr, 0, 0, &kJpegRows},
    {"jpeg-eighth", nullptr, 0, nullptr, kPreviewWidth, kPreviewHeight, &kJpegRows},
    {"jpeg-half", nullptr, 0, nullptr, kHalfWidth, kHalfHeight, &kJpegRows},
    {"tiff", &KimLoadTIFFFromStream, KIMLOAD_PIXELS, &WriteRgbPpm},
    {"tiff-rows", nullptr, 0, nullptr, 0, 0, &kTiffRows},
};

}  // namespace

int main(int argc, char** argv) { return argc == 4 ? DecodeNamed(kDecoders, argv[1], argv[2], argv[3]) : 2; }
