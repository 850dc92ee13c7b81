// SPDX-License-Identifier: GPL-3.0-or-later
// One camera RAW or DNG file opened through LibRaw over a codec stream: what kind of file it
// is, its sizes, its embedded preview and its development into an image. LibRaw is told how
// much it may allocate, and sizes are checked against the file before anything is unpacked.
// LibRaw lives in a module loaded with the first file (raw_module.h); without the module no
// file opens, as when LibRaw cannot read one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>
#include <optional>

#include "kba/formats/codec_stream.h"
#include "kba/formats/raw_colour.h"
#include "kba/formats/raw_module.h"

class CExifData;
struct RawFunctions;

// Which reader of the format table a file belongs to.
enum class RawKind { kCamera, kDng, kCrw, kRaf };

// How a file is developed.
struct RawDevelopSettings {
  int scale = 1;                 // 1, 2 or 4: the size is divided by it
  bool sixteenBit = false;       // a 48-bit result, else 24 bits
  bool linearProPhoto = false;   // linear ProPhoto RGB, else sRGB with its tone curve
  bool cameraWhiteBalance = true;
  std::array<float, 4> multipliers = {0, 0, 0, 0};  // used when all of the first three are positive
  std::array<unsigned, 4> cropBox = {0, 0, 0, 0};   // left, top, width, height of the sensor area; 0 = all
  bool autoWhiteBalance = false;  // the picture's average grey, over the multipliers
  int quality = 3;                // LibRaw's interpolation: 0 bilinear to 4 DCB; others 3 (AHD)
  int medianPasses = 0;           // colour-artifact passes after demosaicing
};

class RawDecoder {
 public:
  // Opens the data at the stream's position; raises kKbaWrongFormat when LibRaw cannot read
  // them or is not present and kKbaOutOfMemory when LibRaw cannot be made.
  RawDecoder(CodecStream& stream, int64_t start);
  ~RawDecoder();
  RawDecoder(const RawDecoder&) = delete;
  RawDecoder& operator=(const RawDecoder&) = delete;

  RawKind kind() const { return kind_; }
  // LibRaw's data of the file: identification, sizes, colour data, sensor data once unpacked.
  const libraw_data_t& data() const { return *data_; }
  // LibRaw's colour index (0 to 3) of a pixel of the visible frame; 6 without a mosaic.
  int Colour(int row, int column) const;
  // Whether LibRaw turns the picture of this Fujifilm sensor by 45 degrees.
  bool FujiRotated() const;
  int64_t fileBytes() const { return file_bytes_; }

  // The file's orientation as LibRaw's flip code (its development is never turned).
  int flip() const { return flip_; }

  // The size of the developed picture before any rotation, at scale 1.
  int OutputWidth();
  int OutputHeight();

  // The embedded preview decoded into an image (a JPEG preview reduced towards the wanted size
  // when `preview` is set), or 0 when the file has none that can be read.
  HIMAGE LoadEmbeddedPreview(bool preview, int wanted_width, int wanted_height);

  // Unpacks the sensor data once; raises the codec codes.
  void EnsureUnpacked();
  // The average sensor level of each colour (red, green, blue, black subtracted) in the square
  // of `side` pixels around a point of the visible frame; none for files without a mosaic or a
  // point outside the frame.
  std::optional<std::array<double, 3>> AverageAround(int x, int y, int side);

  // Develops the picture (unpacking it first when it was not); may run again with other
  // settings. Raises the codec codes (kKbaCancelled when the progress callback asks to stop).
  HIMAGE Develop(const RawDevelopSettings& settings, bool plain_memory, KimProgressCallback progress, void* user);

  // The camera's XYZ-to-camera matrix: LibRaw's table for the camera, else the DNG's matrix
  // for daylight (D65) or its first one; all zero when none is known. `illuminant` receives
  // the matrix's calibration illuminant (an EXIF light source).
  RawMatrix XyzToCamera(int* illuminant = nullptr) const;

  // The black level of a pixel of colour c of the visible frame.
  double BlackAt(int row, int column, int c) const;

 private:
  void Open();
  void CheckUnpackSize();
  HIMAGE DevelopOnce(const RawDevelopSettings& settings, bool plain_memory, KimProgressCallback progress, void* user);

  struct FileClose {
    const RawFunctions* raw;
    void operator()(KbaRawFile* file) const;
  };

  const RawFunctions* raw_ = nullptr;
  std::unique_ptr<KbaRawFile, FileClose> file_;
  libraw_data_t* data_ = nullptr;
  RawKind kind_ = RawKind::kCamera;
  bool unpacked_ = false;
  int flip_ = 0;
  int64_t file_bytes_ = 0;
};

// The kind of file whose first bytes are given (at least 16 of them), from its signature.
RawKind RawKindOfSignature(const uint8_t* bytes, size_t count, bool dng);

// A JPEG picture or a binary greymap or pixmap decoded by the library's readers: reduced
// towards the wanted size for a preview, 48 bits for a pixmap of 16-bit samples when
// `sixteen_bit` is set; 0 for other bytes or when decoding fails.
HIMAGE RawDecodePicture(const void* bytes, size_t count, bool preview, bool sixteen_bit, int wanted_width,
                        int wanted_height);

// The size facts every RAW reader reports: the picture's size, 48 bits, one frame, 72 dpi
// without unit, 16-bit samples and, under KIMLOAD_FORMAT_INFO, an RGB picture of unknown
// compression.
void RawReportSize(int width, int height, tagKimLoadContext& context);

// The EXIF block of the file at `start`: the TIFF structure of TIFF-based files, the embedded
// JPEG's block of a RAF file; null for files of other structures, whose block the EXIF layer
// does not read.
std::unique_ptr<CExifData> RawReadExif(CodecStream& stream, int64_t start, RawKind kind);

// The XMP packet (tag 700) of the first directory of a TIFF-structured file at `start`; empty
// for files of other structures and for a packet that does not lie within the file.
std::vector<uint8_t> RawReadXmp(CodecStream& stream, int64_t start);

// The EXIF orientation of LibRaw's flip code.
int RawOrientationOfFlip(int flip);

// A new image from LibRaw's top-down RGB picture of 8 or 16 bits a sample: 24 or 48 bits a
// pixel, bottom-up, blue first; 0 when memory fails.
HIMAGE RawPictureToImage(const libraw_processed_image_t& picture, bool plain_memory);
