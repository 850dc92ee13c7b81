// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF writer: the export sink that writes a PDF file. Everything goes into a temporary file
// beside the target, which replaces the target only when the document was finished without an
// error; a cancelled or failed export leaves the earlier file as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

#include "kba/vector/pdf/export_sink.h"
#include "platform/gdi/text.h"

// An image that a function makes on a thread of its own once started (or, when no thread can
// be had, when taken); one started and never taken is deleted when it is done.
class PdfLaterImage {
 public:
  explicit PdfLaterImage(std::function<HIMAGE()> produce) : produce_(std::move(produce)) {}
  ~PdfLaterImage();
  PdfLaterImage(const PdfLaterImage&) = delete;
  PdfLaterImage& operator=(const PdfLaterImage&) = delete;

  bool Started() const { return made_.valid(); }
  void Start();
  // The image (0 when none could be made), started first when it was not.
  HIMAGE Take();

 private:
  std::function<HIMAGE()> produce_;
  std::future<HIMAGE> made_;
};

// One placed image, written as an XObject when the page after its own ends (or the file); one
// placed to be made later is held then, into the rectangle it was placed into.
struct PdfImage {
  QIMAGE view{};
  HIMAGE image = 0;  // held until it is written
  std::shared_ptr<PdfLaterImage> later;
  RECT rect{};
  int object = -1;
  int interpolate = 0;
  int compression = 0;  // 0 none, 1 Flate, 2 DCT
};

struct PdfPage {
  int content_object = 0;
  std::vector<int> fonts;  // indices into the font table, in order of first use
  std::vector<PdfImage> images;
  RECT media{};
  RECT drawing{};
  int image_scale = 72;  // the page's image scale (see image_scale_)
  unsigned duration = 0;
  int effect = -1;
};

struct PdfGlyph {
  char32_t code;
  uint16_t glyph;
  int32_t width;
};

// One font of the document, recorded at its first use.
struct PdfFont {
  LOGFONTW font{};
  int permission = 0;  // 0 not embedded (its text is drawn as outlines), 1 installable, 2 preview and print
  int data_type = 3;   // 0 TrueType, 1 OpenType with CFF outlines, 3 other
  std::vector<PdfGlyph> glyphs;  // in character order: the 16-bit ones at once, others at first use
  std::vector<char32_t> missing;  // characters beyond 16 bits asked for that the face lacks
  std::vector<uint8_t> program;  // the face as a stand-alone font file
  std::string file;              // the face's file and index, which share one program
  int file_index = 0;
  bool style_suffix = false;
  std::string postscript_name;
  OUTLINETEXTMETRICW metrics{};
  int object = 0;
};

class CExportPDF final : public CExportBase {
 public:
  CExportPDF(const wchar_t* file_name, int slide_show, unsigned transition_duration, const wchar_t* sound_file,
             int default_interpolation, const CompressionTypes* types, const wchar_t* title, const wchar_t* subject,
             const wchar_t* keywords, const wchar_t* author, const wchar_t* producer);
  ~CExportPDF();

  EXPORT_ERROR ClipPath(const tagFMEGAPPLINE_RT* path, int flag, void* extra) override;
  int IsSolidFill(const tagFMEGAPPLINE_RT* path, const tagFillStylePack* fill) override;
  int IsSimplePen(const tagFMEGAPPLINE_RT* path, const tagPenStylePack* pen) override;
  EXPORT_ERROR BeginPage(const RECT& media, const RECT& drawing) override;
  EXPORT_ERROR EndPage() override;
  EXPORT_ERROR WritePath(const tagFMEGAPPLINE_RT* path) override;
  EXPORT_ERROR WriteFillColor(const tagFillStylePack* fill) override;
  EXPORT_ERROR WriteStrokeState(const tagPenStylePack* pen) override;
  EXPORT_ERROR DrawPath() override;
  EXPORT_ERROR FillPath() override;
  EXPORT_ERROR StrokePath() override;
  EXPORT_ERROR DrawText(const POINT* positions, const float* angles, const wchar_t* text, unsigned count,
                        const LOGFONTA* font, int colour) override;
  EXPORT_ERROR PlaceImage(HIMAGE image, const RECT& rect, int interpolate) override;
  EXPORT_ERROR PlaceImageLater(std::function<HIMAGE()> produce, const RECT& rect, int interpolate) override;
  SIZE ImagePixelsFor(const RECT& rect, int bits_per_pixel) const override;
  EXPORT_ERROR SetPageSlideshowParams(unsigned duration, ePDFTransitionEffectType effect);

  // Finishes the document (or, when cancelled, throws it away) and answers the first error that
  // kept it from being written, EXPORT_ERR_SOUND when only the sound was left out, else 0. The
  // destructor finishes a document that was not finished yet.
  EXPORT_ERROR Finish();

