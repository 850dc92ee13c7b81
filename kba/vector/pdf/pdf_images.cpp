// SPDX-License-Identifier: GPL-3.0-or-later
// Images of the PDF writer: placement on the page, reduction to the resolution limit, and the
// image XObjects with their samples (plain, Flate or JPEG) and palettes.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include "kba/kim_depth.h"
#include "kba/kim_fills.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_formats.h"
#include "kba/kim_saving.h"
#include "kba/kim_streams.h"
#include "kba/vector/pdf/export_pdf.h"

namespace {

// Images are placed on the current page by name while their data waits. PlaceImage copies and
// reduces the pixels at once, whereas PlaceImageLater hands the making to another thread within a
// window counted by later_started_. EndPage calls WriteWaitingImages, which writes the images of
// the page that ended before, so a page's image objects come after its content stream. There
// ProduceLaterImages collects the late images, WriteImageObject writes dictionary, samples and
// palette, and the pixels are released. The name /IMG, page, index must come out the same in
// Place, WriteImageObject and the page dictionary.
constexpr size_t kSampleBufferSize = 1048576;

// These depths can go through WriteImageSamples unchanged: 1, 4 and 8 bits as packed palette
// indices, 24 and 32 as bytes reordered to RGB.
bool WrittenAsIs(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32; }

// A stream over a growing block of memory, into which the JPEG writer saves.
struct MemoryStream {
  std::vector<uint8_t> bytes;
  size_t position = 0;
};
MemoryStream& Memory(tagSTREAMCB* stream) { return *static_cast<MemoryStream*>(stream->handle); }
int32_t MemoryRead(tagSTREAMCB* stream, void* buffer, int32_t count) {
  MemoryStream& memory = Memory(stream);
  if (count <= 0 || memory.position >= memory.bytes.size()) return 0;
  const size_t moved = std::min(static_cast<size_t>(count), memory.bytes.size() - memory.position);
  std::memcpy(buffer, memory.bytes.data() + memory.position, moved);
  memory.position += moved;
  return static_cast<int32_t>(moved);
}
// Writing starts at the position and not at the end, so a writer that seeks back overwrites
// earlier bytes. After a seek beyond the end, resize fills the gap with zeros.
int32_t MemoryWrite(tagSTREAMCB* stream, const void* buffer, int32_t count) {
  MemoryStream& memory = Memory(stream);
  if (count <= 0) return 0;
  const size_t end = memory.position + static_cast<size_t>(count);
  if (end > memory.bytes.size()) memory.bytes.resize(end);
  std::memcpy(memory.bytes.data() + memory.position, buffer, static_cast<size_t>(count));
  memory.position = end;
  return count;
}
// Origin 1 counts from the position, 2 from the end, and other values from the start. A target
// before the start is held at 0, so the position cannot wrap round when it becomes unsigned.
int32_t MemorySeek(tagSTREAMCB* stream, int32_t offset, int32_t origin) {
  MemoryStream& memory = Memory(stream);
  const int64_t base = origin == 1 ? static_cast<int64_t>(memory.position)
                       : origin == 2 ? static_cast<int64_t>(memory.bytes.size()) : 0;
  memory.position = static_cast<size_t>(std::max<int64_t>(0, base + offset));
  return 0;
}
uint32_t MemoryTell(tagSTREAMCB* stream) { return static_cast<uint32_t>(Memory(stream).position); }

}  // namespace

// The largest useful pixel size for a rectangle, where an empty result means no limit. image_scale
// is drawing units per inch, so a width of 1000 at scale 720 and limit 150 gives 1000 * 150 / 720
// = 208.3 pixels. Palette images are allowed four times the resolution. The absolute differences
// accept rectangles with swapped edges.
CExportPDF::SampleCaps CExportPDF::CapsFor(const RECT& rect, bool palette, int image_scale) const {
  if (types_.resolution_limit == 0 || image_scale <= 0) return {};
  const double limit = palette ? 4.0 * types_.resolution_limit : types_.resolution_limit;
  const double width = std::abs(static_cast<double>(rect.right) - rect.left);
  const double height = std::abs(static_cast<double>(rect.bottom) - rect.top);
  return {width * limit / image_scale, height * limit / image_scale};
}

// Tells a caller how many pixels are worth making. It rounds up where Hold rounds to nearest:
// 208.3 gives 209 here and 208 there.
SIZE CExportPDF::ImagePixelsFor(const RECT& rect, int bits_per_pixel) const {
  const SampleCaps caps = CapsFor(rect, bits_per_pixel <= 8, image_scale_);
  if (caps.width <= 0 || caps.height <= 0) return {};
  return {static_cast<LONG>(std::ceil(caps.width)), static_cast<LONG>(std::ceil(caps.height))};
}

