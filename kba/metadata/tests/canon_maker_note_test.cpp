// SPDX-License-Identifier: GPL-3.0-or-later
// The Canon maker note read from the camera files of the corpora agrees with the reference
// tool's reading of the same files, damaged notes give only the entries that lie inside them,
// and the exposure items follow the two maker-note settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim/image_object.h"
#include "kba/kim/maker_notes.h"
#include "kba/kim_info.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "kba/kim_settings.h"
#include "kba/metadata/canon_data_source.h"
#include "kba/metadata/canon_maker_note.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/exif_io.h"
#include "kba/metadata/info_items.h"
#include "kba/metadata/tests/iptc_xmp_test_support.h"
#include "kba/metadata/tests/metadata_test_support.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

enum : uint32_t { kExposureTime = 16, kAperture = 17, kFocalLength = 19, kIso = 21, kLens = 81, kCameraOrientation = 103 };

// The bitmap core's two maker-note settings for one test, put back at its end.
class MakerNoteSettings : public StartedLibrary {
 protected:
  void TearDown() override {
    KimSetFixCanonExpositionValues(1);
    KimSetPreferMakernoteOverExif(0);
    StartedLibrary::TearDown();
  }
  static void Use(bool fix, bool prefer) {
    KimSetFixCanonExpositionValues(fix ? 1 : 0);
    KimSetPreferMakernoteOverExif(prefer ? 1 : 0);
  }
};

class CanonCorpus : public MakerNoteSettings {
 protected:
  void SetUp() override {
    MakerNoteSettings::SetUp();
    KELVO_NEED_CORPORA();
  }
};

std::filesystem::path CorpusFile(const char* name) { return kelvo::test::CorporaDir() / "exiftool-images" / name; }

using metadata_test::LoadMetadata;

using metadata_test::ReadItem;

double ItemNumber(HIMAGE image, uint32_t id) {
  const std::optional<InfoValue> value = ReadItem(image, id);
  return value ? value->Number().value_or(NAN) : NAN;
}

std::string ItemText(HIMAGE image, uint32_t id) {
  const std::optional<InfoValue> value = ReadItem(image, id);
  return value ? kp::WideToUtf8(value->text) : "<absent>";
}

double Tag(const std::map<std::string, std::string>& tags, const std::string& name) {
  const auto found = tags.find(name);
  return found == tags.end() ? NAN : std::stod(found->second);
}

void ExpectClose(double read, double expected, const std::string& what) {
  EXPECT_NEAR(read, expected, 1e-4 * std::fabs(expected)) << what;
}

// The lens as the tool names it: the camera's lens model, else the focal range it composes.
std::string ToolLens(const std::map<std::string, std::string>& tags) {
  const auto model = tags.find("Canon:LensModel");
  if (model != tags.end()) return model->second;
  char range[64];
  std::snprintf(range, sizeof range, "%.1f - %.1f mm", Tag(tags, "Canon:MinFocalLength"),
                Tag(tags, "Canon:MaxFocalLength"));
  return range;
}

TEST_F(CanonCorpus, PreferredMakerNoteValuesAgreeWithTheReferenceTool) {
  Use(true, true);
  for (const char* name : {"Canon.jpg", "Canon1DmkIII.jpg", "CanonRaw.cr2"}) {
    const std::filesystem::path path = CorpusFile(name);
    const HIMAGE image = LoadMetadata(path);
    ASSERT_NE(image, 0u) << name;
    const auto tags = iptc_xmp_test::ExiftoolTags(path, {"-Canon:all"});
    ExpectClose(ItemNumber(image, kAperture), Tag(tags, "Canon:FNumber"), std::string(name) + " aperture");
    ExpectClose(ItemNumber(image, kFocalLength), Tag(tags, "Canon:FocalLength"), std::string(name) + " focal length");
    ExpectClose(ItemNumber(image, kIso), Tag(tags, "Canon:BaseISO") * Tag(tags, "Canon:AutoISO") / 100,
                std::string(name) + " ISO");
    // A bulb exposure keeps its time as the bulb duration.
    const double bulb = Tag(tags, "Canon:BulbDuration");
    ExpectClose(ItemNumber(image, kExposureTime), bulb > 0 ? bulb : Tag(tags, "Canon:ExposureTime"),
                std::string(name) + " exposure time");
    EXPECT_EQ(ItemText(image, kLens), ToolLens(tags)) << name;
    KIMDeleteImage(image);
  }
}

