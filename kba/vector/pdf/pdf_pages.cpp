// SPDX-License-Identifier: GPL-3.0-or-later
// Pages of the PDF writer: the content stream that a page's drawing goes into, the transform
// from the caller's drawing coordinates (y downward) to points, and the page dictionary.
#include <cstdlib>

#include "kba/vector/pdf/export_pdf.h"

namespace {

// A page is opened by BeginPage, which starts its content object and leaves the stream open for
// the drawing methods to print into. EndPage closes that stream, writes the images still waiting
// from the page before and marks this page's images as the next to wait. WritePageObject writes
// the dictionary later, from what the page record gathered: images, fonts, boxes and object
// numbers. The images of a page must be written before its dictionary, which refers to their
// object numbers and depths.
std::string Box(const RECT& rect) {
  return "[" + PdfInt(rect.left) + " " + PdfInt(rect.top) + " " + PdfInt(rect.right) + " " + PdfInt(rect.bottom) + "]";
}

}  // namespace

EXPORT_ERROR CExportPDF::BeginPage(const RECT& media, const RECT& drawing) {
  if (current_page_ >= 0 && stream_mode_ != 0) EndPage();
  ++current_page_;
  const int content = BeginObject();
  const long media_width = std::labs(static_cast<long>(media.right) - media.left);
  const long drawing_width = std::labs(static_cast<long>(drawing.right) - drawing.left);
  // Drawing units per inch, from the whole ratio of the widths: 5950 units on 595 points give 72 *
  // 10 = 720. A result of 0 makes CapsFor apply no limit.
  image_scale_ = media_width > 0 ? 72 * static_cast<int>(drawing_width / media_width) : 0;
  PdfPage page;
  // The page keeps its own copy, because late images may be reduced when a following page has
  // already changed image_scale_.
  page.image_scale = image_scale_;
  page.content_object = content;
  page.media = media;
  page.drawing = drawing;
  pages_.push_back(std::move(page));
  Print("<<\n\t/Length ");
  content_fixup_ = AddLengthFixup();
  Print("         ");
  const int mode = types_.content == 1 ? 1 : 0;
  Print(mode == 1 ? "\n\t/Filter /FlateDecode\n>>\nstream\n" : "\n>>\nstream\n");
  SetStreamMode(mode);
  // The length is a difference of two positions: minus the start is stored here and EndPage adds
  // the end. A stream from 1200 to 1700 gives -1200 + 1700 = 500. This has to come after the
  // stream keyword is printed.
  SetFixup(content_fixup_, -Tell());
  const double mw = static_cast<double>(media.right) - media.left;
  const double mh = static_cast<double>(media.bottom) - media.top;
  const double dw = static_cast<double>(drawing.right) - drawing.left;
  const double dh = static_cast<double>(drawing.bottom) - drawing.top;
  const double sx = dw != 0 ? mw / dw : 1.0;
  const double sy = dh != 0 ? mh / dh : 1.0;
  // Turns y over, as PDF counts it upward. With a height of 842 points and 8420 units, sy is 0.1,
  // so y 0 lands at 842 and y 8420 at 0. An empty drawing extent falls back to a scale of 1.
  Print(PdfFixed(sx, 2) + " 0 0 " + PdfFixed(-sy, 2) + " 0 " + PdfFixed(mh, 2) + " cm\n");
  return error_;
}

EXPORT_ERROR CExportPDF::EndPage() {
  if (current_page_ < 0 || pages_.empty()) return error_ = EXPORT_ERR_GENERAL;
  // The stream is finished before the position is read, so that the compressor's last bytes count
  // in the length.
  FinishStream();
  AddToFixup(content_fixup_, Tell());
  Print("\nendstream\nendobj\n\n");
  // The earlier page's images go out before the mark moves to this page, or they would be lost.
  // The content object must be closed by now, since objects cannot nest.
  WriteWaitingImages();
  images_waiting_ = pages_.size() - 1;
  return failure_ != EXPORT_OK ? failure_ : error_;
}

void CExportPDF::WritePageObject(size_t index, int annotation) {
  const PdfPage& page = pages_[index];
  // The page tree's number comes out the same for each page if the page objects are written in
  // order with none between: 20 - 0 for the first, 21 - 1 for the second. It is taken before
  // BeginObject adds an object.
  const int tree = static_cast<int>(offsets_.size()) - static_cast<int>(index);
  const int object = BeginObject();
  // The sound's annotation was written earlier and left its page open; the number is supplied
  // here.
  if (annotation > 0) SetFixup(annotation_page_fixup_, object);
  std::string text = "<<\n\t/Type /Page\n\t/Parent " + PdfInt(tree) + " 0 R\n\t/Resources\n\t<<\n\t\t/ProcSet [/PDF";
  bool colour = false;
  bool indexed = false;
  for (const PdfImage& image : page.images) (image.view.bits_per_pixel > 8 ? colour : indexed) = true;
  if (colour) text += " /ImageC";
  if (indexed) text += " /ImageI";
  if (!page.fonts.empty()) text += " /Text";
  text += "]\n";
  if (!page.images.empty()) {
    text += "\t\t/XObject <<";
    for (size_t i = 0; i < page.images.size(); ++i) {
      text += " /IMG" + PdfInt(static_cast<int64_t>(index)) + "_" + PdfInt(static_cast<int64_t>(i)) + " " +
              PdfInt(page.images[i].object) + " 0 R";
    }
    text += ">>\n";
  }
  std::string fonts;
  for (const int font : page.fonts) {
    // A page also lists fonts whose text was drawn as outlines. A font without an object number is
    // left out, and the whole entry too when none remains.
    if (fonts_[font].object > 0) fonts += " /FNT" + PdfInt(font) + " " + PdfInt(fonts_[font].object) + " 0 R";
  }
  if (!fonts.empty()) text += "\t\t/Font <<" + fonts + ">>\n";
  text += "\t>>\n";
  if (annotation > 0) text += "\t/Annots [ " + PdfInt(annotation) + " 0 R ]\n";
  Print(text);
  // The transition's keys go into the page dictionary, which is still open at this point.
  if (slide_show_) WriteTransition(page);
  Print("\t/MediaBox " + Box(page.media) + "\n\t/TrimBox " + Box(page.media) + "\n\t/Contents " +
        PdfInt(page.content_object) + " 0 R\n>>\nendobj\n\n");
}
