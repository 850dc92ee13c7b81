// SPDX-License-Identifier: GPL-3.0-or-later
// The preview entry for foreign files: the embedded pictures of drawing formats (RIFF
// drawings, XAR, the older drawing format, vector documents), the EPS previews and the
// Ghostscript fall-back, reduced to the requested size.
#include "kba/foreign_previews.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kba/formats/older_forms.h"
#include "kba/kim_codecs.h"
#include "kba/kim_drawing.h"
#include "kba/kim_effects.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_loading.h"
#include "kba/media/eps_previews.h"
#include "kba/media/preview_files.h"
#include "kba/media/ghostscript.h"
#include "kba/media/kvl_library.h"
#include "kba/registry.h"
#include "kba/vector_documents.h"
#include "kba/vector_formats.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace {

constexpr int kBusyPolls = 200;
constexpr auto kBusyPause = std::chrono::milliseconds(25);
constexpr uint32_t kPackedDibFormat = 8;
constexpr size_t kGifSearchBytes = 4096;
constexpr size_t kGifLastStart = 4090;
constexpr uint16_t kOlderDrawingMagic = 666;
constexpr uint16_t kOlderDrawingNewestVersion = 5;
constexpr long kOlderDrawingPreview = 104;
constexpr int kOlderDrawingSide = 100;
constexpr size_t kOlderDrawingPixels = 5200;
constexpr uint32_t kVectorDocumentMagic = 0xD4015ADD;
constexpr uint32_t kZipPackageMagic = 0x04034B50;
constexpr uint32_t kVectorDocumentKey = 0x12345678;

enum : UINT {
  kIdOlderDrawing = 1030,
  kIdVectorDocument = 1040,
  kIdVectorDocumentNew = 1041,
  kIdVectorPackage = 1042,
  kIdRiffDrawing = 1060,
  kIdXar = 1061,
  kIdEps = 1090,
  kIdAi = 1100,
  kIdPdf = 1110,
  kIdRiffExchange = 1130,
  kIdPostScript = 1160,
};

std::atomic_flag g_busy = ATOMIC_FLAG_INIT;
std::atomic<bool> g_ghostscriptEnabled{true};

bool ReadExactly(std::FILE* file, void* buffer, size_t size) { return std::fread(buffer, 1, size, file) == size; }

// The image of a packed DIB (header, colour table, bits).
HIMAGE ImageOfPackedDib(const std::vector<uint8_t>& dib) {
  if (dib.empty()) return 0;
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, dib.size());
  if (!block) return 0;
  std::memcpy(GlobalLock(block), dib.data(), dib.size());
  GlobalUnlock(block);
  const HIMAGE image = KIMCreateImageFromGlobal(block);
  GlobalFree(block);
  return image;
}

std::optional<std::vector<uint8_t>> ReadBlock(std::FILE* file, uint32_t size) {
  if (KimBytesLeft(file, size) < size) return std::nullopt;
  std::vector<uint8_t> block;
  block.resize(size);
  if (!ReadExactly(file, block.data(), size)) return std::nullopt;
  return block;
}

bool IsDrawingForm(const uint8_t* form) {
  static constexpr const char* kForms[] = {"CMX1", "CDRX", "CDRF", "CDRE", "CDRD", "CDRC", "CDRB", "CDRA",
                                           "CDR9", "CDR8", "CDR7", "CDR6", "CDR5", "CDR4", "CDR "};
  for (const char* known : kForms) {
    if (std::memcmp(form, known, 4) == 0) return true;
  }
  return false;
}

// The packed DIB of a RIFF drawing: a "DISP" chunk of clipboard format 8, or a "page" list.
std::optional<std::vector<uint8_t>> RiffPreview(std::FILE* file) {
  uint8_t start[12];
  if (!ReadExactly(file, start, sizeof start) || std::memcmp(start, "RIFF", 4) != 0 || !IsDrawingForm(start + 8)) {
    return std::nullopt;
  }
  for (long position = 12;;) {
    uint8_t chunk[8];
    if (std::fseek(file, position, SEEK_SET) != 0 || !ReadExactly(file, chunk, sizeof chunk)) return std::nullopt;
    const uint32_t size = ReadLe32(chunk + 4);
    if (std::memcmp(chunk, "DISP", 4) == 0) {
      uint8_t format[4];
      if (size < 4 || !ReadExactly(file, format, sizeof format) || ReadLe32(format) != kPackedDibFormat) {
        return std::nullopt;
      }
      // The rest of the chunk after the format word.
      return ReadBlock(file, size - 4);
    }
    if (std::memcmp(chunk, "LIST", 4) == 0) {
      uint8_t list[8];
      if (!ReadExactly(file, list, sizeof list)) return std::nullopt;
      if (std::memcmp(list, "page", 4) == 0 && size > 36) {
        if (std::fseek(file, 28, SEEK_CUR) != 0) return std::nullopt;
        return ReadBlock(file, size - 36);
      }
    }
    const long next = position + static_cast<long>(size) + 8;
    if (next <= position) return std::nullopt;
    position = next;
  }
}

