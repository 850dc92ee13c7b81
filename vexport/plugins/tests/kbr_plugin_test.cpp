// SPDX-License-Identifier: GPL-3.0-or-later
// KBR1X drawings, written by a Python writer from the format's layout: what the reader keeps of
// each version and record kind, the files it refuses (cut anywhere, a later version, a block
// longer than its field, an image header that does not match its image, a table larger than the
// file, nesting deeper than a call stack holds), and the records and styles the import sends a
// transport core.
#include "vexport/plugins/kbr_plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kba/kim_depth.h"
#include "kba/object_packers.h"
#include "kba/style_records.h"
#include "tests/support/test_support.h"
#include "tests/support/transport_core_double.h"
#include "vexport/plugins/tests/recording_core.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using namespace vexport;

fs::path Written(const std::string& name, int version = 4) {
  const fs::path file = kelvo::test::MakeTempDir("kbr") / (name + std::to_string(version) + ".kbr");
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3", {(kelvo::test::SourceDir() / "vexport/plugins/tests/kbr_writer.py").string(), name,
                           file.string(), std::to_string(version)});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return file;
}

Bytes FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t Get32(const Bytes& record, size_t at) {
  uint32_t value;
  std::memcpy(&value, record.data() + at, sizeof value);
  return value;
}

// Records as they arrive, each given its index as its id; images handed over are described.
class Core final : public kelvo::test::CoreWithoutChannels {
 public:
  std::vector<Bytes> records;
  std::vector<test::ReceivedImage> images;
  std::vector<int> image_depths;
  std::vector<COLORREF> second_colours;  // palette entry 1 of each image that has a palette

  HRESULT SendRecord(tagORVTRANSPORTHEADER_RT* record, uint32_t, void*) override {
    record->id = static_cast<uint32_t>(records.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    records.emplace_back(bytes, bytes + record->size);
    if ((record->type & 0xFFFF) == kKbrSendBitmapStyle) {
      uint64_t image;
      std::memcpy(&image, bytes + 44, sizeof image);
      images.push_back(test::Describe(image));
      image_depths.push_back(KIMbpp(image));
      if (KIMbpp(image) <= 8) second_colours.push_back(KIMGetColorFromPalette(image, 1));
    }
    return S_OK;
  }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!IsEqualIID(iid, IID_IOrvTransportCore)) return E_NOINTERFACE;
    *out = this;
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  std::vector<uint32_t> Types() const {
    std::vector<uint32_t> types;
    for (const Bytes& r : records) types.push_back(Get32(r, 4) & 0xFFFF);
    return types;
  }
  const Bytes& Referred(const Bytes& record, int slot_index) const {
    const uint32_t id = Get32(record, static_cast<size_t>(Get32(record, 16)) + 4 * slot_index);
    return records.at(id);
  }
};

// Imports the file through the plug-in as the page engine drives it.
HRESULT Import(const fs::path& file, Core* core) {
  CIEKbrPlugin plugin;
  plugin.AddRef();
  const std::wstring path = file.wstring();
  tagORVIESOURCE source;
  source.kind = kEndpointPath;
  source.path = const_cast<wchar_t*>(path.c_str());
  uint32_t state = 0;
  uint64_t job = 0;
  HRESULT result = plugin.BeginImport(core, nullptr, &source, 0, &state, &job);
  if (FAILED(result)) return result;
  result = plugin.RunImport(core, nullptr, nullptr, nullptr, nullptr, state, job);
  plugin.EndImport(state, job);
  return result;
}

int Read(const Bytes& bytes, KbrImportContext* context) { return KbrReadBytes(bytes.data(), bytes.size(), context); }

