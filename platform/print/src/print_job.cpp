// SPDX-License-Identifier: GPL-3.0-or-later
// Printer device contexts and their jobs: each page is drawn on a page surface of the drawing
// layer, then painted into a PDF made with cairo, which goes to a CUPS job as it is made, or
// to the output file through a temporary file beside it.
#include "platform/print/print_job.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/src/device_context.h"
#include "platform/gdi/src/gdi_object.h"
#include "platform/print/src/cairo_functions.h"
#include "platform/print/src/cups_functions.h"
#include "platform/print/src/destinations.h"
#include "platform/win/errors.h"
#include "platform/win/file_replace.h"
#include "platform/win/src/kernel_handles.h"
#include "platform/win/text.h"

using kp::kernel::Guarded;
using kp::print::Cairo;
using kp::print::Cups;
using kp::print::Destination;
using kp::print::PageGeometry;

namespace {

// Where a document's bytes go: a CUPS job, or a temporary file renamed over the output at the
// end. Close answers whether the document arrived whole; Cancel leaves nothing behind.
class DocumentSink {
 public:
  // PrinterJob holds its sink through a pointer to this base, so the destructor must be virtual
  // for the derived clean-up to run.
  virtual ~DocumentSink() = default;
  virtual bool Write(const unsigned char* data, unsigned int length) = 0;
  // Both sinks cancel themselves and set the last error when this fails, so a caller needs no
  // Cancel after a false answer.
  virtual bool Close() = 0;
  virtual void Cancel() = 0;
  // StartDocW returns this number, so it must be positive once a sink has opened.
  virtual int JobId() const = 0;
};

class FileSink final : public DocumentSink {
 public:
  // A new file beside the file the target's links end at (so that links stay links), with the
  // permissions of the file it replaces, or those new files get.
  static std::unique_ptr<FileSink> Open(const std::string& output) {
    // Together with the process id this makes the temporary name unique: process 4711 printing to
    // out.pdf tries out.pdf.4711.0.part, then out.pdf.4711.1.part. It is atomic because jobs on
    // several threads share it.
    static std::atomic<unsigned> counter{0};
    const std::string target = kp::LinkChainEnd(output);
    struct stat replaced {};
    // When stat fails there is no file to copy permissions from, and the 0666 below, less the
    // umask, stands.
    const bool replaces = stat(target.c_str(), &replaced) == 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string temporary = target + "." + std::to_string(getpid()) + "." + std::to_string(counter++) + ".part";
      // O_EXCL refuses a name that already exists, so another file is never overwritten or shared.
      const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        // The mode given to open is cut by the umask, so the old permissions need a call of their
        // own. The mask drops the file type bits from st_mode.
        if (replaces) fchmod(fd, replaced.st_mode & 07777);
        return std::unique_ptr<FileSink>(new FileSink(target, std::move(temporary), fd));
      }
      // A taken name is worth another try with the next number; any other error would come back
      // each time. The errno left here picks the error code below.
      if (errno != EEXIST) break;
    }
    // Creating a file fails with ENOENT only when its folder is missing.
    if (errno == ENOENT) {
      SetLastError(ERROR_PATH_NOT_FOUND);
    } else {
      kp::SetLastErrorFromErrno();
    }
    return nullptr;
  }
  // After a successful Close both the descriptor and the temporary name are cleared, so this does
  // nothing; otherwise an unfinished file is removed.
  ~FileSink() override { Cancel(); }

  bool Write(const unsigned char* data, unsigned int length) override {
    return fd_ >= 0 && kp::WriteAll(fd_, std::string_view(reinterpret_cast<const char*>(data), length));
  }
  // The order matters: the bytes are synced and the descriptor closed before the rename, so the
  // output name never points at a half-written document. Both names are in one folder, so the
  // rename replaces the old file in one step.
  bool Close() override {
    const bool written = fd_ >= 0 && fsync(fd_) == 0;
    const bool closed = fd_ >= 0 && close(fd_) == 0;
    // Cleared even when close failed, so that Cancel does not close the same number again after
    // the system may have given it to another file.
    fd_ = -1;
    if (written && closed && rename(temporary_.c_str(), target_.c_str()) == 0) {
      // The temporary name no longer exists; clearing it keeps the destructor from trying to
      // unlink it.
      temporary_.clear();
      return true;
    }
    // Read before Cancel, whose own close and unlink could change errno.
    kp::SetLastErrorFromErrno();
    Cancel();
    return false;
  }
  // May be called repeatedly: each part is cleared once it is released.
  void Cancel() override {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
  }
  // A file has no job number, but StartDocW must answer with a positive one.
  int JobId() const override { return 1; }

 private:
  FileSink(std::string target, std::string temporary, int fd)
      : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}
  std::string target_;
  std::string temporary_;
  int fd_;
};

