// SPDX-License-Identifier: GPL-3.0-or-later
// The file machinery of the PDF writer: the temporary file and its replacement of the target,
// plain and deflated stream modes, numbers, objects and their cross-reference table, lengths
// patched in at the end, the information dictionary and the finishing order.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <system_error>

#include "kba/vector/pdf/export_pdf.h"
#include "platform/win/text.h"

namespace {

// Writes the document to a temporary file and renames it over the target only when everything
// succeeded. All text and bytes pass through Print or WriteRaw, which send them plain, deflate
// them or drop them according to the stream mode, and WriteToFile stops writing after the first
// failure. BeginObject records where each object starts, so the cross-reference table can be
// written last. Finish fixes the order: waiting images, fonts, sound, catalogue, pages, table,
// then the patched lengths and the rename.
constexpr size_t kFileBufferSize = 16384;
constexpr size_t kZipBufferSize = 1048576;
constexpr char kPlaceholder[] = "         ";  // nine spaces for a length written at the end
// The largest number that fits the nine characters kept free for a length.
constexpr int64_t kLargestPlaceholderValue = 999999999;
constexpr int64_t kLargestOffset = 9999999999;  // ten digits of a cross-reference entry
constexpr char kCreator[] = "2.141";

std::u16string Utf16(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const wchar_t c : text) {
    const auto code = static_cast<char32_t>(c);
    if (code >= 0x10000 && code <= 0x10FFFF) {
      // For 0x1F600 the rest is 0xF600: its upper ten bits give 0xD83D, its lower ten 0xDE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      // Values beyond the Unicode range become the replacement character.
      out.push_back(static_cast<char16_t>(code > 0xFFFF ? 0xFFFD : code));
    }
  }
  return out;
}

// The permissions that a file made with fopen would get: everything the process's mask allows
// of read and write for all.
mode_t CreationMode() {
  // This value stands when the status file cannot be read or has no such line. Reading the mask
  // there leaves it alone, whereas umask() reports it only by setting a new one for the whole
  // process. A mask of 022 gives 0644.
  mode_t mask = 022;
  if (FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) mask = static_cast<mode_t>(value);
    }
    std::fclose(status);
  }
  return 0666 & ~mask;
}

std::wstring_view Text(const wchar_t* text) { return text ? std::wstring_view(text) : std::wstring_view(); }

std::string LocalDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace

std::string PdfFixed(double value, int decimals) {
  char text[64];
  // to_chars ignores the locale, so the decimal separator is a point, as PDF requires. A number
  // too long for the buffer becomes "0".
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return "0";
  return std::string(text, result.ptr);
}

std::string PdfInt(int64_t value) {
  // Room for the 19 digits and the sign of the longest 64-bit number.
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// Red is in the lowest byte: 0x0000FF with "rg" gives "1.0000 0.0000 0.0000 rg".
std::string PdfColour(uint32_t colour, const char* op) {
  return PdfFixed((colour & 0xFF) / 255.0, 4) + " " + PdfFixed(((colour >> 8) & 0xFF) / 255.0, 4) + " " +
         PdfFixed(((colour >> 16) & 0xFF) / 255.0, 4) + " " + op + "\n";
}

// Throws no error of its own when the file cannot be made; the failure is kept, later writes do
// nothing, and Finish returns it.
CExportPDF::CExportPDF(const wchar_t* file_name, int slide_show, unsigned transition_duration,
                       const wchar_t* sound_file, int default_interpolation, const CompressionTypes* types,
                       const wchar_t* title, const wchar_t* subject, const wchar_t* keywords, const wchar_t* author,
                       const wchar_t* producer)
    : CExportBase(types, default_interpolation),
      slide_show_(slide_show),
      transition_duration_(transition_duration),
      sound_file_(Text(sound_file).substr(0, 259)) {
  target_ = std::filesystem::path(kp::WideToUtf8(Text(file_name)));
  if (target_.empty()) {
    Fail(EXPORT_ERR_WRITE);
    return;
  }
  // The temporary file lies beside the target, so that it replaces it by a rename.
  std::string pattern = (target_.parent_path() / ("." + target_.filename().string() + ".XXXXXX")).string();
  // mkstemp puts the real name into the pattern, so the path is taken from it only afterwards.
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) {
    Fail(EXPORT_ERR_WRITE);
    return;
  }
  temporary_ = pattern;
  // mkstemp makes a file that only its owner can use, and the rename would carry those rights over
  // to the target.
  fchmod(descriptor, CreationMode());
  file_ = fdopen(descriptor, "wb");
  if (!file_) {
    close(descriptor);
    std::error_code ignored;
    // Removed here because CommitOrDiscard does nothing without an open file.
    std::filesystem::remove(temporary_, ignored);
    Fail(EXPORT_ERR_WRITE);
    return;
  }
  // The buffer must be set before the first write and must live until the file is closed.
  file_buffer_.reset(new (std::nothrow) char[kFileBufferSize]);
  if (!file_buffer_) {
    Fail(EXPORT_ERR_MEMORY);
  } else if (setvbuf(file_, file_buffer_.get(), _IOFBF, kFileBufferSize) != 0) {
    Fail(EXPORT_ERR_GENERAL);
  }
  // The bytes above 127 in the second line mark the file as binary for programs that transfer it.
  // The terminating zero is not written.
  static const char kHeader[] = "%PDF-1.3\n%\xFA\x9E\xED\x9A\xED\xF8\n\n";
  WriteRaw(kHeader, sizeof kHeader - 1);
  // Must be the first object, as the trailer names object 1 as the information dictionary.
  WriteInformation(file_name, title, subject, keywords, author, producer);
}