// How many entries the tool finds in the file's maker-note directory.
size_t ToolNoteEntries(const std::filesystem::path& path) {
  const kelvo::test::RunResult result = kelvo::test::RunProgram("/usr/bin/exiftool", {"-v", path.string()});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const std::string marker = "MakerNotes directory with ";
  const size_t at = result.out.find(marker);
  return at == std::string::npos ? 0 : std::stoul(result.out.substr(at + marker.size()));
}

size_t ImageNoteEntries(HIMAGE image) {
  KimImageLock object(image, kKimLockRead);
  return object && object->maker_notes ? object->maker_notes->size() : 0;
}

TEST_F(CanonCorpus, EveryEntryOfTheMakerNoteIsRead) {
  for (const char* name : {"Canon.jpg", "Canon1DmkIII.jpg", "CanonRaw.cr2"}) {
    const std::filesystem::path path = CorpusFile(name);
    const HIMAGE image = LoadMetadata(path);
    ASSERT_NE(image, 0u) << name;
    EXPECT_EQ(ImageNoteEntries(image), ToolNoteEntries(path)) << name;
    EXPECT_GT(ImageNoteEntries(image), 20u) << name;
    KIMDeleteImage(image);
  }
}

// The RAW file of the corpora lost its sensor data: its metadata load as a camera RAW file's,
// a load of its pixels still fails.
// A note that another program carried over into a block of the other byte order is read in
// its own order.
TEST_F(CanonCorpus, ANoteInABlockOfTheOtherByteOrderIsRead) {
  const std::filesystem::path folder = kelvo::test::MakeTempDir("canon_note_order");
  const std::filesystem::path photo = folder / "carried.jpg";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "64x48", "xc:gray", photo.string()}).exit_code, 0);
  // exiftool writes a new block big-endian; the camera's note stays little-endian.
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-Model=Test", photo.string()})
                .exit_code,
            0);
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-TagsFromFile",
                                                          CorpusFile("Canon1DmkIII.jpg").string(), "-Make",
                                                          "-MakerNotes", photo.string()})
                .exit_code,
            0);
  ASSERT_EQ(iptc_xmp_test::ExiftoolTags(photo, {"-ExifByteOrder", "-n"}).at("File:ExifByteOrder"), "MM");
  const HIMAGE image = LoadMetadata(photo);
  ASSERT_NE(image, 0u);
  EXPECT_EQ(ImageNoteEntries(image), ToolNoteEntries(photo));
  KIMDeleteImage(image);
  std::filesystem::remove_all(folder);
}

TEST_F(CanonCorpus, ACutRawFileGivesItsMetadataAndNoPixels) {
  const std::wstring path = kp::Utf8ToWide(CorpusFile("CanonRaw.cr2").string());
  const HIMAGE metadata = LoadMetadata(CorpusFile("CanonRaw.cr2"));
  ASSERT_NE(metadata, 0u);
  EXPECT_EQ(ItemNumber(metadata, 95), 150);
  const auto tags = iptc_xmp_test::ExiftoolTags(CorpusFile("CanonRaw.cr2"), {"-IFD0:Model"});
  EXPECT_EQ(ItemText(metadata, 36), tags.at("IFD0:Model"));
  KIMDeleteImage(metadata);
  EXPECT_EQ(KimLoadImageFromFileW(path.c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr, nullptr), 0u);
}

