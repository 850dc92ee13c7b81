// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the JPEG writer and lossless rewrite tests: images made from test pictures, the
// marker segments of a written file, and a file's header and DCT coefficients as libjpeg reads
// them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kba/formats/jpeg_library.h"
#include "kba/formats/jpeg_writer.h"
#include "kba/formats/tests/jpeg_test_support.h"
#include "kba/formats/tests/memory_stream.h"
#include "kba/kim/image_object.h"

namespace jpeg_write_test {

// A 24-bit image of a picture (red, green, blue pixels, top row first); the caller deletes it.
inline HIMAGE ImageOf(const jpeg_test::RawImage& picture) {
  const HIMAGE image = KIMCreateImage(picture.width, picture.height, 24);
  const int64_t stride = KIMGetScanBytes(image);
  for (int y = 0; y < picture.height; ++y) {
    BYTE* row = KIMGetBits(image) + (picture.height - 1 - y) * stride;
    for (int x = 0; x < picture.width; ++x) {
      const char* pixel = &picture.pixels[(static_cast<size_t>(y) * picture.width + x) * 3];
      row[3 * x] = static_cast<BYTE>(pixel[2]);
      row[3 * x + 1] = static_cast<BYTE>(pixel[1]);
      row[3 * x + 2] = static_cast<BYTE>(pixel[0]);
    }
  }
  return image;
}

// An APPn or COM segment of a file: its marker byte and its data.
struct FileSegment {
  int marker = 0;
  std::string data;
  bool operator==(const FileSegment&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const FileSegment& segment) {
  return out << "marker " << std::hex << segment.marker << std::dec << " with " << segment.data.size() << " bytes \""
             << segment.data.substr(0, 12) << "\"";
}

// A segment of a file's header: its marker byte, where it starts (at its 0xFF) and its size
// with marker and length field.
struct HeaderSegment {
  int marker = 0;
  size_t start = 0;
  size_t size = 0;
};

inline bool IsAppOrComment(int marker) {
  return (marker >= JPEG_APP0 && marker <= JPEG_APP0 + 15) || marker == JPEG_COM;
}

// The segments before the scan, in order; *scan_start becomes where the scan's header starts.
inline std::vector<HeaderSegment> HeaderSegments(const std::string& file, size_t* scan_start = nullptr) {
  std::vector<HeaderSegment> segments;
  size_t at = 2;
  while (at + 4 <= file.size() && static_cast<BYTE>(file[at]) == 0xFF) {
    const int marker = static_cast<BYTE>(file[at + 1]);
    if (marker == JPEG_EOI || marker == 0xDA) break;
    const size_t length = static_cast<size_t>(static_cast<BYTE>(file[at + 2]) << 8 | static_cast<BYTE>(file[at + 3]));
    segments.push_back({marker, at, 2 + length});
    at += 2 + length;
  }
  if (scan_start) *scan_start = at;
  return segments;
}

// The APPn and COM segments of a file before its scan, in order.
inline std::vector<FileSegment> AppSegments(const std::string& file) {
  std::vector<FileSegment> segments;
  for (const HeaderSegment& segment : HeaderSegments(file)) {
    if (IsAppOrComment(segment.marker))
      segments.push_back({segment.marker, file.substr(segment.start + 4, segment.size - 4)});
  }
  return segments;
}

// The file without any of its APPn and COM segments.
inline std::string WithoutAppSegments(const std::string& file) {
  size_t scan_start = 0;
  std::string kept = file.substr(0, 2);
  for (const HeaderSegment& segment : HeaderSegments(file, &scan_start)) {
    if (!IsAppOrComment(segment.marker)) kept += file.substr(segment.start, segment.size);
  }
  return kept + file.substr(scan_start);
}

// One component as read back: sampling factors, quantisation table (natural order) and the
// coefficient blocks inside its size, row by row.
struct ComponentCoefficients {
  int h = 0;
  int v = 0;
  JDIMENSION blocksAcross = 0;
  JDIMENSION blocksDown = 0;
  std::vector<UINT16> quantTable;
  std::vector<JCOEF> blocks;
};

// What libjpeg reads of a file: the header fields the tests look at and the coefficients.
struct JpegContents {
  bool read = false;
  JDIMENSION width = 0;
  JDIMENSION height = 0;
  bool progressive = false;
  UINT8 densityUnit = 0;
  UINT16 xDensity = 0;
  UINT16 yDensity = 0;
  std::vector<UINT8> acLuminanceBits;  // bits[1..16] of the first AC Huffman table
  std::vector<ComponentCoefficients> components;
};

inline JpegContents ReadJpeg(const std::string& bytes) {
  JpegContents contents;
  KimJpegDecompressor decompressor;
  if (decompressor.Create() != kKbaOk) return contents;
  jpeg_decompress_struct& info = decompressor.info();
  std::vector<ComponentCoefficients> components;
  jvirt_barray_ptr* arrays = nullptr;
  const int32_t code = KimJpegGuarded(decompressor.errors(), [&] {
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    arrays = jpeg_read_coefficients(&info);
  });
  if (code != kKbaOk) return contents;
  contents.width = info.image_width;
  contents.height = info.image_height;
  contents.progressive = info.progressive_mode;
  contents.densityUnit = info.density_unit;
  contents.xDensity = info.X_density;
  contents.yDensity = info.Y_density;
  if (info.ac_huff_tbl_ptrs[0])
    contents.acLuminanceBits.assign(info.ac_huff_tbl_ptrs[0]->bits + 1, info.ac_huff_tbl_ptrs[0]->bits + 17);
  for (int c = 0; c < info.num_components; ++c) {
    const jpeg_component_info& component = info.comp_info[c];
    ComponentCoefficients read{component.h_samp_factor,
                               component.v_samp_factor,
                               component.width_in_blocks,
                               component.height_in_blocks,
                               {},
                               {}};
    read.quantTable.assign(component.quant_table->quantval, component.quant_table->quantval + DCTSIZE2);
    for (JDIMENSION y = 0; y < component.height_in_blocks; ++y) {
      JBLOCKROW row = nullptr;
      KimJpegGuarded(decompressor.errors(), [&] {
        row = (*info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&info), arrays[c], y, 1, FALSE)[0];
      });
      for (JDIMENSION x = 0; x < component.width_in_blocks; ++x)
        read.blocks.insert(read.blocks.end(), row[x], row[x] + DCTSIZE2);
    }
    contents.components.push_back(std::move(read));
  }
  contents.read = true;
  return contents;
}

// Writes the image through the stream writer; the result code goes to *code when asked.
inline std::string SaveJpeg(HIMAGE image, int quality = 90, int grey = 0, int optimise = 0, int progressive = 0,
                            int subsampling = 0, int32_t* code = nullptr) {
  MemoryStream stream;
  const int32_t result =
      KimSaveJPEGToStream(stream.stream(), image, quality, grey, optimise, progressive, subsampling, nullptr, nullptr);
  if (code) *code = result;
  EXPECT_TRUE(code || result == kKbaOk) << "writer answered " << result;
  return stream.bytes();
}

}  // namespace jpeg_write_test