// The IPP attributes of a job: copies, collation, the paper's turn and the paper.
cups_option_t* JobOptions(const DEVMODEW& devmode, const PageGeometry& page, int* count) {
  // cupsAddOption allocates and grows this array and returns the new count, which is why the count
  // is passed from call to call. The caller frees the array with cupsFreeOptions. A copy count of
  // zero or less is sent as 1.
  cups_option_t* options = nullptr;
  *count = Cups()->cupsAddOption(CUPS_COPIES, std::to_string(std::max<int>(1, devmode.dmCopies)).c_str(), 0, &options);
  *count = Cups()->cupsAddOption("multiple-document-handling",
                         devmode.dmCollate == DMCOLLATE_TRUE ? "separate-documents-collated-copies"
                                                             : "separate-documents-uncollated-copies",
                         *count, &options);
  *count = Cups()->cupsAddOption(CUPS_ORIENTATION, page.landscape ? CUPS_ORIENTATION_LANDSCAPE : CUPS_ORIENTATION_PORTRAIT,
                         *count, &options);
  *count = Cups()->cupsAddOption(CUPS_MEDIA, page.media.c_str(), *count, &options);
  // Only monochrome is asked for by name; with any other value the printer's own colour default
  // applies.
  if (devmode.dmColor == DMCOLOR_MONOCHROME) {
    *count = Cups()->cupsAddOption(CUPS_PRINT_COLOR_MODE, CUPS_PRINT_COLOR_MODE_MONOCHROME, *count, &options);
  }
  return options;
}

// A connection of its own to the print server the destinations came from (a job's document
// holds its connection until it ends).
http_t* ConnectServer() {
  // The connection is blocking and gives up after 30000 milliseconds. The result may be null,
  // which both callers check.
  return Cups()->httpConnect2(Cups()->cupsServer(), Cups()->ippPort(), nullptr, AF_UNSPEC, Cups()->cupsEncryption(), 1, 30000, nullptr);
}