// EXIF answers where it holds a value unless the maker note is preferred; the maker note
// answers what EXIF lacks (the lens of these files). The correction gives a bulb exposure its
// duration and the model with scaled times its true time.
TEST_F(CanonCorpus, SettingsChooseBetweenExifAndTheCorrectedMakerNote) {
  const std::filesystem::path bulb_file = CorpusFile("Canon.jpg");
  const std::filesystem::path scaled_file = CorpusFile("CanonRaw.cr2");
  const HIMAGE bulb = LoadMetadata(bulb_file);
  const HIMAGE scaled = LoadMetadata(scaled_file);
  ASSERT_NE(bulb, 0u);
  ASSERT_NE(scaled, 0u);
  const auto bulb_exif = iptc_xmp_test::ExiftoolTags(bulb_file, {"-EXIF:all", "-Canon:all"});
  const auto scaled_exif = iptc_xmp_test::ExiftoolTags(scaled_file, {"-EXIF:all", "-Canon:all"});
  ASSERT_FALSE(bulb_exif.count("ExifIFD:LensModel"));

  Use(true, false);
  ExpectClose(ItemNumber(bulb, kExposureTime), Tag(bulb_exif, "ExifIFD:ExposureTime"), "EXIF time");
  ExpectClose(ItemNumber(scaled, kExposureTime), Tag(scaled_exif, "ExifIFD:ExposureTime"), "EXIF time");
  EXPECT_EQ(ItemText(bulb, kLens), ToolLens(bulb_exif));

  Use(false, true);
  ExpectClose(ItemNumber(bulb, kExposureTime), Tag(bulb_exif, "Canon:ExposureTime"), "uncorrected bulb");
  ExpectClose(ItemNumber(scaled, kExposureTime), Tag(scaled_exif, "Canon:ExposureTime") * 32 / 1000,
              "uncorrected scale");
  ExpectClose(ItemNumber(scaled, kAperture), Tag(scaled_exif, "Canon:FNumber"), "aperture");

  Use(true, true);
  ExpectClose(ItemNumber(bulb, kExposureTime), Tag(bulb_exif, "Canon:BulbDuration"), "bulb duration");
  ExpectClose(ItemNumber(scaled, kExposureTime), Tag(scaled_exif, "Canon:ExposureTime"), "corrected scale");
  KIMDeleteImage(bulb);
  KIMDeleteImage(scaled);
}

// A photo saved again keeps its maker note readable, in place in a JPEG file and moved in a
// TIFF file: the tool and the library read the same camera values from the new file.
TEST_F(CanonCorpus, ASavedPhotoKeepsItsMakerNoteReadable) {
  Use(true, true);
  const std::filesystem::path source = CorpusFile("Canon1DmkIII.jpg");
  const std::filesystem::path folder = kelvo::test::MakeTempDir("canon");
  const HIMAGE image = KimLoadImageFromFileW(kp::Utf8ToWide(source.string()).c_str(), 0, 0,
                                             KIMLOAD_PIXELS | KIMLOAD_METADATA | KIMLOAD_FORMAT_INFO, nullptr,
                                             nullptr, nullptr);
  ASSERT_NE(image, 0u);
  const std::vector<std::string> camera = {"-Canon:LensModel", "-Canon:FNumber", "-Canon:ExposureTime",
                                           "-Canon:FocalLength"};
  const auto before = iptc_xmp_test::ExiftoolTags(source, camera);
  ASSERT_EQ(before.size(), 4u);
  for (const auto& [name, format] : {std::pair{"saved.jpg", kKimFormatJPEG}, std::pair{"saved.tif", kKimFormatTIFF}}) {
    const std::filesystem::path saved = folder / name;
    const tagKbaFormatInfo settings{format, 0, 90, 0, 0, 0, 0};
    ASSERT_TRUE(KimSaveImageToFileW(kp::Utf8ToWide(saved.string()).c_str(), image, &settings, nullptr, nullptr,
                                    nullptr));
    EXPECT_EQ(iptc_xmp_test::ExiftoolTags(saved, camera), before) << name;
    const HIMAGE reread = LoadMetadata(saved);
    ASSERT_NE(reread, 0u) << name;
    EXPECT_EQ(ItemText(reread, kLens), before.at("Canon:LensModel")) << name;
    ExpectClose(ItemNumber(reread, kAperture), Tag(before, "Canon:FNumber"), name);
    ExpectClose(ItemNumber(reread, kExposureTime), Tag(before, "Canon:ExposureTime"), name);
    KIMDeleteImage(reread);
  }
  KIMDeleteImage(image);
  std::filesystem::remove_all(folder);
}