HIMAGE RiffDrawingPreview(const std::string& path) {
  const PreviewFile file = OpenPreviewFile(path);
  if (!file) return 0;
  const std::optional<std::vector<uint8_t>> dib = RiffPreview(file.get());
  return dib ? ImageOfPackedDib(*dib) : 0;
}

HIMAGE EmbeddedGifPreview(const std::string& path) {
  std::vector<uint8_t> start(kGifSearchBytes);
  {
    const PreviewFile file = OpenPreviewFile(path);
    if (!file) return 0;
    start.resize(std::fread(start.data(), 1, start.size(), file.get()));
  }
  for (size_t at = 0; at <= kGifLastStart && at + 5 <= start.size(); ++at) {
    if (std::memcmp(start.data() + at, "GIF87", 5) != 0) continue;
    return KimLoadImageFromFileW(kp::Utf8ToWide(path).c_str(), static_cast<int32_t>(at), kKimFormatGIF, KIMLOAD_PIXELS,
                                 nullptr, nullptr, nullptr);
  }
  return 0;
}

// The 100 x 100 picture of 16 colours that older drawing files carry 104 bytes in.
HIMAGE OlderDrawingPreview(const std::string& path) {
  const PreviewFile file = OpenPreviewFile(path);
  uint8_t header[4];
  if (!file || !ReadExactly(file.get(), header, sizeof header)) return 0;
  const uint16_t magic = static_cast<uint16_t>(header[0] | header[1] << 8);
  const uint16_t version = static_cast<uint16_t>(header[2] | header[3] << 8);
  if (magic != kOlderDrawingMagic || version > kOlderDrawingNewestVersion) return 0;
  uint8_t palette[64];
  std::vector<uint8_t> pixels(kOlderDrawingPixels);
  if (std::fseek(file.get(), kOlderDrawingPreview, SEEK_SET) != 0 || !ReadExactly(file.get(), palette, sizeof palette) ||
      !ReadExactly(file.get(), pixels.data(), pixels.size())) {
    return 0;
  }
  const HIMAGE image = KIMCreateImage(kOlderDrawingSide, kOlderDrawingSide, 4);
  if (!image) return 0;
  const QIMAGE view = HIMAGE2QIMAGE(image);
  for (int i = 0; i < 16; ++i) view.palette[i] = RGBQUAD{palette[4 * i], palette[4 * i + 1], palette[4 * i + 2], 0};
  const size_t rowBytes = kOlderDrawingPixels / kOlderDrawingSide;
  for (int row = 0; row < kOlderDrawingSide; ++row) {
    std::memcpy(view.bits + static_cast<size_t>(view.stride) * row, pixels.data() + rowBytes * row, rowBytes);
  }
  return image;
}

// The preview of a vector package (a packed DIB) or of a bare stream (an image at the offset
// its header records).
HIMAGE VectorDocumentPreview(const std::string& path) {
  uint8_t header[92];
  {
    const PreviewFile file = OpenPreviewFile(path);
    if (!file || !ReadExactly(file.get(), header, sizeof header)) return 0;
  }
  if (ReadLe32(header) == kZipPackageMagic) {
    const HGLOBAL block = Kvd4xLoadCompressedPreviewData(path.c_str());
    if (!block) return 0;
    const HIMAGE image = KIMCreateImageFromGlobal(block);
    GlobalFree(block);
    return image;
  }
  const bool flat = ReadLe32(header + 4) == kVectorDocumentMagic && ReadLe32(header + 8) == kVectorDocumentKey &&
                    ReadLe32(header + 12) < 2;
  const uint32_t previewAt = ReadLe32(header + 36);
  if (!flat || previewAt == 0) return 0;
  KIMLockBreakLoad(1);
  const HIMAGE image = KimLoadImageFromFileW(kp::Utf8ToWide(path).c_str(), static_cast<int32_t>(previewAt), 0,
                                             KIMLOAD_PIXELS, nullptr, nullptr, nullptr);
  KIMLockBreakLoad(0);
  return image;
}

