// SPDX-License-Identifier: GPL-3.0-or-later
// Content end to end: the page engine started with the pack imports a document of format 3.0,
// a bitmap, a JPEG, a Windows metafile, an enhanced metafile and a dropped file list through its
// plug-in import,
// which creates the pack's plug-ins from their descriptions; the records the engine hands the
// receiving side are compared with the lists each import must give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kba/components.h"
#include "kba/kim.h"
#include "kba/object_packers.h"
#include "kba/orv_document.h"
#include "kba/orv_global.h"
#include "kba/orv_transport.h"
#include "kba/orv_unknown.h"
#include "kba/runtime.h"
#include "platform/com/com.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/win/text.h"
#include "tests/support/started_page_engine.h"
#include "tests/support/test_support.h"
#include "vexport/plugins/tests/dropped_files.h"

namespace fs = std::filesystem;

namespace {

template <typename Interface>
Interface* Query(IUnknown* object, REFIID iid) {
  void* found = nullptr;
  return SUCCEEDED(object->QueryInterface(iid, &found)) ? static_cast<Interface*>(found) : nullptr;
}

using vexport::test::DroppedFiles;
using vexport::test::Wide;

int32_t Int32At(const std::vector<uint8_t>& record, size_t at) {
  int32_t value;
  std::memcpy(&value, record.data() + at, sizeof value);
  return value;
}

// What the side got, one line a record: its type, then a bitmap style's image size, or the
// body's first words (an object's width, height and corners, the corners from the page's top
// left; a bitmap's paste mode after them).
class RecordingSide final : public COrvUnknown<IOrvTransportSide, IID_IOrvTransportSide> {
 public:
  explicit RecordingSide(POINT origin) : origin_(origin) {}
  std::vector<std::string> seen;

  HRESULT Receive(tagORVTRANSPORTHEADER_RT* record, uint32_t, void*) override {
    const std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(record),
                                     reinterpret_cast<uint8_t*>(record) + record->size);
    const uint32_t type = record->type & 0xFFFF;
    std::string line = std::to_string(type);
    if (type == kBitmapStyle) {
      uint64_t image;
      std::memcpy(&image, bytes.data() + 44, sizeof image);
      line += " image " + std::to_string(KIMWidth(image)) + "x" + std::to_string(KIMHeight(image));
    } else {
      const size_t end = type == kBitmapObject ? 80 : 76;
      for (size_t at = 36; at + 4 <= bytes.size() && at < end; at += 4) {
        const bool corner = type >= kFirstObject && at >= 44 && at < 76;
        const int32_t shift = corner ? ((at - 44) % 8 == 0 ? origin_.x : origin_.y) : 0;
        line += " " + std::to_string(Int32At(bytes, at) - shift);
      }
    }
    seen.push_back(line);
    record->id = static_cast<uint32_t>(seen.size());
    return S_OK;
  }
  HRESULT Begin(void** context, intptr_t) override {
    *context = this;
    return S_OK;
  }
  HRESULT End(void*, intptr_t) override { return S_OK; }
  HRESULT SetOption(void*, uint32_t, intptr_t) override { return S_OK; }

 private:
  static constexpr uint32_t kBitmapStyle = 14;
  static constexpr uint32_t kFirstObject = 50;
  static constexpr uint32_t kBitmapObject = 55;
  POINT origin_;
};

// A file import without flag 1 (which asks for the filters that open new documents): the
// filters that import files into a page.
constexpr uint32_t kIntoPage = 0;
constexpr uint32_t kNoStyle = 0xFFFFFFFF;

