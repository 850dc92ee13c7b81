// SPDX-License-Identifier: GPL-3.0-or-later
// The six capability records with the page engine started: their constants and texts, their
// clipboard formats, which files, streams and data objects each accepts, and the order in which
// the capability plug-in hands them to a registrar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kba/builtin_objects.h"
#include "kba/components.h"
#include "kba/engine_services.h"
#include "kba/kim_formats.h"
#include "kba/runtime.h"
#include "platform/com/com.h"
#include "platform/com/storage.h"
#include "platform/ui/clipboard.h"
#include "platform/win/text.h"
#include "tests/support/started_page_engine.h"
#include "tests/support/test_support.h"
#include "vexport/plugins/capability_records.h"
#include "vexport/plugins/package_header.h"

namespace fs = std::filesystem;
using namespace vexport;

namespace {

// A data object that offers some clipboard formats (with any medium) and notes which it was asked about.
class OfferingDataObject final : public IDataObject {
 public:
  explicit OfferingDataObject(std::vector<CLIPFORMAT> offered) : offered_(std::move(offered)) {}
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The tests keep this object on the stack, so the counts are constants and Release never
  // deletes. Nothing may hold a pointer to it past the scope that made it.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetData(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  // Compares the clipboard format alone, so the medium, aspect and index asked for make no
  // difference. The request is noted before the search, so a refused format counts in the list as
  // well.
  HRESULT QueryGetData(FORMATETC* format) override {
    asked.push_back(format->cfFormat);
    for (CLIPFORMAT offered : offered_) {
      if (offered == format->cfFormat) return S_OK;
    }
    return DV_E_FORMATETC;
  }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

  // In the order asked, duplicates included. The data object test bounds its length to prove that
  // a record does not go on to a second format.
  std::vector<CLIPFORMAT> asked;

 private:
  std::vector<CLIPFORMAT> offered_;
};

// A registrar that keeps what it is handed, in order, and refuses everything else.
class RecordingRegistrar final : public IOrvGlobal {
 public:
  // Gives back the references taken in RegisterFilter. Without this the records would outlive the
  // registrar and DllCanUnloadNow would go on answering S_FALSE.
  ~RecordingRegistrar() {
    for (IOrvIEFilterCaps* record : records) record->Release();
  }
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT EnterThread() override { return E_NOTIMPL; }
  HRESULT LeaveThread() override { return E_NOTIMPL; }
  // Takes a reference of its own, because the plug-in keeps none: the registration test finds a
  // count of exactly one on each record afterwards. The vector's order is the order of the calls,
  // which that test compares by name.
  HRESULT RegisterFilter(IOrvIEFilterCaps* filter, void** entry) override {
    // The plug-in registers for good and asks for no entry handle back.
    EXPECT_EQ(entry, nullptr);
    filter->AddRef();
    records.push_back(filter);
    return S_OK;
  }
  HRESULT GetFilterExtensions(uint32_t, uint32_t, uint32_t, wchar_t*, uint32_t*) override { return E_NOTIMPL; }
  HRESULT GetFilterDescriptions(uint32_t, uint32_t, uint32_t, wchar_t*, uint32_t*) override { return E_NOTIMPL; }
  HRESULT ReservedOperation(void*, void*, void*, void*, void*, void*, void*) override { return E_NOTIMPL; }
  HRESULT GetNativeFilterId(GUID*) override { return E_NOTIMPL; }
  HRESULT EnumFilters(uint32_t, const tagORVIESOURCE*, IOrvEnumFilter**, IOrvEnumFilterCaps**) override {
    return E_NOTIMPL;
  }
  HRESULT CreateDocument(IUnknown**, intptr_t, intptr_t) override { return E_NOTIMPL; }
  HRESULT LoadDocument(const GUID*, const wchar_t*, IUnknown**, intptr_t, intptr_t, intptr_t, intptr_t,
                       intptr_t) override {
    return E_NOTIMPL;
  }
  HRESULT AddListener(KvdEventListener, void*, void**) override { return E_NOTIMPL; }
  HRESULT RemoveListener(void*) override { return E_NOTIMPL; }
  HRESULT FireEvent(IUnknown*, uint32_t, void*) override { return E_NOTIMPL; }
  HRESULT TranslateSpecialName(const char*, const char**) override { return E_NOTIMPL; }
  HRESULT LoadToolPlugins(const char*) override { return E_NOTIMPL; }
  HRESULT AddListenerEx(KvdEventListener, void*, uint32_t, void**) override { return E_NOTIMPL; }