// A job of the print server: made at the start with its attributes, its one document streamed
// while the pages are drawn, closed at the end or cancelled.
class CupsSink final : public DocumentSink {
 public:
  static std::unique_ptr<CupsSink> Open(const std::string& printer, const std::string& title, const DEVMODEW& devmode,
                                        const PageGeometry& page) {
    if (!Cups()) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
      return nullptr;
    }
    Cups()->cupsSetServer(nullptr);  // the server named now (CUPS_SERVER), not the one a thread saw first
    cups_dest_t* dest = Cups()->cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    if (dest == nullptr) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
      return nullptr;
    }
    // From here the sink owns the destination, so a failed Start frees it through the destructor.
    std::unique_ptr<CupsSink> sink(new CupsSink(dest));
    if (!sink->Start(title, devmode, page)) return nullptr;
    return sink;
  }
  // Cancel comes first because cancelling a job still needs the destination that is freed at the
  // end.
  ~CupsSink() override {
    Cancel();
    if (info_ != nullptr) Cups()->cupsFreeDestInfo(info_);
    Cups()->cupsFreeDests(1, dest_);
  }

  // The server answers CONTINUE while it accepts more data; anything else makes the write fail and
  // so reaches cairo through WriteToSink.
  bool Write(const unsigned char* data, unsigned int length) override {
    return http_ != nullptr &&
           Cups()->cupsWriteRequestData(http_, reinterpret_cast<const char*>(data), length) == HTTP_STATUS_CONTINUE;
  }
  bool Close() override {
    // IPP numbers its success codes below the redirection range, so this comparison accepts
    // successes that carry a warning as well as a plain OK.
    const bool done =
        http_ != nullptr && Cups()->cupsFinishDestDocument(http_, dest_, info_) < IPP_STATUS_REDIRECTION_OTHER_SITE;
    if (done) {
      Cups()->httpClose(http_);
      http_ = nullptr;
      // The finished job now belongs to the server. With the number left in place, the
      // destructor's Cancel would cancel it.
      job_ = 0;
      return true;
    }
    SetLastError(ERROR_PRINT_CANCELLED);
    Cancel();
    return false;
  }
  // The document's request is dropped with its connection; the job is then cancelled on a
  // fresh one, so the server prints nothing of it.
  void Cancel() override {
    if (http_ != nullptr) Cups()->httpClose(http_);
    http_ = nullptr;
    // A job number exists only after the server has made the job; a failure before that has
    // nothing to cancel there.
    if (job_ > 0) {
      http_t* again = ConnectServer();
      if (again != nullptr) {
        Cups()->cupsCancelDestJob(again, dest_, job_);
        Cups()->httpClose(again);
      }
    }
    job_ = 0;
  }
  int JobId() const override { return job_; }

 private:
  explicit CupsSink(cups_dest_t* dest) : dest_(dest) {}

  // Connects, reads the printer's capabilities, creates the job and opens its one document. Any
  // step that fails goes through Refused, which undoes what the earlier steps made.
  bool Start(const std::string& title, const DEVMODEW& devmode, const PageGeometry& page) {
    http_ = ConnectServer();
    if (http_ != nullptr) info_ = Cups()->cupsCopyDestInfo(http_, dest_);
    // One check covers both steps: without a connection the info was never asked for and is still
    // null.
    if (info_ == nullptr) return Refused();
    int count = 0;
    cups_option_t* options = JobOptions(devmode, page, &count);
    const ipp_status_t created = Cups()->cupsCreateDestJob(http_, dest_, info_, &job_, title.c_str(), count, options);
    // Freed before the result is looked at, so the refusing path does not leak the options.
    Cups()->cupsFreeOptions(count, options);
    // The codes up to OK_CONFLICTING mean the job was made, perhaps with some attributes ignored
    // or substituted. A job number is required too, since the document and a later cancel refer to
    // it.
    if (created > IPP_STATUS_OK_CONFLICTING || job_ <= 0) return Refused();
    // The final 1 marks this as the job's last document, so the server need not wait for another.
    const http_status_t started =
        Cups()->cupsStartDestDocument(http_, dest_, info_, job_, title.c_str(), CUPS_FORMAT_PDF, 0, nullptr, 1);
    return started == HTTP_STATUS_CONTINUE ? true : Refused();
  }
  // Sets the error after Cancel, so that the clean-up calls cannot replace it.
  bool Refused() {
    Cancel();
    SetLastError(ERROR_PRINT_CANCELLED);
    return false;
  }

  // Owned, and freed by the destructor together with the info.
  cups_dest_t* dest_;
  cups_dinfo_t* info_ = nullptr;
  // Non-null only while the document's request is open; Write and Close fail without it.
  http_t* http_ = nullptr;
  // Above zero only while there is a job that Cancel would have to withdraw.
  int job_ = 0;
};

