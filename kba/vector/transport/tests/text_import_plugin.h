// SPDX-License-Identifier: GPL-3.0-or-later
// An import plug-in of a trivial format of the tests' own, with its filter: a text file whose
// first line is "KVT1", the placement flags in hexadecimal and the source's page count, and
// whose further lines are "rect left top right bottom" (one rectangle record each), "colour"
// (a fill colour dropped where the import's point is) or "fail" (the run answers E_ABORT there). The plug-in keeps what it was asked, in order.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kba/object_packers.h"
#include "kba/orv_global.h"
#include "kba/orv_plugin.h"
#include "kba/orv_unknown.h"
#include "kba/style_records.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/vector/engine/stock_objects.h"
#include "platform/win/text.h"

namespace kelvo::test {

DEFINE_GUID(kTextImportPlugin, 0x6B5A1C01, 0x2E3D, 0x4F10, 0x9A, 0x11, 0x70, 0x6C, 0x75, 0x67, 0x69, 0x6E);

struct TextImportLog {
  std::vector<std::string> calls;
  std::vector<std::pair<uint32_t, intptr_t>> options;
  RECT insertion{};
  SIZE extent{};
  int alive = 0;
};
inline TextImportLog g_text_import;

inline std::string ReadText(const tagORVIESOURCE& source) {
  if (source.kind != kEndpointPath) return {};
  std::ifstream in(kp::WideToUtf8(source.path));
  return {std::istreambuf_iterator<char>(in), {}};
}

class TextImportPlugin final : public COrvUnknown<IOrvIEPlugin, IID_IOrvIEPlugin> {
 public:
  TextImportPlugin() { ++g_text_import.alive; }
  ~TextImportPlugin() override { --g_text_import.alive; }

  static IUnknown* Create() {
    auto* plugin = new TextImportPlugin;
    plugin->AddRef();
    return static_cast<IOrvIEPlugin*>(plugin);
  }

  HRESULT BeginExport(IOrvTransportCore*, IUnknown*, tagORVIESOURCE*, uint32_t, const SIZE*, uint32_t*,
                      uint64_t*) override {
    return E_NOTIMPL;
  }
  HRESULT PrepareExport(intptr_t, uint32_t, uint64_t) override { return E_NOTIMPL; }
  HRESULT GetExportSide(IOrvTransportSide**, uint32_t, uint64_t) override { return E_NOTIMPL; }
  HRESULT FinishExport(uint32_t, uint64_t) override { return E_NOTIMPL; }
  HRESULT AbortExport(uint32_t, uint64_t) override { return E_NOTIMPL; }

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
      int left = 0, top = 0, right = 0, bottom = 0;
      words >> left >> top >> right >> bottom;
      const HRESULT sent = objTransportRectangleSimple(core, channel, 0, 1, 2, kNoStyle, kNoStyle, left, top, right,
                                                       bottom, 0, 0.0f);
      if (FAILED(sent)) return sent;
    }
    return S_OK;
  }
  HRESULT EndImport(uint32_t, uint64_t job) override {
    g_text_import.calls.push_back("end " + std::to_string(job));
    return S_OK;
  }

 private:
  uint32_t flags_ = 0;
  uint32_t pages_ = 1;
  std::vector<std::string> lines_;
};

// The filter of the format: files named *.kvt whose text begins with "KVT1".
class TextImportFilter final : public COrvUnknown<IOrvIEFilterCaps, IID_IOrvIEFilterCaps> {
 public:
  uint32_t GetKind() override { return 1; }
  uint32_t GetFlags() override { return kFilterImportsFiles | kFilterOpensFiles; }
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
};

// Makes the plug-in's class known and registers its filter through the engine's global object;
// whether the filter went in. UnregisterTextImport forgets the class.
inline bool RegisterTextImport() {
  g_text_import = {};
  KgiRegisterClass(kTextImportPlugin, &TextImportPlugin::Create);
  auto* global = static_cast<IOrvGlobal*>(KvdGetStockClassObject(CLSID_OrvGlobal, IID_IOrvGlobal, 0));
  if (!global) return false;
  auto* filter = new TextImportFilter;
  filter->AddRef();
  const bool registered = global->RegisterFilter(filter, nullptr) == S_OK;
  filter->Release();
  global->Release();
  return registered;
}
inline void UnregisterTextImport() { KgiRegisterClass(kTextImportPlugin, nullptr); }

}  // namespace kelvo::test