class ForeignImport : public ::testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_EQ(engine_.Start(kelvo::test::StartedPageEngine::Global::kMade), S_OK);
    global_ = engine_.global();
    ASSERT_EQ(global_->CreateDocument(&document_, 0, 0), S_OK);
    core_ = Query<IOrvTransportCore>(document_, IID_IOrvTransportCore);
    ASSERT_NE(core_, nullptr);
    dir_ = kelvo::test::MakeTempDir("foreign-import");
  }
  void TearDown() override {
    if (core_) core_->Release();
    if (document_) document_->Release();
    engine_.Stop();
  }

  // The records of the import placed into the side; empty when it did not open or place.
  std::vector<std::string> Placed(void* import) {
    auto* document = Query<IOrvDocument>(document_, IID_IOrvDocument);
    RECT page{};
    document->GetPageRect(&page);
    document->Release();
    RecordingSide side(POINT{page.left, page.top});
    side.AddRef();
    EXPECT_NE(import, nullptr);
    if (import) {
      EXPECT_EQ(core_->PlaceImport(import, &side, nullptr, nullptr, 0), S_OK);
    }
    return side.seen;
  }

  fs::path Converted(const std::string& name, const std::vector<std::string>& args) {
    const fs::path file = dir_ / name;
    std::vector<std::string> all = args;
    all.push_back(file.string());
    const auto run = kelvo::test::RunProgram("/usr/local/bin/convert", all);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return file;
  }
  // A metafile of one rectangle filling 100 x 50 of its units.
  fs::path WindowsMetafile(const std::string& name) {
    const fs::path file = dir_ / name;
    HDC dc = CreateMetaFileW(Wide(file).c_str());
    Rectangle(dc, 0, 0, 100, 50);
    DeleteMetaFile(CloseMetaFile(dc));
    return file;
  }
  // The metafile behind a placeable header whose box is 720 x 360 at 1440 units per inch.
  fs::path PlaceableMetafile(const std::string& name) {
    const fs::path bare = WindowsMetafile(name + ".bare");
    std::ifstream in(bare, std::ios::binary);
    const std::string body{std::istreambuf_iterator<char>(in), {}};
    uint16_t header[11] = {0xCDD7, 0x9AC6, 0, 0, 0, 720, 360, 1440, 0, 0, 0};
    for (int i = 0; i < 10; ++i) header[10] ^= header[i];
    const fs::path file = dir_ / name;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out << body;
    return file;
  }
  // A package of the engine's own format holding one rectangle of 50 x 30 at (10, 20).
  fs::path Package(const std::string& name) {
    IUnknown* drawn = nullptr;
    EXPECT_EQ(global_->CreateDocument(&drawn, 0, 0), S_OK);
    auto* core = Query<IOrvTransportCore>(drawn, IID_IOrvTransportCore);
    void* channel = nullptr;
    EXPECT_EQ(core->OpenMappedDocumentChannel(&channel), S_OK);
    EXPECT_EQ(objTransportActivePos(core, channel, 0, 1, 0), S_OK);
    EXPECT_EQ(objTransportRectangleSimple(core, channel, 0, 2, 7, kNoStyle, kNoStyle, 10, 20, 60, 50, 0, 0.0f), S_OK);
    core->CloseChannel(channel, 0);
    const fs::path file = dir_ / std::u8string(name.begin(), name.end());
    EXPECT_EQ(core->SaveDocument(Wide(file).c_str(), 1, nullptr, nullptr, 0), S_OK);
    core->Release();
    drawn->Release();
    return file;
  }
  fs::path EnhancedMetafile(const std::string& name, const RECT& frame) {
    const fs::path file = dir_ / name;
    HDC dc = CreateEnhMetaFileW(nullptr, Wide(file).c_str(), &frame, nullptr);
    Rectangle(dc, 0, 0, 100, 50);
    DeleteEnhMetaFile(CloseEnhMetaFile(dc));
    return file;
  }

  kelvo::test::StartedPageEngine engine_;
  IOrvGlobal* global_ = nullptr;
  IUnknown* document_ = nullptr;
  IOrvTransportCore* core_ = nullptr;
  fs::path dir_;
};

// A point insertion gives each picture its natural size: 264 units a pixel, a metafile's frame,
// a placeable box x 20, one inch square without a box.
TEST_F(ForeignImport, FilesLandAtTheirNaturalSizeAtThePageCorner) {
  using Lines = std::vector<std::string>;
  const Lines metafile_styles = {"1 1 0", "65", "10 0 0 40 1 0 0 16777215 0 0 0", "12 0 0 56 0 2 0 10 0 0 0"};
  const auto shapes = [&](const std::string& rectangle) {
    Lines lines = metafile_styles;
    lines.push_back(rectangle);
    lines.push_back("66");
    return lines;
  };
  const struct {
    fs::path file;
    Lines records;
  } cases[] = {
      {Converted("blue.bmp", {"-size", "100x50", "xc:#3366CC"}),
       {"1 1 0", "14 image 100x50", "55 26400 13200 0 0 26400 0 26400 13200 0 13200 1"}},
      {Converted("ramp.jpg", {"-size", "40x30", "gradient:red-blue"}),
       {"1 1 0", "14 image 40x30", "55 10560 7920 0 0 10560 0 10560 7920 0 7920 1"}},
      {WindowsMetafile("box.wmf"), shapes("50 25400 25400 0 0 25400 0 25400 25400 0 25400")},
      {PlaceableMetafile("boxed.wmf"), shapes("50 14400 7200 0 0 14400 0 14400 7200 0 7200")},
      {EnhancedMetafile("box.emf", RECT{0, 0, 2540, 1270}), shapes("50 25400 12700 0 0 25400 0 25400 12700 0 12700")},
      {EnhancedMetafile("wide.emf", RECT{0, 0, -5080, 1270}), shapes("50 50800 12700 0 0 50800 0 50800 12700 0 12700")},
  };
  for (const auto& c : cases) {
    void* import = nullptr;
    EXPECT_EQ(core_->OpenImportFile(0, Wide(c.file).c_str(), nullptr, &import, kIntoPage), S_OK) << c.file;
    EXPECT_EQ(Placed(import), c.records) << c.file;
  }
}