// The camera's own orientation as an EXIF value, from the camera information's sensor byte or
// else the shot information's turn, as the tool reads the corpus's photos and copies of them
// into which it wrote a turned camera.
TEST_F(CanonCorpus, TheCameraOrientationIsTheOneTheReferenceToolReads) {
  const std::filesystem::path folder = kelvo::test::MakeTempDir("canon_orientation");
  const struct {
    const char* file;
    const char* written;  // exiftool's assignment, or nothing
  } cases[] = {{"Canon.jpg", nullptr},
               {"Canon.jpg", "-Canon:AutoRotate=1"},
               {"Canon.jpg", "-Canon:AutoRotate=2"},
               {"Canon.jpg", "-Canon:AutoRotate=3"},
               {"Canon.jpg", "-Canon:AutoRotate=-1"},
               {"CanonRaw.cr2", nullptr},
               {"Canon1DmkIII.jpg", nullptr},
               {"Canon1DmkIII.jpg", "-Canon:CameraOrientation=1"},
               {"Canon1DmkIII.jpg", "-Canon:CameraOrientation=2"}};
  const std::vector<std::pair<std::string, std::map<int, double>>> exif_value = {
      {"Canon:CameraOrientation", {{0, 1}, {1, 6}, {2, 8}}}, {"Canon:AutoRotate", {{0, 1}, {1, 6}, {2, 3}, {3, 8}}}};
  for (const auto& c : cases) {
    std::filesystem::path photo = CorpusFile(c.file);
    const std::string what = std::string(c.file) + " " + (c.written ? c.written : "as it is");
    if (c.written) {
      const std::filesystem::path copy = folder / c.file;
      std::filesystem::copy_file(photo, copy, std::filesystem::copy_options::overwrite_existing);
      ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-n", c.written,
                                                              copy.string()})
                    .exit_code,
                0)
          << what;
      photo = copy;
    }
    const auto tags = iptc_xmp_test::ExiftoolTags(photo, {"-Canon:CameraOrientation", "-Canon:AutoRotate"});
    double expected = NAN;
    for (const auto& [name, values] : exif_value) {
      const auto found = tags.find(name);
      if (found == tags.end() || !std::isnan(expected)) continue;
      const auto value = values.find(std::stoi(found->second));
      if (value != values.end()) expected = value->second;
    }
    const HIMAGE image = LoadMetadata(photo);
    ASSERT_NE(image, 0u) << what;
    if (std::isnan(expected)) {
      EXPECT_FALSE(ReadItem(image, kCameraOrientation).has_value()) << what;
    } else {
      EXPECT_EQ(ItemNumber(image, kCameraOrientation), expected) << what;
    }
    KIMDeleteImage(image);
  }
  std::filesystem::remove_all(folder);
}

// ---- Damaged notes ----------------------------------------------------------------------

constexpr uint32_t kNoteAt = 1000;  // where the note stood, from the TIFF header

bool g_big_endian = false;  // the byte order SoundNote writes
void Put16(std::vector<BYTE>& bytes, size_t at, uint16_t value) { ExifPut16(bytes.data() + at, value, g_big_endian); }
void Put32(std::vector<BYTE>& bytes, size_t at, uint32_t value) { ExifPut32(bytes.data() + at, value, g_big_endian); }

// A note in the byte order of g_big_endian: entry 0 a SHORT array of four numbers after the
// directory, entry 1 an inline LONG, entry 2 an ASCII text after the array.
std::vector<BYTE> SoundNote() {
  std::vector<BYTE> note(2 + 3 * 12 + 4 + 8 + 6);
  Put16(note, 0, 3);
  const size_t values = 2 + 3 * 12 + 4;
  const uint16_t shorts[] = {11, 22, 33, 44};
  Put16(note, 2, 0x0001);
  Put16(note, 4, kExifTypeShort);
  Put32(note, 6, 4);
  Put32(note, 10, kNoteAt + values);
  for (size_t i = 0; i < 4; ++i) Put16(note, values + i * 2, shorts[i]);
  Put16(note, 14, 0x0010);
  Put16(note, 16, kExifTypeLong);
  Put32(note, 18, 1);
  Put32(note, 22, 0x80000189);
  Put16(note, 26, 0x0095);
  Put16(note, 28, kExifTypeAscii);
  Put32(note, 30, 6);
  Put32(note, 34, kNoteAt + values + 8);
  std::memcpy(note.data() + values + 8, "EF-50", 6);
  return note;
}

