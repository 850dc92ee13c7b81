// SPDX-License-Identifier: GPL-3.0-or-later
// The tool plug-ins named by the description fixture in tool_plugins/: recording plug-ins
// registered with the component engine show the load order, the numbering of their standard
// shapes, the chain through a new tool host and the shut-down.
#include "kba/vector/styles/tool_plugins.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "kba/orv_document.h"
#include "kba/runtime.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/vector/engine/engine.h"
#include "platform/com/com.h"
#include "platform/com/object.h"
#include "tests/support/test_support.h"

namespace {

constexpr CLSID TestPlugin(uint8_t last) { return {0x5E1C7A10, 0, 0x4000, {0x80, 0, 0, 0, 0, 0x03, 0x70, last}}; }
constexpr CLSID kCore = TestPlugin(0x11);      // 10 shapes
constexpr CLSID kSecond = TestPlugin(0x12);    // 3 shapes
constexpr CLSID kDeclining = TestPlugin(0x13);  // declines
// The shape classes a plug-in owns: its digit, then the local index.
constexpr CLSID ShapeClass(char plugin, uint32_t index) {
  return {0x5E1C7A20, static_cast<uint16_t>(plugin), static_cast<uint16_t>(index), {}};
}

std::vector<std::string> g_log;
// The hosts each plug-in was attached to, by plug-in name.
std::vector<std::pair<char, IOrvToolHost*>> g_attached;

// A plug-in named by one character with `kShapes` standard shapes; '2' fails to attach to any
// host but the null one.
template <char kName, uint32_t kShapes, bool kDeclines>
class TestPlugIn final : public kp::ComObject<IOrvPlugIn, IID_IOrvPlugIn> {
 public:
  HRESULT Init(IOrvGlobal* global, int* declined) override {
    g_log.push_back(std::string("init ") + kName + (global ? "" : " without global"));
    *declined = kDeclines;
    return S_OK;
  }
  HRESULT Done(IOrvGlobal*) override {
    g_log.push_back(std::string("done ") + kName);
    return S_OK;
  }
  HRESULT AttachToolHost(IOrvToolHost* host, intptr_t* chain) override {
    if (host) g_attached.emplace_back(kName, host);
    if (kName == '2' && host) return E_ABORT;
    *chain = *chain * 10 + (kName - '0');
    return S_OK;
  }
  uint32_t GetStdShapeCount() override { return kShapes; }
  HRESULT GetStdShapeInfo(uint32_t index, HBITMAP* bitmap, const char** name) override {
    names_[index] = std::string(1, kName) + "." + std::to_string(index);
    if (bitmap) *bitmap = nullptr;
    *name = names_[index].c_str();
    return S_OK;
  }
  HRESULT FindStdShape(uint32_t* index, REFCLSID clsid) override {
    for (uint32_t i = 0; i < kShapes; ++i) {
      if (clsid == ShapeClass(kName, i)) {
        *index = i;
        return S_OK;
      }
    }
    return S_FALSE;
  }
  HRESULT StartStdShapeTool(IOrvToolHost*, uint32_t index, void*, int, void** tool) override {
    *tool = reinterpret_cast<void*>(static_cast<uintptr_t>((kName - '0') * 100 + index));
    return S_OK;
  }
  HRESULT Reserved() override { return E_NOTIMPL; }

