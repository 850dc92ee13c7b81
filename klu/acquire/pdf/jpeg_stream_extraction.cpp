// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/pdf/jpeg_stream_extraction.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "kba/change_journal.h"
#include "klu/shell/shell_helpers.h"
#include "platform/win/format.h"
#include "platform/win/text.h"

namespace {

// Reads the source once from front to back and tries a copy wherever FF D8 FF turns up. Run finds
// these places, TryOne opens the numbered output and decides whether it stays, and ReadSegments
// copies the marker structure. After an attempt, kept or not, the search goes on where reading
// stopped. The steps share members: writeFailed_ tells a failed write from a bad stream,
// cancelled_ stays set once the user cancels, and error_ outranks the count in the result.
constexpr size_t kStreamBuffer = 1 << 20;
constexpr auto kProgressInterval = std::chrono::milliseconds(333);
constexpr long kSmallestKept = 150;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenBuffered(const std::string& path, const char* mode, std::vector<char>& buffer) {
  File file(std::fopen(path.c_str(), mode));
  if (file) {
    buffer.resize(kStreamBuffer);
    std::setvbuf(file.get(), buffer.data(), _IOFBF, buffer.size());
  }
  return file;
}

enum class Attempt { Complete, Failed, WriteFailed };

class CJpegCarver {
 public:
  CJpegCarver(const std::wstring& source, const std::wstring& targetFolder, bool keepWholeCopies,
              const AcquireProgress& progress)
      : source_(kp::WideToUtf8(source)),
        targetFolder_(targetFolder),
        wholeTest_(!keepWholeCopies),
        progress_(progress),
        bar_(progress) {}
  int Run();

 private:
  int Next() { return std::getc(in_.get()); }
  // A failed write sets writeFailed_ and yields false through the comma expression, so copying
  // stops at once and TryOne still learns the cause.
  bool Put(int byte) { return std::putc(byte, out_.get()) != EOF || (writeFailed_ = true, false); }
  bool Copy(long count);
  // False when the user cancelled; the bar moves at most every 333 ms.
  bool Tick();
  bool ReadSegments(bool* frame);
  bool TryOne();
  std::wstring OutputName() const;
  void ShowStatus();