  std::vector<IOrvIEFilterCaps*> records;
};

// Returns the one reference that Make takes, so a record in a case table lives until the table
// goes out of scope, which is before TearDown looks for objects still alive.
struct RecordDeleter {
  void operator()(IOrvIEFilterCaps* record) const { record->Release(); }
};
using Record = std::unique_ptr<IOrvIEFilterCaps, RecordDeleter>;

// The explicit AddRef is the reference that the returned pointer owns. The raw pointer must not be
// released by anyone else, or the deleter would release a record that is already gone.
template <typename Caps>
Record Make() {
  IOrvIEFilterCaps* record = new Caps;
  record->AddRef();
  return Record(record);
}

// Copies the loaded text before freeing it, and turns a missing string into an empty one. A caller
// that needs the string to exist must therefore test for empty itself, as the format description
// test does.
std::wstring Text(uint32_t id) {
  wchar_t* text = KvdLoadStringW(nullptr, id);
  std::wstring copy = text ? text : L"";
  KvdFreeLoadedStringW(text);
  return copy;
}

// Makes a null text comparable and printable. Building a std::wstring straight from null is
// undefined, and an empty string would hide the difference between no list and an empty list.
std::wstring Or(const wchar_t* text) { return text ? text : L"(null)"; }

// The 92-byte header of a package as a writer makes it.
std::string PackageHeader() {
  // Six 32-bit fields fill the first 24 bytes and the other 68 stay zero. The size is at byte 0,
  // the version at byte 12 and the units per inch at byte 20, which are the offsets the stream
  // test spoils.
  std::string header(kPackageHeaderSize, '\0');
  const uint32_t fields[] = {kPackageHeaderSize, kPackageMagic, kPackageByteOrder, kPackageVersion, 4,
                             kPackageUnitsPerInch};
  std::memcpy(header.data(), fields, sizeof fields);
  return header;
}

// Each test runs with its own started engine and its own folder. The engine must be started before
// a record is made, and the records must be gone before TearDown.
class CapabilityRecords : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_EQ(engine_.Start(), S_OK);
    dir_ = kelvo::test::MakeTempDir("caps");
  }
  void TearDown() override {
    // The body's locals are already destroyed here, so once the engine has stopped nothing of the
    // module should be alive. A record or stream leaked by a test shows up as S_FALSE on the next
    // line, even if the test itself passed.
    engine_.Stop();
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
  }
  // Writes a file of the folder and answers its path.
  std::wstring File(const char* name, const std::string& bytes) {
    // The bytes go out as a std::string with its length, so zero bytes inside a header survive.
    // Calling it again with the same name replaces the file, which the stream test relies on.
    kelvo::test::WriteFileBytes(dir_ / name, bytes);
    return kp::Utf8ToWide((dir_ / name).string());
  }

  kelvo::test::StartedPageEngine engine_;
  fs::path dir_;
};

