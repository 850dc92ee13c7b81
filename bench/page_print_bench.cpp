// SPDX-License-Identifier: GPL-3.0-or-later
// Printing a page of the page engine: an A4 page of 60 rectangles, a third of them see-through,
// printed at 600 dots per inch in bands of 400 pixels onto a printer that writes a PDF, beside
// pdftoppm drawing the same page's exported PDF at 600 dots per inch. The peak memory of the
// banded print is given above that of an empty page printed on the same printer, whose page
// surface the printer holds whatever is drawn; the peak while the bands are drawn, read after
// each object in a run of its own, is given above the memory before the print: the drawing's
// own working memory, which the goal puts near one band image.
//
// One run; prints the milliseconds, the ratio and the memory. Run from the optimised build:
// build-rel/bench/page_print_bench.
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/bench_run.h"
#include "bench/page_documents.h"
#include "kba/style_create.h"
#include "kba/styles.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/pdf/export_pdf.h"
#include "kba/vector/render/print_document.h"
#include "platform/print/print_job.h"
#include "platform/print/printers.h"

namespace {

namespace fs = std::filesystem;

const int kRounds = BenchWork(3, 1);
constexpr int kDpi = 600;

// The process's peak resident memory since the last reset, in kilobytes.
long PeakKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void AddBox(IOrvDocument* document, const RECT& page, int i) {
  const LONG left = page.left + 10000 + (i % 6) * 32000, top = page.top + 10000 + (i / 6) * 28000;
  const POINT frame[4] = {{left, top}, {left + 40000, top}, {left + 40000, top + 36000}, {left, top + 36000}};
  uint32_t fill = 0, see_through = 0;
  styleCreateSolidFill(&fill, document, RGB(40 * (i % 6), 25 * (i / 6), 200 - 15 * (i % 9)), kRecordFill, 0);
  std::vector<std::pair<uint32_t, uint32_t>> styles{{fill, kStyleKindFill}};
  if (i % 3 == 0) {
    styleCreateSolidFill(&see_through, document, RGB(90, 90, 90), kRecordTransparency, 0);
    styles.push_back({see_through, kStyleKindTransparency});
  }
  void* made = nullptr;
  KgiCreateInstance(CLSID_RectObj, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made);
  auto* object = static_cast<IOrvObject*>(made);
  object->SetDocument(document);
  object->ApplyRecord(kelvo::test::AsRecord(
      kelvo::test::ObjectRecordBytes(50, 40000, 36000, frame).Put<uint32_t>(1).Put(0.0f).Finish(styles)));
  tagOBJECTDATA placed{};
  document->InsertObject(object, 1, 0, &placed);
  object->Release();
}

// The peak resident memory while the page's objects were drawn, in kilobytes.
void NotePeak(void* peak) { *static_cast<long*>(peak) = PeakKb(); }

// The page printed onto the bench printer at class 6 (banded) or, empty, at class 4; `peak`,
// when given, takes the peak memory after each object drawn.
bool Print(CKWDoc* data, const fs::path& pdf, bool empty, long* peak = nullptr) {
  const HDC dc = CreateDCW(L"WINSPOOL", L"Bench", nullptr, nullptr);
  if (!dc) return false;
  const std::string output = pdf.string();
  const DOCINFOA info{sizeof(DOCINFOA), "Bench", output.c_str(), nullptr, 0};
  bool printed = StartDocA(dc, &info) > 0;
  tagORVPRINTPARAMS params{};
  params.flags = kPrintCallerDocument;
  params.zoom = 100;
  params.copies = 1;
  params.first_page = params.last_page = empty ? 2 : 1;
  const DeviceRecord device{24, 0, 1, empty ? 4u : 6u, empty ? 0u : 0x20004u, 0};
  printed = printed && data->Print(dc, &device, &params, "Bench", peak ? &NotePeak : nullptr, peak) == S_OK;
  printed = EndDoc(dc) > 0 && printed;
  DeleteDC(dc);
  return printed;
}

}  // namespace

int main() {
  const fs::path& folder = BenchFolder();
  kp::print::Destination printer;
  printer.name = "Bench";
  printer.is_default = true;
  printer.media = {{"iso_a4_210x297mm", 21000, 29700, 300, 500, 300, 500}};
  printer.default_media = "iso_a4_210x297mm";
  printer.x_dpi = printer.y_dpi = kDpi;
  printer.output_path = (folder / "unused.pdf").string();
  kp::print::UseFakeDestinations({printer});
  page_bench::Engine engine;
  engine.Start();
  IOrvDocument* document = page_bench::NewDocument();
  document->AddPageAfter(1);
  CKWDoc* data = KvdGetKWDocFromIUnknownNR(document);
  const RECT page = *data->GetPageRect();
  for (int i = 0; i < 60; ++i) AddBox(document, page, i);

  const fs::path banded = folder / "banded.pdf", blank = folder / "blank.pdf", exported = folder / "page.pdf";
  // Once first, so that what the first job sets up for good counts for neither.
  if (!Print(data, blank, true)) return std::fprintf(stderr, "the empty page did not print\n"), 1;
  ResetPeak();
  const long before_blank = PeakKb();
  if (!Print(data, blank, true)) return std::fprintf(stderr, "the empty page did not print\n"), 1;
  const long blank_peak = PeakKb() - before_blank;
  ResetPeak();
  const long before = PeakKb();
  bool printed = true;
  const double ours = BestOfMs(kRounds, [&] { printed = printed && Print(data, banded, false); });
  const long banded_peak = PeakKb() - before;
  if (!printed) return std::fprintf(stderr, "the page did not print\n"), 1;
  ResetPeak();
  const long before_drawing = PeakKb();
  long drawing_peak = 0;
  if (!Print(data, banded, false, &drawing_peak)) return std::fprintf(stderr, "the page did not print\n"), 1;

  {
    CExportPDF* writer = CExportPDFExporter(exported.wstring().c_str(), 0, 0, nullptr, 0, nullptr, L"", L"", L"", L"", L"");
    const int pages[] = {1};
    data->ExportPages(writer, pages, 1, {24, 0x4, 1, 4, 0, 0}, 0, 0, 0, nullptr, nullptr);
    CExportPDFDeleter(writer);
  }
  const double peer = BestOfMs(kRounds, [&] {
    RunReference({"pdftoppm", "-r", std::to_string(kDpi), "-singlefile", exported.string(), (folder / "peer").string()});
  });
  std::printf("A4 page of 60 rectangles (20 see-through) printed banded at %d dpi: %.0f ms, pdftoppm -r %d of its PDF "
              "%.0f ms, ratio %.2f; peak memory %.1f MB above an empty page's %.1f MB; while the bands are drawn "
              "%.1f MB above the start (one band image is %.2f MB)\n",
              kDpi, ours, kDpi, peer, ours / peer, banded_peak / 1024.0 - blank_peak / 1024.0, blank_peak / 1024.0,
              (drawing_peak - before_drawing) / 1024.0, 400 * 400 * 3 / 1048576.0);
  document->Release();
  engine.Stop();
  return 0;
}