// Fills the record with an image of its own, which WriteWaitingImages deletes later; the one
// passed in is not deleted here. The record is changed only on success, so a caller may try again
// with another image.
EXPORT_ERROR CExportPDF::Hold(HIMAGE image, const RECT& rect, int image_scale, PdfImage& record) const {
  const int source_bits = KIMbpp(image);
  if (source_bits <= 0) return EXPORT_ERR_IMAGE;
  // Depths that the samples cannot carry as they are (16 and 48 bits among them) are written
  // as 24-bit colour.
  HIMAGE held = WrittenAsIs(source_bits) ? KIMCreateImageFrom(image, 1)
                                         : KIMColorConvert(image, 24, 0, 0, 0, nullptr, nullptr);
  if (!held) return EXPORT_ERR_IMAGE;
  QIMAGE view = HIMAGE2QIMAGE(held);
  const bool palette = view.bits_per_pixel <= 8;
  if (types_.resolution_limit != 0) {
    const SampleCaps caps = CapsFor(rect, palette, image_scale);
    // Width and height are limited separately, and an image is not enlarged. With a cap of 208.3,
    // a width of 600 becomes 208 while a height under its cap stays. The rectangle on the page is
    // unaffected, as the image is stretched to it.
    const bool wider = caps.width > 0 && view.width > caps.width;
    const bool higher = caps.height > 0 && view.height > caps.height;
    if (wider || higher) {
      const int new_width = wider ? std::max(1, static_cast<int>(caps.width + 0.5)) : view.width;
      const int new_height = higher ? std::max(1, static_cast<int>(caps.height + 0.5)) : view.height;
      // The sizes go over whole: a panorama reduced to the limit may still be wider than 65535.
      const HIMAGE reduced =
          KIMNewSizeImageEx(held, new_width, new_height, static_cast<WORD>(palette ? 0 : types_.resampling), nullptr);
      KIMDeleteImage(held);
      if (!reduced) return EXPORT_ERR_MEMORY;
      held = reduced;
      // The view describes the pixels of the image just deleted, so it has to be taken again from
      // the reduced one.
      view = HIMAGE2QIMAGE(held);
    }
  }
  record.view = view;
  record.image = held;
  record.compression = view.bits_per_pixel == 24 ? types_.true_colour : types_.other_images;
  // A palette image under the DCT setting is written with Flate: a JPEG of its indices would
  // be read as colours of the palette and come out wrong.
  if (palette && record.compression == 2) record.compression = 1;
  // WriteImageObject uses this value as an index into its three filters, so a setting outside 0 to
  // 2 becomes plain samples.
  if (record.compression < 0 || record.compression > 2) record.compression = 0;
  return EXPORT_OK;
}

EXPORT_ERROR CExportPDF::Place(PdfImage record, const RECT& rect, int interpolate) {
  record.interpolate = interpolate == -1 ? default_interpolation_ : interpolate;
  PdfPage& page = pages_.back();
  page.images.push_back(std::move(record));
  const size_t index = page.images.size() - 1;
  // The matrix stretches the unit square of an image over the rectangle. As y grows downward here,
  // the origin is the bottom edge and the height is negative: left 100, top 200, right 500, bottom
  // 400 give width 400, height -200 and origin 100, 400. The q and Q keep the matrix from reaching
  // later drawing.
  Print("q\n" + PdfFixed(static_cast<double>(rect.right) - rect.left, 2) + " 0 0 " +
        PdfFixed(static_cast<double>(rect.top) - rect.bottom, 2) + " " + PdfFixed(rect.left, 2) + " " +
        PdfFixed(rect.bottom, 2) + " cm\n/IMG" + PdfInt(current_page_) + "_" + PdfInt(static_cast<int64_t>(index)) +
        " Do\nQ\n");
  return error_;
}

EXPORT_ERROR CExportPDF::PlaceImage(HIMAGE image, const RECT& rect, int interpolate) {
  if (current_page_ < 0 || pages_.empty()) return error_ = EXPORT_ERR_GENERAL;
  PdfImage record;
  if (const EXPORT_ERROR held = Hold(image, rect, image_scale_, record); held != EXPORT_OK) return error_ = held;
  return Place(std::move(record), rect, interpolate);
}

namespace {

// Images made at once: half as many as the machine runs threads, and two at least.
size_t LaterWindow() { return std::max(2u, std::thread::hardware_concurrency() / 2); }

// An exception becomes a null image, so made_.get() does not throw it in the destructor or in the
// middle of writing.
HIMAGE Produce(const std::function<HIMAGE()>& produce) noexcept {
  try {
    return produce();
  } catch (...) {
    return 0;
  }
}

HIMAGE WhitePixel() {
  const HIMAGE pixel = KIMCreateImage(1, 1, 24);
  if (pixel) KIMFillImageByRGBColor(pixel, RGB(255, 255, 255));
  return pixel;
}

}  // namespace

