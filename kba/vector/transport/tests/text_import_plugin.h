// SPDX-License-Identifier: GPL-3.0-or-later
// An import plug-in of a trivial format of the tests' own, with its filter: a text file whose
// first line is "KVT1", the placement flags in hexadecimal and the source's page count, and
// whose further lines are "rect left top right bottom" or "box left top right bottom" (one
// rectangle record each, a box drawn with a pen and a fill), "colour" (a fill colour dropped
// where the import's point is), "record" and a record's bytes in hexadecimal (sent as they
// are) or "fail" (the run answers E_ABORT there); a line that does not read whole fails the run
// with E_FAIL. The plug-in keeps what it was asked, in order. Its export half writes the
// rectangles of the records it receives in the same format, when it finishes, or when asked
// every record as it is, so that a whole document is written; it keeps every record it received
// and the colours of the preview image it was shown.
#pragma once

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_depth.h"
#include "kba/object_packers.h"
#include "kba/orv_global.h"
#include "kba/orv_plugin.h"
#include "kba/orv_unknown.h"
#include "kba/style_records.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/vector/engine/stock_objects.h"
#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"
#include "tests/support/page_streams.h"

namespace kelvo::test {

// The styles of "box" rectangles: the default black solid pen and grey solid fill of every
// document. "rect" rectangles take ids that name no pen and no fill, so nothing widens them.
constexpr uint32_t kBlackPen = 2;
constexpr uint32_t kGreyFill = 7;

DEFINE_GUID(kTextImportPlugin, 0x6B5A1C01, 0x2E3D, 0x4F10, 0x9A, 0x11, 0x70, 0x6C, 0x75, 0x67, 0x69, 0x6E);

struct TextImportLog {
  std::vector<std::string> calls;
  // The export half: the types of the records received, the page sizes it was begun with,
  // the record whose receipt fails (0: none) and whether finishing fails.
  std::vector<uint32_t> exported_types;
  std::vector<std::vector<uint8_t>> exported_records;
  std::vector<COLORREF> preview;
  int preview_bits = 0;
  std::vector<SIZE> page_sizes;
  size_t fail_at_record = 0;
  bool fail_finish = false;
  // The export half writes every record as it is, not the rectangles alone.
  bool write_records = false;
  std::vector<std::pair<uint32_t, intptr_t>> options;
  RECT insertion{};
  SIZE extent{};
  int alive = 0;
};
inline TextImportLog g_text_import;

// The clipboard format under which the text travels in data objects.
inline CLIPFORMAT TextFormat() {
  static const UINT format = RegisterClipboardFormatW(L"Kelvo test rectangles");
  return static_cast<CLIPFORMAT>(format);
}

inline std::string ReadText(const tagORVIESOURCE& source) {
  if (source.kind == kEndpointDataObject) {
    FORMATETC format{TextFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (source.data_object->GetData(&format, &medium) != S_OK) return {};
    const auto* bytes = static_cast<const char*>(GlobalLock(medium.hGlobal));
    std::string text(bytes, GlobalSize(medium.hGlobal));
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return text;
  }
  if (source.kind != kEndpointPath) return {};
  std::ifstream in(kp::WideToUtf8(source.path));
  return {std::istreambuf_iterator<char>(in), {}};
}

// The colour of every pixel of an 8- or 24-bit image, row by row as its bits lie.
inline std::vector<COLORREF> PixelColours(HIMAGE image) {
  std::vector<COLORREF> colours;
  const int width = KIMWidth(image), height = KIMHeight(image), bits = KIMbpp(image);
  const BYTE* pixels = KIMGetBits(image);
  if (!pixels || (bits != 8 && bits != 24)) return colours;
  for (int y = 0; y < height; ++y) {
    const BYTE* row = pixels + static_cast<size_t>(y) * KIMGetScanBytes(image);
    for (int x = 0; x < width; ++x) {
      const BYTE* at = row + x * (bits / 8);
      colours.push_back(bits == 8 ? KIMGetColorFromPalette(image, *at) : RGB(at[2], at[1], at[0]));
    }
  }
  return colours;
}

// The export half's transport side: the rectangles received become lines of the format.
class TextExportSide final : public COrvUnknown<IOrvTransportSide, IID_IOrvTransportSide> {
 public:
  HRESULT Receive(tagORVTRANSPORTHEADER_RT* record, uint32_t, void*) override {
    g_text_import.exported_types.push_back(record->type & 0xFFFF);
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    g_text_import.exported_records.emplace_back(bytes, bytes + record->size);
    // The preview image lives only while its record is delivered, so its handle is never
    // written: the file keeps the records that hold their data.
    const bool preview = (record->type & 0xFFFF) == 30;
    if (preview) {
      HIMAGE image = 0;
      std::memcpy(&image, bytes + sizeof *record, sizeof image);
      g_text_import.preview = PixelColours(image);
      g_text_import.preview_bits = KIMbpp(image);
    }
    if (g_text_import.exported_types.size() == g_text_import.fail_at_record) return E_FAIL;
    if (g_text_import.write_records && !preview) {
      text << "record " << std::hex << std::setfill('0');
      for (uint32_t i = 0; i < record->size; ++i) text << std::setw(2) << unsigned{bytes[i]};
      text << std::dec << '\n';
    } else if ((record->type & 0xFFFF) == 50) {
      const auto* words = reinterpret_cast<const int32_t*>(record);
      text << "rect " << words[11] << ' ' << words[12] << ' ' << words[15] << ' ' << words[16] << '\n';
    }
    return S_OK;
  }
  HRESULT Begin(void** context, intptr_t) override {
    *context = this;
    return S_OK;
  }
  HRESULT End(void*, intptr_t value) override {
    g_text_import.calls.push_back("side end " + std::to_string(value));
    return S_OK;
  }
  HRESULT SetOption(void*, uint32_t id, intptr_t value) override {
    g_text_import.options.push_back({id, value});
    return S_OK;
  }
  std::ostringstream text;
};

class TextImportPlugin final : public COrvUnknown<IOrvIEPlugin, IID_IOrvIEPlugin> {
 public:
  TextImportPlugin() { ++g_text_import.alive; }
  ~TextImportPlugin() override {
    if (side_) side_->Release();
    --g_text_import.alive;
  }

  static IUnknown* Create() {
    auto* plugin = new TextImportPlugin;
    plugin->AddRef();
    return static_cast<IOrvIEPlugin*>(plugin);
  }

  HRESULT BeginExport(IOrvTransportCore*, IUnknown* progress, tagORVIESOURCE* target, uint32_t pages,
                      const SIZE* page_sizes, uint32_t* state, uint64_t* job) override {
    g_text_import.calls.push_back(std::string("begin export") + (progress ? " with progress" : ""));
    if (target->kind != kEndpointStream && target->kind != kEndpointDataObject) return E_INVALIDARG;
    target_ = *target;
    g_text_import.page_sizes.assign(page_sizes, page_sizes + pages);
    *state = 5;
    *job = 88;
    return S_OK;
  }
  HRESULT PrepareExport(intptr_t value, uint32_t, uint64_t job) override {
    g_text_import.calls.push_back("prepare export " + std::to_string(value) + " " + std::to_string(job));
    return S_OK;
  }
  HRESULT GetExportSide(IOrvTransportSide** side, uint32_t, uint64_t) override {
    side_ = new TextExportSide;
    side_->AddRef();
    side_->AddRef();
    *side = side_;
    return S_OK;
  }
  // Writes the file, its rectangles left in place when read; a failing finish writes half of it
  // first. In a data object the reader places them.
  HRESULT FinishExport(uint32_t, uint64_t job) override {
    g_text_import.calls.push_back("finish " + std::to_string(job));
    // A whole document read back is left where it was; saved rectangles alone are left in place.
    const std::string head = target_.kind == kEndpointDataObject ? "KVT1 0 1\n"
                             : g_text_import.write_records
                                 ? "KVT1 0 " + std::to_string(std::max<size_t>(g_text_import.page_sizes.size(), 2) - 1) + "\n"
                                 : "KVT1 100 1\n";
    const std::string text = head + side_->text.str();
    const size_t written = g_text_import.fail_finish ? text.size() / 2 : text.size();
    if (target_.kind == kEndpointDataObject) {
      if (g_text_import.fail_finish) return E_ABORT;
      return SetGlobal(target_.data_object, TextFormat(), text.data(), text.size());
    }
    uint32_t count = 0;
    target_.stream->Write(text.data(), static_cast<uint32_t>(written), &count);
    return g_text_import.fail_finish ? E_ABORT : S_OK;
  }
  HRESULT AbortExport(uint32_t, uint64_t job) override {
    g_text_import.calls.push_back("abort " + std::to_string(job));
    return S_OK;
  }

  HRESULT BeginImport(IUnknown*, IUnknown*, tagORVIESOURCE* source, uint32_t, uint32_t* state, uint64_t* job) override {
    g_text_import.calls.push_back("begin");
    std::istringstream text(ReadText(*source));
    std::string magic;
    text >> magic >> std::hex >> flags_ >> std::dec >> pages_;
    if (magic != "KVT1") return E_FAIL;
    std::string line;
    std::getline(text, line);
    while (std::getline(text, line)) lines_.push_back(line);
    *state = flags_;
    *job = 77;
    return S_OK;
  }
  HRESULT PrepareImport(intptr_t value, uint32_t, uint64_t job) override {
    g_text_import.calls.push_back("prepare " + std::to_string(value) + " " + std::to_string(job));
    return S_OK;
  }
  HRESULT GetSourcePages(void** pages, uint32_t* count) override {
    *pages = nullptr;
    *count = pages_;
    return S_OK;
  }
  HRESULT SetImportOption(uint32_t id, intptr_t value, uint32_t, uint64_t) override {
    g_text_import.options.push_back({id, value});
    return S_OK;
  }
  HRESULT RunImport(IOrvTransportCore* core, void* channel, const RECT* insertion, void*, const SIZE* extent, uint32_t,
                    uint64_t) override {
    g_text_import.calls.push_back("run");
    g_text_import.insertion = *insertion;
    g_text_import.extent = *extent;
    for (const std::string& line : lines_) {
      std::istringstream words(line);
      std::string word;
      words >> word;
      if (word == "fail") return E_ABORT;
      if (word == "colour") {
        const tagCOLORDATALITE colour{0, 0x00C83C1E, 0};
        alignas(8) uint8_t record[52];
        stylePackApplyColor(record, sizeof record, 2, &colour);
        const HRESULT sent = core->SendRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record), 0, channel);
        if (FAILED(sent)) return sent;
        continue;
      }
      if (word == "record") {
        const HRESULT sent = SendHexRecord(core, channel, words);
        if (FAILED(sent)) return sent;
        continue;
      }
      int left = 0, top = 0, right = 0, bottom = 0;
      words >> left >> top >> right >> bottom;
      if (!words) return E_FAIL;
      const bool painted = word == "box";
      const HRESULT sent = objTransportRectangleSimple(core, channel, 0, painted ? kBlackPen : 1, painted ? kGreyFill : 2,
                                                       kNoStyle, kNoStyle, left, top, right, bottom, 0, 0.0f);
      if (FAILED(sent)) return sent;
    }
    return S_OK;
  }
  HRESULT EndImport(uint32_t, uint64_t job) override {
    g_text_import.calls.push_back("end " + std::to_string(job));
    return S_OK;
  }