CExportPDF::~CExportPDF() {
  // Finish comes before the images are deleted, since it still writes the waiting ones.
  Finish();
  for (PdfPage& page : pages_) {
    for (PdfImage& image : page.images) KIMDeleteImage(std::exchange(image.image, 0));
  }
}

// Two states are kept: error_ holds the result of the latest call and may be cleared again, while
// failure_ holds the first failure and decides the fate of the file.
void CExportPDF::Fail(EXPORT_ERROR error) {
  error_ = error;
  if (failure_ == EXPORT_OK) failure_ = error;
}

// The position includes bytes that are still in the file buffer.
int64_t CExportPDF::Tell() { return file_ ? static_cast<int64_t>(ftello(file_)) : 0; }

int64_t CExportPDF::WriteToFile(const void* bytes, size_t length) {
  if (!file_ || failure_ != EXPORT_OK) {
    // Print and WriteRaw clear error_ first, so the lasting failure is put back here.
    error_ = file_ ? failure_ : EXPORT_ERR_WRITE;
    return 0;
  }
  if (length == 0) return 0;
  if (std::fwrite(bytes, 1, length, file_) != length) {
    Fail(EXPORT_ERR_WRITE);
    return 0;
  }
  return static_cast<int64_t>(length);
}

// Returns the bytes that reached the file, not those taken in. The compressor may hold output
// back, so a stream's length is the sum of these results and that of FinishStream. The level
// counts only in the call that starts the stream.
int64_t CExportPDF::Deflate(const void* bytes, size_t length, int level) {
  if (!zip_started_) {
    if (!zip_buffer_) zip_buffer_.reset(new (std::nothrow) uint8_t[kZipBufferSize]);
    if (!zip_buffer_) {
      Fail(EXPORT_ERR_MEMORY);
      return 0;
    }
    zip_ = z_stream{};
    if (deflateInit(&zip_, level) != Z_OK) {
      Fail(EXPORT_ERR_ZLIB);
      return 0;
    }
    zip_started_ = true;
  }
  zip_.next_in = static_cast<Bytef*>(const_cast<void*>(bytes));
  zip_.avail_in = static_cast<uInt>(length);
  int64_t written = 0;
  // One round may fill the output buffer before the input is used up, so it repeats until nothing
  // is left to read.
  while (zip_.avail_in > 0) {
    zip_.next_out = zip_buffer_.get();
    zip_.avail_out = kZipBufferSize;
    if (deflate(&zip_, Z_NO_FLUSH) == Z_STREAM_ERROR) {
      Fail(EXPORT_ERR_ZLIB);
      return 0;
    }
    written += WriteToFile(zip_buffer_.get(), kZipBufferSize - zip_.avail_out);
  }
  return written;
}

int64_t CExportPDF::Print(std::string_view text) {
  error_ = EXPORT_OK;
  if (text.empty()) return 0;
  // Text is deflated at the fastest level, while WriteRaw uses the configured one; whichever
  // writes first sets the level for the stream.
  if (stream_mode_ == 1) return Deflate(text.data(), text.size(), 1);
  // Any other mode drops the text and reports 0 bytes.
  if (stream_mode_ != 0) return 0;
  return WriteToFile(text.data(), text.size());
}

int64_t CExportPDF::WriteRaw(const void* bytes, size_t length) {
  error_ = EXPORT_OK;
  if (length == 0) return 0;
  if (stream_mode_ == 1) return Deflate(bytes, length, types_.level);
  if (stream_mode_ != 0) return 0;
  return WriteToFile(bytes, length);
}

