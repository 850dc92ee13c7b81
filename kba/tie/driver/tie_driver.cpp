// SPDX-License-Identifier: GPL-3.0-or-later
// A developer's driver of the tiled image engine (not shipped): runs a script of document
// calls over pictures in PNM files and writes what the document blended and zoomed as PNG.
//
//   tie_driver SCRIPT WORKDIR
//
// Script lines (relative paths are in WORKDIR; # starts a comment):
//   zoom W H                 the zoom size the document is given at its next size change
//   displaytypes T...        the formats the blended and zoomed images may use (hex codes)
//   open IMAGE.pnm [ALPHA.pgm]
//   check-background         the background reads back as the files opened, byte for byte
//   convert TYPE ALPHA       Document_ConvertToType
//   flatten COLORREF         Background_Flatten
//   write-blended FILE.png   the blended image, straight colour
//   write-zoomed FILE.png
//   undo-copy                keeps a copy of the background for undo
//   select X Y W H           selects that rectangle (document pixels)
//   filter-result FILE.pnm   shows the picture as a filter result (a temporary layer)
//   paste FILE.pnm X Y       floats the picture over the document, its top-left pixel at (X, Y)
//   commit                   commits the temporary layer into the background
//   write-background FILE.png
//   write-undo FILE.png      the undo copy
// Exit status 0 when every line succeeded; the first failure is reported and ends the run.
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "kba/tie/document.h"
#include "platform/com/hresult.h"

namespace {

struct Picture {
  int width = 0;
  int height = 0;
  TIEImageBufferType type = TIEImageBufferType_None;
  std::vector<uint8_t> pixels;  // grey or blue, green, red; 16-bit values in host order

  STIEImageDataBufferEx Buffer() {
    return TIEDescribeBuffer(pixels.data(), width * TIEBytesPerPixel(type), width, height, type, POINT{0, 0});
  }
};

// Reads a binary PGM (P5) or PPM (P6) of 8 or 16 bits.
bool ReadPnm(const std::filesystem::path& path, Picture& picture) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  in >> magic >> picture.width >> picture.height >> maximum;
  in.get();
  if (!in || (magic != "P5" && magic != "P6") || (maximum != 255 && maximum != 65535)) return false;
  const int channels = magic == "P5" ? 1 : 3, depth = maximum == 255 ? 1 : 2;
  picture.type = static_cast<TIEImageBufferType>((depth * 8) << 8 | channels);
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height * channels * depth);
  in.read(reinterpret_cast<char*>(picture.pixels.data()), static_cast<std::streamsize>(picture.pixels.size()));
  if (!in) return false;
  for (size_t i = 0; i + channels * depth <= picture.pixels.size(); i += static_cast<size_t>(channels) * depth) {
    if (channels == 3) {  // red, green, blue on file; blue, green, red in the engine
      for (int d = 0; d < depth; ++d) std::swap(picture.pixels[i + d], picture.pixels[i + 2 * depth + d]);
    }
  }
  if (depth == 2) {  // big-endian on file
    for (size_t i = 0; i < picture.pixels.size(); i += 2) std::swap(picture.pixels[i], picture.pixels[i + 1]);
  }
  return true;
}