  // ---- The file machinery, for the page, image, text and font writers ----
  // A piece of text, and raw bytes, through the stream mode; the bytes that reached the file.
  int64_t Print(std::string_view text);
  int64_t WriteRaw(const void* bytes, size_t length);
  int64_t SetStreamMode(int mode);
  int64_t FinishStream();
  // A length written later over nine spaces at the current position; its index.
  size_t AddLengthFixup();
  void SetFixup(size_t index, int64_t value) { fixups_[index].value = value; }
  void AddToFixup(size_t index, int64_t value) { fixups_[index].value += value; }
  int BeginObject();
  int64_t Tell();
  int64_t WriteHexUtf16(std::u16string_view text);

 private:
  struct Fixup {
    int64_t value;
    int64_t position;
  };

  // Records a failure that keeps the file from replacing the target.
  void Fail(EXPORT_ERROR error);
  int64_t WriteToFile(const void* bytes, size_t length);
  int64_t Deflate(const void* bytes, size_t length, int level);
  void WriteInformation(const wchar_t* file_name, const wchar_t* title, const wchar_t* subject,
                        const wchar_t* keywords, const wchar_t* author, const wchar_t* producer);
  void WriteCatalogue(int sound_rendition);
  void WritePageObject(size_t index, int annotation);
  void WriteCrossReference();
  void PatchFixups();
  void CommitOrDiscard();

  // The most samples across and down that the resolution limit leaves an image placed into the
  // rectangle (palette images get four times the limit); 0 where nothing limits that side.
  struct SampleCaps {
    double width = 0;
    double height = 0;
  };
  SampleCaps CapsFor(const RECT& rect, bool palette, int image_scale) const;
  // The image's copy that the record holds for the rectangle of a page of that image scale: in a
  // depth the samples carry, reduced to the resolution limit, with its compression.
  EXPORT_ERROR Hold(HIMAGE image, const RECT& rect, int image_scale, PdfImage& record) const;
  // Adds the record to the page and draws it into the rectangle.
  EXPORT_ERROR Place(PdfImage record, const RECT& rect, int interpolate);
  // Makes the page's images placed to be made later, several at once, and holds them.
  void ProduceLaterImages(PdfPage& page);
  // Writes the images of the ended page that waits for them, if any, as XObjects. A page's
  // images are written when the next page ends (or the file), so that the next page is drawn
  // while the images placed to be made later are being made.
  void WriteWaitingImages();
  void WriteImageObject(size_t page, size_t index);
  void WriteImageSamples(const PdfImage& image, size_t fixup);

  int FindFont(const LOGFONTW& font) const;
  int AddFont(const LOGFONTW& font);
  uint16_t GlyphLookup(int font, char32_t code);
  void DrawTextOutlines(const PdfFont& font, const POINT* positions, const float* angles, const wchar_t* text,
                        unsigned count, const LOGFONTA& logfont, int colour);
  void WriteFonts();
  void WriteFont(PdfFont& font, int cid_system_info, std::vector<std::pair<std::string, int>>& programs);
  void WriteToUnicode(const std::vector<PdfGlyph>& glyphs);
  void WriteWidths(const std::vector<PdfGlyph>& glyphs);

  int WriteSound();  // the rendition object, or 0 without sound
  void WriteTransition(const PdfPage& page);

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  FILE* file_ = nullptr;
  std::unique_ptr<char[]> file_buffer_;
  int stream_mode_ = 0;
  z_stream zip_{};
  bool zip_started_ = false;
  std::unique_ptr<uint8_t[]> zip_buffer_;
  EXPORT_ERROR failure_ = EXPORT_OK;
  bool finished_ = false;
  bool needs_pdf16_ = false;  // an OpenType font program was embedded

  std::vector<int64_t> offsets_;
  std::vector<Fixup> fixups_;
  std::vector<PdfPage> pages_;
  std::vector<PdfFont> fonts_;
  size_t content_fixup_ = 0;
  size_t later_started_ = 0;  // images started and not yet taken
  std::optional<size_t> images_waiting_;  // the ended page whose images are not yet written
  int image_scale_ = 72;
  int slide_show_ = 0;
  unsigned transition_duration_ = 0;
  std::wstring sound_file_;
  int sound_annotation_ = 0;
  size_t annotation_page_fixup_ = 0;
  EXPORT_ERROR sound_error_ = EXPORT_OK;
};

// Numbers as the writer prints them: a fixed number of decimals with a point whatever the
// locale (a negative zero keeps its sign), and whole numbers.
std::string PdfFixed(double value, int decimals);
std::string PdfInt(int64_t value);
// A COLORREF's red, green and blue, each as a fraction of 255, then the colour operator.
std::string PdfColour(uint32_t colour, const char* op);
