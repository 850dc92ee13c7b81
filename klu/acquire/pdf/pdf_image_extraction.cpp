// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/pdf/pdf_image_extraction.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "kba/change_journal.h"
#include "kba/image_crop.h"
#include "kba/kim.h"
#include "kba/kim_depth.h"
#include "kba/kim_formats.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_jpeg_rewrite.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "klu/acquire/pdf/pdf_filter_chain.h"
#include "klu/acquire/pdf/pdf_image_sink.h"
#include "klu/acquire/pdf/pdf_object_reader.h"
#include "klu/shell/shell_helpers.h"
#include "platform/win/format.h"
#include "platform/win/text.h"

namespace {

constexpr WORD kJpegFormatId = 90;
constexpr UINT kPngFormatId = 100;

struct ImageInfo {
  int width = 0, height = 0, bitsPerComponent = 0, depth = 0, sampleSize = 0;
  bool indexed = false, grey = false, rgb = false, cmyk = false;
  PDFFilterList filters;
  PDFDecodeParams params;
  bool jpeg = false, jpx = false, markCmyk = false;
  int64_t length = 0;      // "/Length", but no further than the end of the file
  bool truncated = false;  // the file ends before "/Length" bytes
  std::string colorSpace;  // resolved once: the palette is read from it
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

int DecimalValue(const std::optional<std::string>& text) {
  if (!text) return 0;
  const long long value = std::strtoll(text->c_str(), nullptr, 10);
  return value < 0 || value > 0x7FFFFFFF ? 0 : static_cast<int>(value);
}

// The "/Decode" array 1 0 1 0 1 0 1 0 that inverts the four inks of a CMYK JPEG.
bool IsInvertedCmykDecode(const std::string& decode) {
  const char* at = decode.c_str();
  while (*at == '[' || *at == ' ') ++at;
  for (int i = 0; i < 8; ++i) {
    char* end = nullptr;
    const double value = std::strtod(at, &end);
    if (end == at || value != (i % 2 == 0 ? 1.0 : 0.0)) return false;
    at = end;
  }
  return true;
}

class CPDFImageExtraction {
 public:
  CPDFImageExtraction(const std::wstring& path, const std::wstring& targetFolder, bool convertCmykJpeg, int pixelLimit,
                      const AcquireProgress& progress)
      : targetFolder_(targetFolder),
        convertCmykJpeg_(convertCmykJpeg),
        pixelLimit_(pixelLimit),
        progress_(progress),
        bar_(progress) {
    const std::filesystem::path file(kp::WideToUtf8(path));
    utf8Path_ = file.string();
    name_ = kp::Utf8ToWide(file.filename().string());
    stem_ = kp::Utf8ToWide(file.stem().string());
  }

  int Run();

 private:
  bool SelectImage(const PDFObjectEntry& row, ImageInfo& info);
  bool ReadColorSpace(const PDFDictionary& dictionary, ImageInfo& info);
  bool ReadPalette(const ImageInfo& info, HIMAGE image);
  std::vector<uint8_t> ReadLookupTable(const ImageInfo& info, size_t bytes);
  bool Decode(const PDFObjectEntry& row, ImageInfo& info, const std::function<bool(const uint8_t*, size_t)>& consume);
  bool ExtractEncoded(const PDFObjectEntry& row, ImageInfo& info);
  bool ExtractBitmap(const PDFObjectEntry& row, ImageInfo& info);
  std::wstring OutputName(const wchar_t* extension) const;
  void ShowStatus();