// The callback cairo streams the PDF through. A write error stays in the surface's status, so
// FinishPage and Finish can find it later without checking each write.
cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
  return static_cast<DocumentSink*>(closure)->Write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// A point is 1/72 inch and an inch is 2540 hundredths of a millimetre: an A4 width of 21000 gives
// about 595.28 points.
double Points(int hundredths_mm) { return hundredths_mm * 72.0 / 2540.0; }

// A printer DC's device: the printer, its settings and page, and the document being printed.
class PrinterJob final : public kp::gdi::PrinterDevice {
 public:
  PrinterJob(Destination destination, DEVMODEW devmode, PageGeometry page)
      : destination_(std::move(destination)), devmode_(devmode), page_(std::move(page)) {}
  // No DC is passed because the job goes away with it; Abort then releases an open page by its
  // handle alone.
  ~PrinterJob() override { Abort(); }

  kp::gdi::PrinterMetrics Metrics() const override {
    return {page_.x_dpi,    page_.y_dpi,    page_.width,           page_.height,
            page_.offset_x, page_.offset_y, page_.printable_width, page_.printable_height};
  }
  const DEVMODEW& DevMode() const { return devmode_; }
  // The sink exists from a successful Start until Finish or Abort, so it doubles as the state of
  // the job.
  bool Printing() const { return sink_ != nullptr; }

  // Chooses the sink, then builds the PDF surface that writes into it. Returns the job number, or
  // SP_ERROR with the last error set and no job open.
  int Start(const DOCINFOW& info) {
    if (!Cairo()) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return SP_ERROR;
    }
    const std::string title = info.lpszDocName ? kp::WideToUtf8(info.lpszDocName) : std::string();
    const std::string output = info.lpszOutput ? kp::WideToUtf8(info.lpszOutput) : std::string();
    // An output path from the caller wins over the printer, fake or real. No fake job is filled in
    // on this path, so none is recorded for it.
    if (!output.empty()) {
      sink_ = FileSink::Open(output);
    } else if (kp::print::UsingFakeDestinations()) {
      sink_ = OpenFake(title);
    } else {
      sink_ = CupsSink::Open(destination_.name, title, devmode_, page_);
    }
    // The sink's Open, or OpenFake, has already set the error.
    if (!sink_) return SP_ERROR;
    // The paper is kept in portrait, so landscape swaps its sides: A4 becomes about 841.89 by
    // 595.28 points.
    const double width = Points(page_.landscape ? page_.media_length : page_.media_width);
    const double height = Points(page_.landscape ? page_.media_width : page_.media_length);
    // The surface keeps a raw pointer to the sink and may write to it until destroyed, so the sink
    // must outlive the surface. Finish and Abort release them in that order.
    pdf_ = Cairo()->cairo_pdf_surface_create_for_stream(&WriteToSink, sink_.get(), width, height);
    Cairo()->cairo_pdf_surface_set_metadata(pdf_, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_ = Cairo()->cairo_create(pdf_);
    // A context made on a failed surface carries that surface's error, so this one check covers
    // both objects.
    if (Cairo()->cairo_status(cairo_) != CAIRO_STATUS_SUCCESS) {
      Abort();
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return SP_ERROR;
    }
    return sink_->JobId();
  }

