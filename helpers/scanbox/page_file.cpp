// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/scanbox/page_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <cerrno>

namespace scanbox {
namespace {

// Stores a scanned page as an uncompressed TIFF under a fresh name in a folder that only the user
// can enter. WritePageFile checks the folder, creates the file and hands its descriptor to
// WriteTiff, which closes it on success and failure alike. A page that could not be written
// completely is removed, and an empty name tells the caller so.
constexpr char kSuffix[] = ".tif";

// Writes the tags and the rows; TIFFClose closes the descriptor.
bool WriteTiff(int fd, const std::string& path, const ScannedPage& page) {
  TIFF* tiff = TIFFFdOpen(fd, path.c_str(), "w");
  if (!tiff) {
    // A failed TIFFFdOpen leaves the descriptor open.
    close(fd);
    return false;
  }
  // In one-bit pages a set bit is black, while in deeper gray pages 0 is black.
  const uint16_t photometric = page.channels == 3 ? PHOTOMETRIC_RGB
                               : page.depth == 1  ? PHOTOMETRIC_MINISWHITE
                                                  : PHOTOMETRIC_MINISBLACK;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(page.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(page.height));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(page.depth));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(page.channels));
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  // The default strip size is worked out from the width, depth and channels, so those tags have to
  // be set first.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  if (page.dpi > 0) {
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(page.dpi));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(page.dpi));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  }
  bool written = true;
  for (int y = 0; written && y < page.height; ++y) {
    // Rows lie bytesPerLine apart, so pixels has to hold height times that many bytes. The cast is
    // there because libtiff takes a non-const pointer.
    auto* row = const_cast<uint8_t*>(page.pixels.data() + static_cast<size_t>(y) * page.bytesPerLine);
    written = TIFFWriteScanline(tiff, row, static_cast<uint32_t>(y), 0) == 1;
  }
  // TIFFClose returns nothing, so flushing first is what reveals a late write error.
  written = written && TIFFFlush(tiff) == 1;
  TIFFClose(tiff);
  return written;
}

}  // namespace

bool EnsurePrivateFolder(const std::string& folder) {
  // An existing folder is accepted here but still has to pass the checks below. lstat does not
  // follow a link, so a link to a folder is refused; mode 0700 passes, 0750 does not.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 077) == 0;
}

std::string WritePageFile(const std::string& folder, const ScannedPage& page) {
  if (!EnsurePrivateFolder(folder)) return {};
  // mkostemps replaces the six X in place, so path then holds the real name. It is told the suffix
  // length, 4 for ".tif" without the terminator.
  std::string path = folder + "/pageXXXXXX" + kSuffix;
  // mkostemps opens with O_CREAT | O_EXCL and mode 0600.
  const int fd = mkostemps(path.data(), static_cast<int>(sizeof(kSuffix) - 1), O_CLOEXEC);
  if (fd < 0) return {};
  if (!WriteTiff(fd, path, page)) {
    unlink(path.c_str());
    return {};
  }
  // The extra 1 skips the slash, leaving the bare file name.
  return path.substr(folder.size() + 1);
}

}  // namespace scanbox
