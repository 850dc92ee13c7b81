// SPDX-License-Identifier: GPL-3.0-or-later
// Small PDF files made by hand for the reader's and the extraction's tests: one page that draws
// every image, a correct cross-reference table (so that the independent tools read them), and
// encoders for the encodings that no tool at hand writes on its own.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace pdf_test {

// Equal bytes; a failure tells the sizes and the first difference instead of the bytes.
inline ::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << actual.size() << " bytes against " << expected.size()
                                       << ", first difference at " << at;
}

struct Image {
  std::string dictionary;  // the entries without << >> and without /Length
  std::string data;
};

// Objects: 1 catalogue, 2 page tree, 3 page, 4 contents, then `extras` from 5 on (so an image
// can refer to "5 0 R"), then the images.
inline std::string MakePdf(const std::vector<Image>& images, const std::vector<std::string>& extras = {}) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"};
  std::string xobjects, content;
  const size_t firstImage = 5 + extras.size();
  for (size_t i = 0; i < images.size(); ++i) {
    xobjects += "/Im" + std::to_string(i) + " " + std::to_string(firstImage + i) + " 0 R ";
    content += "q 10 0 0 10 " + std::to_string(i * 12) + " 0 cm /Im" + std::to_string(i) + " Do Q\n";
  }
  objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /XObject << " +
                    xobjects + ">> >> >>");
  objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  objects.insert(objects.end(), extras.begin(), extras.end());
  for (const Image& image : images) {
    objects.push_back("<< /Type /XObject /Subtype /Image " + image.dictionary + " /Length " +
                      std::to_string(image.data.size()) + " >>\nstream\n" + image.data + "\nendstream");
  }
  std::string file = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(file.size());
    file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = file.size();
  file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    file += line;
  }
  file += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
          std::to_string(xref) + "\n%%EOF\n";
  return file;
}

inline std::string Deflate(const std::string& data) {
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size(), 9);
  out.resize(size);
  return out;
}

// LZW as PDF and TIFF write it: codes most significant bit first, a Clear code first and
// whenever the table is full, the width growing `earlyChange` codes early.
inline std::string LzwEncode(const std::string& data, int earlyChange = 1) {
  std::string out;
  uint32_t bits = 0;
  int count = 0, width = 9, next = 258;
  const auto put = [&](int code) {
    bits = (bits << width) | static_cast<uint32_t>(code);
    count += width;
    while (count >= 8) {
      out.push_back(static_cast<char>(bits >> (count - 8)));
      count -= 8;
    }
  };
  std::map<std::string, int> table;
  const auto reset = [&] {
    table.clear();
    for (int i = 0; i < 256; ++i) table[std::string(1, static_cast<char>(i))] = i;
    next = 258;
  };
  reset();
  put(256);
  std::string current;
  for (const char c : data) {
    if (table.count(current + c)) {
      current += c;
      continue;
    }
    put(table[current]);
    table[current + c] = next++;
    // The decoder's table is one entry behind: it widens when its next free code reaches
    // 2^width - earlyChange, which is one code later here.
    if (next == (1 << width) + 1 - earlyChange && width < 12) ++width;
    if (next >= 4094) {
      put(256);
      reset();
      width = 9;
    }
    current = std::string(1, c);
  }
  if (!current.empty()) put(table[current]);
  put(257);
  if (count > 0) out.push_back(static_cast<char>(bits << (8 - count)));
  return out;
}

// Rows of the PNG predictors: every row led by its filter type, cycling through types 0 to 4.
inline std::string PngPredict(const std::string& raw, size_t rowLength, size_t bytesPerPixel) {
  std::string out;
  std::string previous(rowLength, '\0');
  for (size_t y = 0; y * rowLength < raw.size(); ++y) {
    const int type = static_cast<int>(y % 5);
    out.push_back(static_cast<char>(type));
    const std::string row = raw.substr(y * rowLength, rowLength);
    for (size_t x = 0; x < rowLength; ++x) {
      const int left = x >= bytesPerPixel ? static_cast<uint8_t>(row[x - bytesPerPixel]) : 0;
      const int up = static_cast<uint8_t>(previous[x]);
      const int upperLeft = x >= bytesPerPixel ? static_cast<uint8_t>(previous[x - bytesPerPixel]) : 0;
      const int p = left + up - upperLeft;
      const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upperLeft);
      const int paeth = pa <= pb && pa <= pc ? left : pb <= pc ? up : upperLeft;
      const int predicted[] = {0, left, up, (left + up) / 2, paeth};
      out.push_back(static_cast<char>(static_cast<uint8_t>(row[x]) - predicted[type]));
    }
    previous = row;
  }
  return out;
}

// Bytes that change from pixel to pixel and from row to row, so that every predictor matters.
inline std::string Pattern(size_t size, unsigned seed = 7) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 31 + (i / 17) * 7 + seed * (i % 5)) & 0xFF);
  return data;
}

// The data of the object's stream as qpdf decodes it.
inline std::string QpdfFilteredStream(const std::filesystem::path& pdf, int object) {
  const kelvo::test::RunResult run = kelvo::test::RunProgram(
      "/usr/bin/qpdf", {"--show-object=" + std::to_string(object), "--filtered-stream-data", pdf.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

}  // namespace pdf_test
