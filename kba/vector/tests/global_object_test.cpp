// SPDX-License-Identifier: GPL-3.0-or-later
// The global object: per-thread listeners and their event codes, removal inside a delivery,
// nested registrations, the engine's start registering its thread, and document creation and
// loading through a document class registered by the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kba/orv_document.h"
#include "kba/orv_global.h"
#include "kba/orv_unknown.h"
#include "kba/vector/tests/document_double.h"
#include "kba/runtime.h"
#include "kba/runtime/builtin_objects.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/style_create.h"
#include "kba/styles.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/stock_objects.h"
#include "platform/com/com.h"
#include "platform/com/hresult.h"

namespace {

// Exercises the global object through its interface, with a callback that records the codes it
// hears and can remove itself or fire again in the middle of a delivery. The fixture makes a fresh
// object for each test between KbaInit and KbaDone, and the creation reference is dropped once the
// interface is held, so a single Release ends the fixture's use. Listeners can be added only after
// the thread has entered, by EnterThread or through KvdInit. The document test swaps in its own
// document class, whose objects report into a global record that can still be read after they are
// destroyed.
IOrvGlobal* NewGlobal() {
  IUnknown* object = KbaCreateBuiltInObject(CLSID_OrvGlobal);
  void* global = nullptr;
  if (object) object->QueryInterface(IID_IOrvGlobal, &global);
  if (object) object->Release();
  return static_cast<IOrvGlobal*>(global);
}

// The context pointer handed over at registration, so it must outlive the deliveries. The two
// flags each trigger one action; both need global, and removal also needs own_node, the handle
// that AddListener fills in.
struct Heard {
  std::vector<uint32_t> codes;
  IOrvGlobal* global = nullptr;
  void* own_node = nullptr;
  bool remove_self = false;
  bool fire_inside = false;
};

void Listen(void* context, IUnknown*, uint32_t code, void*) {
  auto* heard = static_cast<Heard*>(context);
  heard->codes.push_back(code);
  if (heard->remove_self) {
    // Cleared before the call, as is the flag below, so that a nested delivery reaching this
    // listener could not repeat the action; for firing, that would recurse without end.
    heard->remove_self = false;
    EXPECT_EQ(heard->global->RemoveListener(heard->own_node), S_OK);
  }
  if (heard->fire_inside) {
    heard->fire_inside = false;
    heard->global->FireEvent(nullptr, 411, nullptr);
  }
}

class GlobalObject : public ::testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    global_ = NewGlobal();
    ASSERT_NE(global_, nullptr);
  }
  // The object goes before KbaDone, the reverse of the order in SetUp.
  void TearDown() override {
    global_->Release();
    KbaDone();
  }
  IOrvGlobal* global_ = nullptr;
};

TEST_F(GlobalObject, ListenersHearTheirCodesOnTheirThread) {
  Heard plain, twelve;
  // No EnterThread yet: adding a listener is an error, while firing merely reports S_FALSE.
  EXPECT_EQ(global_->AddListener(Listen, &plain, nullptr), E_UNEXPECTED);
  EXPECT_EQ(global_->FireEvent(nullptr, 410, nullptr), S_FALSE);
  ASSERT_EQ(global_->EnterThread(), S_OK);
  EXPECT_EQ(global_->AddListenerEx(nullptr, &plain, 0, nullptr), E_INVALIDARG);
  ASSERT_EQ(global_->AddListener(Listen, &plain, nullptr), S_OK);
  ASSERT_EQ(global_->AddListenerEx(Listen, &twelve, kListenerWantsEvent12, nullptr), S_OK);
  // Of these seven codes 410, 443 and 599 reach both listeners, 12 reaches only the one that asked
  // for it, and 300, 399 and 600 reach neither. FireEvent returns S_OK all the same, so its result
  // does not tell whether anyone heard.
  for (uint32_t code : {12u, 410u, 443u, 300u, 399u, 599u, 600u}) EXPECT_EQ(global_->FireEvent(nullptr, code, nullptr), S_OK);
  EXPECT_EQ(plain.codes, (std::vector<uint32_t>{410, 443, 599}));
  EXPECT_EQ(twelve.codes, (std::vector<uint32_t>{12, 410, 443, 599}));

  // Another thread hears only its own events, and those of none when unregistered.
  Heard other;
  // Joined at once, so what the thread recorded can be read below without a lock.
  std::thread([&] {
    EXPECT_EQ(global_->FireEvent(nullptr, 410, nullptr), S_FALSE);
    ASSERT_EQ(global_->EnterThread(), S_OK);
    global_->AddListener(Listen, &other, nullptr);
    global_->FireEvent(nullptr, 420, nullptr);
    EXPECT_EQ(global_->LeaveThread(), S_OK);
  }).join();
  EXPECT_EQ(other.codes, (std::vector<uint32_t>{420}));
  EXPECT_EQ(plain.codes.size(), 3u);
  EXPECT_EQ(global_->LeaveThread(), S_OK);
  // Entries are counted per thread, and one leave too many is reported as an error.
  EXPECT_EQ(global_->LeaveThread(), E_UNEXPECTED);
}