int64_t CExportPDF::FinishStream() {
  int64_t written = 0;
  if (stream_mode_ == 1 && zip_started_) {
    zip_.next_in = nullptr;
    zip_.avail_in = 0;
    // Finishing can need several buffers: Z_OK means that more output is waiting, and only
    // Z_STREAM_END says that the stream is complete.
    for (;;) {
      zip_.next_out = zip_buffer_.get();
      zip_.avail_out = kZipBufferSize;
      const int result = deflate(&zip_, Z_FINISH);
      if (result != Z_OK && result != Z_STREAM_END) {
        Fail(EXPORT_ERR_ZLIB);
        break;
      }
      written += WriteToFile(zip_buffer_.get(), kZipBufferSize - zip_.avail_out);
      if (result == Z_STREAM_END) break;
    }
    // After an earlier failure the result is ignored, so the first cause stays on record.
    if (deflateEnd(&zip_) != Z_OK && failure_ == EXPORT_OK) Fail(EXPORT_ERR_ZLIB);
    zip_started_ = false;
    zip_buffer_.reset();
  } else if (stream_mode_ == 1) {
    // A compressed stream into which nothing was written still holds a valid empty stream.
    static const uint8_t kEmpty[] = {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
    written = WriteToFile(kEmpty, sizeof kEmpty);
  }
  // Back to plain output, so that the "endstream" a caller prints next is not compressed.
  stream_mode_ = 0;
  if (failure_ == EXPORT_OK) error_ = EXPORT_OK;
  return written;
}

int64_t CExportPDF::SetStreamMode(int mode) {
  // An open stream is completed before the switch, and the result is its last bytes, which the
  // caller must add to the length.
  const int64_t written = stream_mode_ != 0 ? FinishStream() : 0;
  stream_mode_ = mode;
  if (mode < 0 || mode > 2) error_ = EXPORT_ERR_MODE;
  return written;
}

size_t CExportPDF::AddLengthFixup() {
  // Has to be called in plain mode right before the blanks are printed, since it records the
  // position where they will start. The value is filled in later through the returned index.
  fixups_.push_back({0, Tell()});
  return fixups_.size() - 1;
}

int CExportPDF::BeginObject() {
  // The offset is stored before the heading is printed, and its place in the list is the number:
  // the third offset belongs to object 3. The stream mode must be 0, or the heading would not be
  // written plainly.
  offsets_.push_back(Tell());
  const int number = static_cast<int>(offsets_.size());
  Print(PdfInt(number) + " 0 obj\n");
  return number;
}

int64_t CExportPDF::WriteHexUtf16(std::u16string_view text) {
  std::string hex;
  hex.reserve(text.size() * 4);
  static const char kDigits[] = "0123456789ABCDEF";
  for (const char16_t unit : text) {
    // The highest four bits come first, so U+0041 becomes "0041".
    for (int shift = 12; shift >= 0; shift -= 4) hex.push_back(kDigits[(unit >> shift) & 0xF]);
  }
  return Print(hex);
}

void CExportPDF::WriteInformation(const wchar_t* file_name, const wchar_t* title, const wchar_t* subject,
                                  const wchar_t* keywords, const wchar_t* author, const wchar_t* producer) {
  BeginObject();
  Print("<<\n");
  std::wstring shown(Text(title));
  // Without a title the file name serves, less its folder and extension: "report.pdf" shows
  // "report".
  if (shown.empty()) shown = kp::Utf8ToWide(std::filesystem::path(kp::WideToUtf8(Text(file_name))).stem().string());
  const auto entry = [&](const char* key, std::wstring_view value) {
    if (value.empty()) return;
    // FEFF is the byte order mark that tells readers the string is UTF-16 and big-endian.
    Print(std::string("\t/") + key + " <FEFF");
    WriteHexUtf16(Utf16(value));
    Print(">\n");
  };
  entry("Title", shown);
  entry("Subject", Text(subject));
  entry("Author", Text(author));
  entry("Keywords", Text(keywords));
  Print(std::string("\t/Creator (Kelvo PDF Library ") + kCreator + ")\n");
  entry("Producer", Text(producer));
  Print("\t/Trapped /False\n");
  const std::string date = LocalDate();
  Print("\t/CreationDate (D:" + date + ")\n\t/ModDate (D:" + date + ")\n");
  Print(">>\nendobj\n\n");
}

EXPORT_ERROR CExportPDF::Finish() {
  if (finished_) return failure_ != EXPORT_OK ? failure_ : sound_error_;
  // Set before the work, so that the destructor's call after an explicit one only returns the
  // result again.
  finished_ = true;
  if (current_page_ >= 0 && stream_mode_ != 0) EndPage();
  WriteWaitingImages();
  if (!Cancelled && file_) {
    WriteFonts();
    const int rendition = WriteSound();
    // The catalogue works out the page numbers in advance, so the page objects must follow it
    // directly, in order and with no other object between them.
    WriteCatalogue(rendition);
    for (size_t k = 0; k < pages_.size(); ++k) WritePageObject(k, k == 0 ? sound_annotation_ : 0);
    WriteCrossReference();
    PatchFixups();
  }
  CommitOrDiscard();
  // A cancelled export counts as no error, though its file is discarded.
  if (Cancelled) return EXPORT_OK;
  return failure_ != EXPORT_OK ? failure_ : sound_error_;
}

void CExportPDF::WriteCatalogue(int sound_rendition) {
  // The number is needed before the object begins. After 8 objects the catalogue is 9, the page
  // tree 10 and the first page 11.
  const int catalogue = static_cast<int>(offsets_.size()) + 1;
  BeginObject();
  Print("<<\n\t/Type /Catalog\n\t/Pages " + PdfInt(catalogue + 1) + " 0 R\n");
  if (sound_rendition > 0) {
    Print("\t/Names<</Renditions<</Names [(EmbeddedSound) " + PdfInt(sound_rendition) + " 0 R]>> >>\n");
  }
  if (slide_show_) Print("\t/PageLayout /SinglePage\n\t/PageMode /FullScreen\n");
  Print(">>\nendobj\n\n");
  BeginObject();
  Print("<<\n\t/Type /Pages\n\t/Count " + PdfInt(static_cast<int64_t>(pages_.size())) + "\n");
  if (pages_.size() == 1) {
    Print("\t/Kids [" + PdfInt(catalogue + 2) + " 0 R]\n>>\nendobj\n\n");
  } else {
    Print("\t/Kids\n\t[\n");
    for (size_t k = 0; k < pages_.size(); ++k) Print("\t\t" + PdfInt(catalogue + 2 + static_cast<int64_t>(k)) + " 0 R\n");
    Print("\t]\n>>\nendobj\n\n");
  }
}

void CExportPDF::WriteCrossReference() {
  // Taken before the heading is printed, as startxref must point at the word "xref".
  const int64_t table = Tell();
  Print("xref\n0 " + PdfInt(static_cast<int64_t>(offsets_.size()) + 1) + "\n0000000000 65535 f\r\n");
  for (const int64_t offset : offsets_) {
    if (offset > kLargestOffset) {
      Fail(EXPORT_ERR_WRITE);
      return;
    }
    char entry[24];
    // Each entry must be exactly 20 bytes long, because readers find object n by multiplying;
    // hence the ten digits and the two-byte line end.
    std::snprintf(entry, sizeof entry, "%010lld 00000 n\r\n", static_cast<long long>(offset));
    Print(entry);
  }
  // Counts back from the end, where the catalogue, the page tree and the pages stand: with 12
  // objects and 2 pages the catalogue is 9.
  const int catalogue = static_cast<int>(offsets_.size()) - static_cast<int>(pages_.size()) - 1;
  Print("\ntrailer\n<<\n\t/Size " + PdfInt(static_cast<int64_t>(offsets_.size()) + 1) + "\n\t/Info 1 0 R\n\t/Root " +
        PdfInt(catalogue) + " 0 R\n>>\nstartxref\n" + PdfInt(table) + "\n%%EOF");
}

void CExportPDF::PatchFixups() {
  if (!file_ || failure_ != EXPORT_OK) return;
  // Moves the file position, so it has to run after everything else has been appended.
  for (const Fixup& fixup : fixups_) {
    if (fixup.value < 0 || fixup.value > kLargestPlaceholderValue || fseeko(file_, fixup.position, SEEK_SET) != 0) {
      Fail(EXPORT_ERR_WRITE);
      return;
    }
    // A length such as 1234 covers four of the nine blanks; the rest stay behind it as white
    // space, which PDF permits, and no offset changes.
    const std::string value = PdfInt(fixup.value);
    WriteToFile(value.data(), value.size());
  }
  // A file that holds an OpenType font program announces the version that knows them; the
  // header keeps its length.
  if (needs_pdf16_ && fseeko(file_, 0, SEEK_SET) == 0) WriteToFile("%PDF-1.6", 8);
}

void CExportPDF::CommitOrDiscard() {
  if (!file_) return;
  // The data is forced to the disk before the rename, so that a crash cannot leave an incomplete
  // file in the target's place.
  const bool written = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!Cancelled && (!written || !closed)) Fail(EXPORT_ERR_WRITE);
  std::error_code error;
  if (!Cancelled && failure_ == EXPORT_OK) {
    // Both names are in one directory, so the target is replaced in a single step. If that fails,
    // the old target stays and the temporary file is removed below.
    std::filesystem::rename(temporary_, target_, error);
    if (!error) return;
    Fail(EXPORT_ERR_WRITE);
  }
  std::filesystem::remove(temporary_, error);
}
