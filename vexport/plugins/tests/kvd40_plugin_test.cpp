// SPDX-License-Identifier: GPL-3.0-or-later
// The package plug-in as the page engine drives it: records sent to its transport side and
// read back through its import as the same records, in an archive, a bare stream and a data
// object; the archive as zipinfo, Python's zipfile and ImageMagick see it; the images behind
// packets; the header options; packages that cannot be trusted.
#include "vexport/plugins/kvd40_plugin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/orv_stream.h"
#include "kba/vector_clipboard.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/ole.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"
#include "vexport/plugins/plugin_classes.h"
#include "vexport/plugins/tests/generated_records.h"
#include "vexport/plugins/tests/recording_core.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using vexport::CIEKvd40Plugin;
using vexport::test::ReceivedImage;
using vexport::test::RecordGenerator;
using vexport::test::RecordingCore;
using Option = std::pair<uint32_t, intptr_t>;

using vexport::test::Get32;
using vexport::test::Put32;
using vexport::test::Put64;

// The stream is a temporary, so it is flushed and closed by the end of the statement, and the
// outside tools and the import that open the file next find it complete.
void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

kelvo::test::RunResult Tool(const std::string& program, const std::vector<std::string>& args) {
  return kelvo::test::RunProgram(program, args);
}

// A 24-bit image of the size, its pixels from the seed.
HIMAGE MakeImage(int width, int height, uint8_t seed) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  // Each byte of the scan lines is filled, whatever padding they have included, so the image has
  // no undefined bytes when two descriptions are compared. The value wraps at 256: seed 1 gives 1,
  // 8, 15 and so on. The caller owns the image and deletes it.
  BYTE* bits = KIMGetBits(image);
  for (int i = 0; i < KIMGetScanBytes(image) * height; ++i) bits[i] = static_cast<uint8_t>(seed + i * 7);
  return image;
}

// A generated record; bitmaps and previews carry `image` (0: none).
Bytes MakeRecord(RecordGenerator& generator, uint32_t type, HIMAGE image = 0) {
  // The generator fills the image fields with values of its own, so they are overwritten even when
  // there is no image: with the default 0, no made-up number can reach the export as an image
  // handle. The handle takes eight bytes, at 44 in type 14 and at 36 in type 30.
  Bytes record = generator.Make(type);
  if (type == 14) {
    Put32(record, 8, 0);
    Put64(record, 44, image);
  }
  if (type == 30) Put64(record, 36, image);
  return record;
}

// A memory stream holding the bytes, positioned at 0.
IOrvStream* StreamOn(const Bytes& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  // An empty vector may have a null data pointer, so the copy is skipped for it; this is the path
  // that makes the empty target of ExportToStream.
  if (!bytes.empty()) std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  IOrvStream* stream = nullptr;
  IOrvStream* second = nullptr;
  EXPECT_EQ(KvdOpenStreamOnHGlobal(&stream, block, &second), S_OK);
  // Opening hands out two references. The second is not needed here and is given back at once; the
  // first goes to the caller, who must release it.
  second->Release();
  return stream;
}

// Sizes the result from the position the first Seek reports, then goes back to 0 so that Read
// starts at the first byte and not behind the data just written.
Bytes BytesOf(IOrvStream* stream) {
  int32_t end = 0;
  stream->Seek(0, 1, &end);
  Bytes bytes(static_cast<size_t>(end));
  stream->Seek(0, 0, nullptr);
  uint32_t read = 0;
  if (!bytes.empty()) stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &read);
  return bytes;
}

// What a test varies about an export. A default one has a single page of 210 by 297 and sets no
// option, which gives an archive. An option is a pair of its number and its value; the two lists
// exist because some options count only when they come before the first record.
struct Export {
  std::vector<SIZE> pages{{210, 297}};
  std::vector<Option> options;  // given before the first record
  std::vector<Option> late;     // given after it
};