  // The page surface: the printable area at the device's resolution, white.
  bool BeginPage(kp::gdi::DeviceContext& dc) {
    // One page at a time, and only inside a document: a second StartPage without EndPage is
    // refused and the open page is kept.
    if (!Printing() || page_bitmap_ != nullptr) return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // A bitmap cannot have a zero side, so an empty printable area still gets one pixel.
    // FinishPage must apply the same minimum to describe the same memory.
    info.bmiHeader.biWidth = std::max(1, page_.printable_width);
    // A negative height makes the rows run from the top down, the order in which cairo reads them.
    info.bmiHeader.biHeight = -std::max(1, page_.printable_height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    page_bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (page_bitmap_ == nullptr) return false;
    const auto section = kp::gdi::LookupObjectAs<kp::gdi::DibSection>(page_bitmap_);
    // White in every channel. Pixels of four bytes need no padding at the end of a row, so 2400 by
    // 3200 pixels are exactly 30720000 bytes.
    std::memset(bits, 0xFF,
                static_cast<size_t>(info.bmiHeader.biWidth) * 4 * static_cast<size_t>(-info.bmiHeader.biHeight));
    page_bits_ = static_cast<unsigned char*>(bits);
    // From now on drawing on the DC lands in the memory page_bits_ points to.
    dc.SelectBitmap(page_bitmap_, section);
    return true;
  }

  // The page surface painted onto the next page of the PDF at the printable area's place.
  bool FinishPage(kp::gdi::DeviceContext& dc) {
    if (page_bitmap_ == nullptr) return false;
    const int width = std::max(1, page_.printable_width);
    const int height = std::max(1, page_.printable_height);
    // Wraps the page's pixels without copying them. RGB24 also uses four bytes a pixel and ignores
    // the unused one, so it fits the 32-bit bitmap made in BeginPage.
    cairo_surface_t* image =
        Cairo()->cairo_image_surface_create_for_data(page_bits_, CAIRO_FORMAT_RGB24, width, height, width * 4);
    // Saved and restored around the painting, or the scale would multiply again on the next page.
    Cairo()->cairo_save(cairo_);
    // Makes one unit a device pixel: at 300 dpi it is 0.24 points, so an offset of 75 pixels lands
    // 18 points from the sheet's edge.
    Cairo()->cairo_scale(cairo_, 72.0 / page_.x_dpi, 72.0 / page_.y_dpi);
    Cairo()->cairo_set_source_surface(cairo_, image, page_.offset_x, page_.offset_y);
    // Keeps the page's pixels sharp where a smoothing filter would blend neighbours.
    Cairo()->cairo_pattern_set_filter(Cairo()->cairo_get_source(cairo_), CAIRO_FILTER_NEAREST);
    Cairo()->cairo_paint(cairo_);
    Cairo()->cairo_restore(cairo_);
    Cairo()->cairo_show_page(cairo_);
    // The image points into the page bitmap, so it has to go before DropPage deletes that bitmap.
    Cairo()->cairo_surface_destroy(image);
    DropPage(dc);
    // The status keeps the first error, so a failed write on an earlier page is reported here too.
    // The document stays open until EndDoc or AbortDoc.
    return Cairo()->cairo_status(cairo_) == CAIRO_STATUS_SUCCESS;
  }

  // Ends the document and answers whether it arrived whole. A page still open is dropped
  // unpainted, since only FinishPage puts a page into the PDF.
  bool Finish(kp::gdi::DeviceContext& dc) {
    DropPage(dc);
    if (!Printing()) return false;
    Cairo()->cairo_destroy(cairo_);
    cairo_ = nullptr;
    // Finishing writes the end of the PDF through the sink, so it must come before the sink is
    // closed; the status read next then covers those bytes as well.
    Cairo()->cairo_surface_finish(pdf_);
    const bool made = Cairo()->cairo_surface_status(pdf_) == CAIRO_STATUS_SUCCESS;
    Cairo()->cairo_surface_destroy(pdf_);
    pdf_ = nullptr;
    // A document cairo could not complete is never closed as good; the sink is cancelled instead,
    // leaving the output untouched.
    const bool closed = made && sink_->Close();
    if (!made) sink_->Cancel();
    // Recorded only after the file has its final name, so a job in the record has its PDF in
    // place.
    if (closed && fake_) kp::print::RecordFakeJob(*fake_);
    sink_.reset();
    fake_.reset();
    return closed;
  }

  // Drops the document from any state, including a half-built one from Start, and does nothing
  // when there is none.
  void Abort(kp::gdi::DeviceContext* dc = nullptr) {
    if (dc) DropPage(*dc);
    // Cancelled before the surface is destroyed, because destroying it flushes the rest of the
    // PDF, which must not reach the printer or the file.
    if (sink_) sink_->Cancel();
    if (cairo_) Cairo()->cairo_destroy(cairo_);
    if (pdf_) Cairo()->cairo_surface_destroy(pdf_);  // the stream's last bytes go to a cancelled sink
    cairo_ = nullptr;
    pdf_ = nullptr;
    sink_.reset();
    fake_.reset();
    // A DC going away still holds its page: the handle goes, the DC lets the bitmap go with it.
    if (page_bitmap_ != nullptr) kp::gdi::RemoveObject(page_bitmap_);
    page_bitmap_ = nullptr;
  }

 private:
  // A fake printer writes each job's PDF to its output path.
  std::unique_ptr<DocumentSink> OpenFake(const std::string& title) {
    if (destination_.output_path.empty()) {
      SetLastError(ERROR_PRINT_CANCELLED);
      return nullptr;
    }
    // Filled in from the settings at the start and held back until Finish succeeds; an aborted job
    // discards it.
    fake_ = kp::print::FakeJob{destination_.name,
                               title,
                               std::max<int>(1, devmode_.dmCopies),
                               devmode_.dmCollate == DMCOLLATE_TRUE,
                               page_.landscape ? "landscape" : "portrait",
                               page_.media,
                               destination_.output_path};
    return FileSink::Open(destination_.output_path);
  }

  // The DC gets its default bitmap back first, so that it does not hold the page bitmap when that
  // is deleted. Does nothing without an open page.
  void DropPage(kp::gdi::DeviceContext& dc) {
    if (page_bitmap_ == nullptr) return;
    dc.SelectDefaultBitmap();
    DeleteObject(page_bitmap_);
    page_bitmap_ = nullptr;
    page_bits_ = nullptr;
  }

  Destination destination_;
  DEVMODEW devmode_;
  PageGeometry page_;
  // Non-null exactly while a document is open.
  std::unique_ptr<DocumentSink> sink_;
  std::optional<kp::print::FakeJob> fake_;
  cairo_surface_t* pdf_ = nullptr;
  cairo_t* cairo_ = nullptr;
  // Non-null while a page is open, between BeginPage and DropPage.
  HBITMAP page_bitmap_ = nullptr;
  // Memory of the page bitmap, not owned here: it goes when the bitmap is deleted.
  unsigned char* page_bits_ = nullptr;
};

HDC MakePrinterDC(LPCWSTR device, const DEVMODEW* init) {
  Destination destination;
  if (device == nullptr || !kp::print::FindDestination(kp::WideToUtf8(device), &destination)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  // Without settings from the caller the printer's defaults apply. Settings that MergeDevMode
  // refuses leave this empty, which also empties the page below, so one check handles both.
  const std::optional<DEVMODEW> devmode =
      init ? kp::print::MergeDevMode(destination, *init) : kp::print::DefaultDevMode(destination);
  const std::optional<PageGeometry> page = devmode ? kp::print::GeometryFor(destination, *devmode) : std::nullopt;
  if (!page) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto dc =
      kp::gdi::DeviceContext::CreatePrinter(std::make_unique<PrinterJob>(std::move(destination), *devmode, *page));
  return dc ? static_cast<HDC>(kp::gdi::InsertObject(std::move(dc))) : nullptr;
}

// Runs `body` on a printer DC's job; `failure` (ERROR_INVALID_HANDLE for a DC that is not a
// printer's) otherwise.
template <class Body>
int WithJob(HDC handle, Body&& body) {
  // The cast turns away a DC without a printer as well as an unknown handle, since casting a null
  // pointer gives null. Each document and page function goes through here, so they share the same
  // handle error.
  return Guarded<int>(SP_ERROR, [&]() -> int {
    const auto dc = kp::gdi::LookupDC(handle);
    auto* job = dc ? dynamic_cast<PrinterJob*>(dc->Printer()) : nullptr;
    if (job == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return SP_ERROR;
    }
    return body(*dc, *job);
  });
}

// Lets a refusal set the error and give the result in one expression.
int Failed(DWORD error) {
  SetLastError(error);
  return SP_ERROR;
}

}  // namespace

// The driver and port names are ignored; the device name alone picks the printer.
extern "C" KPLATFORM_API HDC CreateDCW(LPCWSTR, LPCWSTR device, LPCWSTR, const DEVMODEW* init) {
  return Guarded<HDC>(nullptr, [&] { return MakePrinterDC(device, init); });
}

// An information context is a full printer DC here, so it accepts documents too.
extern "C" KPLATFORM_API HDC CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* init) {
  return CreateDCW(driver, device, port, init);
}