TEST_F(CapabilityRecords, DescribeTheirFormats) {
  // A null mask list and a filter text of 0 both mean that the record must answer null, which Or
  // shows as "(null)".
  const struct {
    Record record;
    uint32_t kind;
    uint32_t flags;
    const wchar_t* name;
    const wchar_t* masks;
    uint32_t filter_text;
    CLSID plugin;
  } cases[] = {
      {Make<CWmfIECaps>(), 2, 0x40C, L"WMF/EMF", L"*.wmf;*.emf", 2416, CLSID_CIEWmfPlugin},
      {Make<CKbrIECaps>(), 2, 0x404, L"KBR1X", L"*.kbr", 2419, CLSID_CIEKbrPlugin},
      {Make<CKvd30IECaps>(), 2, 0x405, L"KVD30", L"*.kvd;*.kwg", 2420, CLSID_CIEKvd30Plugin},
      {Make<CKvd40IECaps>(), 2, 0xC0000D0D, L"KVD40", L"*.kvd;*.kvs;*.kvp", 2423, CLSID_CIEKvd40Plugin},
      {Make<CHDropIECaps>(), 8, 0x8, L"HDROP", nullptr, 0, CLSID_CIEHDropPlugin},
      {Make<CBmpIECaps>(), 1, 0x40C, L"BMP", nullptr, 0, CLSID_CIEBmpPlugin},
  };
  for (const auto& c : cases) {
    const std::string name = kp::WideToUtf8(c.name);
    EXPECT_EQ(c.record->GetKind(), c.kind) << name;
    EXPECT_EQ(c.record->GetFlags(), c.flags) << name;
    EXPECT_STREQ(c.record->GetName(), c.name);
    CLSID plugin{};
    EXPECT_EQ(c.record->GetClassId(&plugin), S_OK);
    EXPECT_TRUE(IsEqualCLSID(plugin, c.plugin)) << name;
    // Kind 1 is the BMP row alone, so its null masks and zero text in the table are placeholders
    // that are never compared.
    if (c.kind == 1) continue;  // the bitmap lists come from the bitmap core, below
    EXPECT_EQ(Or(c.record->GetExtensions(0)), Or(c.masks)) << name;
    // The argument chooses the direction, 0 for import and 1 for export, as the bitmap test uses
    // it. These records give the same list for both.
    EXPECT_EQ(Or(c.record->GetExtensions(1)), Or(c.masks)) << name << " has one list";
    const std::wstring filter = c.filter_text ? Text(c.filter_text) : L"(null)";
    // Text answers an empty string for a missing resource. Without this check a missing text could
    // match an equally empty description and the comparison below would prove nothing.
    EXPECT_NE(filter, L"") << name << ": the language module holds its filter text";
    EXPECT_EQ(Or(c.record->GetDescription(0)), filter) << name;
  }
}

// The bitmap record lists the bitmap core's formats, each direction its own.
TEST_F(CapabilityRecords, BitmapListsFollowTheBitmapCore) {
  Record bmp = Make<CBmpIECaps>();
  for (const bool exporting : {false, true}) {
    const int count = exporting ? KIMCountExportFormats() : KIMCountImportFormats();
    // At least two formats are needed: the checks below look for a separator after the first
    // extension, and a list of one has none.
    ASSERT_GT(count, 1);
    KimFormatEnumRecord first{};
    ASSERT_TRUE(exporting ? KIMEnumerateExportFormatsW(0, &first) : KIMEnumerateImportFormatsW(0, &first));
    const std::wstring masks = Or(bmp->GetExtensions(exporting));
    const std::wstring filters = Or(bmp->GetDescription(exporting));
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix: the list must begin with the core's format 0.
    EXPECT_EQ(masks.rfind(std::wstring(L"*") + first.extension + L";", 0), 0u) << kp::WideToUtf8(masks);
    EXPECT_EQ(filters.rfind(std::wstring(first.name) + L"|*" + first.extension + L"|", 0), 0u)
        << kp::WideToUtf8(filters);
    // One star for each format, so every format brings exactly one mask.
    EXPECT_EQ(std::count(masks.begin(), masks.end(), L'*'), count);
    // A filter is a name and a mask for each format, all joined by bars with none at the end.
    // Three formats make six pieces and so five bars.
    EXPECT_EQ(std::count(filters.begin(), filters.end(), L'|'), 2 * count - 1);
    // This compares addresses, not texts: the second call must return the same buffer, so a
    // pointer handed out earlier stays usable after another call.
    EXPECT_EQ(bmp->GetExtensions(exporting), bmp->GetExtensions(exporting)) << "built once";
  }
  EXPECT_NE(Or(bmp->GetExtensions(0)), Or(bmp->GetExtensions(1)));
}

