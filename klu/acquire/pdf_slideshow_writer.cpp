// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/pdf_slideshow_writer.h"

#include <algorithm>
#include <cmath>

#include "kba/kim.h"
#include "kba/kim_loading.h"
#include "kba/pdf_writer.h"
#include "klu/acquire/pdf_slideshow_effects.h"
#include "platform/win/file_ops.h"

namespace {

// Turns the arranged pages into a PDF through one writer object that WritePdfSlideshow creates,
// feeds and deletes. For each page it asks step and then calls WriteSlide, which loads the photo,
// sizes the page by SlidePageSize and places it. The first refusal or writer failure ends the loop
// and cancels the document.
constexpr int kPageBox = 425;
// Whole photos, as the viewer loads them.
constexpr UINT kWholeImageFlags = 0x200000;

// One page of the photo; false when the writer failed.
bool WriteSlide(CExportPDF* writer, const CPDFSlideshowDlg::Page& page) {
  const HIMAGE photo = KdaLoadImageW(page.path.c_str(), nullptr, 0, 0, kWholeImageFlags, nullptr, nullptr);
  // Reports success, so that one unreadable photo is skipped and does not end the show.
  if (!photo) return true;
  const SIZE size = SlidePageSize(KIMWidth(photo), KIMHeight(photo));
  const RECT box{0, 0, size.cx, size.cy};
  const int code = GetPDFSlideshowEffect(page.effect, nullptr, 0);
  // Negative times become 0 and halves round up: 2.5 gives 3 seconds.
  const auto seconds = static_cast<unsigned>(std::lround(std::max(0.0f, page.duration)));
  const bool written = CExportPDFBeginPage(writer, box, box) == 0 &&
                       CExportPDFSetPageSlideshowParams(writer, seconds, code) == 0 &&
                       CExportPDFPlaceImage(writer, photo, box, -1) == 0;
  KIMDeleteImage(photo);
  // CExportPDFEndPage stands first so that it runs even when an earlier step failed.
  return CExportPDFEndPage(writer) == 0 && written;
}

}  // namespace

SIZE SlidePageSize(int width, int height) {
  if (width <= 0 || height <= 0) return SIZE{kPageBox, kPageBox};
  // A photo of 4000 by 3000 gives 425 by 319, from 318.75.
  if (width > height) return SIZE{kPageBox, static_cast<LONG>(std::lround(kPageBox * static_cast<double>(height) / width))};
  return SIZE{static_cast<LONG>(std::lround(kPageBox * static_cast<double>(width) / height)), kPageBox};
}

BOOL WritePdfSlideshow(const std::wstring& target, const PdfSlideshow& show, const CPDFConfigDlg& settings,
                       const std::function<bool()>& step) {
  CompressionTypes types;
  settings.ToCompressionTypes(types);
  CExportPDF* writer = CExportPDFExporter(
      target.c_str(), 1, static_cast<unsigned>(std::max(0, show.effectTime)),
      show.music.empty() ? nullptr : show.music.c_str(), settings.Settings().smoothBitmaps, &types,
      settings.Title().c_str(), settings.Subject().c_str(), settings.Keywords().c_str(), settings.Author().c_str(),
      nullptr);
  if (!writer) return FALSE;
  bool going = true;
  for (const CPDFSlideshowDlg::Page& page : show.pages) {
    going = step() && WriteSlide(writer, page);
    if (!going) break;
  }
  // Cancelling needs the writer, so it precedes the deletion; the target is looked for only after
  // that.
  if (!going) CExportPDFCancel(writer);
  CExportPDFDeleter(writer);
  return going && ::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
}