// Sends the records through the plug-in's side into the target: S_OK or the first failure. The
// records are left as the conversion leaves them (their blocks rebased), as a reader gives them.
HRESULT SendExport(tagORVIESOURCE& target, std::vector<Bytes>& records, const Export& how) {
  CIEKvd40Plugin plugin;
  // The plug-in lives on the stack. This reference has no matching Release, so the count cannot
  // reach zero while references taken during the export are given back.
  plugin.AddRef();
  RecordingCore core;
  uint32_t state = 0;
  uint64_t job = 0;
  // The state and job answered here identify the export in the later calls. If this call fails
  // there is no side to release and nothing to finish or abort, so the function leaves at once.
  HRESULT result = plugin.BeginExport(&core, nullptr, &target, static_cast<uint32_t>(how.pages.size()),
                                      how.pages.data(), &state, &job);
  if (FAILED(result)) return result;
  IOrvTransportSide* side = nullptr;
  EXPECT_EQ(plugin.PrepareExport(0, state, job), S_OK);
  EXPECT_EQ(plugin.GetExportSide(&side, state, job), S_OK);
  // Begin fills in the context, and the same pointer has to go with each SetOption, Receive and
  // End that follows.
  void* context = nullptr;
  side->Begin(&context, 0);
  for (const Option& option : how.options) side->SetOption(context, option.first, option.second);
  // Stops at the first record refused, with that answer kept in `result`. The late options go out
  // right after record 0, whatever its answer was; with no records they are not sent.
  for (size_t i = 0; i < records.size() && SUCCEEDED(result); ++i) {
    // The plug-in gets the vector's own memory, not a copy, so a caller that wants to send the
    // same records twice has to copy them beforehand.
    result = side->Receive(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(records[i].data()), 0, context);
    if (i == 0) {
      for (const Option& option : how.late) side->SetOption(context, option.first, option.second);
    }
  }
  // End is called only when each record was taken; after a failure the export goes straight to
  // AbortExport.
  if (SUCCEEDED(result)) result = side->End(context, 0);
  side->Release();
  const HRESULT finished = SUCCEEDED(result) ? plugin.FinishExport(state, job) : plugin.AbortExport(state, job);
  // The first failure wins over the answer of AbortExport, so a test sees why the export stopped
  // and not how the clean-up went.
  return FAILED(result) ? result : finished;
}

// Both answers start as E_FAIL: when BeginImport refuses a package, RunImport is not called and
// `run` stays a failure, as the tables of refused packages expect.
struct Imported {
  HRESULT begin = E_FAIL, run = E_FAIL;
  uint32_t state = 0;
  std::vector<vexport::PackagePage> pages;
  RecordingCore core;
};

void ReadImport(tagORVIESOURCE& source, Imported* out, IUnknown* progress = nullptr) {
  CIEKvd40Plugin plugin;
  plugin.AddRef();
  uint64_t job = 0;
  // BeginImport gets a core of its own, apart from the one in `out`, so what `out->core` holds
  // came from RunImport.
  RecordingCore document;
  out->begin = plugin.BeginImport(&document, progress, &source, 0, &out->state, &job);
  if (FAILED(out->begin)) return;
  EXPECT_EQ(plugin.PrepareImport(0, out->state, job), S_OK);
  void* pages = nullptr;
  uint32_t count = 0;
  EXPECT_EQ(plugin.GetSourcePages(&pages, &count), S_OK);
  const auto* table = static_cast<const vexport::PackagePage*>(pages);
  // The table is reached through a pointer the plug-in hands out, so the pages are copied while
  // the import is still under way; the plug-in itself is gone when this function returns.
  out->pages.assign(table, table + count);
  out->run = plugin.RunImport(&out->core, nullptr, nullptr, nullptr, nullptr, out->state, job);
  EXPECT_EQ(plugin.EndImport(out->state, job), S_OK);
}

// The package the records make as bytes of a stream target.
Bytes ExportToStream(std::vector<Bytes>& records, const Export& how = {}) {
  // The export starts on an empty stream, so what is read back afterwards is the package and
  // nothing else. The records are changed on the way, as in SendExport.
  IOrvStream* stream = StreamOn({});
  tagORVIESOURCE target;
  target.kind = kEndpointStream;
  target.stream = stream;
  EXPECT_EQ(SendExport(target, records, how), S_OK);
  Bytes bytes = BytesOf(stream);
  stream->Release();
  return bytes;
}

void ImportStream(const Bytes& bytes, Imported* out, IUnknown* progress = nullptr) {
  tagORVIESOURCE source;
  source.kind = kEndpointStream;
  source.stream = StreamOn(bytes);
  ReadImport(source, out, progress);
  // Released here because StreamOn gives its caller a reference; the plug-in inside ReadImport has
  // been destroyed by then.
  source.stream->Release();
}