TEST_F(GlobalObject, RemovalInsideADeliveryWaitsForTheOutermost) {
  ASSERT_EQ(global_->EnterThread(), S_OK);
  Heard self, witness;
  global_->AddListener(Listen, &witness, nullptr);
  ASSERT_EQ(global_->AddListener(Listen, &self, &self.own_node), S_OK);
  self.global = global_;
  self.remove_self = true;
  self.fire_inside = true;  // after removing itself, it fires a nested event
  global_->FireEvent(nullptr, 410, nullptr);
  EXPECT_EQ(self.codes, (std::vector<uint32_t>{410}));
  // The witness was added first but is served last. Event 410 reaches self, which removes itself
  // and fires 411; that nested event skips self and reaches the witness, and only then does the
  // outer delivery go on to hand it 410.
  EXPECT_EQ(witness.codes, (std::vector<uint32_t>{411, 410}));
  global_->FireEvent(nullptr, 412, nullptr);
  EXPECT_EQ(self.codes.size(), 1u);
  EXPECT_EQ(global_->RemoveListener(self.own_node), E_INVALIDARG);  // gone: no list holds it
  EXPECT_EQ(global_->RemoveListener(nullptr), E_INVALIDARG);
  EXPECT_EQ(global_->LeaveThread(), S_OK);
}