namespace kp::print {

// With a null `devmode` this only tells whether the DC is a printer's.
bool PrinterDevMode(HDC dc, DEVMODEW* devmode) {
  return WithJob(dc, [&](kp::gdi::DeviceContext&, PrinterJob& job) {
           if (devmode) *devmode = job.DevMode();
           return 1;
         }) == 1;
}

}  // namespace kp::print

extern "C" KPLATFORM_API int StartDocW(HDC dc, const DOCINFOW* info) {
  return WithJob(dc, [&](kp::gdi::DeviceContext&, PrinterJob& job) {
    // A DC prints one document at a time; a second start leaves the running one as it is.
    if (info == nullptr || job.Printing()) return Failed(ERROR_INVALID_PARAMETER);
    return job.Start(*info);
  });
}

extern "C" KPLATFORM_API int StartDocA(HDC dc, const DOCINFOA* info) {
  // Passed on as null so that the handle is still checked first and the error is set in one place.
  if (info == nullptr) return StartDocW(dc, nullptr);
  const auto wide = [](LPCSTR text) { return text ? std::optional<std::wstring>(kp::Utf8ToWide(text)) : std::nullopt; };
  // These hold the converted text until StartDocW returns, because the wide structure only points
  // into them. A null string stays null rather than becoming empty.
  const std::optional<std::wstring> name = wide(info->lpszDocName), output = wide(info->lpszOutput),
                                    type = wide(info->lpszDatatype);
  const auto pointer = [](const std::optional<std::wstring>& text) { return text ? text->c_str() : nullptr; };
  const DOCINFOW wide_info{sizeof(DOCINFOW), pointer(name), pointer(output), pointer(type), info->fwType};
  return StartDocW(dc, &wide_info);
}