TEST(KbrReaderTest, RefusesFilesThatCannotBeTrusted) {
  struct Case {
    const char* name;
    int version;
    int reads;
  } cases[] = {
      {"shapes", 4, 1},      {"shapes", 3, 1},       {"shapes", 2, 1},       {"shapes", 1, 1},
      {"shapes", 5, 0},      {"bad_header", 4, 0},   {"long_block", 4, 0},   {"big_table", 4, 0},
      {"deep", 4, 1},        {"bitmap_300", 4, 1},   {"metafile_v1", 1, 1},
  };
  for (const Case& c : cases) {
    const fs::path file = Written(c.name, c.version);
    KbrImportContext context;
    EXPECT_EQ(KbrReadFile(file.wstring().c_str(), &context, nullptr), c.reads) << c.name << " " << c.version;
    EXPECT_EQ(KbrQuickTest(file.wstring().c_str()), c.version <= 4 ? 1 : 0) << c.name << " " << c.version;
  }
}

TEST(KbrReaderTest, ACutFileFailsWhereverItIsCut) {
  for (const char* name : {"shapes", "deep"}) {
    const Bytes bytes = FileBytes(Written(name));
    for (size_t length = 0; length < bytes.size(); length += 1 + length / 7) {
      KbrImportContext context;
      EXPECT_EQ(KbrReadBytes(bytes.data(), length, &context), 0) << name << " cut at " << length;
      EXPECT_FALSE(context.sheet);
    }
  }
}

TEST(KbrReaderTest, KeepsWhatEachVersionStores) {
  KbrImportContext v3;
  ASSERT_EQ(Read(FileBytes(Written("gradient", 3)), &v3), 1);
  const auto& layer = static_cast<const TLayer&>(*v3.sheet->children.at(0));
  EXPECT_EQ(layer.third_flag, 1);
  const auto& rectangle = static_cast<const TObject&>(*layer.children.at(0));
  ASSERT_EQ(rectangle.stops.size(), 2u);
  EXPECT_EQ(rectangle.stops[0].colour, 0x000000u);
  EXPECT_EQ(rectangle.stops[0].position, 0);
  EXPECT_EQ(rectangle.stops[1].colour, 0xFFFFFFu);
  EXPECT_EQ(rectangle.stops[1].position, 100);

  KbrImportContext v1;
  ASSERT_EQ(Read(FileBytes(Written("metafile_v1", 1)), &v1), 1);
  const auto& metafile =
      static_cast<const TObject&>(*static_cast<const TLayer&>(*v1.sheet->children.at(0)).children.at(0));
  EXPECT_TRUE(metafile.metafile);
  EXPECT_EQ(metafile.size_words[0], 200);
  EXPECT_EQ(metafile.size_words[1], 100);

  // A later metafile's size words are halved together until both are 300 or less.
  KbrImportContext v4;
  ASSERT_EQ(Read(FileBytes(Written("shapes")), &v4), 1);
  const auto& objects = static_cast<const TLayer&>(*v4.sheet->children.at(0)).children;
  const auto stored = std::find_if(objects.begin(), objects.end(), [](const auto& r) { return r->tag == kKbrMetafile; });
  ASSERT_NE(stored, objects.end());
  EXPECT_EQ(static_cast<const TObject&>(**stored).size_words[0], 200);
  EXPECT_EQ(static_cast<const TObject&>(**stored).size_words[1], 100);

  KbrImportContext deep;
  ASSERT_EQ(Read(FileBytes(Written("deep")), &deep), 1);
  EXPECT_EQ(deep.objects_read, 20000u);
}

TEST(KbrImportTest, AnEmptyLayerSendsItsBeginAndEnd) {
  Core core;
  ASSERT_EQ(Import(Written("empty_layer"), &core), S_OK);
  EXPECT_EQ(core.Types(), (std::vector<uint32_t>{kKbrSendLayerBegin, kKbrSendLayerEnd}));
  const Bytes& begin = core.records[0];
  EXPECT_EQ(Get32(begin, 36), 5u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(begin.data() + 52)), "Ebene \xC3\xA4");
  EXPECT_EQ(begin.size(), std::string("Ebene \xC3\xA4").size() + 53);
}