// A document of format 3.0 that the Python writer made from the format's layout comes through
// the document object of the pack: its settings, then each page with its layer.
TEST_F(ForeignImport, DocumentOfFormatThreeLandsOnThePage) {
  const fs::path file = dir_ / "older.kvd";
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3", {(kelvo::test::SourceDir() / "vexport/plugins/tests/kvd30_writer.py").string(), file.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  void* import = nullptr;
  EXPECT_EQ(core_->OpenImportFile(0, Wide(file).c_str(), nullptr, &import, kIntoPage), S_OK);
  // The settings record's page size and margins; the named area "North" (10, 20, 30, 40) of kind
  // 1 and value 2; the master page, then the page with its view record; each with "Main".
  const std::vector<std::string> golden = {
      "1 1 0",
      "39 144 3505 1023 -2083254335 298981559 56223 1611531588 0 1056816 0",
      "38 7 10 20 30 40 2 7274574 7602290 104",
      "33 0 0 0 0 0",
      "36 5 16 0 -1 1852399949",
      "37",
      "35",
      "33 7 1 2 3 4",
      "36 5 16 0 -1 1852399949",
      "37",
      "35",
  };
  EXPECT_EQ(Placed(import), golden);
}

// A Windows metafile named ".emf" is read as one once the enhanced form fails.
TEST_F(ForeignImport, MetafileOfTheOtherKindLoads) {
  const fs::path file = dir_ / "plain.emf";
  fs::copy_file(WindowsMetafile("plain.wmf"), file);
  void* import = nullptr;
  EXPECT_EQ(core_->OpenImportFile(0, Wide(file).c_str(), nullptr, &import, kIntoPage), S_OK);
  const std::vector<std::string> records = Placed(import);
  EXPECT_NE(std::find(records.begin(), records.end(), "50 25400 25400 0 0 25400 0 25400 25400 0 25400"), records.end());
}

// A dropped list, its names in UTF-8, imports each file in turn into the receiving side.
TEST_F(ForeignImport, DroppedFilesArriveInTurn) {
  IDataObject* data = DroppedFiles({Package("Blätter.kvd"), Package("Ähren.kvd"), Package("Öl.kvd")});
  void* import = nullptr;
  EXPECT_EQ(core_->OpenImportData(0, data, nullptr, &import, 0), S_OK);
  const std::vector<std::string> records = Placed(import);
  data->Release();
  // Each package brings its rectangle where it was drawn on its own page.
  const std::string rectangle = "50 50 30 -2016310 -1351480 -2016260 -1351480 -2016260 -1351450 -2016310 -1351450";
  std::vector<std::string> objects;
  std::copy_if(records.begin(), records.end(), std::back_inserter(objects),
               [](const std::string& line) { return line.starts_with("50 "); });
  EXPECT_EQ(objects, (std::vector<std::string>{rectangle, rectangle, rectangle}));
}

// A dropped picture is found by the filters that import into a page, as a dropped document is.
TEST_F(ForeignImport, DroppedPicturesArriveBesideDocuments) {
  IDataObject* data = DroppedFiles({Converted("Grün.bmp", {"-size", "100x50", "xc:#3366CC"}), Package("Öl.kvd")});
  void* import = nullptr;
  EXPECT_EQ(core_->OpenImportData(0, data, nullptr, &import, 0), S_OK);
  const std::vector<std::string> records = Placed(import);
  data->Release();
  const auto count = [&](const char* type) {
    return std::count_if(records.begin(), records.end(), [&](const std::string& line) { return line.starts_with(type); });
  };
  EXPECT_EQ(count("55 "), 1) << "the bitmap";
  EXPECT_EQ(count("50 "), 1) << "the package's rectangle";
}

}  // namespace
