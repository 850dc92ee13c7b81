// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's services: the document list and the active document with their references,
// object identity, the empty-file test on real files, auto-scroll steps and version tests as
// tables, resource texts of any length, and, with the engine started, the language module's
// texts, the clipboard options from the UI manager, and a thread that acts for the main thread
// with its help requests.
#include "kba/engine_services.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "kba/orv_global.h"
#include "kba/orv_unknown.h"
#include "kba/runtime/builtin_objects.h"
#include "kba/runtime/library_frame.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/engine_state.h"
#include "kba/vector/engine/module_objects.h"
#include "kba/vector/engine/resource_strings.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/engine/ui_manager.h"
#include "started_engine.h"
#include "platform/com/hresult.h"
#include "tests/support/test_support.h"

namespace {

DEFINE_GUID(IID_Other, 0x1D0C4E2A, 0x6B1F, 0x4C55, 0x9A, 0x10, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77);
DEFINE_GUID(IID_Nobody, 0x0F0E0D0C, 0x0B0A, 0x0908, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00);
// It adds no methods; its own IUnknown base gives Document a second interface pointer at another
// address, which the identity test relies on.
struct IOther : IUnknown {};

using Base = COrvUnknown<IUnknown, IID_IUnknown>;

// An object with a second interface, whose identity is its first.
class Document final : public Base, public IOther {
 public:
  // The maker's reference is taken here, so a fresh Document counts 1 and the Release in TearDown
  // is the one that ends it.
  Document() { Base::AddRef(); }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    // The IOther pointer differs from the Base pointer. A query for IUnknown falls through to
    // Base, so both interfaces lead to the same identity pointer.
    if (IsEqualIID(iid, IID_Other)) {
      *out = static_cast<IOther*>(this);
      AddRef();
      return S_OK;
    }
    return Base::QueryInterface(iid, out);
  }
  // One override serves both bases, so references taken through either interface go into the same
  // counter.
  ULONG AddRef() override { return Base::AddRef(); }
  ULONG Release() override { return Base::Release(); }
  ULONG Count() const { return references_; }
};

// The fixture owns one reference to each document it makes; the tests give back any others they
// take.
class EngineServices : public testing::Test {
 protected:
  void TearDown() override {
    // Unregistering comes before the releases because the list holds plain pointers: a document
    // released first would leave a dangling entry. Results are ignored, since some tests never
    // register their documents.
    for (Document* d : documents) KvdUnregisterDocument(Id(d));
    // The active document is shared by the whole process and holds a reference, so it is cleared
    // here; otherwise the document would outlive the test and the next test would not start
    // without one.
    KvdSetActiveDocument(nullptr);
    for (Document* d : documents) Id(d)->Release();
  }
  IUnknown* Make() {
    documents.push_back(new Document);
    return Id(documents.back());
  }
  // Document has two IUnknown bases, so a direct conversion would be ambiguous; going through Base
  // picks the identity pointer.
  static IUnknown* Id(Document* d) { return static_cast<Base*>(d); }
  std::vector<Document*> documents;
};

