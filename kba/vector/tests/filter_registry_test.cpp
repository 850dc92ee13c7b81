// SPDX-License-Identifier: GPL-3.0-or-later
// The filter registry through the running engine's global object: the priority order, the
// extension match, the file, data-object and save lookups with their endpoints, the dialog
// texts, the selections and enumerators, and the formats of all filters. Filters of the test
// answer what each case gives them and test real files, streams and data objects.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "kba/drag_drop.h"
#include "kba/orv_filters.h"
#include "kba/orv_global.h"
#include "kba/orv_unknown.h"
#include "kba/runtime.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/stock_objects.h"
#include "platform/com/hresult.h"

namespace {

namespace fs = std::filesystem;

// Raised by the constructor and lowered by the destructor, so it shows whether the registry, an
// enumerator or a case still holds a filter. A plain int is enough because the cases create and
// release their filters on the test's own thread.
int g_alive = 0;  // test filters not yet destroyed

// A filter whose answers the case sets; its plug-in class carries its number.
class TestFilter final : public COrvUnknown<IOrvIEFilterCaps, IID_IOrvIEFilterCaps> {
 public:
  // The name and extension pointers are kept, not copied, so they must outlive the filter; the
  // cases pass string literals. The object takes no reference for its creator: whoever calls new
  // follows it with AddRef and later Release.
  TestFilter(uint32_t number, uint32_t kind, uint32_t flags, const wchar_t* name, const wchar_t* extensions)
      : number_(number), kind_(kind), flags_(flags), name_(name), extensions_(extensions) {
    ++g_alive;
  }
  ~TestFilter() override { --g_alive; }

  uint32_t GetKind() override { return kind_; }
  uint32_t GetFlags() override { return flags_; }
  const wchar_t* GetName() override { return name_; }
  // Ignores the index and may return null, as the HDROP filter of the dialog case does.
  const wchar_t* GetExtensions(uint32_t) override { return extensions_; }
  const wchar_t* GetDescription(uint32_t) override { return description; }
  // Without a test function the answer is S_FALSE, so a filter whose case sets none refuses every
  // endpoint it is asked about.
  HRESULT Test(const tagORVIESOURCE* endpoint) override { return test && test(*endpoint) ? S_OK : S_FALSE; }
  // Filters differ in Data1 alone, the rest of the id being constant. NumberOf reads the number
  // back from there, so a case can compare small numbers instead of whole ids.
  HRESULT GetClassId(GUID* id) override {
    *id = GUID{number_, 0x467C, 0x11D3, {0}};
    return S_OK;
  }
  // A null array asks for the count. With too little room it returns 0 and writes nothing, so a
  // filter with two formats and room for one gives none rather than half. Of each descriptor it
  // sets cfFormat alone.
  uint32_t GetFormats(tagOrvFormatDescriptor* out, uint32_t room) override {
    if (!out) return static_cast<uint32_t>(formats.size());
    if (room < formats.size()) return 0;
    for (size_t i = 0; i < formats.size(); ++i) out[i].format.cfFormat = formats[i];
    return static_cast<uint32_t>(formats.size());
  }
  // Compares the clipboard format number and ignores medium, aspect and index.
  HRESULT IsFormat(const FORMATETC* format) override {
    for (CLIPFORMAT own : formats) {
      if (format->cfFormat == own) return S_OK;
    }
    return S_FALSE;
  }

  // Null until the case sets it; a filter left so adds no description.
  const wchar_t* description = nullptr;
  // The filter stays registered until the engine stops in TearDown, after the test body has ended.
  // A function that captures locals of the body by reference may therefore be called only while
  // the body still runs.
  std::function<bool(const tagORVIESOURCE&)> test;
  std::vector<CLIPFORMAT> formats;