TEST(KbrImportTest, SendsEveryShapeWithItsStyles) {
  Core core;
  ASSERT_EQ(Import(Written("shapes"), &core), S_OK);
  std::vector<Bytes> objects;
  for (const Bytes& r : core.records) {
    const uint32_t type = Get32(r, 4) & 0xFFFF;
    if (type >= kKbrSendRectangle && type <= kKbrSendMetafile) objects.push_back(r);
  }
  std::vector<uint32_t> types;
  for (const Bytes& r : objects) types.push_back(Get32(r, 4));
  EXPECT_EQ(types, (std::vector<uint32_t>{kKbrSendRectangle, kKbrSendEllipse, kKbrSendStar, kKbrSendStar,
                                          kKbrSendCurve, kKbrSendCurve, kKbrSendBitmap}));
  EXPECT_EQ(core.Types().front(), kKbrSendLayerBegin);
  EXPECT_EQ(core.Types().back(), kKbrSendLayerEnd);

  // The rectangle: corner kind 7 is sent as 1, its corners relative to the origin (-1000, -2000).
  const Bytes& rectangle = objects[0];
  EXPECT_EQ(Get32(rectangle, 76), 1u);
  EXPECT_EQ(static_cast<int32_t>(Get32(rectangle, 44)), 1100);
  EXPECT_EQ(static_cast<int32_t>(Get32(rectangle, 48)), 2200);
  EXPECT_EQ(Get32(rectangle, 36), 1000u);
  EXPECT_EQ(Get32(rectangle, 40), 500u);
  // Its pen: dash kind 3 and 0.5 mm, packed as the packer packs those values.
  Bytes pen(stylePackPen(nullptr, 0, 0x8000030F, 0x38C80000, 500, 0x0000FF, 0, 0, 2, 0, 0, 1.0f, 0xFFFFFFFF,
                         0xFFFFFFFF, 1));
  stylePackPen(pen.data(), static_cast<uint32_t>(pen.size()), 0x8000030F, 0x38C80000, 500, 0x0000FF, 0, 0, 2, 0, 0,
               1.0f, 0xFFFFFFFF, 0xFFFFFFFF, 1);
  Bytes sent_pen = core.Referred(rectangle, 2);
  std::memset(sent_pen.data() + 32, 0, 4);
  std::memset(pen.data() + 32, 0, 4);
  EXPECT_EQ(sent_pen, pen);
  EXPECT_EQ(Get32(rectangle, static_cast<size_t>(Get32(rectangle, 16)) + 4), 0xFFFFFFFFu);
  // The ellipse has neither fill nor shadow.
  EXPECT_EQ(Get32(objects[1], 88), 0xFFFFFFFFu);
  EXPECT_EQ(Get32(objects[1], 100), 0xFFFFFFFFu);
  // A star and a polygon.
  EXPECT_EQ(Get32(objects[2], 76), 0u);
  EXPECT_EQ(Get32(objects[2], 80), 5u);
  EXPECT_EQ(Get32(objects[3], 76), 1u);
  EXPECT_EQ(Get32(objects[3], 80), 6u);

  // Poly-lines: kinds 0 2 3 become 1 2 100, kinds 0 3 0 become 1 4 100; the empty one is gone.
  const auto codes = [](const Bytes& curve) {
    const size_t n = Get32(curve, 76 + 24 + 16);
    std::vector<uint32_t> out;
    for (size_t i = 0; i < n; ++i) out.push_back(Get32(curve, 76 + 48 + 8 * n + 4 * i));
    return out;
  };
  EXPECT_EQ(codes(objects[4]), (std::vector<uint32_t>{1, 2, 100}));
  EXPECT_EQ(codes(objects[5]), (std::vector<uint32_t>{1, 4, 100}));

  // The bitmap: its style first, the object referring to it; the 8-bit image arrives whole.
  const Bytes& bitmap = objects[6];
  ASSERT_EQ(Get32(bitmap, 12), 1u);
  EXPECT_EQ(Get32(core.records.at(Get32(bitmap, 76)), 4), kKbrSendBitmapStyle);
  ASSERT_EQ(core.images.size(), 1u);
  EXPECT_EQ(core.images[0].width, 5);
  EXPECT_EQ(core.images[0].height, 3);
  EXPECT_EQ(core.image_depths[0], 8);
  // The writer stores entry 1 as blue 1, green 2, red 3.
  EXPECT_EQ(core.second_colours, (std::vector<COLORREF>{RGB(3, 2, 1)}));

  // The metafile is replayed by the receiver as a closed group of its shapes (none here), after
  // the bitmap and before the layer's end.
  const auto type_of = [](uint32_t (*pack)(void*, uint32_t)) {
    Bytes record(pack(nullptr, 0));
    pack(record.data(), static_cast<uint32_t>(record.size()));
    return Get32(record, 4);
  };
  const std::vector<uint32_t> types_sent = core.Types();
  EXPECT_EQ(std::vector<uint32_t>(types_sent.end() - 4, types_sent.end()),
            (std::vector<uint32_t>{kKbrSendBitmap, type_of(objPackBeginGroup), type_of(objPackEndGroup),
                                   kKbrSendLayerEnd}));
}