  std::wstring targetFolder_, name_, stem_;
  std::string utf8Path_;
  bool convertCmykJpeg_;
  int pixelLimit_;
  const AcquireProgress& progress_;
  CAcquireProgressBar bar_;
  CPDFObjectReader reader_;
  int count_ = 0;
};

std::wstring CPDFImageExtraction::OutputName(const wchar_t* extension) const {
  return kp::FormatW(L"%ls%ls.%04d.%ls", targetFolder_.c_str(), stem_.c_str(), count_ + 1, extension);
}

void CPDFImageExtraction::ShowStatus() {
  std::wstring text = kp::FormatW(LoadText(kAcquireExtractingText).c_str(), name_.c_str());
  if (count_ > 0) text += L"\n" + kp::FormatW(LoadText(kAcquireWrittenText).c_str(), count_);
  SetAcquireStatus(progress_, text);
}

bool CPDFImageExtraction::ReadColorSpace(const PDFDictionary& dictionary, ImageInfo& info) {
  info.colorSpace = reader_.ResolvePDFValue(dictionary.Get("/ColorSpace")).value_or(std::string());
  // An ICC-based space names its alternate space in its profile stream's dictionary, which
  // the expansion brings in.
  const std::optional<std::string> expanded = reader_.ExpandPDFReferences(info.colorSpace);
  if (!expanded) return false;
  info.indexed = Contains(*expanded, "/Indexed");
  info.grey = Contains(*expanded, "/DeviceGray") || Contains(*expanded, "/CalGray");
  info.cmyk = Contains(*expanded, "/DeviceCMYK") || Contains(*expanded, "/CalCMYK");
  info.rgb = Contains(*expanded, "/DeviceRGB") || Contains(*expanded, "/CalRGB");
  if (Contains(*expanded, "/Separation") || Contains(*expanded, "/Black")) {
    info.cmyk = info.rgb = false;
    info.grey = true;
  }
  return true;
}

bool CPDFImageExtraction::SelectImage(const PDFObjectEntry& row, ImageInfo& info) {
  const PDFDictionary& dictionary = *row.dictionary;
  if (dictionary.Get("/Subtype") != "/Image" || row.streamOffset == 0) return false;
  if (dictionary.Get("/ImageMask") == "true" && dictionary.Get("/BitsPerComponent") == "1") return false;
  info.width = DecimalValue(reader_.ResolvePDFValue(dictionary.Get("/Width")));
  info.height = DecimalValue(reader_.ResolvePDFValue(dictionary.Get("/Height")));
  info.bitsPerComponent = DecimalValue(reader_.ResolvePDFValue(dictionary.Get("/BitsPerComponent")));
  if (info.bitsPerComponent < 2 || info.bitsPerComponent > 8) return false;
  if (info.width < 1 || info.height < 1 || info.width < pixelLimit_ || info.height < pixelLimit_) return false;
  if (static_cast<long long>(info.width) * info.height >= kPDFImageMaxPixels) return false;
  if (!ReadColorSpace(dictionary, info)) return false;
  const bool palette = info.indexed || info.grey;
  info.depth = palette ? info.bitsPerComponent : 24;
  info.sampleSize = palette ? info.bitsPerComponent : 8;
  info.filters = SelectPDFFilters(dictionary.Get("/Filter"));
  if (info.filters.unsupported) return false;
  const std::vector<PDFFilterKind>& kinds = info.filters.kinds;
  for (size_t i = 0; i < kinds.size(); ++i) {
    const bool encoded = kinds[i] == PDFFilterKind::DCT || kinds[i] == PDFFilterKind::JPX;
    if (encoded && i + 1 != kinds.size()) return false;
  }
  info.jpeg = !kinds.empty() && kinds.back() == PDFFilterKind::DCT;
  info.jpx = !kinds.empty() && kinds.back() == PDFFilterKind::JPX;
  if (info.grey + info.rgb + info.cmyk != 1 && !info.jpeg && !info.jpx) return false;
  const std::optional<std::string> length = reader_.ResolvePDFValue(dictionary.Get("/Length"));
  if (!length) return false;
  // The data cannot reach past the end of the file.
  const int64_t available = reader_.FileSize() - row.streamOffset;
  info.length = std::min<int64_t>(DecimalValue(length), available);
  info.truncated = DecimalValue(length) > available;
  info.markCmyk = info.jpeg && info.cmyk && !IsInvertedCmykDecode(dictionary.Get("/Decode"));
  info.params = ReadPDFDecodeParams(dictionary.Get("/DecodeParms"));
  return true;
}

std::vector<uint8_t> CPDFImageExtraction::ReadLookupTable(const ImageInfo& info, size_t bytes) {
  const std::string& text = info.colorSpace;
  std::vector<uint8_t> table;
  if (const std::optional<PDFReferenceSpan> reference = FindLastPDFReference(text)) {
    const std::optional<size_t> index = reader_.FindPDFObject(text.substr(reference->start, reference->length));
    if (!index || !reader_.Row(*index).dictionary) return std::vector<uint8_t>(bytes, 0);
    const PDFObjectEntry& row = reader_.Row(*index);
    const int64_t length = std::min<int64_t>(DecimalValue(reader_.ResolvePDFValue(row.dictionary->Get("/Length"))),
                                             reader_.FileSize() - row.streamOffset);
    const std::string& filter = row.dictionary->Get("/Filter");
    std::vector<uint8_t> data(
        static_cast<size_t>(std::max<int64_t>(filter.empty() || filter == "/None" ? bytes : length, 0)));
    reader_.SetPosition(row.streamOffset);
    data.resize(static_cast<size_t>(reader_.Read(data.data(), static_cast<int64_t>(data.size()))));
    if (!filter.empty() && filter != "/None") data = RunPDFOneShotChain(std::move(data), filter);
    data.resize(bytes, 0);
    return data;
  }
  const size_t lt = text.rfind('<'), gt = text.rfind('>');
  if (lt != std::string::npos && gt != std::string::npos && lt < gt) {
    int high = -1;
    for (size_t i = lt + 1; i < gt && table.size() < bytes; ++i) {
      const char c = text[i];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) continue;
      if (high < 0) {
        high = digit;
      } else {
        table.push_back(static_cast<uint8_t>(high * 16 + digit));
        high = -1;
      }
    }
    table.resize(bytes, 0);
    return table;
  }
  const size_t open = text.rfind('('), close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || open > close) return {};
  for (size_t i = open + 1; i < close && table.size() < bytes; ++i) {
    if (text[i] != '\\' || i + 1 >= close) {
      table.push_back(static_cast<uint8_t>(text[i]));
      continue;
    }
    int value = 0, digits = 0;
    while (digits < 3 && i + 1 < close && text[i + 1] >= '0' && text[i + 1] <= '7') {
      value = value * 8 + (text[++i] - '0');
      ++digits;
    }
    table.push_back(static_cast<uint8_t>(digits ? value : text[++i]));
  }
  table.resize(bytes, 0);
  return table;
}