extern "C" KPLATFORM_API int StartPage(HDC dc) {
  return WithJob(dc, [&](kp::gdi::DeviceContext& context, PrinterJob& job) {
    return job.BeginPage(context) ? 1 : Failed(ERROR_INVALID_PARAMETER);
  });
}

extern "C" KPLATFORM_API int EndPage(HDC dc) {
  return WithJob(dc, [&](kp::gdi::DeviceContext& context, PrinterJob& job) {
    return job.FinishPage(context) ? 1 : Failed(ERROR_INVALID_PARAMETER);
  });
}

extern "C" KPLATFORM_API int EndDoc(HDC dc) {
  return WithJob(dc, [&](kp::gdi::DeviceContext& context, PrinterJob& job) {
    // Checked before Finish, which would otherwise report the failure without setting an error.
    if (!job.Printing()) return Failed(ERROR_INVALID_PARAMETER);
    return job.Finish(context) ? 1 : SP_ERROR;
  });
}

extern "C" KPLATFORM_API int AbortDoc(HDC dc) {
  return WithJob(dc, [&](kp::gdi::DeviceContext& context, PrinterJob& job) {
    if (!job.Printing()) return Failed(ERROR_INVALID_PARAMETER);
    // The DC is passed so that an open page is taken out of it and the DC can be used for another
    // document.
    job.Abort(&context);
    return 1;
  });
}