void ImportFile(const fs::path& path, Imported* out) {
  // The endpoint holds a bare pointer into this string, which therefore has to live until
  // ReadImport is done.
  std::wstring name = kp::Utf8ToWide(path.string());
  tagORVIESOURCE source;
  source.kind = kEndpointPath;
  source.path = name.data();
  ReadImport(source, out);
}

class Kvd40Plugin : public ::testing::Test {
 protected:
  // Each test gets a temporary directory of its own through TMPDIR. Packages the tests write go
  // into `dir_`, one level up, so they do not disturb the check for leftovers.
  void SetUp() override {
    dir_ = kelvo::test::MakeTempDir("kvd40");
    temporary_ = dir_ / "tmp";
    fs::create_directory(temporary_);
    setenv("TMPDIR", temporary_.c_str(), 1);
  }
  void TearDown() override {
    // TearDown also runs after a failed ASSERT, so the check covers refused packages and aborted
    // runs as well as good ones.
    EXPECT_TRUE(fs::is_empty(temporary_)) << "a temporary file was left behind";
    unsetenv("TMPDIR");
  }
  fs::path dir_, temporary_;
};

// Generated records of every stored type without images, as sent (their blocks rebased by the
// conversion, as the reader gives them back).
std::vector<Bytes> EveryType(int rounds) {
  RecordGenerator generator(89);
  std::vector<Bytes> records;
  // The rounds are the outer loop, so the types alternate in the package instead of coming in
  // blocks: five rounds give five records of each type, each drawn anew from the one generator.
  for (int round = 0; round < rounds; ++round) {
    for (uint32_t type : vexport::test::kStoredTypes) records.push_back(MakeRecord(generator, type));
  }
  return records;
}