TEST_F(CapabilityRecords, OfferTheirClipboardFormats) {
  // The number of a registered format is given out at run time, so it has to be looked up by name
  // before the table is built. Zero would mean that the registration failed.
  const CLIPFORMAT package = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(kPackageClipboardFormat));
  ASSERT_NE(package, 0);
  struct Offer {
    CLIPFORMAT format;
    DWORD medium;
    uint32_t first_text, second_text;
  };
  // The order inside a row matters, because the descriptors are compared by index. The last two
  // records offer nothing, and their rows check that an empty offer is counted as zero.
  const struct {
    Record record;
    std::vector<Offer> offers;
  } cases[] = {
      {Make<CBmpIECaps>(), {{CF_DIB, TYMED_HGLOBAL, 2411, 2410}}},
      {Make<CWmfIECaps>(), {{14, TYMED_ENHMF, 2413, 2412}, {3, TYMED_MFPICT, 2418, 2417}}},
      {Make<CKvd40IECaps>(), {{package, TYMED_HGLOBAL, 2422, 2421}}},
      {Make<CHDropIECaps>(), {{CF_HDROP, TYMED_HGLOBAL, 2415, 2414}}},
      {Make<CKvd30IECaps>(), {}},
      {Make<CKbrIECaps>(), {}},
  };
  for (const auto& c : cases) {
    const std::string name = kp::WideToUtf8(c.record->GetName());
    const uint32_t count = static_cast<uint32_t>(c.offers.size());
    // With no buffer the answer is the number of descriptors needed.
    EXPECT_EQ(c.record->GetFormats(nullptr, 0), count) << name;
    tagOrvFormatDescriptor formats[3] = {};
    // The guard keeps count - 1 from wrapping to a huge capacity for the records that offer
    // nothing. For WMF/EMF this asks for two descriptors with room for one, and must get zero and
    // not a partial copy.
    if (count > 0) {
      EXPECT_EQ(c.record->GetFormats(formats, count - 1), 0u) << name << ": too little room";
    }
    EXPECT_EQ(formats[0].format.cfFormat, 0) << name << ": nothing copied";
    ASSERT_EQ(c.record->GetFormats(formats, 3), count) << name;
    for (uint32_t i = 0; i < count; ++i) {
      const Offer& offer = c.offers[i];
      // A copy, so the changes made to it below leave the descriptor that came from the record
      // alone.
      FORMATETC format = formats[i].format;
      EXPECT_EQ(format.cfFormat, offer.format) << name << " " << i;
      EXPECT_EQ(format.tymed, offer.medium) << name << " " << i;
      EXPECT_EQ(format.dwAspect, DVASPECT_CONTENT);
      EXPECT_EQ(format.lindex, -1);
      EXPECT_EQ(format.ptd, nullptr);
      EXPECT_EQ(Or(formats[i].texts[0]), Text(offer.first_text)) << name << " " << i;
      EXPECT_EQ(Or(formats[i].texts[1]), Text(offer.second_text)) << name << " " << i;
      EXPECT_EQ(c.record->IsFormat(&format), S_OK) << name << " " << i;
      // Every field counts.
      FORMATETC other_medium = format, other_aspect = format, other_index = format;
      other_medium.tymed = TYMED_ISTREAM;
      other_aspect.dwAspect = DVASPECT_ICON;
      other_index.lindex = 0;
      for (FORMATETC* changed : {&other_medium, &other_aspect, &other_index}) {
        EXPECT_EQ(c.record->IsFormat(changed), S_FALSE) << name << " " << i;
      }
    }
    // The bitmap format is well formed but belongs to BMP alone, so the other five must refuse it.
    FORMATETC dib{CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    if (name != "BMP") {
      EXPECT_EQ(c.record->IsFormat(&dib), S_FALSE) << name;
    }
  }
}