PdfLaterImage::~PdfLaterImage() {
  // The future is still valid only if the image was started and not taken. Getting it waits for
  // the thread, which uses produce_ by reference, and releases an image that nobody else owns.
  if (made_.valid()) KIMDeleteImage(made_.get());
}

void PdfLaterImage::Start() {
  if (made_.valid()) return;
  try {
    made_ = std::async(std::launch::async, Produce, std::cref(produce_));
  } catch (...) {
    // When no thread can be started, the work is deferred and runs on the calling thread inside
    // Take.
    made_ = std::async(std::launch::deferred, Produce, std::cref(produce_));
  }
}

// Hands the image over to the caller. The future is invalid afterwards, so the destructor does not
// delete the image a second time.
HIMAGE PdfLaterImage::Take() {
  Start();
  return made_.get();
}

// Each image starts being made when it is placed, while the page goes on, as long as no more
// than the window are being made.
EXPORT_ERROR CExportPDF::PlaceImageLater(std::function<HIMAGE()> produce, const RECT& rect, int interpolate) {
  if (current_page_ < 0 || pages_.empty()) return error_ = EXPORT_ERR_GENERAL;
  PdfImage record;
  record.later = std::make_shared<PdfLaterImage>(std::move(produce));
  // Hold runs only when the page's images are written, so the rectangle has to be kept until then.
  record.rect = rect;
  if (later_started_ < LaterWindow()) {
    record.later->Start();
    ++later_started_;
  }
  return Place(std::move(record), rect, interpolate);
}

void CExportPDF::ProduceLaterImages(PdfPage& page) {
  std::vector<PdfImage*> later;
  for (PdfImage& record : page.images) {
    if (record.later) later.push_back(&record);
  }
  // Held (reduced to the limit, whose resampling runs on threads of its own) in the order placed;
  // the room that each taken image leaves in the window goes to the page's next ones.
  for (size_t k = 0, next = 0; k < later.size(); ++k) {
    // With a window of 2 and images 0 and 1 started, taking 0 leaves room for one: the loop passes
    // 1, which is started, and starts 2. next stays at least k, so images already taken are not
    // looked at again.
    for (next = std::max(next, k); next < later.size() && later_started_ < LaterWindow(); ++next) {
      if (later[next]->later->Started()) continue;
      later[next]->later->Start();
      ++later_started_;
    }
    PdfImage& record = *later[k];
    // An image that was not started was not counted either; Take then starts it without touching
    // the window.
    if (record.later->Started()) --later_started_;
    const HIMAGE image = record.later->Take();
    record.later.reset();
    // One that cannot be made is a white pixel, so that the page's content still names an image.
    if (!image || Hold(image, record.rect, page.image_scale, record) != EXPORT_OK) {
      const HIMAGE white = WhitePixel();
      if (!white || Hold(white, record.rect, page.image_scale, record) != EXPORT_OK) Fail(EXPORT_ERR_MEMORY);
      KIMDeleteImage(white);
    }
    KIMDeleteImage(image);
  }
}

void CExportPDF::WriteWaitingImages() {
  if (!images_waiting_) return;
  // The mark is cleared before the work, so a second call finds nothing to write.
  const size_t index = *std::exchange(images_waiting_, std::nullopt);
  PdfPage& page = pages_[index];
  ProduceLaterImages(page);
  for (size_t i = 0; i < page.images.size(); ++i) {
    WriteImageObject(index, i);
    // The handle is cleared once its image is deleted. The view stays in the record, and
    // WritePageObject still reads its depth.
    KIMDeleteImage(std::exchange(page.images[i].image, 0));
  }
}