 private:
  uint32_t number_, kind_, flags_;
  const wchar_t* name_;
  const wchar_t* extensions_;
};

uint32_t NumberOf(const GUID& id) { return id.Data1; }

// Takes the whole file without newline translation. A file that cannot be opened reads as an empty
// string.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so its bytes are on disk when the call returns. An existing file is replaced.
void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The first bytes of a stream endpoint, read from where it stands.
std::string Peek(const tagORVIESOURCE& endpoint, uint32_t size) {
  // The string is cut to what the stream delivered: asking for 100 bytes of a 13-byte document
  // gives 13. The read moves the stream on, so a second Peek would start further along.
  std::string bytes(size, '\0');
  uint32_t got = 0;
  endpoint.stream->Read(bytes.data(), size, &got);
  bytes.resize(got);
  return bytes;
}

// Every case gets a freshly started engine with an empty registry, its own reference to the global
// object and an empty folder. Filters registered in one case therefore cannot change the ranking
// in the next.
class FilterRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_EQ(KvdInit(0, nullptr, nullptr), S_OK);
    global_ = static_cast<IOrvGlobal*>(KvdGetStockClassObject(CLSID_OrvGlobal, IID_IOrvGlobal, 0));
    ASSERT_NE(global_, nullptr);
    // The process id keeps test processes that run side by side apart. Cases of one process reuse
    // the name one after another, which works because TearDown removes the folder.
    folder_ = fs::temp_directory_path() / ("kelvo-filters-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // The order is the reverse of SetUp: the reference to the global object goes first, then the
    // engine, then the runtime. The count of living filters is read after KvdDone because the
    // registry holds them until then.
    global_->Release();
    EXPECT_EQ(KvdDone(0), S_OK);
    EXPECT_EQ(g_alive, 0);  // the stop let every filter go
    KbaDone();
    fs::remove_all(folder_);
  }

  // Registers a new filter, which the registry then holds alone.
  TestFilter* Add(uint32_t number, uint32_t kind, uint32_t flags, const wchar_t* name = L"TEST",
                  const wchar_t* extensions = L"*.tst") {
    // The reference taken here keeps the filter alive across the registration and is dropped
    // afterwards. The returned pointer is thus borrowed, good while the registry holds the filter.
    // Cases use it to set description, test and formats after registration, so those answers count
    // from the engine's next question on.
    auto* filter = new TestFilter(number, kind, flags, name, extensions);
    filter->AddRef();
    EXPECT_EQ(global_->RegisterFilter(filter, nullptr), S_OK);
    filter->Release();
    return filter;
  }

  // Returns the numbers in the order the registry enumerates them, so comparing the vectors checks
  // ranking and selection at once. A null endpoint selects by code alone.
  std::vector<uint32_t> Selected(uint32_t code, const tagORVIESOURCE* endpoint = nullptr) {
    IOrvEnumFilter* ids = nullptr;
    EXPECT_EQ(global_->EnumFilters(code, endpoint, &ids, nullptr), S_OK);
    std::vector<uint32_t> numbers;
    GUID id{};
    while (ids->Next(1, &id, nullptr) == S_OK) numbers.push_back(NumberOf(id));
    ids->Release();
    return numbers;
  }

  IOrvGlobal* global_ = nullptr;
  fs::path folder_;
};

// Kinds 2, 1, 4 and 8 stand in that order of rank. Filter 1 has kind 2 but is named KVD30, so the
// first five leave the native lookup failing with E_FAIL.
TEST_F(FilterRegistry, FiltersRankByNativeNameAndKind) {
  // The native filter outranks all; then vector kinds, bitmaps, kind 4 and dropped files; among
  // equals the later comes first.
  Add(1, 2, 0, L"KVD30");
  Add(2, 8, 0);
  Add(3, 1, 0);
  Add(4, 4, 0);
  Add(5, 1, 0);
  GUID native{};
  EXPECT_EQ(global_->GetNativeFilterId(&native), E_FAIL);
  Add(6, 2, 0, L"KVD40");
  Add(7, 2, 0, L"kvd40");  // the native name is exact
  // Filter 6 leads by its exact name. Filter 7, with the lower-case name, ranks as an ordinary
  // kind 2 and precedes 1 because it came later; 5 precedes 3 for the same reason among kind 1.
  EXPECT_EQ(Selected(0), (std::vector<uint32_t>{6, 7, 1, 5, 3, 4, 2}));
  EXPECT_EQ(Selected(kSelectNative), (std::vector<uint32_t>{6}));
  ASSERT_EQ(global_->GetNativeFilterId(&native), S_OK);
  EXPECT_EQ(NumberOf(native), 6u);

  EXPECT_EQ(global_->RegisterFilter(nullptr, nullptr), E_INVALIDARG);
  // It carries the native name and is newer than filter 6, so had the registration from the second
  // thread succeeded, the native selection below would change. The thread is joined within its
  // statement, before the reference is released.
  auto* stranger = new TestFilter(9, 2, 0, L"KVD40", L"*.tst");
  stranger->AddRef();
  std::thread([&] { EXPECT_EQ(global_->RegisterFilter(stranger, nullptr), E_UNEXPECTED); }).join();
  stranger->Release();
  EXPECT_EQ(Selected(kSelectNative), (std::vector<uint32_t>{6}));
}