// Writes 8-bit grey or colour (blue, green, red) rows as PNG.
bool WritePng(const std::filesystem::path& path, const Picture& picture) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info && !setjmp(png_jmpbuf(png));
  if (ok) {
    const bool grey = TIEChannels(picture.type) == 1;
    png_init_io(png, file);
    png_set_IHDR(png, info, picture.width, picture.height, 8, grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (!grey) png_set_bgr(png);
    const int stride = picture.width * TIEBytesPerPixel(picture.type);
    for (int y = 0; y < picture.height; ++y) {
      png_write_row(png, const_cast<png_bytep>(picture.pixels.data() + static_cast<size_t>(y) * stride));
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

// An 8-bit picture of the object's size and channel count.
Picture PictureLike(ITIETiled* object) {
  Picture picture;
  picture.width = object->GetWidth();
  picture.height = object->GetHeight();
  picture.type = TIEChannels(object->GetBufferType()) == 1 ? TIEImageBufferType_Gray8 : TIEImageBufferType_BGR8;
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height * TIEBytesPerPixel(picture.type));
  return picture;
}

Picture ReadTiled(ITIETiled* object) {
  Picture picture = PictureLike(object);
  STIEImageDataBufferEx buffer = picture.Buffer();
  object->CopyRect(&buffer, 0);
  return picture;
}

struct Session {
  std::filesystem::path folder;
  CTIEDocument* document = nullptr;
  SIZE zoom{0, 0};
  Picture image;
  Picture alpha;
  bool has_alpha = false;
  ITIEImage* undo = nullptr;
  ITIEAlpha* undo_alpha = nullptr;

  ~Session() { ReleaseUndo(); }
  void ReleaseUndo() {
    if (undo) undo->Release();
    if (undo_alpha) undo_alpha->Release();
    undo = nullptr;
    undo_alpha = nullptr;
  }

  static void Callback(ETIECallbackReason reason, void* data, void* user) {
    if (reason == TIECallback_SizeChanged) static_cast<STIESizeChange*>(data)->zoom = static_cast<Session*>(user)->zoom;
  }

  // One line; false (with a message) when it failed.
  bool Run(const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb.empty() || verb[0] == '#') return true;
    if (verb == "zoom") return static_cast<bool>(words >> zoom.cx >> zoom.cy);
    if (verb == "displaytypes") {
      CTIEImageBufferTypes types;
      for (std::string code; words >> code;) types += static_cast<TIEImageBufferType>(std::stoul(code, nullptr, 16));
      return SUCCEEDED(document->Document_SetDisplayTypes(types));
    }
    if (verb == "open") {
      std::string image_name, alpha_name;
      words >> image_name >> alpha_name;
      has_alpha = !alpha_name.empty();
      if (!ReadPnm(folder / image_name, image) || (has_alpha && !ReadPnm(folder / alpha_name, alpha))) return false;
      STIEImageDataBufferEx image_buffer = image.Buffer(), alpha_buffer = alpha.Buffer();
      return document->Document_Open(&image_buffer, has_alpha ? &alpha_buffer : nullptr) == S_OK;
    }
    if (verb == "check-background") return CheckBackground();
    if (verb == "convert") {
      std::string type;
      int with_alpha = 0;
      words >> type >> with_alpha;
      return SUCCEEDED(document->Document_ConvertToType(static_cast<TIEImageBufferType>(std::stoul(type, nullptr, 16)),
                                                        with_alpha));
    }
    if (verb == "flatten") {
      std::string colour;
      words >> colour;
      return SUCCEEDED(document->Background_Flatten(1, static_cast<COLORREF>(std::stoul(colour, nullptr, 16))));
    }
    if (verb == "undo-copy") {
      ReleaseUndo();
      return document->Background_QueryCopy(&undo, &undo_alpha, 1) == S_OK;
    }
    if (verb == "select") {
      int x = 0, y = 0, width = 0, height = 0;
      if (!(words >> x >> y >> width >> height) || width < 1 || height < 1) return false;
      std::vector<uint8_t> full(static_cast<size_t>(width) * height, 255);
      STIEImageDataBufferEx buffer =
          TIEDescribeBuffer(full.data(), width, width, height, TIEImageBufferType_Gray8, POINT{x, y});
      return document->Selection_Operation(&buffer, TIESelectionOperation_Replace) == S_OK;
    }
    if (verb == "commit") return document->TemporaryLayer_Commit() == S_OK;
    std::string name;
    words >> name;
    if (verb == "filter-result") {
      Picture result;
      if (!ReadPnm(folder / name, result)) return false;
      STIEImageDataBufferEx buffer = result.Buffer();
      return document->TemporaryLayer_InitAsFilterResult() == S_OK &&
             document->TemporaryLayer_UpdateImageAndAlpha(&buffer, nullptr) == S_OK;
    }
    if (verb == "paste") return Paste(name, words);
    if (verb == "write-background") {
      Picture back = image;
      STIEImageDataBufferEx buffer = back.Buffer();
      return document->BackgroundImage_CopyToBuffer(&buffer) == S_OK && WritePng(folder / name, back);
    }
    if (verb == "write-undo") return undo && WritePng(folder / name, ReadTiled(undo));
    if (verb == "write-blended") return WriteBlended(folder / name);
    if (verb == "write-zoomed") {
      return document->ZoomedImage() && WritePng(folder / name, ReadTiled(document->ZoomedImage()));
    }
    std::cerr << "unknown command " << verb << "\n";
    return false;
  }

  // A floating image placed axis-aligned at its own size, so it is moved, not resampled.
  bool Paste(const std::string& name, std::istringstream& words) {
    Picture pasted;
    double x = 0, y = 0;
    if (!ReadPnm(folder / name, pasted) || !(words >> x >> y)) return false;
    const double right = x + pasted.width - 1, bottom = y + pasted.height - 1;
    STIELayer_FloatingImage_WarpInfo place{};
    place.corners[0] = STIEDoublePoint(x, y);
    place.corners[1] = STIEDoublePoint(right, y);
    place.corners[2] = STIEDoublePoint(right, bottom);
    place.corners[3] = STIEDoublePoint(x, bottom);
    place.center = STIEDoublePoint((x + right) / 2, (y + bottom) / 2);
    place.rectangular = 1;
    STIEImageDataBufferEx buffer = pasted.Buffer();
    return document->TemporaryLayer_InitAsFloatingImage() == S_OK &&
           document->TemporaryLayer_UpdateImageAndAlpha(&buffer, nullptr) == S_OK &&
           document->TemporaryLayer_FloatingImage_UpdateWarpInfo(place) == S_OK;
  }

  bool CheckBackground() {
    Picture back = image;
    STIEImageDataBufferEx buffer = back.Buffer();
    if (document->BackgroundImage_CopyToBuffer(&buffer) != S_OK || back.pixels != image.pixels) return false;
    if (!has_alpha) return true;
    Picture back_alpha = alpha;
    STIEImageDataBufferEx alpha_buffer = back_alpha.Buffer();
    return document->BackgroundAlpha_CopyToBuffer(&alpha_buffer) == S_OK && back_alpha.pixels == alpha.pixels;
  }

  bool WriteBlended(const std::filesystem::path& path) {
    ITIETiled *image_object = nullptr, *alpha_object = nullptr;
    if (FAILED(document->Blended_Query(&image_object, &alpha_object))) return false;
    Picture picture = PictureLike(image_object);
    STIEImageDataBufferEx buffer = picture.Buffer();
    const bool ok = document->BlendedImage_CopyToBuffer(&buffer, 1) == S_OK && WritePng(path, picture);
    image_object->Release();
    if (alpha_object) alpha_object->Release();
    return ok;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tie_driver SCRIPT WORKDIR\n";
    return 2;
  }
  Session session;
  session.folder = argv[2];
  session.document = CTIEDocument::New(session.folder.wstring().c_str(), L"TIE\\TIEDriver", 0);
  if (!session.document) return 1;
  session.document->Document_SetCallback(Session::Callback, &session);
  std::ifstream script(argv[1]);
  int number = 0;
  int status = 0;
  for (std::string line; status == 0 && std::getline(script, line);) {
    ++number;
    if (!session.Run(line)) {
      std::cerr << argv[1] << ":" << number << ": failed: " << line << "\n";
      status = 1;
    }
  }
  session.document->Document_Close();
  session.document->Document_SetCallback(nullptr, nullptr);
  session.document->Release();
  return status;
}
