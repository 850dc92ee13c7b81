// SPDX-License-Identifier: GPL-3.0-or-later
// The writer's calls for the programs: each forwards to the writer and keeps any exception in
// the library, answering a general failure (or no writer) instead.
#include <new>

#include "kba/pdf_writer.h"
#include "kba/vector/pdf/export_pdf.h"

namespace {

template <class Call>
int Guarded(CExportPDF* writer, Call call) {
  if (!writer) return EXPORT_ERR_GENERAL;
  try {
    return call(*writer);
  } catch (...) {
    return EXPORT_ERR_GENERAL;
  }
}

}  // namespace

CExportPDF* CExportPDFExporter(const wchar_t* file_name, int slide_show, unsigned transition_duration,
                               const wchar_t* sound_file, int default_interpolation, const CompressionTypes* types,
                               const wchar_t* title, const wchar_t* subject, const wchar_t* keywords,
                               const wchar_t* author, const wchar_t* producer) {
  try {
    return new CExportPDF(file_name, slide_show, transition_duration, sound_file, default_interpolation, types, title,
                          subject, keywords, author, producer);
  } catch (...) {
    return nullptr;
  }
}

// The destructor finishes the file and lets nothing out.
void CExportPDFDeleter(CExportPDF* writer) { delete writer; }

int CExportPDFBeginPage(CExportPDF* writer, const RECT& media, const RECT& drawing) {
  return Guarded(writer, [&](CExportPDF& w) { return w.BeginPage(media, drawing); });
}

int CExportPDFPlaceImage(CExportPDF* writer, HIMAGE image, const RECT& rect, int interpolate) {
  return Guarded(writer, [&](CExportPDF& w) { return w.PlaceImage(image, rect, interpolate); });
}

int CExportPDFSetPageSlideshowParams(CExportPDF* writer, unsigned duration, int effect) {
  return Guarded(writer, [&](CExportPDF& w) {
    return w.SetPageSlideshowParams(duration, static_cast<ePDFTransitionEffectType>(effect));
  });
}

int CExportPDFEndPage(CExportPDF* writer) {
  return Guarded(writer, [](CExportPDF& w) { return w.EndPage(); });
}

void CExportPDFCancel(CExportPDF* writer) {
  if (writer) writer->Cancelled = true;
}