TEST(FilterExtensions, MatchWholeExtensionsOfTheName) {
  // Letter case does not matter, but the extension must match in full: .kv is too short, .kvdx too
  // long and .vd a mere tail of .kvd. Empty and null pattern lists match nothing. The readme row
  // expects a match although its dot stands in the folder name.
  const wchar_t* const kNative = L"*.kvd;*.kvs;*.kvp";
  struct Case {
    const wchar_t* path;
    const wchar_t* patterns;
    bool matches;
  } const cases[] = {
      {L"/p/a.KVD", kNative, true},       {L"/p/a.kvp", kNative, true},   {L"/p/a.kv", kNative, false},
      {L"/p/a.kvdx", kNative, false},     {L"/p/a.vd", kNative, false},   {L"/p/a.kv", L"*.kvd;*.kv", true},
      {L"/p.kvd/readme", kNative, true},  {L"/p/a.png", L"", false},      {L"/p/a.tar.KVS", kNative, true},
      {L"/p/a.kvd", nullptr, false},
  };
  for (const Case& c : cases) EXPECT_EQ(KvdMatchExtension(c.path, c.patterns), c.matches) << fs::path(c.path);
}

TEST_F(FilterRegistry, FileFiltersTestStreamsThenPaths) {
  const fs::path document = folder_ / "page.tst";
  Write(document, "PACKAGE-BYTES");
  // A stream filter that refuses, one that refuses the stream but takes the path, and one that
  // takes the stream; all test where the stream starts.
  std::vector<std::string> seen;
  // Builds a test that notes the first seven bytes of each stream it is shown and then gives the
  // fixed answer. Endpoints of another kind are refused without being noted, so seen counts stream
  // tests alone.
  auto stream_test = [&seen](bool accept) {
    return [&seen, accept](const tagORVIESOURCE& endpoint) {
      if (endpoint.kind != kEndpointStream) return false;
      seen.push_back(Peek(endpoint, 7));
      return accept;
    };
  };
  TestFilter* by_path = Add(2, 2, kFilterOpensFiles | kFilterTakesStreams | kFilterTestsPathAfterStream);
  // A path is accepted when it is the document. Any other endpoint goes through the refusing
  // stream test, so this filter's look at the stream is recorded too.
  by_path->test = [&](const tagORVIESOURCE& endpoint) {
    return endpoint.kind == kEndpointPath ? fs::path(endpoint.path) == document : stream_test(false)(endpoint);
  };
  TestFilter* refuses = Add(1, 2, kFilterOpensFiles | kFilterTakesStreams);  // newer: tested first
  refuses->test = stream_test(false);
  TestFilter* by_stream = Add(3, 1, kFilterOpensFiles | kFilterImportsFiles | kFilterTakesStreams);
  by_stream->test = stream_test(true);

  GUID id{};
  tagORVIESOURCE endpoint;
  ASSERT_EQ(KvdFindFileFilter(document.wstring().c_str(), &id, &endpoint, kFilterOpensFiles), S_OK);
  EXPECT_EQ(NumberOf(id), 2u);
  ASSERT_EQ(endpoint.kind, kEndpointPath);
  EXPECT_EQ(fs::path(endpoint.path), document);
  KvdFreeEndpoint(&endpoint);
  // Filter 1 looked at the stream and refused, then filter 2 did the same before it took the path.
  // Both read PACKAGE although each read moves the stream, so each test began at the start. Filter
  // 3 ranks last and was not reached, or there would be a third entry.
  EXPECT_EQ(seen, (std::vector<std::string>{"PACKAGE", "PACKAGE"}));

  // Importing skips the openers; the chosen filter gets its own stream from the start.
  ASSERT_EQ(KvdFindFileFilter(document.wstring().c_str(), &id, &endpoint, kFilterImportsFiles), S_OK);
  EXPECT_EQ(NumberOf(id), 3u);
  ASSERT_EQ(endpoint.kind, kEndpointStream);
  // The filter's own test already consumed seven bytes, yet all 13 are here, so the stream handed
  // out does not continue from where the test stopped.
  EXPECT_EQ(Peek(endpoint, 100), "PACKAGE-BYTES");
  KvdFreeEndpoint(&endpoint);
  EXPECT_EQ(endpoint.kind, kEndpointNone);

  // No extension that matches; a file a stream test cannot open; arguments.
  EXPECT_EQ(KvdFindFileFilter((folder_ / "page.png").wstring().c_str(), &id, &endpoint, kFilterOpensFiles), S_FALSE);
  // The id still held filter 3 from the lookup before, so a miss has to clear it.
  EXPECT_EQ(id, GUID_NULL);
  // The extension matches here, so the lookup gets as far as opening the file and reports E_FAIL,
  // where a name that no filter claims gives S_FALSE. The endpoint argument may be null.
  EXPECT_EQ(KvdFindFileFilter((folder_ / "gone.tst").wstring().c_str(), &id, nullptr, kFilterOpensFiles), E_FAIL);
  EXPECT_EQ(KvdFindFileFilter(nullptr, &id, nullptr, kFilterOpensFiles), E_INVALIDARG);
  EXPECT_EQ(KvdFindFileFilter(document.wstring().c_str(), nullptr, nullptr, kFilterOpensFiles), E_INVALIDARG);
}