TEST_F(EngineServices, DocumentsRegisterInOrder) {
  // The count leaves out the first registered document. With none registered, 0 - 1 wraps to
  // 0xFFFFFFFF; one gives 0 and three give 2.
  EXPECT_EQ(KvdOpenDocumentCount(), 0xFFFFFFFFu) << "not even the transport document";
  IUnknown* transport = Make();
  IUnknown* a = Make();
  IUnknown* b = Make();
  ASSERT_EQ(KvdRegisterDocument(transport), S_OK);
  EXPECT_EQ(KvdOpenDocumentCount(), 0u);
  ASSERT_EQ(KvdRegisterDocument(a), S_OK);
  ASSERT_EQ(KvdRegisterDocument(b), S_OK);
  EXPECT_EQ(KvdOpenDocumentCount(), 2u);
  EXPECT_EQ(KvdDocGetFirst(), transport);
  EXPECT_EQ(KvdDocGetNext(transport), a);
  EXPECT_EQ(KvdDocGetNext(b), nullptr);
  EXPECT_EQ(documents[1]->Count(), 1u) << "the list holds no reference";

  // Removing the middle entry joins its neighbours: transport, a, b becomes transport, b. A second
  // removal of a is E_FAIL, while a null pointer is E_INVALIDARG.
  EXPECT_EQ(KvdUnregisterDocument(a), S_OK);
  EXPECT_EQ(KvdDocGetNext(transport), b);
  EXPECT_EQ(KvdDocGetNext(a), nullptr) << "no longer registered";
  EXPECT_EQ(KvdUnregisterDocument(a), E_FAIL);
  EXPECT_EQ(KvdUnregisterDocument(nullptr), E_INVALIDARG);
  EXPECT_EQ(KvdRegisterDocument(nullptr), E_INVALIDARG);
  EXPECT_EQ(KvdDocGetNext(nullptr), nullptr);
}

TEST_F(EngineServices, TheActiveDocumentHoldsAReference) {
  IUnknown* a = Make();
  IUnknown* b = Make();
  // The outputs start as a non-null filler, so a null afterwards proves that the call wrote it
  // even though it answered S_FALSE.
  IUnknown* host = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(KvdGetHostUnknown(&host), S_FALSE);
  EXPECT_EQ(host, nullptr);
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(KvdGetActiveDocument2(&other, IID_Other), S_FALSE);
  EXPECT_EQ(other, nullptr);

  ASSERT_EQ(KvdSetActiveDocument(a), S_OK);
  // One reference from Make and one held by the engine for the active document.
  EXPECT_EQ(documents[0]->Count(), 2u);
  ASSERT_EQ(KvdGetHostUnknown(&host), S_OK);
  EXPECT_EQ(host, a);
  // The returned pointer carries its own reference. It is given back here, as is the one from the
  // IID_Other query, or the count of 1 checked further down would not be reached.
  host->Release();
  ASSERT_EQ(KvdGetActiveDocument2(&other, IID_Other), S_OK);
  EXPECT_EQ(other, static_cast<IOther*>(documents[0]));
  static_cast<IOther*>(other)->Release();
  // S_OK only says that there is an active document. A caller must also check the pointer, which
  // is null when the document lacks the interface.
  EXPECT_EQ(KvdGetActiveDocument2(&other, IID_Nobody), S_OK) << "whatever the document answered";
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(KvdGetActiveDocument2(nullptr, IID_Other), E_INVALIDARG);

  // Only the active document can be deactivated: a is active here, so the call for b answers
  // S_FALSE and changes nothing.
  EXPECT_EQ(KvdDeactivateDocument(b), S_FALSE);
  ASSERT_EQ(KvdSetActiveDocument(b), S_OK);
  EXPECT_EQ(documents[0]->Count(), 1u) << "the old one let go";
  EXPECT_EQ(KvdDeactivateDocument(b), S_OK);
  EXPECT_EQ(documents[1]->Count(), 1u);
  EXPECT_EQ(KvdGetHostUnknown(nullptr), E_INVALIDARG);
}

TEST_F(EngineServices, ObjectsCompareByIdentity) {
  IUnknown* a = Make();
  IUnknown* b = Make();
  // a and a_other are different addresses in one object, so comparing the pointers themselves
  // would call them different.
  IOther* a_other = static_cast<IOther*>(documents[0]);
  EXPECT_EQ(KvdCompareCOMObject(nullptr, nullptr), 1);
  EXPECT_EQ(KvdCompareCOMObject(a, nullptr), 0);
  EXPECT_EQ(KvdCompareCOMObject(a, a_other), 1) << "two interfaces of one object";
  EXPECT_EQ(KvdCompareCOMObject(a, b), 0);
  // Whatever references the comparisons took on the document have been given back.
  EXPECT_EQ(documents[0]->Count(), 1u);
}