TEST_F(CapabilityRecords, TestTheFilesTheyRead) {
  // A real 4 x 3 bitmap written by an outside program, so the test needs that program installed
  // and stops here if it fails.
  const auto run = kelvo::test::RunProgram("/usr/bin/convert", {"-size", "4x3", "xc:red", (dir_ / "red.bmp").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::wstring bitmap = kp::Utf8ToWide((dir_ / "red.bmp").string());
  // A real zip archive with one entry. Its content is a single letter, so the record that accepts
  // it cannot be relying on a readable document inside.
  const auto zipped = kelvo::test::RunProgram(
      "/usr/bin/python3", {"-c", "import sys, zipfile; zipfile.ZipFile(sys.argv[1], 'w').writestr('content.kvd', 'x')",
                           (dir_ / "package.kvd").string()});
  ASSERT_EQ(zipped.exit_code, 0) << zipped.err;
  const std::wstring zip = kp::Utf8ToWide((dir_ / "package.kvd").string());
  const std::wstring bare = File("bare.kvd", PackageHeader());
  const std::wstring text = File("notes.wmf", "not a metafile at all");
  IStorage* storage = nullptr;
  const std::wstring compound = kp::Utf8ToWide((dir_ / "old.kvd").string());
  // Makes an empty compound file. It is opened for exclusive use, so it must be released before a
  // record can open the same path.
  ASSERT_EQ(StgCreateDocfile(compound.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage), S_OK);
  storage->Release();
  const std::wstring missing = kp::Utf8ToWide((dir_ / "missing.kvd").string());

  // The table shows how deep each test goes. The wmf and kbr columns accept any named path, even a
  // missing file or plain text, while bmp, kvd30 and kvd40 look at the content. A bare package
  // header is refused as a file by kvd40, although the same record takes it from a stream.
  const struct {
    const wchar_t* name;
    const std::wstring& path;
    HRESULT bmp, wmf, kbr, kvd30, kvd40, hdrop;
  } cases[] = {
      {L"bitmap", bitmap, S_OK, S_OK, S_OK, S_FALSE, S_FALSE, S_FALSE},
      {L"zip package", zip, S_FALSE, S_OK, S_OK, S_FALSE, S_OK, S_FALSE},
      {L"bare packet stream", bare, S_FALSE, S_OK, S_OK, S_FALSE, S_FALSE, S_FALSE},
      {L"compound file", compound, S_FALSE, S_OK, S_OK, S_OK, S_FALSE, S_FALSE},
      {L"not a metafile", text, S_FALSE, S_OK, S_OK, S_FALSE, S_FALSE, S_FALSE},
      {L"missing", missing, S_FALSE, S_OK, S_OK, S_FALSE, S_FALSE, S_FALSE},
  };
  // The order must match the HRESULT columns of the table, since the expected results are picked
  // by the same index.
  Record records[] = {Make<CBmpIECaps>(),   Make<CWmfIECaps>(),   Make<CKbrIECaps>(),
                      Make<CKvd30IECaps>(), Make<CKvd40IECaps>(), Make<CHDropIECaps>()};
  for (const auto& c : cases) {
    tagORVIESOURCE source;
    source.kind = kEndpointPath;
    source.path = const_cast<wchar_t*>(c.path.c_str());
    const HRESULT expected[] = {c.bmp, c.wmf, c.kbr, c.kvd30, c.kvd40, c.hdrop};
    for (size_t i = 0; i < std::size(records); ++i) {
      EXPECT_EQ(records[i]->Test(&source), expected[i]) << kp::WideToUtf8(c.name) << " by " << kp::WideToUtf8(records[i]->GetName());
    }
  }
  // No record reads a file without a name, nor an empty source.
  tagORVIESOURCE unnamed;
  unnamed.kind = kEndpointPath;
  tagORVIESOURCE empty;
  for (const Record& record : records) {
    EXPECT_EQ(record->Test(&unnamed), S_FALSE) << kp::WideToUtf8(record->GetName());
    EXPECT_EQ(record->Test(&empty), S_FALSE) << kp::WideToUtf8(record->GetName());
    EXPECT_EQ(record->Test(nullptr), S_FALSE) << kp::WideToUtf8(record->GetName());
  }
}

// A stream is read for a package header where it stands, and left after what was read.
TEST_F(CapabilityRecords, PackageRecordTestsStreamsWhereTheyStand) {
  // Each copy has one byte changed: the low byte of the version, the low byte of the units, and
  // the size, which goes from 92 to 91. The rest of the header stays valid, so the refusal comes
  // from that one field.
  std::string spoiled_version = PackageHeader(), spoiled_units = PackageHeader(), spoiled_size = PackageHeader();
  spoiled_version[12] = 2;
  spoiled_units[20] = 1;
  spoiled_size[0] = 91;
  const struct {
    const char* name;
    std::string bytes;
    HRESULT result;
    int32_t after;
  } cases[] = {
      {"header", "0123456789" + PackageHeader() + "packets", S_OK, 102},
      {"version 0", [] { std::string h = PackageHeader(); h[12] = 0; return "0123456789" + h; }(), S_OK, 102},
      {"later version", "0123456789" + spoiled_version, S_FALSE, 102},
      {"other unit", "0123456789" + spoiled_units, S_FALSE, 102},
      {"other size", "0123456789" + spoiled_size, S_FALSE, 102},
      {"short", "0123456789" + PackageHeader().substr(0, 91), S_FALSE, 101},
      {"zip bytes", "0123456789PK\x03\x04" + std::string(100, '\0'), S_FALSE, 102},
  };
  Record kvd40 = Make<CKvd40IECaps>();
  Record others[] = {Make<CBmpIECaps>(), Make<CWmfIECaps>(), Make<CKbrIECaps>(), Make<CKvd30IECaps>(),
                     Make<CHDropIECaps>()};
  // The position afterwards is 10 plus what was read. A full header ends at 10 + 92 = 102, whether
  // or not it is accepted, and the short one at 10 + 91 = 101, where the file ends. The zip case
  // has more bytes but is still read for 92 only.
  for (const auto& c : cases) {
    IOrvStream* stream = nullptr;
    ASSERT_EQ(KvdOpenFileStream(File("stream.kvd", c.bytes).c_str(), &stream), S_OK) << c.name;
    // The ten digits in front are skipped here. A record that rewound the stream would read them
    // as a header and fail the accepted cases.
    ASSERT_EQ(stream->Seek(10, 0, nullptr), S_OK);
    tagORVIESOURCE source;
    source.kind = kEndpointStream;
    source.stream = stream;
    EXPECT_EQ(kvd40->Test(&source), c.result) << c.name;
    int32_t position = -1;
    EXPECT_EQ(stream->Tell(&position), S_OK);
    EXPECT_EQ(position, c.after) << c.name;
    // Only the package record takes a stream. The others must refuse it, whatever the bytes are.
    for (const Record& record : others) EXPECT_EQ(record->Test(&source), S_FALSE) << c.name;
    stream->Release();
  }
}

TEST_F(CapabilityRecords, TestDataObjectsByTheirFirstFormat) {
  const CLIPFORMAT package = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(kPackageClipboardFormat));
  // An accepted format of 0 marks a record that takes no data object at all.
  const struct {
    const char* name;
    Record record;
    CLIPFORMAT accepted;
  } cases[] = {
      {"BMP", Make<CBmpIECaps>(), CF_DIB},           {"WMF/EMF", Make<CWmfIECaps>(), kClipboardEnhancedMetafile},
      {"KVD40", Make<CKvd40IECaps>(), package},      {"HDROP", Make<CHDropIECaps>(), CF_HDROP},
      {"KVD30", Make<CKvd30IECaps>(), 0},            {"KBR1X", Make<CKbrIECaps>(), 0},
  };
  const CLIPFORMAT everything[] = {CF_DIB, kClipboardEnhancedMetafile, kClipboardMetafilePicture, package, CF_HDROP};
  for (const auto& c : cases) {
    for (const CLIPFORMAT offered : everything) {
      // A fresh object for each pair, so that the list of questions starts empty and the offer
      // holds a single format.
      OfferingDataObject data({offered});
      tagORVIESOURCE source;
      source.kind = kEndpointDataObject;
      source.data_object = &data;
      const HRESULT expected = c.accepted && offered == c.accepted ? S_OK : S_FALSE;
      EXPECT_EQ(c.record->Test(&source), expected) << c.name << " offered " << offered;
      // Only the first format is asked for: a metafile picture alone is not enough.
      EXPECT_LE(data.asked.size(), 1u) << c.name;
    }
  }
}

TEST_F(CapabilityRecords, PlugInRegistersTheSixRecordsInOrderAndIsReleased) {
  std::vector<std::wstring> names;
  {
    // The inner scope ends the registrar, and with it the records, before the last check that the
    // module can go.
    RecordingRegistrar registrar;
    IOrvPlugIn* plugin = new CIECapsPlugIn;
    plugin->AddRef();
    int32_t release_after = 0;
    EXPECT_EQ(plugin->Register(&registrar, &release_after), S_OK);
    EXPECT_EQ(release_after, 1);
    // The count falls to zero, so registering left no reference to the plug-in anywhere. The
    // records must work without it from here on.
    EXPECT_EQ(plugin->Release(), 0u);
    for (IOrvIEFilterCaps* record : registrar.records) {
      // The name is copied, because the record that owns the text is released at the end of this
      // scope and the comparison comes after it.
      names.emplace_back(record->GetName());
      // The registrar holds the only reference.
      record->AddRef();
      // Release answers the count that is left, so an extra AddRef first lets the test read the
      // count without destroying the record.
      EXPECT_EQ(record->Release(), 1u);
    }
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE) << "the records live";
  }
  EXPECT_EQ(names, (std::vector<std::wstring>{L"BMP", L"WMF/EMF", L"KVD40", L"KVD30", L"KBR1X", L"HDROP"}));
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST_F(CapabilityRecords, PlugInAnswersItsToolOperationsAsAPlugInWithoutTools) {
  CIECapsPlugIn plugin;
  EXPECT_EQ(plugin.Done(nullptr), E_NOTIMPL);
  EXPECT_EQ(plugin.InstallTools(nullptr, nullptr), E_NOTIMPL);
  // S_OK is zero, so the answer reads as success and also as a count of no shapes.
  EXPECT_EQ(plugin.GetStdShapeCount(), S_OK);
  EXPECT_EQ(plugin.GetStdShapeInfo(0, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(plugin.GetStdShapeIndex(nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(plugin.StartStdShapeTool(nullptr, 0, nullptr, 0, nullptr), E_NOTIMPL);
  EXPECT_EQ(plugin.Reserved1(), S_OK);
  // The last two reserved calls check their pointer and refuse null, while the first takes no
  // argument and succeeds.
  EXPECT_EQ(plugin.Reserved2(nullptr), E_INVALIDARG);
  EXPECT_EQ(plugin.Reserved3(nullptr), E_INVALIDARG);
}

}  // namespace