TEST(KbrImportTest, ATextArrivesAsAFrameWithItsFontParagraphAndText) {
  Core core;
  ASSERT_EQ(Import(Written("text"), &core), S_OK);
  const Bytes* frame = nullptr;
  for (const Bytes& r : core.records) {
    if (Get32(r, 4) == 58) frame = &r;
  }
  ASSERT_NE(frame, nullptr);
  // The frame's last reference is its text, sent as a text record (bit 31 of its type).
  const Bytes& text = core.Referred(*frame, static_cast<int>(Get32(*frame, 12)) - 1);
  EXPECT_NE(Get32(text, 4) & 0x80000000u, 0u);
  // 12 points on a millimetre sheet are 4236 units: the baseline starts that far below the stored
  // top left (1000, 2000 from the origin), and the frame of two lines is 2 x 4236 x 1.2 / 20000
  // of the stored width wide and as high.
  const std::vector<int32_t> corners = {static_cast<int32_t>(Get32(*frame, 44)), static_cast<int32_t>(Get32(*frame, 48)),
                                        static_cast<int32_t>(Get32(*frame, 52)), static_cast<int32_t>(Get32(*frame, 56)),
                                        static_cast<int32_t>(Get32(*frame, 68)), static_cast<int32_t>(Get32(*frame, 72))};
  EXPECT_EQ(corners, (std::vector<int32_t>{1000, 6236, 11166, 6236, 1000, 16402}));
  // The old face name "Arial CE" is taken as the face "Arial".
  bool face_found = false;
  for (const Bytes& r : core.records) {
    if (r.size() >= kFontRecordSize && std::string(reinterpret_cast<const char*>(r.data() + kFontFaceAt)) == "Arial") {
      face_found = true;
    }
  }
  EXPECT_TRUE(face_found);
}

TEST(KbrImportTest, AColourCountOver256GivesATrueColourImage) {
  Core core;
  ASSERT_EQ(Import(Written("bitmap_300"), &core), S_OK);
  ASSERT_EQ(core.image_depths.size(), 1u);
  EXPECT_EQ(core.image_depths[0], 24);
  EXPECT_EQ(core.images[0].width, 4);
}

TEST(KbrImportTest, ALaterVersionIsRefusedBeforeReading) {
  CIEKbrPlugin plugin;
  plugin.AddRef();
  Core core;
  const std::wstring path = Written("shapes", 5).wstring();
  tagORVIESOURCE source;
  source.kind = kEndpointPath;
  source.path = const_cast<wchar_t*>(path.c_str());
  uint32_t state = 0;
  uint64_t job = 0;
  EXPECT_EQ(plugin.BeginImport(&core, nullptr, &source, 0, &state, &job), E_FAIL);
  EXPECT_EQ(job, 0u);
}

}  // namespace