 private:
  // A record given in hexadecimal, sent when it reads whole and is as long as it says.
  static HRESULT SendHexRecord(IOrvTransportCore* core, void* channel, std::istream& words) {
    std::string hex;
    words >> hex;
    if (hex.size() < 2 * sizeof(tagORVTRANSPORTHEADER_RT) || hex.size() % 2) return E_FAIL;
    std::vector<uint64_t> aligned(hex.size() / 16 + 1);
    auto* bytes = reinterpret_cast<uint8_t*>(aligned.data());
    for (size_t i = 0; i < hex.size() / 2; ++i) {
      const std::string pair = hex.substr(2 * i, 2);
      if (pair.find_first_not_of("0123456789abcdef") != std::string::npos) return E_FAIL;
      bytes[i] = static_cast<uint8_t>(std::stoul(pair, nullptr, 16));
    }
    auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes);
    if (record->size != hex.size() / 2) return E_FAIL;
    return core->SendRecord(record, 0, channel);
  }

  tagORVIESOURCE target_{};  // the core's, alive until the export closes
  TextExportSide* side_ = nullptr;
  uint32_t flags_ = 0;
  uint32_t pages_ = 1;
  std::vector<std::string> lines_;
};

// The filter of the format: files named *.kvt whose text begins with "KVT1".
class TextImportFilter final : public COrvUnknown<IOrvIEFilterCaps, IID_IOrvIEFilterCaps> {
 public:
  explicit TextImportFilter(uint32_t kind) : kind_(kind) {}
  uint32_t GetKind() override { return kind_; }
  uint32_t GetFlags() override {
    return kFilterImportsFiles | kFilterOpensFiles | kFilterSavesFiles | kFilterReadsDataObjects |
           kFilterWritesDataObjects;
  }
  const wchar_t* GetName() override { return L"KVT"; }
  const wchar_t* GetExtensions(uint32_t) override { return L"*.kvt"; }
  const wchar_t* GetDescription(uint32_t) override { return L"Test rectangles"; }
  HRESULT Test(const tagORVIESOURCE* endpoint) override {
    return ReadText(*endpoint).rfind("KVT1", 0) == 0 ? S_OK : S_FALSE;
  }
  HRESULT GetClassId(GUID* id) override {
    *id = kTextImportPlugin;
    return S_OK;
  }
  uint32_t GetFormats(tagOrvFormatDescriptor*, uint32_t) override { return 0; }
  HRESULT IsFormat(const FORMATETC*) override { return S_FALSE; }

 private:
  const uint32_t kind_;
};

// Registers the plug-in's class and its filter, of the kind (2: a filter of documents, as the
// media layer looks for), with the running engine: S_OK, or the global object's failure. The
// class is unregistered again with UnregisterTextImportPlugin; the filter goes with the engine.
inline HRESULT RegisterTextImportPlugin(uint32_t kind = 1) {
  KgiRegisterClass(kTextImportPlugin, &TextImportPlugin::Create);
  auto* global = static_cast<IOrvGlobal*>(KvdGetStockClassObject(CLSID_OrvGlobal, IID_IOrvGlobal, 0));
  if (!global) return E_FAIL;
  auto* filter = new TextImportFilter(kind);
  filter->AddRef();
  const HRESULT registered = global->RegisterFilter(filter, nullptr);
  filter->Release();
  global->Release();
  return registered;
}
inline void UnregisterTextImportPlugin() { KgiRegisterClass(kTextImportPlugin, nullptr); }

}  // namespace kelvo::test