TEST_F(FilterRegistry, DataObjectsGoToTheFirstFilterThatReadsThem) {
  // The data object is given kOffered alone. Filter 1 asks for kOther and so refuses, while the
  // others ask for kOffered.
  constexpr UINT kOffered = 0xC123, kOther = 0xC124;
  IDataObject* data = nullptr;
  ASSERT_EQ(Kda::CreateDataObject(&data), S_OK);
  ASSERT_EQ(Kda::DataObj_SetDWORD(data, kOffered, 1), S_OK);
  auto offers = [](UINT format) {
    return [format](const tagORVIESOURCE& endpoint) {
      return endpoint.kind == kEndpointDataObject && Kda::DataObj_QueryGet(endpoint.data_object, format, TYMED_HGLOBAL);
    };
  };
  Add(1, 2, kFilterReadsDataObjects)->test = offers(kOther);
  TestFilter* reader = Add(2, 1, kFilterReadsDataObjects);
  reader->test = offers(kOffered);
  // Filter 2 accepts the object but lists a format other than the offered one. It wins the lookup
  // without a format and loses the one that asks for kOffered, which goes on to filter 4.
  reader->formats = {kOther};
  Add(3, 8, 0)->test = offers(kOffered);  // accepts, but reads no data objects
  TestFilter* dropped = Add(4, 8, kFilterReadsDataObjects);
  dropped->test = offers(kOffered);
  dropped->formats = {kOffered};

  GUID id{};
  tagORVIESOURCE endpoint;
  ASSERT_EQ(KvdFindDataObjectFilter(data, &id, &endpoint, nullptr), S_OK);
  EXPECT_EQ(NumberOf(id), 2u);
  ASSERT_EQ(endpoint.kind, kEndpointDataObject);
  EXPECT_EQ(endpoint.data_object, data);
  // Release returns the remaining count, so the pair reads it without changing it: one reference
  // for the case and one for the endpoint.
  data->AddRef();
  EXPECT_EQ(data->Release(), 2u);  // the endpoint holds a reference of its own
  KvdFreeEndpoint(&endpoint);
  // A format asked for: the first filter that accepts and reads it.
  FORMATETC format{static_cast<CLIPFORMAT>(kOffered), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  ASSERT_EQ(KvdFindDataObjectFilter(data, &id, nullptr, &format), S_OK);
  EXPECT_EQ(NumberOf(id), 4u);
  // No filter lists this number, so filters 2 and 4 accept the object and still neither is chosen.
  format.cfFormat = 0xC125;
  EXPECT_EQ(KvdFindDataObjectFilter(data, &id, nullptr, &format), S_FALSE);
  EXPECT_EQ(KvdFindDataObjectFilter(nullptr, &id, nullptr, nullptr), E_INVALIDARG);
  // A count of 1 shows that the freed endpoint and the lookups without an endpoint left no
  // reference behind.
  data->AddRef();
  EXPECT_EQ(data->Release(), 1u);
  data->Release();
}

TEST_F(FilterRegistry, SavesReplaceTheTargetOnlyWhenCommitted) {
  Add(1, 2, kFilterSavesFiles | kFilterTakesStreams, L"KVD40", L"*.kvd;*.kvs");
  Add(2, 1, kFilterSavesFiles, L"BMP", L"*.bmp");
  // Matches *.kvd as filter 1 does but lacks the saving flag, so a save must pass it over.
  Add(3, 2, kFilterOpensFiles, L"KVD30", L"*.kvd");
  const fs::path target = folder_ / "album.kvd";
  Write(target, "EARLIER DOCUMENT");

  GUID id{};
  tagORVIESOURCE endpoint;
  ASSERT_EQ(KvdFindSaveFilter(target.wstring().c_str(), &id, &endpoint), S_OK);
  EXPECT_EQ(NumberOf(id), 1u);
  ASSERT_EQ(endpoint.kind, kEndpointStream);
  EXPECT_EQ(Read(target), "EARLIER DOCUMENT");  // not cut short as the save begins
  // These bytes must not reach the target: the endpoint is freed without a commit, which discards
  // them.
  ASSERT_EQ(endpoint.stream->Write("HALF", 4, nullptr), S_OK);
  KvdFreeEndpoint(&endpoint);  // a save that failed
  EXPECT_EQ(Read(target), "EARLIER DOCUMENT");
  // The folder starts empty, so the single entry is album.kvd itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);  // nothing left over

  ASSERT_EQ(KvdFindSaveFilter(target.wstring().c_str(), &id, &endpoint), S_OK);
  ASSERT_EQ(endpoint.stream->Write("NEW DOCUMENT", 12, nullptr), S_OK);
  // The commit has to come before the endpoint is freed, since freeing an uncommitted stream
  // leaves the earlier document in place.
  ASSERT_EQ(KvdCommitFileStream(endpoint.stream), S_OK);
  KvdFreeEndpoint(&endpoint);
  EXPECT_EQ(Read(target), "NEW DOCUMENT");

  // A filter without streams is handed the path; no saver for the extension; a folder that is
  // not there.
  ASSERT_EQ(KvdFindSaveFilter((folder_ / "p.BMP").wstring().c_str(), &id, &endpoint), S_OK);
  EXPECT_EQ(NumberOf(id), 2u);
  ASSERT_EQ(endpoint.kind, kEndpointPath);
  EXPECT_EQ(fs::path(endpoint.path), folder_ / "p.BMP");
  KvdFreeEndpoint(&endpoint);
  // No filter that saves lists .kwg, so the answer is S_FALSE. In the next line filter 1 matches
  // but its stream cannot be made in a missing folder, which is E_FAIL and leaves the endpoint
  // empty.
  EXPECT_EQ(KvdFindSaveFilter((folder_ / "p.kwg").wstring().c_str(), &id, &endpoint), S_FALSE);
  EXPECT_EQ(KvdFindSaveFilter((folder_ / "none" / "p.kvd").wstring().c_str(), &id, &endpoint), E_FAIL);
  EXPECT_EQ(endpoint.kind, kEndpointNone);
}

TEST_F(FilterRegistry, DialogTextsJoinTheSelectedFilters) {
  Add(1, 2, kFilterOpensFiles | kFilterSavesFiles, L"KVD40", L"*.a")->description = L"Pages|*.a";
  Add(2, 1, kFilterOpensFiles, L"BMP", L"*.b")->description = L"Pictures|*.b";
  Add(3, 8, kFilterReadsDataObjects, L"HDROP", nullptr);
  // The kinds are a bit mask, so 3 takes kinds 1 and 2, and flags of 0 demand nothing. Every entry
  // ends with its separator, the last one too. The row for kind 8 finds filter 3, whose texts are
  // both null, and so expects empty strings.
  struct Case {
    uint32_t kinds, flags;
    const wchar_t* extensions;
    const wchar_t* descriptions;
  } const cases[] = {
      {3, kFilterOpensFiles, L"*.a;*.b;", L"Pages|*.a|Pictures|*.b|"},
      {1, 0, L"*.b;", L"Pictures|*.b|"},
      {2, kFilterOpensFiles | kFilterSavesFiles, L"*.a;", L"Pages|*.a|"},
      {8, 0, L"", L""},
  };
  for (const Case& c : cases) {
    for (bool descriptions : {false, true}) {
      const std::wstring expected = descriptions ? c.descriptions : c.extensions;
      // Both calls share one protocol for buffer and size, so this picks one of them and the
      // checks below run for each.
      auto texts = [&](wchar_t* buffer, uint32_t* size) {
        return descriptions ? global_->GetFilterDescriptions(0, c.kinds, c.flags, buffer, size)
                            : global_->GetFilterExtensions(0, c.kinds, c.flags, buffer, size);
      };
      uint32_t size = 0;
      // A null buffer asks for the size, which includes the closing zero: *.a;*.b; has 8
      // characters and needs 9. The answer is S_FALSE, as nothing was copied.
      EXPECT_EQ(texts(nullptr, &size), S_FALSE);
      EXPECT_EQ(size, expected.size() + 1);
      // Filled with a visible character so that the closing zero must come from the call.
      std::wstring buffer(size, L'#');
      EXPECT_EQ(texts(buffer.data(), &size), expected.empty() ? S_FALSE : S_OK);
      EXPECT_EQ(std::wstring(buffer.c_str()), expected);
      // An empty text needs a size of 1, and one less would be no room at all; that case is
      // checked after the loops.
      if (!expected.empty()) {
        uint32_t short_size = size - 1;
        EXPECT_EQ(texts(buffer.data(), &short_size), E_INVALIDARG);
      }
    }
  }
  wchar_t one = L'#';
  uint32_t none = 0;
  EXPECT_EQ(global_->GetFilterExtensions(0, 3, 0, &one, &none), E_INVALIDARG);
  EXPECT_EQ(one, L'#');  // a buffer of no room is not written
  EXPECT_EQ(global_->GetFilterExtensions(0, 3, 0, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(FilterRegistry, SelectionCodesAndEndpointTests) {
  Add(1, 2, kFilterImportsFiles | kFilterOpensFiles | kFilterReadsDataObjects | kFilterSavesFiles |
                kFilterReadsFiles | kFilterWritesDataObjects, L"KVD40");
  Add(2, 1, kFilterOpensFiles | kFilterReadsDataObjects | kFilterReadsFiles);
  Add(3, 2, kFilterImportsFiles | kFilterOpensFiles | kFilterReadsFiles);
  // The one filter here with a test function; the others refuse any endpoint.
  Add(4, 8, kFilterReadsDataObjects)->test = [](const tagORVIESOURCE& endpoint) {
    return endpoint.kind == kEndpointDataObject;
  };
  // The expected order is the rank: the native filter 1, then 3 of kind 2, 2 of kind 1 and 4 of
  // kind 8. Code 0 and the unknown code 99 both select all.
  const std::pair<uint32_t, std::vector<uint32_t>> cases[] = {
      {kSelectOpeners, {1, 3, 2}},   {kSelectFileReaders, {1, 3, 2}},       {kSelectDataObjectReaders, {1, 2, 4}},
      {kSelectDataObjectWriters, {1}}, {kSelectImporters, {1, 3}},        {kSelectSavers, {1}},
      {kSelectNative, {1}},          {0, {1, 3, 2, 4}},                     {99, {1, 3, 2, 4}},
  };
  for (const auto& [code, numbers] : cases) EXPECT_EQ(Selected(code), numbers) << code;
  IDataObject* data = nullptr;
  ASSERT_EQ(Kda::CreateDataObject(&data), S_OK);
  tagORVIESOURCE endpoint;
  // Filled in by hand without a further reference, so the case releases its own and does not call
  // KvdFreeEndpoint.
  endpoint.kind = kEndpointDataObject;
  endpoint.data_object = data;
  // By code alone this selection is 1, 2 and 4. The endpoint adds each filter's own test, which
  // drops 1 and 2.
  EXPECT_EQ(Selected(kSelectDataObjectReaders, &endpoint), (std::vector<uint32_t>{4}));
  data->Release();
}

TEST_F(FilterRegistry, EnumeratorsStepSkipCloneAndHoldTheirFilters) {
  Add(1, 2, 0);
  Add(2, 2, 0);
  Add(3, 2, 0);
  IOrvEnumFilter* ids = nullptr;
  IOrvEnumFilterCaps* filters = nullptr;
  ASSERT_EQ(global_->EnumFilters(0, nullptr, &ids, &filters), S_OK);
  GUID got[5] = {};
  // Starts at a value no call here should return, so a count that was not written would show.
  uint32_t fetched = 9;
  // The count may be left out when one item is asked for, not for two. The refused call takes
  // nothing, since the next one still delivers all three.
  EXPECT_EQ(ids->Next(2, got, nullptr), E_POINTER);
  EXPECT_EQ(ids->Next(5, got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 3u);
  EXPECT_EQ(NumberOf(got[0]) * 100 + NumberOf(got[1]) * 10 + NumberOf(got[2]), 321u);
  EXPECT_EQ(ids->Next(1, got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  ASSERT_EQ(ids->Reset(), S_OK);
  // Had this moved to the end, the Skip(1) below would fail. Instead that one passes filter 3, and
  // the clone is made standing before filter 2.
  EXPECT_EQ(ids->Skip(4), S_FALSE);  // past the end: stays
  EXPECT_EQ(ids->Skip(1), S_OK);
  IOrvEnumFilter* clone = nullptr;
  ASSERT_EQ(ids->Clone(&clone), S_OK);
  EXPECT_EQ(ids->Skip(2), S_OK);  // exactly what was left
  EXPECT_EQ(ids->Next(1, got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  ASSERT_EQ(clone->Next(1, got, nullptr), S_OK);  // the clone stood where it was made
  EXPECT_EQ(NumberOf(got[0]), 2u);
  clone->Release();
  ids->Release();

  // The capability enumerator and its clone keep the filters alive after the engine lets them go.
  IOrvIEFilterCaps* handed[2] = {};
  // Hands out filters 3 and 2, each with a reference the case must release. The clone made next
  // therefore stands before filter 1.
  ASSERT_EQ(filters->Next(2, handed, &fetched), S_OK);
  IOrvEnumFilterCaps* caps_clone = nullptr;
  ASSERT_EQ(filters->Clone(&caps_clone), S_OK);
  filters->Release();
  global_->Release();
  ASSERT_EQ(KvdDone(0), S_OK);
  // The registry is gone, yet all three live: the case holds two, and the clone still has to
  // deliver filter 1.
  EXPECT_EQ(g_alive, 3);
  EXPECT_EQ(handed[1]->GetFlags(), 0u);
  handed[0]->Release();
  handed[1]->Release();
  IOrvIEFilterCaps* last = nullptr;
  ASSERT_EQ(caps_clone->Next(1, &last, nullptr), S_OK);
  GUID id{};
  last->GetClassId(&id);
  EXPECT_EQ(NumberOf(id), 1u);
  // The clone is released after the last filter; with both gone nothing holds a filter, and the
  // count falls to 0.
  last->Release();
  caps_clone->Release();
  EXPECT_EQ(g_alive, 0);
  // The fixture's stop finds a started engine again.
  ASSERT_EQ(KvdInit(0, nullptr, nullptr), S_OK);
  global_ = static_cast<IOrvGlobal*>(KvdGetStockClassObject(CLSID_OrvGlobal, IID_IOrvGlobal, 0));
}

TEST_F(FilterRegistry, FormatArrayGathersTheFiltersInOrder) {
  Add(1, 1, 0)->formats = {101};
  Add(2, 2, 0)->formats = {201, 202};
  Add(3, 8, 0)->formats = {301};
  // A null array asks for the total over all filters: 1 + 2 + 1 = 4.
  EXPECT_EQ(ieGetImportDataObjectFormatArray(nullptr, 0), 4u);
  // The rank puts filter 2 first, then 1, then 3. With room for 1, filter 2 needs two places and
  // gives none, but the walk goes on and filter 1 still fits.
  struct Case {
    uint32_t room;
    std::vector<CLIPFORMAT> formats;
  } const cases[] = {
      {4, {201, 202, 101, 301}},
      {3, {201, 202, 101}},
      {2, {201, 202}},  // the first fills the room
      {1, {101}},       // the first did not fit
  };
  for (const Case& c : cases) {
    // Holds exactly the room that is announced, so a write past it would leave the vector.
    std::vector<tagOrvFormatDescriptor> formats(c.room);
    const uint32_t count = ieGetImportDataObjectFormatArray(formats.data(), c.room);
    std::vector<CLIPFORMAT> got;
    for (uint32_t i = 0; i < count; ++i) got.push_back(formats[i].format.cfFormat);
    EXPECT_EQ(got, c.formats) << c.room;
  }
}

}  // namespace