// The Ghostscript fall-back: off by switch or setting; the program is looked up once.
HIMAGE GhostscriptPreview(const std::string& path) {
  if (!g_ghostscriptEnabled || !KvlGhostscriptPath || KbaLoadRegBOOL("Preferences", "NoGhostscript", 0, 0)) {
    return 0;
  }
  if (KvlGhostscriptPath == kKvlPathNotSearched) {
    KvlGhostscriptPath = nullptr;
    const std::optional<std::string> found = KdaFindGhostscript();
    if (!found) return 0;
    const std::wstring wide = kp::Utf8ToWide(*found);
    KvlGhostscriptPath = new wchar_t[wide.size() + 1];
    std::wmemcpy(KvlGhostscriptPath, wide.c_str(), wide.size() + 1);
  }
  return KdaRenderWithGhostscript(kp::WideToUtf8(KvlGhostscriptPath), path, kKdaGhostscriptLimitMs);
}

HIMAGE LoadPreview(const std::string& path, UINT id) {
  switch (id) {
    case kIdOlderDrawing:
      return OlderDrawingPreview(path);
    case kIdVectorDocument:
    case kIdVectorDocumentNew:
    case kIdVectorPackage:
      return VectorDocumentPreview(path);
    case kIdRiffDrawing:
    case kIdRiffExchange:
      return RiffDrawingPreview(path);
    case kIdXar:
      return EmbeddedGifPreview(path);
    case kIdEps:
      if (const HIMAGE image = KdaLoadEpsPreview(path)) return image;
      return GhostscriptPreview(path);
    case kIdPdf:
    case kIdPostScript:
      return GhostscriptPreview(path);
    case kIdAi:
      return KdaLoadEpsPreview(path);
    default:
      return 0;
  }
}

// Holds the process-wide busy flag of the preview entry.
class BusyHold {
 public:
  BusyHold() {
    for (int poll = 0; poll <= kBusyPolls; ++poll) {
      if (!g_busy.test_and_set(std::memory_order_acquire)) {
        held_ = true;
        return;
      }
      if (poll < kBusyPolls) std::this_thread::sleep_for(kBusyPause);
    }
  }
  ~BusyHold() {
    if (held_) g_busy.clear(std::memory_order_release);
  }
  BusyHold(const BusyHold&) = delete;
  BusyHold& operator=(const BusyHold&) = delete;
  bool Held() const { return held_; }

 private:
  bool held_ = false;
};

}  // namespace

extern "C" KBA_API HIMAGE KVLLoadImagePreviewOffset(const char* path, int, int width, int height, int) {
  if (!path) return 0;
  const BusyHold busy;
  if (!busy.Held()) return 0;
  const UINT id = KVLGetFormatFileNDAW(kp::Utf8ToWide(path).c_str());
  if (id == 0) return 0;
  const HIMAGE image = LoadPreview(path, id);
  if (!image) return 0;
  return KbaNormalizePreviewSize(image, static_cast<int16_t>(width), static_cast<int16_t>(height), TRUE);
}

extern "C" KBA_API void KvlEnableGhostscriptSupport(BOOL enable) { g_ghostscriptEnabled = enable != FALSE; }

extern "C" KBA_API BOOL FindLatestGhostScriptExe(wchar_t* path) {
  const std::optional<std::string> program = KdaFindGhostscript();
  if (!path || !program || program->size() >= 1024) return FALSE;
  const std::wstring wide = kp::Utf8ToWide(*program);
  std::wmemcpy(path, wide.c_str(), wide.size() + 1);
  return TRUE;
}

extern "C" KBA_API BOOL KvlEpsTestCreator(const char* path, const char* text) {
  std::string creator;
  if (!path || !text || !KdaEpsCreator(path, &creator)) return FALSE;
  const std::string lowerCreator = kp::WideToUtf8(kp::ToLowerSimple(kp::Utf8ToWide(creator)));
  const std::string lowerText = kp::WideToUtf8(kp::ToLowerSimple(kp::Utf8ToWide(text)));
  return lowerCreator.find(lowerText) != std::string::npos ? TRUE : FALSE;
}