TEST(EngineServicesFiles, OnlyEmptyDocumentFilesAskForNewDocuments) {
  const std::filesystem::path folder = kelvo::test::MakeTempDir("empty_documents");
  kelvo::test::WriteFileBytes(folder / "new.kvd", "");
  kelvo::test::WriteFileBytes(folder / "NEW.KWG", "");
  kelvo::test::WriteFileBytes(folder / "full.kvd", "x");
  kelvo::test::WriteFileBytes(folder / "empty.txt", "");
  std::filesystem::create_directory(folder / "folder.kvd");
  const struct {
    // A file must have a document extension, in either case, and a length of zero. One byte is
    // enough to fail, and a missing file or a folder with the right extension answers 0 as well.
    const char* name;
    int empty;
  } cases[] = {{"new.kvd", 1}, {"NEW.KWG", 1}, {"full.kvd", 0}, {"empty.txt", 0}, {"missing.kvd", 0}, {"folder.kvd", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(KvdIsEmptyDocumentFile((folder / c.name).wstring().c_str()), c.empty) << c.name;
  }
  EXPECT_EQ(KvdIsEmptyDocumentFile(nullptr), 0);
}

TEST(EngineServicesTables, AutoScrollStepsAndVersionTests) {
  // The scrolling band is 25 wide inside each edge. On the left, x = 25 scrolls and 26 does not;
  // on the right, 400 - 25 = 375 scrolls and 374 does not; at the bottom, 274 lies just short of
  // 275. Points outside the area, such as x = 400 or y = -1, do not scroll.
  const RECT area{0, 0, 400, 300};
  const struct {
    POINT p;
    int result;
    SIZE steps;
  } scrolls[] = {{{25, 150}, 1, {-20, 0}},  {{26, 150}, 0, {7, 7}},    {{375, 150}, 1, {20, 0}},
                 {{374, 150}, 0, {7, 7}},   {{399, 299}, 1, {20, 20}}, {{0, 0}, 1, {-20, -20}},
                 {{400, 150}, 0, {7, 7}},   {{200, -1}, 0, {7, 7}},    {{200, 274}, 0, {7, 7}}};
  for (const auto& c : scrolls) {
    // The 7s show that the steps stay untouched when the result is 0. When it is 1 both are
    // written, so an axis that does not scroll becomes 0.
    SIZE steps{7, 7};
    EXPECT_EQ(KvdDetectAutoScrollingDirect(&area, &c.p, &steps), c.result) << c.p.x << ',' << c.p.y;
    EXPECT_EQ(steps.cx, c.steps.cx) << c.p.x << ',' << c.p.y;
    EXPECT_EQ(steps.cy, c.steps.cy) << c.p.x << ',' << c.p.y;
  }
  // The platform layer stands for the NT family at version 10.0.
  const struct {
    // The row with 9 tells the two tests apart: the platform satisfies it as a minimum but not as
    // an equal.
    uint32_t kind;
    int at_least, equal;
  } versions[] = {{kKvdPlatformNT | 3, 1, 1}, {kKvdPlatformNT | 2, 1, 1}, {kKvdPlatformNT | 1, 1, 1},
                  {kKvdPlatformNT | 9, 1, 0}, {kKvdPlatformWindows | 1, 0, 0}, {kKvdPlatformWin32s, 0, 0}};
  for (const auto& v : versions) {
    EXPECT_EQ(KvdVerifyVersion(v.kind), v.at_least) << std::hex << v.kind;
    EXPECT_EQ(KvdVerifyVersionEqual(v.kind), v.equal) << std::hex << v.kind;
  }
}

// A loader as the platform's: at most size - 1 characters and a zero, the count written.
struct Loader {
  std::wstring text;
  int calls = 0;
  int last_size = 0;
  int operator()(wchar_t* buffer, int size) {
    ++calls;
    last_size = size;
    // A result of size - 1 is ambiguous: the text either just fitted or was cut. The caller
    // therefore has to try again with more room.
    const int n = std::min(static_cast<int>(text.size()), size - 1);
    std::copy(text.begin(), text.begin() + n, buffer);
    buffer[n] = 0;
    return n;
  }
};

TEST(EngineServicesTables, TextsOfAnyLengthLoadWhole) {
  // The call counts fit a buffer growing by 256 characters. Length 254 leaves room to spare in
  // 256; 255 fills it and needs a second call with 512. At the 64th call the room is 16384: 16382
  // is accepted, but 16383 fills it and the load gives up with null. An empty text also gives
  // null.
  const struct {
    int length, calls;
    bool whole;
  } cases[] = {{11, 1, true}, {254, 1, true}, {255, 2, true}, {300, 2, true}, {16382, 64, true}, {16383, 64, false}, {0, 1, false}};
  for (const auto& c : cases) {
    Loader loader{std::wstring(static_cast<size_t>(c.length), L'x')};
    // Passed by reference so that the calls are counted in this loader and not in a copy.
    wchar_t* text = KvdLoadGrowing<wchar_t>(std::ref(loader));
    EXPECT_EQ(loader.calls, c.calls) << c.length;
    ASSERT_EQ(text != nullptr, c.whole) << c.length;
    if (text) EXPECT_EQ(std::wcslen(text), static_cast<size_t>(c.length));
    if (c.length == 300) EXPECT_EQ(loader.last_size, 512);
    KvdFreeLoadedStringW(text);
  }
}

TEST_F(StartedEngine, LanguageTextsAndOptions) {
  EXPECT_EQ(KvdGetRedrawQuality(), 6u);
  KvdSetRedrawQuality(3);
  EXPECT_EQ(KvdGetRedrawQuality(), 3u);
  wchar_t* wide = KvdLoadStringW(nullptr, 2310);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::wstring(wide), L"Centimetres");
  KvdFreeLoadedStringW(wide);
  char* narrow = KvdLoadString(nullptr, 2310);
  ASSERT_NE(narrow, nullptr);
  EXPECT_STREQ(narrow, "Centimetres");
  KvdFreeLoadedString(narrow);
  EXPECT_EQ(KvdLoadStringW(nullptr, 64999), nullptr);
  KvdFreeLoadedString(nullptr);

  tagKVDCLIPBOARDOPTIONS options{36, 0, {}};
  ASSERT_EQ(KvdGetClipboardOptions(&options), S_OK);
  const uint32_t defaults[7] = {0, 1, 1, 0, 0, 96, 0};
  // The field was set to 0 above, so the 1 comes from the call.
  EXPECT_EQ(options.from_dialog, 1u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(options.values[i], defaults[i]) << i;
  // The first field must hold the expected structure size: 36 is accepted and 32 is refused.
  tagKVDCLIPBOARDOPTIONS wrong{32, 0, {}};
  EXPECT_EQ(KvdGetClipboardOptions(&wrong), E_INVALIDARG);
  EXPECT_EQ(KvdGetClipboardOptions(nullptr), E_INVALIDARG);
  // With the dialog data in the UI manager its items give the values: without controls, 0.
  IOrvUIManager* manager = KvdGetGlobalUIManager(1);
  ASSERT_NE(manager, nullptr);
  uint32_t states[50] = {};
  uint32_t group = 0;
  ASSERT_EQ(manager->RegisterGroup(&GUID_UIDialogData, 50, states, 1, &group), S_OK);
  ASSERT_EQ(KvdGetClipboardOptions(&options), S_OK);
  // Value 5 is the telling one, because its default is 96; most of the others are 0 either way.
  EXPECT_EQ(options.values[5], 0u);
  manager->UnregisterGroup(group);
  manager->Release();

  // The engine's stop lets the active document go.
  auto* document = new Document;
  KvdSetActiveDocument(static_cast<Base*>(document));
  EXPECT_EQ(document->Count(), 2u);
  KvdDone(0);
  EXPECT_EQ(document->Count(), 1u);
  // S_OK and not S_FALSE: the KvdDone above ended the last counted start, so this is a fresh start
  // and the engine runs again as the test found it.
  ASSERT_EQ(KvdInit(0, nullptr, nullptr), S_OK);
  static_cast<Base*>(document)->Release();
}

// What a listener of the global object heard: codes and the help records' words.
struct Heard {
  std::vector<uint32_t> codes;
  std::vector<uint32_t> words;
};

void Listen(void* context, IUnknown* source, uint32_t code, void* data) {
  auto* heard = static_cast<Heard*>(context);
  heard->codes.push_back(code);
  EXPECT_EQ(source, nullptr);
  // The four words are copied out so that the test can compare them after the call; the last two
  // are the arguments given to KvdInvokeAppHelp.
  if (code == 443 && data) {
    const auto* record = static_cast<const uint32_t*>(data);
    heard->words.assign(record, record + 4);
  }
}

// The caller gets a reference to release. The 0 asks only for an object already in the cache, so
// the result can be null and is checked.
IOrvGlobal* StockGlobal() {
  return static_cast<IOrvGlobal*>(KvdGetStockClassObject(CLSID_OrvGlobal, IID_IOrvGlobal, 0));
}

// A thread acting for the main thread is registered with the global object until its revert:
// the help request it makes reaches the listener it added, and after the revert the thread has
// no registration left (adding a listener is refused).
TEST_F(StartedEngine, ABorrowedThreadHearsItsOwnHelpRequests) {
  int token = 0;
  Heard heard;
  // Each starts as the opposite of the expected result, so a step the thread never reached shows
  // as a failure after the join.
  HRESULT added = E_FAIL, help = E_FAIL, after = S_OK;
  std::thread borrower([&] {
    token = KvdImpersonateMainThread();
    IOrvGlobal* global = StockGlobal();
    ASSERT_NE(global, nullptr);
    added = global->AddListener(Listen, &heard, nullptr);
    help = KvdInvokeAppHelp(7, 0x10203);
    KvdRevertImpersonation(token);
    // The pointer to the global object still works after the revert; only the thread's
    // registration is gone, hence E_UNEXPECTED.
    after = global->AddListener(Listen, &heard, nullptr);
    global->Release();
  });
  borrower.join();
  EXPECT_EQ(token, 1);
  EXPECT_EQ(added, S_OK);
  EXPECT_EQ(help, S_OK);
  EXPECT_EQ(heard.codes, (std::vector<uint32_t>{443}));
  EXPECT_EQ(heard.words, (std::vector<uint32_t>{16, 0, 7, 0x10203}));
  EXPECT_EQ(after, E_UNEXPECTED);
  // The same through the object whose life brackets the borrowing.
  std::thread([] {
    IUnknown* borrowing = KbaCreateBuiltInObject(CLSID_CKvdImpersonateInit);
    ASSERT_NE(borrowing, nullptr);
    IOrvGlobal* global = StockGlobal();
    ASSERT_NE(global, nullptr);
    Heard own;
    EXPECT_EQ(global->AddListener(Listen, &own, nullptr), S_OK);
    borrowing->Release();
    EXPECT_EQ(global->AddListener(Listen, &own, nullptr), E_UNEXPECTED) << "the release reverted the borrowing";
    global->Release();
  }).join();
  // The main thread's own listeners do not hear another thread's request.
  Heard main;
  IOrvGlobal* global = StockGlobal();
  ASSERT_NE(global, nullptr);
  ASSERT_EQ(global->AddListener(Listen, &main, nullptr), S_OK);
  // This thread borrows nothing, and its request does not reach the listener of the main thread.
  // The next request, made on the main thread, does.
  std::thread([] { KvdInvokeAppHelp(1, 2); }).join();
  EXPECT_TRUE(main.codes.empty());
  EXPECT_EQ(KvdInvokeAppHelp(3, 4), S_OK);
  EXPECT_EQ(main.words, (std::vector<uint32_t>{16, 0, 3, 4}));
  global->Release();
}

}  // namespace