TEST_F(Kvd40Plugin, RecordsReadBackAsTheSameRecordsFromEveryContainer) {
  enum Container { kArchiveFile, kBareStream, kDataObject };
  for (Container container : {kArchiveFile, kBareStream, kDataObject}) {
    // Made afresh for each container, since the export before has changed its records in place.
    std::vector<Bytes> records = EveryType(5);
    Imported imported;
    Export how;
    // The second page has its sides swapped, so the checks below would notice width and height
    // changing places, or the first page being given twice.
    how.pages = {{210, 297}, {297, 210}};
    // The data object case leaves the switch at its default on purpose: its target alone decides
    // that a bare stream is written.
    if (container == kBareStream) how.options = {{vexport::kOptionZip, 0}};
    if (container == kDataObject) {
      IDataObject* data = nullptr;
      ASSERT_EQ(KvdCreateDataObject(&data), S_OK);
      tagORVIESOURCE endpoint;
      endpoint.kind = kEndpointDataObject;
      endpoint.data_object = data;
      ASSERT_EQ(SendExport(endpoint, records, how), S_OK);
      // A data object gets the bare stream, header first, with the zip switch set.
      FORMATETC format{static_cast<CLIPFORMAT>(RegisterClipboardFormatW(kPackageClipboardFormat)), nullptr,
                       DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
      STGMEDIUM medium{};
      ASSERT_EQ(data->GetData(&format, &medium), S_OK);
      EXPECT_EQ(*static_cast<const uint32_t*>(GlobalLock(medium.hGlobal)), 92u);
      GlobalUnlock(medium.hGlobal);
      ReleaseStgMedium(&medium);
      // The same endpoint that was the target now serves as the source, so the reader finds the
      // package under the format the export put it in.
      ReadImport(endpoint, &imported);
      data->Release();
    } else {
      const Bytes package = ExportToStream(records, how);
      if (container == kArchiveFile) {
        // A zip archive starts with the letters PK; the other branch expects the header's first
        // word instead.
        ASSERT_EQ(std::string(package.begin(), package.begin() + 2), "PK");
        WriteFile(dir_ / "drawing.kvd", package);
        ImportFile(dir_ / "drawing.kvd", &imported);
      } else {
        ASSERT_EQ(Get32(package, 0), 92u);
        ImportStream(package, &imported);
      }
    }
    SCOPED_TRACE(container);
    ASSERT_EQ(imported.begin, S_OK);
    EXPECT_EQ(imported.run, S_OK);
    EXPECT_EQ(imported.state, vexport::kImportCentres);
    ASSERT_EQ(imported.pages.size(), 2u);
    EXPECT_EQ(imported.pages[1].width, 297u);
    EXPECT_EQ(imported.pages[1].height, 210u);
    // Previews go into the archive's picture, not into its packets.
    std::vector<Bytes> expected;
    // Built after the export, so the expected records have their blocks rebased already and can be
    // compared with the arrivals byte for byte. The word at 4 is the type, and 30 is a preview.
    for (const Bytes& record : records) {
      if (container != kArchiveFile || Get32(record, 4) != 30) expected.push_back(record);
    }
    // The counts must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(imported.core.records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(imported.core.records[i], expected[i]) << "record " << i;
  }
}

// A bitmap and a preview with images of their own, and a curve between them.
struct WithImages {
  // The images are made before the constructor's body runs, which puts their handles into the
  // records. They belong to this object, so it has to outlive any export of its records and must
  // not be copied, or they would be deleted twice.
  HIMAGE bitmap = MakeImage(5, 3, 1);
  HIMAGE preview = MakeImage(4, 2, 9);
  std::vector<Bytes> records;
  WithImages() {
    RecordGenerator generator(14);
    records = {MakeRecord(generator, 14, bitmap), MakeRecord(generator, 55), MakeRecord(generator, 30, preview)};
  }
  ~WithImages() {
    KIMDeleteImage(bitmap);
    KIMDeleteImage(preview);
  }
};

TEST_F(Kvd40Plugin, ArchiveHoldsContentAndPreviewAsZipinfoPythonAndIdentifySeeThem) {
  WithImages sent;
  // Described while the sent image is at hand, to be compared at the end with what the import
  // delivers.
  const ReceivedImage bitmap = vexport::test::Describe(sent.bitmap);
  const Bytes package = ExportToStream(sent.records);
  const fs::path path = dir_ / "pictures.kvd";
  WriteFile(path, package);

  const auto listed = Tool("/usr/bin/zipinfo", {"-v", path.string()});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  for (const char* entry : {"There is no zipfile comment.", "content.kvd", "preview.bmp"}) {
    EXPECT_NE(listed.out.find(entry), std::string::npos) << entry;
  }
  // Both entries are deflated.
  size_t deflated = 0;
  // Counts how often the word occurs, going on one character behind each hit. The check asks for
  // at least two, since the listing may use the word more than once for an entry.
  for (size_t at = listed.out.find("deflated"); at != std::string::npos; at = listed.out.find("deflated", at + 1)) {
    ++deflated;
  }
  EXPECT_GE(deflated, 2u) << listed.out;
  const auto extracted = Tool("/usr/bin/python3",
                             {"-c",
                              "import sys, zipfile\n"
                              "z = zipfile.ZipFile(sys.argv[1])\n"
                              "print(' '.join(i.filename for i in z.infolist()))\n"
                              "open(sys.argv[2], 'wb').write(z.read('preview.bmp'))\n",
                              path.string(), (dir_ / "preview.bmp").string()});
  // Python compares an entry's checksum when reading it and raises an error if it is wrong, so
  // exit code 0 also means that preview.bmp unpacked intact.
  ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
  EXPECT_EQ(extracted.out, "content.kvd preview.bmp\n");
  const auto identified = Tool("/usr/bin/identify", {"-format", "%m %w %h", (dir_ / "preview.bmp").string()});
  ASSERT_EQ(identified.exit_code, 0) << identified.err;
  // 4 by 2 is the size of the preview; had the 5 by 3 bitmap been stored in its place, this would
  // show it.
  EXPECT_EQ(identified.out, "BMP3 4 2");

  // The bitmap's image comes back behind its packet; the preview stays in the archive.
  Imported imported;
  ImportFile(path, &imported);
  ASSERT_EQ(imported.run, S_OK);
  // Three records were sent and two come back: the bitmap and the curve. The preview has no packet
  // in an archive, so its image is not among the received ones either.
  ASSERT_EQ(imported.core.records.size(), 2u);
  EXPECT_EQ(imported.core.images, std::vector<ReceivedImage>{bitmap});
}

TEST_F(Kvd40Plugin, BareStreamCarriesThePreviewBehindItsPacket) {
  WithImages sent;
  const std::vector<ReceivedImage> images = {vexport::test::Describe(sent.bitmap),
                                             vexport::test::Describe(sent.preview)};
  Export how;
  how.options = {{vexport::kOptionZip, 0}};
  const Bytes package = ExportToStream(sent.records, how);
  // The header's word at 36 is the preview image's distance from the start of the package. A value
  // of 0 would make the slice below begin at the header, hence the ASSERT.
  const uint32_t preview = Get32(package, 36);
  ASSERT_GT(preview, 0u);
  WriteFile(dir_ / "behind.bmp", Bytes(package.begin() + preview, package.end()));
  const auto identified = Tool("/usr/bin/identify", {"-format", "%m %w %h", (dir_ / "behind.bmp").string()});
  EXPECT_EQ(identified.out, "BMP3 4 2") << identified.err;

  Imported imported;
  ImportStream(package, &imported);
  ASSERT_EQ(imported.run, S_OK);
  // Unlike the archive, the bare stream gives back the preview as a record too, and both images in
  // the order they were sent.
  ASSERT_EQ(imported.core.records.size(), 3u);
  EXPECT_EQ(imported.core.images, images);
}

// The Part's switches and the header's words: what a package written with the options holds.
TEST_F(Kvd40Plugin, HeaderOptionsAndSwitches) {
  struct Case {
    const char* what;
    std::vector<Option> options, late;
    bool zip;
    uint32_t flags, value, type_40;  // header flags and option word; type-40 packets
  };
  // Each row is a pair of option lists and what they should lead to. In the second, the flags
  // start at 4, option 101 adds 8 and the late option 102 takes 4 away, which leaves 8. The rows
  // named "too late" expect the same as the defaults.
  const Case cases[] = {
      {"defaults", {}, {}, true, 4, 0, 1},
      {"option word, flags set and cleared", {{100, 77}, {101, 8}}, {{102, 4}}, true, 8, 77, 1},
      {"bare stream", {{104, 0}}, {}, false, 4, 0, 1},
      {"bare stream asked too late", {}, {{104, 0}}, true, 4, 0, 1},
      {"type 40 skipped", {{106, 1}}, {}, true, 4, 0, 0},
      {"type 40 skipped too late", {}, {{106, 1}}, true, 4, 0, 1},
      {"high compression too late", {}, {{105, 1}}, true, 4, 0, 1},
  };
  for (const Case& c : cases) {
    RecordGenerator generator(40);
    // The type-54 record comes first, so late options are set while the type-40 record is still to
    // be sent. That it is stored all the same shows the skip switch being settled by the first
    // record, not looked up for each one.
    std::vector<Bytes> records = {MakeRecord(generator, 54), MakeRecord(generator, 40)};
    Export how;
    how.options = c.options;
    how.late = c.late;
    const Bytes package = ExportToStream(records, how);
    ASSERT_GT(package.size(), 4u) << c.what;
    EXPECT_EQ(std::string(package.begin(), package.begin() + 2) == "PK", c.zip) << c.what;
    Imported imported;
    if (c.zip) {
      WriteFile(dir_ / "options.kvd", package);
      ImportFile(dir_ / "options.kvd", &imported);
    } else {
      ImportStream(package, &imported);
    }
    ASSERT_EQ(imported.run, S_OK) << c.what;
    // The type-54 record arrives in each case; the type-40 record is added when it was not
    // skipped.
    EXPECT_EQ(imported.core.records.size(), 1 + c.type_40) << c.what;
    // Flag 8 of the header turns up in the import's state: flags of 8 give both bits, flags of 4
    // give the centring alone.
    EXPECT_EQ(imported.state, vexport::kImportCentres | ((c.flags & 8) ? vexport::kImportKeepsPlacement : 0))
        << c.what;
    // The header words can be read directly in a bare stream, where the header starts at byte 0;
    // in an archive they lie inside a deflated entry.
    if (!c.zip) {
      EXPECT_EQ(Get32(package, 16), c.flags) << c.what;
      EXPECT_EQ(Get32(package, 44), c.value) << c.what;
    }
  }
}

TEST_F(Kvd40Plugin, HighCompressionDeflatesHarder) {
  std::vector<Bytes> records = EveryType(20);
  // Copied before the first export, which rebases the blocks in `records`; both exports thus begin
  // with equal input and differ only in the option.
  std::vector<Bytes> same = records;
  Export high;
  high.options = {{vexport::kOptionHighCompression, 1}};
  const Bytes normal = ExportToStream(records);
  const Bytes harder = ExportToStream(same, high);
  WriteFile(dir_ / "normal.kvd", normal);
  WriteFile(dir_ / "harder.kvd", harder);
  // zipinfo names deflate's level from the entry's flags: normal for 7, maximum for 9.
  const auto normal_info = Tool("/usr/bin/zipinfo", {"-v", (dir_ / "normal.kvd").string()});
  const auto harder_info = Tool("/usr/bin/zipinfo", {"-v", (dir_ / "harder.kvd").string()});
  EXPECT_NE(normal_info.out.find("normal"), std::string::npos) << normal_info.out;
  EXPECT_NE(harder_info.out.find("maximum"), std::string::npos) << harder_info.out;
}

// Packages the reader must not trust, and the sound ones beside them: what BeginImport and the
// run answer, and what arrives.
TEST_F(Kvd40Plugin, PackagesThatCannotBeTrusted) {
  struct Case {
    const char* what;
    // Changes the finished package in place. This is a plain function pointer, so the lambdas in
    // the table can capture nothing; they may still use `first` because it is a constant
    // expression.
    void (*damage)(Bytes&);
    HRESULT begin, run;
    size_t records;
  };
  // A bare stream of one page (the first packet at 104): a line, then a bitmap without image.
  constexpr size_t first = 104;
  // Damage to the header (words 12 and 20) is refused by BeginImport. Damage to a packet shows up
  // in RunImport, after the packets before it were delivered. The second packet starts at `first`
  // plus the first packet's size word, so a first packet of 60 bytes would put it at 164, its type
  // at 168 and its image field at 196.
  const Case cases[] = {
      {"sound", [](Bytes&) {}, S_OK, S_OK, 2},
      {"version 2", [](Bytes& s) { Put32(s, 12, 2); }, E_FAIL, E_FAIL, 0},
      {"2540 units per inch", [](Bytes& s) { Put32(s, 20, 2540); }, E_FAIL, E_FAIL, 0},
      {"packet size below a stored header", [](Bytes& s) { Put32(s, first, 27); }, S_OK, E_FAIL, 0},
      {"packet size beyond the stream", [](Bytes& s) { Put32(s, first, s.size()); }, S_OK, E_FAIL, 0},
      {"second packet of a type without a run-time form",
       [](Bytes& s) { Put32(s, first + Get32(s, first) + 4, 84); }, S_OK, E_OUTOFMEMORY, 1},
      {"bitmap announcing an image that is not there",
       [](Bytes& s) { Put32(s, first + Get32(s, first) + 32, 0x5A); }, S_OK, E_FAIL, 1},
  };
  for (const Case& c : cases) {
    // Seeded anew for each case, so that a case does not depend on the ones before it.
    RecordGenerator generator(27);
    std::vector<Bytes> records = {MakeRecord(generator, 54), MakeRecord(generator, 14)};
    Export how;
    how.options = {{vexport::kOptionZip, 0}};
    Bytes package = ExportToStream(records, how);
    c.damage(package);
    Imported imported;
    ImportStream(package, &imported);
    EXPECT_EQ(imported.begin, c.begin) << c.what;
    if (SUCCEEDED(c.begin)) EXPECT_EQ(imported.run, c.run) << c.what;
    EXPECT_EQ(imported.core.records.size(), c.records) << c.what;
  }
}

// A bitmap whose flag word says no image follows keeps no number from the file in its image
// field: the field arrives cleared.
TEST_F(Kvd40Plugin, ImageFieldThatNoImageBacksArrivesCleared) {
  RecordGenerator generator(2);
  Bytes bitmap;
  do bitmap = generator.Make(14);
  while (Get32(bitmap, 8) == 0);  // a bitmap of flag 1 has the layout of every other flag
  Put32(bitmap, 8, 2);
  // Cleared before the export, so that the number written into the package below is the one thing
  // that could fill the field.
  Put64(bitmap, 44, 0);
  std::vector<Bytes> records = {bitmap};
  Export how;
  how.options = {{vexport::kOptionZip, 0}};
  Bytes package = ExportToStream(records, how);
  // The image field lies at 32 in the stored packet and at 44 in the run-time record. With flag
  // word 0 a number here fails the run, as the bitmap case in PackagesThatCannotBeTrusted shows;
  // with flag word 2 the record must arrive.
  Put32(package, 104 + 32, 0xDEAD);  // the stored image field
  Imported imported;
  ImportStream(package, &imported);
  ASSERT_EQ(imported.run, S_OK);
  ASSERT_EQ(imported.core.records.size(), 1u);
  // The run-time field is eight bytes wide, so both halves are checked.
  EXPECT_EQ(Get32(imported.core.records[0], 44), 0u);
  EXPECT_EQ(Get32(imported.core.records[0], 48), 0u);
}

TEST_F(Kvd40Plugin, RefusesMissingArgumentsAndOtherEndpoints) {
  CIEKvd40Plugin plugin;
  plugin.AddRef();
  RecordingCore core;
  uint32_t state = 0;
  uint64_t job = 0;
  // A well-formed path in a fresh directory where no such file exists. It serves twice: as a kind
  // of target the export refuses, and as a source that is of the right kind but cannot be opened.
  std::wstring missing = kp::Utf8ToWide((dir_ / "missing.kvd").string());
  tagORVIESOURCE path;
  path.kind = kEndpointPath;
  path.path = missing.data();
  tagORVIESOURCE none;
  // A valid page, so the refusals below come from the endpoint and not from the page table.
  const SIZE page{1, 1};
  EXPECT_EQ(plugin.BeginExport(&core, nullptr, &path, 1, &page, &state, &job), E_INVALIDARG) << "a path target";
  EXPECT_EQ(plugin.BeginExport(&core, nullptr, &none, 1, &page, &state, &job), E_INVALIDARG);
  EXPECT_EQ(plugin.BeginImport(&core, nullptr, &none, 0, &state, &job), E_INVALIDARG);
  EXPECT_EQ(plugin.BeginImport(&core, nullptr, &path, 0, &state, &job), E_FAIL) << "no such file";
  EXPECT_EQ(plugin.BeginImport(&core, nullptr, &path, 0, nullptr, &job), E_INVALIDARG);
  EXPECT_EQ(plugin.RunImport(&core, nullptr, nullptr, nullptr, nullptr, 0, 0), E_INVALIDARG);
  void* pages = nullptr;
  uint32_t count = 0;
  // The BeginImport calls above all failed, so none of them may have left pages behind.
  EXPECT_EQ(plugin.GetSourcePages(&pages, &count), E_UNEXPECTED) << "no import under way";
  EXPECT_EQ(plugin.SetImportOption(150, 1, 0, 0), S_FALSE);
}

// A progress display that keeps what it was shown.
class RecordingProgress final : public COrvUnknown<IOrvProgress, IID_IOrvProgress> {
 public:
  std::vector<float> steps;
  // A sum of what ShowBar was given, so the 1 expected by the test means shown once; hiding the
  // bar with 0 adds nothing.
  int shown = 0;
  HRESULT Step(const float* fraction, HINSTANCE, const char*) override {
    if (fraction) steps.push_back(*fraction);
    return S_OK;
  }
  HRESULT ShowBar(int show) override {
    shown += show;
    return S_OK;
  }
  HRESULT PushRange(uint32_t, const float*, int) override { return S_OK; }
  HRESULT NextRange() override { return S_OK; }
  HRESULT SetDelay(int32_t, int) override { return S_OK; }
};

TEST_F(Kvd40Plugin, ImportShowsItsProgressPacketByPacket) {
  RecordGenerator generator(4);
  std::vector<Bytes> records;
  for (int i = 0; i < 4; ++i) records.push_back(MakeRecord(generator, 54));
  Export how;
  how.options = {{vexport::kOptionZip, 0}};
  const Bytes package = ExportToStream(records, how);
  // Allocated on the heap, with this reference as the test's own, so that the last Release can
  // show whether the import kept one.
  auto* progress = new RecordingProgress;
  progress->AddRef();
  Imported imported;
  ImportStream(package, &imported, progress);
  EXPECT_EQ(imported.run, S_OK);
  EXPECT_EQ(progress->shown, 1);
  // A step is shown before each packet, as packets done out of four, so the last is 3/4 and 1.0
  // does not occur. Quarters are exact in a float, which allows comparing with equality.
  EXPECT_EQ(progress->steps, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
  // Comes last because `shown` and `steps` must not be read once the final reference is gone.
  EXPECT_EQ(progress->Release(), 0u) << "the import let its progress go";
}

}  // namespace