// The listener survives the first leave and hears 401; the second leave ends the registration, so
// the same event then gives S_FALSE and the count stays at 1.
TEST_F(GlobalObject, TwoEntriesNeedTwoLeaves) {
  ASSERT_EQ(global_->EnterThread(), S_OK);
  ASSERT_EQ(global_->EnterThread(), S_OK);
  Heard heard;
  global_->AddListener(Listen, &heard, nullptr);
  EXPECT_EQ(global_->LeaveThread(), S_OK);
  global_->FireEvent(nullptr, 401, nullptr);
  EXPECT_EQ(heard.codes.size(), 1u);
  EXPECT_EQ(global_->LeaveThread(), S_OK);
  EXPECT_EQ(global_->FireEvent(nullptr, 401, nullptr), S_FALSE);
  EXPECT_EQ(heard.codes.size(), 1u);
  EXPECT_EQ(global_->ReservedOperation(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(global_->LoadToolPlugins("KdaToolPlugin"), S_OK);
}

TEST_F(GlobalObject, TheEngineStartRegistersItsThread) {
  ASSERT_EQ(KvdInit(kKvdThreadScreenDC, nullptr, nullptr), S_OK);
  auto* stock = static_cast<IOrvGlobal*>(KvdGetStockClassObject(CLSID_OrvGlobal, IID_IOrvGlobal, 0));
  ASSERT_NE(stock, nullptr);
  void* made = nullptr;  // the program's test creation reaches the same object
  ASSERT_EQ(KgiCreateInstance(CLSID_OrvGlobalTest, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvGlobal, &made), S_OK);
  // Equal pointers show one shared object. Each call gave its own reference, so releasing this one
  // leaves stock usable.
  EXPECT_EQ(made, stock);
  static_cast<IOrvGlobal*>(made)->Release();
  Heard heard;
  // Succeeds without an EnterThread in the test, because KvdInit has already registered this
  // thread.
  EXPECT_EQ(stock->AddListener(Listen, &heard, nullptr), S_OK);
  stock->FireEvent(nullptr, 450, nullptr);
  EXPECT_EQ(heard.codes, (std::vector<uint32_t>{450}));
  stock->Release();
  EXPECT_EQ(KvdDone(0), S_OK);
  EXPECT_EQ(KvdGetStockClassObject(CLSID_OrvGlobal, IID_IOrvGlobal, 0), nullptr);
}

// A document of the test: it notes how it was initialised and keeps a real style manager.
struct Notes {
  // Holds the arguments of the latest Create only, as each call overwrites them; events, in
  // contrast, accumulate.
  std::vector<intptr_t> initialised;
  int alive = 0;
  std::vector<uint32_t> events;
  std::wstring folder;
};
// Global because the factory function takes no arguments, and because a failed load leaves the
// test no document to ask.
Notes g_notes;

class TestDocument final : public kelvo::test::DocumentDouble {
 public:
  TestDocument() {
    ++g_notes.alive;
    IUnknown* made = KbaCreateBuiltInObject(CLSID_OrvStyleManager);
    void* manager = nullptr;
    made->QueryInterface(IID_IOrvStyleManager, &manager);
    made->Release();
    manager_ = static_cast<IOrvStyleManager*>(manager);
  }
  // The folder is read here, the last moment the manager is held, so the test can check it even
  // for a document it never received.
  ~TestDocument() override {
    wchar_t folder[300] = {};
    manager_->GetBaseFolder(folder, 300);
    g_notes.folder = folder;
    manager_->Release();
    --g_notes.alive;
  }
  HRESULT Create(int32_t a, int32_t b, int32_t c, const GUID* d, const SIZE* e) override {
    // The pointers are stored as numbers and never followed, which lets the test pass small
    // markers such as 7 and 8.
    g_notes.initialised = {a, b, c, reinterpret_cast<intptr_t>(d), reinterpret_cast<intptr_t>(e)};
    return S_OK;
  }
  HRESULT GetStyleManager(IOrvStyleManager** manager) override {
    // The caller gets a reference of its own; the document keeps the one its destructor releases.
    manager_->AddRef();
    *manager = manager_;
    return S_OK;
  }
  HRESULT OnToolEvent(uint32_t code, const void*) override {
    g_notes.events.push_back(code);
    return S_OK;
  }

 private:
  IOrvStyleManager* manager_ = nullptr;
};

IUnknown* MakeTestDocument() {
  auto* document = new TestDocument;
  // This reference passes to the caller, and giving it up is what brings the alive count back to
  // 0.
  document->AddRef();
  return static_cast<IOrvDocument*>(document);
}

TEST_F(GlobalObject, DocumentsAreMadeByTheDocumentClass) {
  KgiRegisterClass(CLSID_DocUnknown, MakeTestDocument);
  g_notes = Notes{};
  IUnknown* document = nullptr;
  EXPECT_EQ(global_->CreateDocument(nullptr, 0, 0), E_INVALIDARG);
  ASSERT_EQ(global_->CreateDocument(&document, 7, 8), S_OK);
  EXPECT_EQ(g_notes.initialised, (std::vector<intptr_t>{1, 1, 1, 7, 8}));
  // Its events reach it by their codes.
  ASSERT_EQ(global_->EnterThread(), S_OK);
  // Codes 402, 405 and 420 arrive at the document; 406 and 450 are fired in the same way but do
  // not.
  for (uint32_t code : {402u, 405u, 406u, 420u, 450u}) global_->FireEvent(document, code, nullptr);
  EXPECT_EQ(g_notes.events, (std::vector<uint32_t>{402, 405, 420}));
  global_->LeaveThread();
  // The style functions reach the document's style manager through the document.
  uint32_t pen = kNoStyle;
  EXPECT_EQ(styleCreateSimpleSolidPen(&pen, document, 1, 0x123456, 0), S_OK);
  EXPECT_EQ(pen, 25u);
  EXPECT_EQ(styleDelete(document, pen), S_OK);
  EXPECT_EQ(styleDelete(document, pen), E_INVALIDARG);
  document->Release();
  EXPECT_EQ(g_notes.alive, 0);

  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kelvo-global-test";
  std::filesystem::create_directories(folder);
  const std::filesystem::path empty = folder / "empty.kvd", full = folder / "full.kvd";
  std::fclose(std::fopen(empty.c_str(), "wb"));
  FILE* file = std::fopen(full.c_str(), "wb");
  std::fputs("KVD4 not empty", file);
  std::fclose(file);
  // An empty file loads as a new document: Create gets the same three ones as from CreateDocument,
  // followed by the caller's 3 and 4.
  ASSERT_EQ(global_->LoadDocument(nullptr, empty.wstring().c_str(), &document, 3, 4, 0, 0, 0), S_OK);
  EXPECT_EQ(g_notes.initialised, (std::vector<intptr_t>{1, 1, 1, 3, 4}));
  document->Release();
  // A non-null marker, so the null found after the failed load proves that LoadDocument cleared
  // the pointer itself.
  document = reinterpret_cast<IUnknown*>(1);
  // A document of another class has no transport core to read the file through.
  EXPECT_EQ(global_->LoadDocument(nullptr, full.wstring().c_str(), &document, 3, 4, 0, 0, 0), E_NOINTERFACE);
  EXPECT_EQ(document, nullptr);
  // With content in the file, Create gets only zeros, and the caller's 3 and 4 are not passed on.
  EXPECT_EQ(g_notes.initialised, (std::vector<intptr_t>{0, 0, 0, 0, 0}));
  EXPECT_EQ(g_notes.folder, folder.wstring() + L"/");  // the styles' base folder was set
  // The failed load released the document it had made.
  EXPECT_EQ(g_notes.alive, 0);
  std::filesystem::remove_all(folder);
  // Comes last, since until here CLSID_DocUnknown has to produce the test's document.
  KvdRegisterDocumentClasses(true);
}

}  // namespace