bool CPDFImageExtraction::ReadPalette(const ImageInfo& info, HIMAGE image) {
  const int entries = GetIndexedColorCount(info.colorSpace);
  if (entries < 1 || entries > 256) return false;
  const size_t entrySize = info.grey ? 1 : info.rgb ? 3 : 4;
  const std::vector<uint8_t> table = ReadLookupTable(info, static_cast<size_t>(entries) * entrySize);
  if (table.empty()) return false;
  for (int i = 0; i < entries; ++i) {
    const uint8_t* entry = table.data() + i * entrySize;
    int red = entry[0], green = entry[0], blue = entry[0];
    if (entrySize == 3) green = entry[1], blue = entry[2];
    if (entrySize == 4) {
      red = std::max(0, 255 - entry[0] - entry[3]);
      green = std::max(0, 255 - entry[1] - entry[3]);
      blue = std::max(0, 255 - entry[2] - entry[3]);
    }
    KIMSetColorToPalette(image, static_cast<WORD>(i), RGB(red, green, blue));
  }
  return true;
}

// Runs the stream's data through its stages into the consumer. Without stages the data is used
// as it stands, so a file that ends before "/Length" bytes fails (unless the consumer was full
// before); what stages make of a short stream is what the consumer gets.
bool CPDFImageExtraction::Decode(const PDFObjectEntry& row, ImageInfo& info,
                                 const std::function<bool(const uint8_t*, size_t)>& consume) {
  std::vector<PDFFilterKind> kinds = info.filters.kinds;
  if (info.jpeg || info.jpx) kinds.pop_back();
  std::vector<std::unique_ptr<CPDFFilterDecoder>> stages = MakePDFDecoders(kinds, info.params);
  reader_.SetPosition(row.streamOffset);
  int64_t delivered = 0;
  bool wanted = true;
  PDFStreamingChain chain;
  chain.read = [&](uint8_t* buffer, size_t count) {
    const int64_t got = reader_.Read(buffer, static_cast<int64_t>(count));
    delivered += got;
    return static_cast<size_t>(got);
  };
  chain.consume = [&](const uint8_t* bytes, size_t count) { return wanted = consume(bytes, count); };
  RunPDFStreamingChain(stages, info.length, chain);
  return !stages.empty() || (!info.truncated && delivered == info.length) || !wanted;
}

bool CPDFImageExtraction::ExtractEncoded(const PDFObjectEntry& row, ImageInfo& info) {
  const std::wstring target = OutputName(info.jpeg ? L"jpg" : L"jp2");
  const std::string utf8Target = kp::WideToUtf8(target);
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(utf8Target.c_str(), "wb"));
  if (!file) return false;
  bool written = true;
  const bool copied = Decode(row, info, [&](const uint8_t* bytes, size_t count) {
    written = written && std::fwrite(bytes, 1, count, file.get()) == count;
    return written;
  });
  const bool closed = std::fclose(file.release()) == 0;
  if (!copied || !written || !closed) {
    std::remove(utf8Target.c_str());
    return false;
  }
  if (info.markCmyk) {
    KimSetJpegFromPDF(target.c_str(), 1);
    if (convertCmykJpeg_) {
      if (const KimImageRef image{KIMLoadImageW(nullptr, target.c_str(), nullptr, 0, 0)}) {
        KIMSaveImageW(image.Get(), target.c_str(), kJpegFormatId, 0, 0, nullptr);
      }
    }
  }
  KluJournalNotifyChangeOrAddFileOrFolder(target.c_str(), 0, nullptr);
  return true;
}