std::vector<int32_t> Ids(const std::vector<BYTE>& note, uint32_t note_at = kNoteAt) {
  std::vector<int32_t> ids;
  const std::unique_ptr<KimMakerNoteList> list = KimParseCanonMakerNote(note.data(), note.size(), note_at, false);
  if (!list) return {-1};
  for (uint16_t tag : {0x0001, 0x0010, 0x0095})
    for (uint16_t type : {kExifTypeShort, kExifTypeLong, kExifTypeAscii})
      if (list->Find(KimMakerNotePropertyId(tag, type))) ids.push_back(tag);
  EXPECT_LE(ids.size(), list->size());
  return ids;
}

// Numbers come out in host order from notes of either byte order.
TEST(CanonMakerNote, NumbersOfBothByteOrdersAreRead) {
  for (bool big : {false, true}) {
    g_big_endian = big;
    const std::vector<BYTE> note = SoundNote();
    g_big_endian = false;
    const std::unique_ptr<KimMakerNoteList> list = KimParseCanonMakerNote(note.data(), note.size(), kNoteAt, big);
    ASSERT_EQ(list->size(), 3u) << big;
    const KimMakerNoteItem* shorts = list->Find(KimMakerNotePropertyId(1, kExifTypeShort));
    ASSERT_EQ(shorts->value_size(), 8u);
    uint16_t third = 0;
    std::memcpy(&third, shorts->value() + 4, 2);
    EXPECT_EQ(third, 33) << big;
    uint32_t model = 0;
    std::memcpy(&model, list->Find(KimMakerNotePropertyId(0x10, kExifTypeLong))->value(), 4);
    EXPECT_EQ(model, 0x80000189u) << big;
    const KimMakerNoteItem* text = list->Find(KimMakerNotePropertyId(0x95, kExifTypeAscii));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text->value())), "EF-50") << big;
  }
}

TEST(CanonMakerNote, EntriesOutsideTheNoteAreLeftOut) {
  const std::vector<int32_t> all = {0x0001, 0x0010, 0x0095};
  EXPECT_EQ(Ids(SoundNote()), all);

  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    bool wide;
    std::vector<int32_t> left;
  };
  const Case cases[] = {
      {"array before the note", 10, kNoteAt - 2, true, {0x0010, 0x0095}},
      {"array past the end", 10, kNoteAt + 500, true, {0x0010, 0x0095}},
      {"offset that wraps", 10, 0xFFFFFFF0, true, {0x0010, 0x0095}},
      {"count whose length passes 4 GiB", 6, 0x80000001, true, {0x0010, 0x0095}},
      {"unknown type", 4, 99, false, {0x0010, 0x0095}},
      {"text one byte too long", 30, 7, true, {0x0001, 0x0010}},
      {"entry count beyond the bytes", 0, 500, false, {0x0001, 0x0010, 0x0095}},
      {"no entries", 0, 0, false, {}},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> note = SoundNote();
    if (c.wide) Put32(note, c.at, c.value);
    else Put16(note, c.at, static_cast<uint16_t>(c.value));
    EXPECT_EQ(Ids(note), c.left) << c.what;
  }
  // A note moved inside its block without its offsets is read where it stands, whichever way
  // it moved.
  for (int64_t moved : {344, -30}) {
    EXPECT_EQ(Ids(SoundNote(), static_cast<uint32_t>(kNoteAt + moved)), all) << moved;
    const std::vector<BYTE> note = SoundNote();
    const std::unique_ptr<KimMakerNoteList> list =
        KimParseCanonMakerNote(note.data(), note.size(), static_cast<uint32_t>(kNoteAt + moved), false);
    const KimMakerNoteItem* text = list->Find(KimMakerNotePropertyId(0x95, kExifTypeAscii));
    ASSERT_NE(text, nullptr) << moved;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text->value())), "EF-50") << moved;
  }
  // A directory cut inside its second entry keeps the first.
  std::vector<BYTE> cut = SoundNote();
  cut.resize(2 + 12 + 6);
  EXPECT_EQ(Ids(cut), std::vector<int32_t>{}) << "the array lies in the lost bytes";
  EXPECT_EQ(Ids(std::vector<BYTE>(1, 3)), std::vector<int32_t>{}) << "one byte";
}

