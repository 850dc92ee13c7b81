// SPDX-License-Identifier: GPL-3.0-or-later
// A printed PDF read back with Poppler's tools: a value pdfinfo tells, the first page as the
// grey raster pdftoppm draws (or any page), and the box of its dark pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/types.h"
#include "tests/support/test_support.h"

namespace kelvo::test {

// The text pdfinfo gives after "<key>:", empty when it names no such line.
inline std::string PdfInfoValue(const std::filesystem::path& pdf, const std::string& key) {
  const RunResult run = RunProgram("/usr/bin/pdfinfo", {pdf.string()});
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(key + ":", 0) == 0) return line.substr(line.find_first_not_of(' ', key.size() + 1));
  return {};
}

struct GreyPage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A page (from 1) at `dpi`, grey, written beside the PDF and read back; empty when pdftoppm fails.
// Unless `smooth`, edges are not smoothed: a pixel takes what covers its middle, so that a box
// measures its size within a pixel.
inline GreyPage RasterisePage(const std::filesystem::path& pdf, int dpi, int page, bool smooth = true) {
  const std::string number = std::to_string(page);
  const std::filesystem::path stem = pdf.parent_path() / (pdf.stem().string() + "-raster" + number);
  std::vector<std::string> args{"-r", std::to_string(dpi), "-gray", "-f", number, "-l", number, "-singlefile"};
  if (!smooth) args.insert(args.end(), {"-aa", "no", "-aaVector", "no"});
  args.insert(args.end(), {pdf.string(), stem.string()});
  const RunResult run = RunProgram("/usr/bin/pdftoppm", args);
  GreyPage grey;
  if (run.exit_code != 0) return grey;
  std::istringstream in(ReadFileBytes(stem.string() + ".pgm"));
  std::string magic;
  int maxval = 0;
  in >> magic >> grey.width >> grey.height >> maxval;
  in.get();
  grey.pixels.resize(static_cast<size_t>(grey.width) * grey.height);
  in.read(reinterpret_cast<char*>(grey.pixels.data()), static_cast<std::streamsize>(grey.pixels.size()));
  return grey;
}

inline GreyPage RasteriseFirstPage(const std::filesystem::path& pdf, int dpi) { return RasterisePage(pdf, dpi, 1); }

// The box of the pixels darker than `limit` in the rows [top, bottom); left > right when none.
inline RECT DarkBox(const GreyPage& grey, int limit, int top, int bottom) {
  RECT box{grey.width, grey.height, 0, 0};
  for (int y = std::max(0, top); y < std::min(grey.height, bottom); ++y)
    for (int x = 0; x < grey.width; ++x)
      if (grey.At(x, y) < limit)
        box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                   std::max<LONG>(box.bottom, y + 1)};
  return box;
}

}  // namespace kelvo::test