  std::string source_;
  std::wstring targetFolder_, line_;
  bool wholeTest_;
  const AcquireProgress& progress_;
  CAcquireProgressBar bar_;
  File in_, out_;
  std::vector<char> inBuffer_, outBuffer_;
  int64_t size_ = 0;
  int count_ = 0, error_ = 0;
  bool writeFailed_ = false, cancelled_ = false, stop_ = false;
  std::chrono::steady_clock::time_point lastTick_{};
};

bool CJpegCarver::Tick() {
  const auto now = std::chrono::steady_clock::now();
  // Between two updates the last known answer is returned, which keeps a call per byte cheap.
  if (now - lastTick_ < kProgressInterval) return !cancelled_;
  lastTick_ = now;
  if (size_ > 0) bar_.Show(static_cast<int>(std::lround(std::ftell(in_.get()) * 100.0 / size_)));
  cancelled_ = cancelled_ || PumpAndTestCancel(progress_);
  return !cancelled_;
}

bool CJpegCarver::Copy(long count) {
  for (long i = 0; i < count; ++i) {
    const int byte = Next();
    if (byte == EOF || !Put(byte)) return false;
  }
  return true;
}

std::wstring CJpegCarver::OutputName() const {
  const std::string stem = std::filesystem::path(source_).stem().string();
  // A rejected attempt does not raise count_, so the next one reuses its name: after two files
  // kept from scan.pdf the name ends in scan.0003.jpg.
  return kp::FormatW(L"%ls%ls.%04d.jpg", targetFolder_.c_str(), kp::Utf8ToWide(stem).c_str(), count_ + 1);
}

void CJpegCarver::ShowStatus() {
  SetAcquireStatus(progress_, line_ + kp::FormatW(LoadText(kAcquireWrittenText).c_str(), count_));
}

// Copies marker after marker up to the end of the image; true when it was reached.
bool CJpegCarver::ReadSegments(bool* frame) {
  for (;;) {
    if (!Tick()) return false;
    if (Next() != 0xFF) return false;
    const int code = Next();
    if (code == EOF || !Put(0xFF) || !Put(code)) return false;
    if (code == 0xD9) return true;
    if (code >= 0xD0 && code <= 0xD7) continue;
    if (code == 0xDA) {
      // Scan data has no length field, so it is copied up to FF D9. An FF inside compressed data
      // is followed by a stuffed 00, so that pair cannot be image data. Later tables and scans of
      // a progressive image pass through this loop too.
      for (int previous = 0, byte = Next(); byte != EOF; previous = byte, byte = Next()) {
        if (!Put(byte)) return false;
        if (previous == 0xFF && byte == 0xD9) return true;
        if (!Tick()) return false;
      }
      return false;
    }
    const bool segment = code == 0xC0 || code == 0xC2 || code == 0xC4 || code == 0xDB || code == 0xDD ||
                         (code >= 0xE0 && code <= 0xEF) || code == 0xFE;
    if (!segment) return false;
    const int high = Next(), low = Next();
    if (high == EOF || low == EOF || !Put(high) || !Put(low)) return false;
    // The length counts its own two bytes: 00 11 means 17, so 15 more are copied. Going by length
    // also carries a thumbnail inside an application segment across without its end marker ending
    // the image.
    const long length = high << 8 | low;
    if (length < 2 || !Copy(length - 2)) return false;
    *frame = *frame || code == 0xC0 || code == 0xC2;
  }
}

// One stream from its start-of-image marker; false when the scan must end.
bool CJpegCarver::TryOne() {
  const std::wstring name = OutputName();
  const std::string path = kp::WideToUtf8(name);
  out_ = OpenBuffered(path, "wb", outBuffer_);
  writeFailed_ = false;
  if (!out_ || !Put(0xFF) || !Put(0xD8)) {
    out_.reset();
    if (!path.empty()) std::remove(path.c_str());
    error_ = kAcquireCannotWrite;
    return false;
  }
  // Run has already read the FF of the first marker, and ReadSegments expects to read it itself.
  std::ungetc(0xFF, in_.get());
  bool frame = false;
  const bool complete = ReadSegments(&frame);
  const long written = std::ftell(out_.get());
  // fclose writes out what is still buffered and can fail doing so. It stands first in the
  // expression so that it runs even after an earlier failure; release keeps the deleter from
  // closing the file again.
  writeFailed_ = std::fclose(out_.release()) != 0 || writeFailed_;
  if (writeFailed_) error_ = kAcquireCannotWrite;
  const bool whole = wholeTest_ && written == size_;
  if (complete && !writeFailed_ && frame && written > kSmallestKept && !whole) {
    KluJournalNotifyChangeOrAddFileOrFolder(name.c_str(), 0, nullptr);
    ++count_;
    wholeTest_ = false;
    ShowStatus();
  } else {
    std::remove(path.c_str());
  }
  return !(cancelled_ = cancelled_ || PumpAndTestCancel(progress_));
}

int CJpegCarver::Run() {
  in_ = OpenBuffered(source_, "rb", inBuffer_);
  if (!in_) return kAcquireCannotOpenSource;
  std::error_code failed;
  // On failure file_size gives its largest value, which becomes -1 here, and Tick then leaves the
  // bar alone.
  size_ = static_cast<int64_t>(std::filesystem::file_size(source_, failed));
  bar_.Reset();
  line_ = kp::FormatW(LoadText(kAcquireExtractingText).c_str(),
                      kp::Utf8ToWide(std::filesystem::path(source_).filename().string()).c_str()) +
          L"\n";
  SetAcquireStatus(progress_, line_);
  for (int byte = Next(); byte != EOF && Tick(); byte = Next()) {
    if (byte != 0xFF) continue;
    do byte = Next();
    while (byte == 0xFF);
    if (byte != 0xD8) {
      if (byte != EOF) std::ungetc(byte, in_.get());
      continue;
    }
    const int after = Next();
    if (after != 0xFF) {
      if (after != EOF) std::ungetc(after, in_.get());
      continue;
    }
    if (!TryOne()) break;
  }
  // Closed by hand while its buffer is alive: inBuffer_ is declared after in_ and would be
  // destroyed before it.
  in_.reset();
  if (bar_.Shown() != 100) {
    bar_.Show(101);
    bar_.Show(100);
  }
  return error_ != 0 ? error_ : count_;
}

}  // namespace

int ExtractJPEGStreams(const std::wstring& source, const std::wstring& targetFolder, bool keepWholeCopies,
                       const AcquireProgress& progress) {
  CJpegCarver carver(source, targetFolder, keepWholeCopies, progress);
  return carver.Run();
}