void CExportPDF::WriteImageObject(size_t page, size_t index) {
  PdfImage& image = pages_[page].images[index];
  const int object = BeginObject();
  image.object = object;
  const QIMAGE& view = image.view;
  std::string text = "<<\n\t/Type /XObject\n\t/Subtype /Image\n";
  if (image.interpolate) text += "\t/Interpolate true\n";
  text += "\t/Name /IMG" + PdfInt(static_cast<int64_t>(page)) + "_" + PdfInt(static_cast<int64_t>(index)) + "\n";
  text += "\t/Width " + PdfInt(view.width) + "\n\t/Height " + PdfInt(view.height) + "\n";
  const bool palette = view.bits_per_pixel <= 8;
  if (!palette) {
    text += "\t/ColorSpace /DeviceRGB\n\t/BitsPerComponent 8\n";
  } else {
    // The highest index is 2 to the depth less one, so 4 bits give 15. The palette is named as the
    // next object number, so no other object may begin before it below.
    text += "\t/BitsPerComponent " + PdfInt(view.bits_per_pixel) + "\n\t/ColorSpace[/Indexed /DeviceRGB " +
            PdfInt((1 << view.bits_per_pixel) - 1) + " " + PdfInt(object + 1) + " 0 R]\n";
  }
  text += "\t/Length ";
  Print(text);
  const size_t fixup = AddLengthFixup();
  // The length is known only after the samples are written; the blanks keep room for the number
  // that the fixup supplies.
  Print("         ");
  static const char* const kFilters[] = {"\n>>\nstream\n", "\n\t/Filter /FlateDecode\n>>\nstream\n",
                                         "\n\t/Filter /DCTDecode\n>>\nstream\n"};
  Print(kFilters[image.compression]);
  WriteImageSamples(image, fixup);
  Print("\nendstream\nendobj\n\n");
  if (!palette) return;
  BeginObject();
  Print("<<\n\t/Length ");
  const size_t palette_fixup = AddLengthFixup();
  Print("         \n>>\nstream\n");
  const int entries = 1 << view.bits_per_pixel;
  // Three bytes per entry in the order red, green, blue: 48 bytes at 4 bits. Without a palette in
  // the view the entries are black.
  std::vector<uint8_t> colours(static_cast<size_t>(entries) * 3);
  for (int i = 0; i < entries; ++i) {
    const RGBQUAD entry = view.palette ? view.palette[i] : RGBQUAD{};
    colours[i * 3] = entry.rgbRed;
    colours[i * 3 + 1] = entry.rgbGreen;
    colours[i * 3 + 2] = entry.rgbBlue;
  }
  SetFixup(palette_fixup, WriteRaw(colours.data(), colours.size()));
  Print("\nendstream\nendobj\n\n");
}

void CExportPDF::WriteImageSamples(const PdfImage& image, size_t fixup) {
  const QIMAGE& view = image.view;
  if (image.compression == 2) {
    MemoryStream memory;
    tagSTREAMCB stream{};
    stream.read = MemoryRead;
    stream.write = MemoryWrite;
    stream.seek = MemorySeek;
    stream.tell = MemoryTell;
    stream.handle = &memory;
    tagKbaFormatInfo format{};
    format.format_id = kKimFormatJPEG;
    format.compression = 16;
    format.quality = types_.jpeg_quality;
    format.mode = 4;
    if (!KimSaveImageToStream(&stream, view.source, &format, nullptr, nullptr, nullptr) || memory.bytes.empty()) {
      Fail(EXPORT_ERR_IMAGE);
      // The length is still filled in, so that the object keeps its form while Fail records the
      // error.
      SetFixup(fixup, 0);
      return;
    }
    SetFixup(fixup, WriteRaw(memory.bytes.data(), memory.bytes.size()));
    return;
  }
  SetStreamMode(image.compression);
  std::vector<uint8_t> buffer;
  buffer.reserve(kSampleBufferSize);
  int64_t written = 0;
  const int bits = view.bits_per_pixel;
  // Bytes of a palette row without its padding: 10 pixels of 1 bit take (10 + 7) / 8 = 2. PDF rows
  // begin on a byte boundary, so the stride's extra bytes must stay out.
  const size_t packed = (static_cast<size_t>(view.width) * bits + 7) / 8;
  // Rows lie bottom-up in memory and PDF expects the top one first, hence the count down.
  for (int row = view.height - 1; row >= 0; --row) {
    const uint8_t* pixels = view.bits + static_cast<ptrdiff_t>(row) * view.stride;
    // The buffer is emptied before a row that might not fit. A single row larger than the buffer
    // still goes through, because the vector grows.
    if (buffer.size() + static_cast<size_t>(view.width) * 3 + packed > kSampleBufferSize - 3) {
      written += WriteRaw(buffer.data(), buffer.size());
      buffer.clear();
    }
    if (bits <= 8) {
      buffer.insert(buffer.end(), pixels, pixels + packed);
      continue;
    }
    const int step = bits / 8;
    for (int x = 0; x < view.width; ++x) {
      const uint8_t* pixel = pixels + static_cast<ptrdiff_t>(x) * step;
      // Memory holds blue, green, red; the fourth byte of a 32-bit pixel is passed over.
      buffer.push_back(pixel[2]);
      buffer.push_back(pixel[1]);
      buffer.push_back(pixel[0]);
    }
  }
  written += WriteRaw(buffer.data(), buffer.size());
  // Closing the stream can put out further bytes, which belong to the length as well.
  written += FinishStream();
  SetFixup(fixup, written);
}