// A note of the shot information (shot_numbers numbers, the turn at 27), the camera information
// (info_size bytes, the sensor byte at 48) and the model id, in that order of tags.
std::vector<BYTE> OrientationNote(uint32_t model, size_t info_size, BYTE sensor, size_t shot_numbers, int16_t turn) {
  const size_t values = 2 + 3 * 12 + 4;
  std::vector<BYTE> note(values + shot_numbers * 2 + info_size);
  Put16(note, 0, 3);
  Put16(note, 2, 0x0004);
  Put16(note, 4, kExifTypeShort);
  Put32(note, 6, static_cast<uint32_t>(shot_numbers));
  Put32(note, 10, kNoteAt + values);
  if (shot_numbers > 27) Put16(note, values + 27 * 2, static_cast<uint16_t>(turn));
  const size_t info = values + shot_numbers * 2;
  Put16(note, 14, 0x000D);
  Put16(note, 16, kExifTypeUndefined);
  Put32(note, 18, static_cast<uint32_t>(info_size));
  Put32(note, 22, static_cast<uint32_t>(kNoteAt + info));
  if (info_size > 48) note[info + 48] = sensor;
  Put16(note, 26, 0x0010);
  Put16(note, 28, kExifTypeLong);
  Put32(note, 30, 1);
  Put32(note, 34, model);
  return note;
}

// The sensor byte counts on the models that keep one and only while the camera information
// holds it; else the turn of a shot information long enough to hold one.
TEST(CanonMakerNote, TheCameraOrientationComesFromTheSensorByteOrTheTurn) {
  constexpr uint32_t kWithByte = 0x80000169, kWithout = 0x80000189;
  const struct {
    const char* what;
    uint32_t model;
    size_t info_size;
    BYTE sensor;
    size_t shot_numbers;
    int16_t turn;
    std::optional<int> orientation;
  } cases[] = {
      {"sensor turned clockwise", kWithByte, 64, 1, 34, -1, 6},
      {"sensor turned anticlockwise, over the turn", kWithByte, 64, 2, 34, 0, 8},
      {"sensor level", kWithByte, 64, 0, 34, 3, 1},
      {"sensor byte unknown", kWithByte, 64, 7, 34, 1, std::nullopt},
      {"camera information one byte short", kWithByte, 48, 1, 34, 3, 8},
      {"model without the byte", kWithout, 64, 1, 34, 1, 6},
      {"turned half way", kWithout, 64, 0, 34, 2, 3},
      {"turn unknown", kWithout, 64, 0, 34, -1, std::nullopt},
      {"turn out of range", kWithout, 64, 0, 34, 4, std::nullopt},
      {"shot information without the turn", kWithout, 64, 0, 27, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::vector<BYTE> note = OrientationNote(c.model, c.info_size, c.sensor, c.shot_numbers, c.turn);
    const std::unique_ptr<KimMakerNoteList> list = KimParseCanonMakerNote(note.data(), note.size(), kNoteAt, false);
    ASSERT_NE(list, nullptr) << c.what;
    const std::optional<InfoValue> value = CCanonImageDataSource(list.get()).Read(kCameraOrientation);
    EXPECT_EQ(value.has_value(), c.orientation.has_value()) << c.what;
    if (value && c.orientation) EXPECT_EQ(value->inline_value.integer, *c.orientation) << c.what;
  }
}

// Only a Canon block's note is read, and only one that remembers where it stood.
TEST(CanonMakerNote, OnlyCanonBlocksHandTheirNoteOver) {
  for (const char* make : {"Canon", "Canonet", "Nikon"}) {
    CExifData exif;
    exif.SetEntry(ExifEntry(271, kExifTypeAscii, static_cast<uint32_t>(std::strlen(make) + 1), make));
    const std::vector<BYTE> note = SoundNote();
    ExifEntry entry(kExifTagMakerNote, kExifTypeUndefined, static_cast<uint32_t>(note.size()), note.data());
    entry.offset = kNoteAt;
    exif.SetEntry(entry);
    const std::unique_ptr<KimMakerNoteList> list = KimReadMakerNotes(exif);
    EXPECT_EQ(list != nullptr, make[0] == 'C') << make;
    if (list) EXPECT_EQ(list->size(), 3u) << make;
    exif.GetEntry(kExifTagMakerNote)->offset = 0;
    EXPECT_EQ(KimReadMakerNotes(exif), nullptr) << make;
  }
}

}  // namespace
