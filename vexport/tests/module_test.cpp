// SPDX-License-Identifier: GPL-3.0-or-later
// The vector pack as a module: it lies among the programs, carries its own string class and
// table2Line under the support library's names, binds its own calls to them, and exports
// nothing else.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "kba/builtin_objects.h"
#include "kba/components.h"
#include "kba/kstring.h"
#include "kba/orv_global.h"
#include "kba/runtime.h"
#include "platform/com/com.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/started_page_engine.h"

namespace {

const std::string kPackPath = std::string(KELVO_BIN_DIR) + "/libvexport.so";
const std::set<std::string> kFunctions = {"DllGetClassObject",    "DllCanUnloadNow",     "table2Line",
                                          "TranslateST2RT",       "TranslateRT2ST",      "FreeTranslatedDataRT",
                                          "FreeTranslatedDataST"};

// The defined dynamic symbols of the pack, one a line, as the dynamic linker sees them.
std::string PackExports() {
  const std::string command = "nm -D --defined-only --format=just-symbols '" + kPackPath + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string listed;
  char line[512];
  while (pipe && fgets(line, sizeof line, pipe.get())) listed += line;
  return listed;
}

class VexportModule : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    // The page engine starts as the programs start it; its language module holds the texts.
    ASSERT_EQ(engine_.Start(), S_OK);
    pack_ = LoadLibraryW(kp::Utf8ToWide(kPackPath).c_str());
    ASSERT_NE(pack_, nullptr) << kPackPath;
  }
  void TearDown() override {
    if (pack_) FreeLibrary(pack_);
    engine_.Stop();
  }
  kelvo::test::StartedPageEngine engine_;
  HMODULE pack_ = nullptr;
};

// The pack carries no string table: its copy of LoadStringW answers FALSE and empties the
// string for an id the support library's copy finds in the engine's language module.
TEST_F(VexportModule, ThePacksStringClassReadsThePacksOwnTexts) {
  EXPECT_EQ(GetModuleHandleW(L"VEXPORT.dll"), pack_);
  using LoadString = int (*)(CKString*, unsigned);
  const auto pack_load = reinterpret_cast<LoadString>(GetProcAddress(pack_, "_ZN8CKString11LoadStringWEj"));
  ASSERT_NE(pack_load, nullptr);
  CKString text;
  ASSERT_TRUE(text.LoadStringW(2124)) << "the support library's copy";
  EXPECT_STREQ(text, "Windows Metafile");
  EXPECT_FALSE(pack_load(&text, 2124));
  EXPECT_TRUE(text.IsEmpty());
  // The pack's own calls stay inside the pack: its constructor from a resource id reads
  // through its own LoadStringW, not the support library's.
  using Construct = void (*)(CKString*, const char*);
  const auto pack_construct = reinterpret_cast<Construct>(GetProcAddress(pack_, "_ZN8CKStringC1EPKc"));
  ASSERT_NE(pack_construct, nullptr);
  alignas(CKString) unsigned char room[sizeof(CKString)];
  auto* made = reinterpret_cast<CKString*>(room);
  pack_construct(made, reinterpret_cast<const char*>(uintptr_t{2124}));
  EXPECT_TRUE(made->IsEmpty()) << static_cast<const char*>(*made);
  made->~CKString();

  using TableToLine = int (*)(const POINT*, const POINT*, const double*, POINT*);
  const auto pack_table = reinterpret_cast<TableToLine>(GetProcAddress(pack_, "table2Line"));
  ASSERT_NE(pack_table, nullptr);
  const POINT a{0, 0}, b{-7, 9};
  const double t = 0.5;
  POINT ours{}, packs{};
  EXPECT_EQ(pack_table(&a, &b, &t, &packs), table2Line(&a, &b, &t, &ours));
  EXPECT_EQ(packs.x, ours.x);
}

// Only the entry points leave the module: every defined dynamic symbol is one of the pack's
// functions or a member of the string class.
TEST_F(VexportModule, ItExportsItsEntryPointsOnly) {
  const std::string exports = PackExports();
  for (const std::string& function : kFunctions) {
    EXPECT_NE(exports.find(function + "\n"), std::string::npos) << function;
  }
  size_t start = 0;
  for (size_t end; (end = exports.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string symbol = exports.substr(start, end - start);
    const bool member = symbol.rfind("_ZN8CKString", 0) == 0 || symbol.rfind("_ZNK8CKString", 0) == 0;
    EXPECT_TRUE(kFunctions.count(symbol) == 1 || member) << symbol;
  }
}

}  // namespace