 private:
  std::string names_[kShapes ? kShapes : 1];
};

template <typename Object>
IUnknown* Make() {
  auto* object = static_cast<IOrvPlugIn*>(new Object);
  object->AddRef();
  return object;
}

HRESULT ScanFixture(CParserHandler* handler, int filtering) {
  ScanDescriptionFolder((kelvo::test::SourceDir() / "kba/vector/tests/tool_plugins/").string(), handler,
                        filtering != 0, "", {getuid()});
  return S_OK;
}

class ToolPlugins : public ::testing::Test {
 protected:
  void SetUp() override {
    KbaInit();  // the engine runs inside the started support library
    KgiRegisterClass(kCore, &Make<TestPlugIn<'1', 10, false>>);
    KgiRegisterClass(kSecond, &Make<TestPlugIn<'2', 3, false>>);
    KgiRegisterClass(kDeclining, &Make<TestPlugIn<'3', 0, true>>);
    KgiRegisterClass(CLSID_StdToolsPlugIn, &Make<TestPlugIn<'0', 1, false>>);
    ASSERT_EQ(KvdInit(kKvdThreadScreenDC, nullptr, nullptr), S_OK);
    g_log.clear();
  }
  void TearDown() override {
    EXPECT_EQ(KvdDone(0), S_OK);
    for (const CLSID& clsid : {kCore, kSecond, kDeclining, CLSID_StdToolsPlugIn}) KgiRegisterClass(clsid, nullptr);
    KbaDone();
  }
};

std::string ShapeName(uint32_t index) {
  const char* name = nullptr;
  if (KvdCAPGetStdShapeToolInfo(index, nullptr, &name) != S_OK) return "(none)";
  return name;
}

TEST_F(ToolPlugins, NoPluginsOfferNothing) {
  EXPECT_EQ(KvdCAPGetStdShapeToolCount(), 0u);
  EXPECT_EQ(KvdCAPGetStdShapeToolInfo(0, nullptr, nullptr), E_INVALIDARG);
  intptr_t chain = 5;
  EXPECT_EQ(KvdAttachToolPlugins(nullptr, &chain), S_FALSE);
  EXPECT_EQ(chain, 0);
  uint32_t index = 0;
  EXPECT_EQ(KvdCAPGetStdShapeIndex(&index, ShapeClass('1', 0)), S_FALSE);
  EXPECT_EQ(index, static_cast<uint32_t>(-1));
  EXPECT_EQ(KvdCAPGetStdShapeIndex(nullptr, ShapeClass('1', 0)), E_INVALIDARG);
}

TEST_F(ToolPlugins, LoadOrderAndShapeNumbers) {
  ASSERT_EQ(KvdLoadToolPlugins(&ScanFixture), S_OK);  // the core plug-in only
  ASSERT_EQ(KvdLoadToolPluginsOf("KdaToolPlugin", &ScanFixture), S_OK);
  EXPECT_EQ(g_log, (std::vector<std::string>{"init 1", "init 2", "init 3", "init 0"}));
  // The standard tools plug-in stands first; the declining one is not listed.
  EXPECT_EQ(KvdCAPGetStdShapeToolCount(), 14u);
  EXPECT_EQ(ShapeName(0), "0.0");
  EXPECT_EQ(ShapeName(1), "1.0");
  EXPECT_EQ(ShapeName(12), "2.1");  // global 11 of the 10 + 3 plug-ins, behind the first one's shape
  EXPECT_EQ(ShapeName(14), "(none)");
  void* tool = nullptr;
  EXPECT_EQ(KvdCAPStartStdShapeCreateTool(nullptr, 13, nullptr, 0, &tool), S_OK);
  EXPECT_EQ(tool, reinterpret_cast<void*>(202));
  EXPECT_EQ(KvdCAPStartStdShapeCreateTool(nullptr, 14, nullptr, 0, &tool), E_INVALIDARG);
  uint32_t index = 0;
  EXPECT_EQ(KvdCAPGetStdShapeIndex(&index, ShapeClass('2', 1)), S_OK);
  EXPECT_EQ(index, 12u);
  EXPECT_EQ(KvdCAPGetStdShapeIndex(&index, ShapeClass('3', 0)), S_FALSE);

  // Each class is met once: the declined one is not offered again.
  g_log.clear();
  EXPECT_EQ(KvdLoadToolPlugin(kDeclining), S_FALSE);
  EXPECT_EQ(KvdLoadToolPluginsOf("KdaToolPlugin", &ScanFixture), S_OK);
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(KvdLoadToolPlugin(CLSID{1}), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(KvdLoadToolPlugin(CLSID{1}), REGDB_E_CLASSNOTREG);  // a failed creation is not recorded

  intptr_t chain = 0;
  EXPECT_EQ(KvdAttachToolPlugins(nullptr, &chain), S_OK);
  EXPECT_EQ(chain, 12);  // 0, then 1, then 2: each saw the value of the one before
  chain = 7;
  EXPECT_EQ(KvdAttachToolPlugins(reinterpret_cast<IOrvToolHost*>(&chain), &chain), E_ABORT);
  EXPECT_EQ(chain, 7);

  KvdUnloadToolPlugins();
  EXPECT_EQ(g_log, (std::vector<std::string>{"done 0", "done 1", "done 2"}));
  EXPECT_EQ(KvdCAPGetStdShapeToolCount(), 0u);
  KvdForgetToolPlugins();
  EXPECT_EQ(KvdLoadToolPlugin(kDeclining), S_OK);
}

// A new document's tool host is attached to each plug-in in list order; the failure of the last
// one leaves the document whole.
TEST_F(ToolPlugins, ANewDocumentsHostIsAttachedToThePlugins) {
  ASSERT_EQ(KvdLoadToolPluginsOf("KdaToolPlugin", &ScanFixture), S_OK);
  g_attached.clear();
  void* made = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_DocUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvToolHost, &made), S_OK);
  auto* host = static_cast<IOrvToolHost*>(made);
  const std::vector<std::pair<char, IOrvToolHost*>> expected{{'0', host}, {'2', host}};
  EXPECT_EQ(g_attached, expected);
  host->Release();
}

TEST_F(ToolPlugins, NoGlobalObjectNoLoad) {
  EXPECT_EQ(KvdDone(0), S_OK);
  EXPECT_EQ(KvdLoadToolPlugin(kCore), E_UNEXPECTED);
  EXPECT_TRUE(g_log.empty());
  ASSERT_EQ(KvdInit(kKvdThreadScreenDC, nullptr, nullptr), S_OK);
  EXPECT_EQ(KvdLoadToolPlugin(kCore), S_OK);  // the failure above did not record the class
}

}  // namespace
