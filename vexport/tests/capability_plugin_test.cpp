// SPDX-License-Identifier: GPL-3.0-or-later
// The pack as the page engine meets it at its start: the engine's start finds the capability
// plug-in in the pack's description beside the support library and has it register its
// records, which the engine's filter registry then answers with; the module can be unloaded
// once the engine has let every record go, and the component engine unloads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/builtin_objects.h"
#include "kba/components.h"
#include "kba/orv_filters.h"
#include "kba/orv_global.h"
#include "kba/runtime.h"
#include "platform/com/com.h"
#include "platform/com/storage.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/started_page_engine.h"
#include "tests/support/test_support.h"
#include "vexport/plugins/plugin_classes.h"

namespace fs = std::filesystem;

namespace {

using CanUnloadNow = HRESULT (*)();

HRESULT PackCanUnloadNow() {
  const HMODULE pack = GetModuleHandleW(L"VEXPORT.dll");
  if (!pack) return E_FAIL;
  const auto answer = reinterpret_cast<CanUnloadNow>(GetProcAddress(pack, "DllCanUnloadNow"));
  return answer ? answer() : E_FAIL;
}

std::wstring Text(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

TEST(CapabilityPlugin, RegistersTheFormatsWithTheStartedEngineAndLetsThePackGo) {
  KbaInit();
  kelvo::test::StartedPageEngine engine;
  ASSERT_EQ(engine.Start(kelvo::test::StartedPageEngine::Global::kMade), S_OK);
  IOrvGlobal* global = engine.global();

  // The engine's start found the capability plug-in in the pack's description, created it and
  // took its records; the records keep the pack loaded.
  ASSERT_NE(GetModuleHandleW(L"VEXPORT.dll"), nullptr) << "the start loads the pack";
  EXPECT_EQ(PackCanUnloadNow(), S_FALSE) << "the registry holds the records";

  // The registry answers with the pack's records: the native format, the file patterns of the
  // documents, the plug-in for each kind of file, and the clipboard formats.
  GUID native{};
  EXPECT_EQ(global->GetNativeFilterId(&native), S_OK);
  EXPECT_TRUE(IsEqualCLSID(native, CLSID_CIEKvd40Plugin));
  wchar_t patterns[256] = {};
  uint32_t size = std::size(patterns);
  EXPECT_EQ(global->GetFilterExtensions(0, 2, 0, patterns, &size), S_OK);
  EXPECT_NE(std::wstring(patterns).find(L"*.kvd;*.kvs;*.kvp;"), std::wstring::npos) << kp::WideToUtf8(patterns);
  EXPECT_NE(std::wstring(patterns).find(L"*.kbr;"), std::wstring::npos) << kp::WideToUtf8(patterns);
  EXPECT_EQ(ieGetImportDataObjectFormatArray(nullptr, 0), 5u);

  const fs::path dir = kelvo::test::MakeTempDir("caps-start");
  const auto zipped = kelvo::test::RunProgram(
      "/usr/bin/python3", {"-c", "import sys, zipfile; zipfile.ZipFile(sys.argv[1], 'w').writestr('content.kvd', 'x')",
                           (dir / "package.kvd").string()});
  ASSERT_EQ(zipped.exit_code, 0) << zipped.err;
  IStorage* storage = nullptr;
  ASSERT_EQ(StgCreateDocfile(Text(dir / "older.kvd").c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                             &storage),
            S_OK);
  storage->Release();
  kelvo::test::WriteFileBytes(dir / "drawing.kbr", "drawing");
  // Documents open as new documents and import into pages; the older drawing only imports.
  const struct {
    const char* name;
    const char* file;
    CLSID plugin;
    bool opens;
  } files[] = {
      {"zip package", "package.kvd", CLSID_CIEKvd40Plugin, true},
      {"compound file", "older.kvd", CLSID_CIEKvd30Plugin, true},
      {"older drawing", "drawing.kbr", CLSID_CIEKbrPlugin, false},
  };
  for (const auto& f : files) {
    GUID found{};
    EXPECT_EQ(KvdFindFileFilter(Text(dir / f.file).c_str(), &found, nullptr, kFilterImportsFiles), S_OK) << f.name;
    EXPECT_TRUE(IsEqualCLSID(found, f.plugin)) << f.name;
    EXPECT_EQ(KvdFindFileFilter(Text(dir / f.file).c_str(), &found, nullptr, kFilterOpensFiles),
              f.opens ? S_OK : S_FALSE)
        << f.name;
  }

  engine.Stop();
  // The engine's stop let the records go: the pack answers that it may go, and goes.
  EXPECT_EQ(PackCanUnloadNow(), S_OK);
  KgiFreeUnusedLibraries();
  EXPECT_EQ(GetModuleHandleW(L"VEXPORT.dll"), nullptr);
}

}  // namespace