bool CPDFImageExtraction::ExtractBitmap(const PDFObjectEntry& row, ImageInfo& info) {
  // A depth that the bitmap core rounds up (2, 3, 5, 6, 7 bits) would take rows of another
  // layout than the samples have: such images are skipped like those it cannot create.
  const KimImageRef image{KimCreateImageEx(info.width, info.height, info.depth, 0, 0)};
  if (!image || KIMbpp(image.Get()) != info.depth) return false;
  std::memset(KIMGetBits(image.Get()), 0, static_cast<size_t>(KIMGetScanBytes(image.Get())) * info.height);
  if (info.grey && !info.indexed) {
    const int levels = 1 << info.depth;
    for (int i = 0; i < levels; ++i) {
      const int level = i * 255 / (levels - 1);
      KIMSetColorToPalette(image.Get(), static_cast<WORD>(i), RGB(level, level, level));
    }
  }
  if (info.indexed && !ReadPalette(info, image.Get())) return false;
  CPDFImageSink sink(info.depth, info.bitsPerComponent, info.sampleSize, info.width, info.height,
                     info.cmyk && !info.indexed, KIMGetBits(image.Get()));
  if (!Decode(row, info, [&](const uint8_t* bytes, size_t count) { return sink.Take(bytes, count); })) return false;
  KIMFlipImage(image.Get(), 2);
  if (info.depth == 24 && info.rgb) {
    const int stride = KIMGetScanBytes(image.Get());
    for (int y = 0; y < info.height; ++y) {
      uint8_t* pixel = KIMGetBits(image.Get()) + static_cast<size_t>(y) * stride;
      for (int x = 0; x < info.width; ++x, pixel += 3) std::swap(pixel[0], pixel[2]);
    }
  }
  const tagKbaFormatInfo png{kPngFormatId, 6, 0, 4, 0, 0, 0};
  return KimSaveImageToFileW(OutputName(L"png").c_str(), image.Get(), &png, nullptr, nullptr, nullptr) != 0;
}

int CPDFImageExtraction::Run() {
  reader_.OpenPDFObjectReader(utf8Path_, &progress_);
  if (reader_.IsPDFEncrypted()) return kAcquireEncrypted;
  SetAcquireStatus(progress_, kp::FormatW(LoadText(kAcquireExtractingText).c_str(), name_.c_str()));
  if (!reader_.ScanPDFObjects()) return kAcquireNoObjects;
  if (!HasAcquireDialog(progress_) || reader_.Cancelled()) return 0;
  SetAcquireStatus(progress_, kp::FormatW(LoadText(kAcquireExtractingText).c_str(), name_.c_str()));
  bar_.Reset();
  const double factor = 100.0 / static_cast<double>(reader_.RowCount());
  try {
    for (size_t i = 0; i < reader_.RowCount(); ++i) {
      bar_.Show(static_cast<int>(std::lround(static_cast<double>(i) * factor)));
      if (PumpAndTestCancel(progress_)) break;
      const PDFObjectEntry& row = reader_.Row(i);
      ImageInfo info;
      if (!row.dictionary || !SelectImage(row, info)) continue;
      const bool written = info.jpeg || info.jpx ? ExtractEncoded(row, info) : ExtractBitmap(row, info);
      if (written) ++count_;
      if (PumpAndTestCancel(progress_)) break;
      ShowStatus();
    }
  } catch (const std::exception&) {
    // Out of memory in one image ends the run with what was written.
  }
  bar_.Show(101);
  bar_.Show(100);
  return count_;
}

}  // namespace

int AcquireImagesFromPDF(const std::wstring& path, const std::wstring& targetFolder, bool convertCmykJpeg,
                         int pixelLimit, const AcquireProgress& progress) {
  if (path.empty() || targetFolder.empty() || !std::filesystem::exists(kp::WideToUtf8(path))) {
    return kAcquireBadArguments;
  }
  CPDFImageExtraction extraction(path, targetFolder, convertCmykJpeg, pixelLimit, progress);
  return extraction.Run();
}
