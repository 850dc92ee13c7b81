// SPDX-License-Identifier: GPL-3.0-or-later
// The develop history over real settings files: its folder inside the converter's private
// temporary folder, steps merged per parameter and branched after a chosen step, the row texts,
// no step past 4096, cached previews; the byte image checked with Python's struct module and
// read back, damaged images, and the image inside zip packages of Python's zipfile module.
#include "kdrk/settings/develop_history.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/runtime.h"
#include "kdrk/settings/temp_files.h"
#include "klu/tests/language_module.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace kdrk {
namespace {

namespace fs = std::filesystem;

// Drives the develop history through its public calls and compares the outcome with literal ids,
// texts and bytes. The fixture holds one parameter record and one history: Float and Int write a
// value into the record and return the matching change, Add stores the record as a step, and Ids
// lists the steps for comparison. Record and Image build byte images by hand, while PythonRead and
// PythonZip let Python interpret or produce the formats, so that the history's reading and writing
// are not checked against each other alone.
std::wstring Text(UINT id) {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text.GetString();
}

class DevelopHistoryTest : public testing::Test {
 protected:
  void SetUp() override {
    // The overwrite flag 1 replaces a value inherited from the user's session, and the order puts
    // the fresh folder in place before anything is initialised.
    setenv("XDG_DATA_HOME", kelvo::test::MakeTempDir("kdrk-history").c_str(), 1);
    KbaInit();
  }
  void TearDown() override { KbaDone(); }
  ParamChange Float(UINT id, float value) {
    params_.SetFloat(id, value, 0);
    // The change carries the float's bit pattern, not a converted number: 0.5 travels as
    // 0x3f000000.
    return ParamChange{id, kChangeFloat, std::bit_cast<UINT>(value)};
  }
  ParamChange Int(UINT id, int value) {
    params_.SetInt(id, value, 0);
    return ParamChange{id, kChangeInt, static_cast<UINT>(value)};
  }
  void Add(const ParamChange& change) {
    // A failed ASSERT here leaves only this helper; the test itself goes on after the call.
    ASSERT_TRUE(history_.AddStep(static_cast<int>(change.id), params_, &change));
  }
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (int i = 0; i < history_.GetCount(); ++i) ids.push_back(history_.GetStep(i)->id);
    return ids;
  }
  static bool Exists(const std::wstring& path) { return fs::exists(kp::WideToUtf8(path)); }

  CParamLib params_;
  CDevelopHistory history_;
};

TEST_F(DevelopHistoryTest, StepsLiveInAFolderOfTheirOwnInsideThePrivateTemporaryFolder) {
  const std::wstring folder = history_.Folder();
  ASSERT_FALSE(folder.empty());
  // rfind with position 0 looks only at the start, so a result of 0 means the path begins with the
  // private folder.
  EXPECT_EQ(folder.rfind(PrivateTempFolder(), 0), 0u) << kp::WideToUtf8(folder);
  EXPECT_NE(folder.find(L"KVH"), std::wstring::npos);
  const auto mode = fs::status(kp::WideToUtf8(folder)).permissions();
  EXPECT_EQ(mode & (fs::perms::group_all | fs::perms::others_all), fs::perms::none) << "this user's only";
  Add(Float(4, 0.3f));
  EXPECT_EQ(history_.StepFile(0).rfind(folder, 0), 0u);
  std::wstring kept;
  {
    // A second history in a scope of its own, so that its destructor runs before the check below;
    // only the path outlives it.
    CDevelopHistory other;
    kept = other.Folder();
    ASSERT_TRUE(other.AddStep(0, params_, nullptr));
    EXPECT_TRUE(Exists(other.StepFile(0)));
  }
  EXPECT_FALSE(Exists(kept)) << "gone with its history";
}

TEST_F(DevelopHistoryTest, AChangeOfTheSameParameterReplacesTheLastStep) {
  ASSERT_TRUE(history_.AddStep(kStepInitial, params_, nullptr));
  for (int i = 1; i <= 10; ++i) Add(Float(4, 0.07f * i));
  EXPECT_EQ(Ids(), (std::vector<int>{0, 4}));
  // Only the last step is a candidate for merging: with parameter 7 in between, the next change of
  // 4 becomes a step of its own.
  Add(Int(7, 20));
  Add(Float(4, 1.0f));
  EXPECT_EQ(Ids(), (std::vector<int>{0, 4, 7, 4}));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(history_.AddStep(kStepStoredSettings, params_, nullptr));
  EXPECT_EQ(Ids(), (std::vector<int>{0, 4, 7, 4, 4103, 4103})) << "stored settings applied twice stay two steps";
  const KluLanguageModule texts;
  EXPECT_EQ(history_.RowText(1), Text(31272) + L"\t+0.7");
  EXPECT_EQ(history_.RowText(2), Text(31261) + L"\t+20");
  CParamLib read;
  ASSERT_TRUE(history_.LoadStep(1, read));
  EXPECT_FLOAT_EQ(read.GetValue(4), 0.7f) << "the step holds the latest value";
  // Parameter 7 was set after step 1 was stored, so its 20 must not show up in that step's
  // settings.
  EXPECT_FLOAT_EQ(read.GetValue(7), 0);
}

TEST(DevelopHistoryText, ValueTextsFollowTheKindAndTheParameter) {
  const auto f = [](float v) { return std::bit_cast<UINT>(v); };
  struct Case {
    HistoryAction action;
    const wchar_t* text;
  };
  // The kind matters as well as the id: parameter 3 gives 5600 from a float and +5600 from an int.
  // 1.25 is exact in binary, and the tie goes to the even digit, 1.2. Negative ints travel as
  // unsigned, so -25 arrives as 4294967271 and must come out as -25.
  const Case cases[] = {
      {{3, kChangeFloat, f(5600)}, L"5600"},  {{3, kChangeInt, 5600}, L"+5600"},  {{2, kChangeFloat, f(-12.4f)}, L"-12"},
      {{10, kChangeFloat, f(1.25f)}, L"1.2"}, {{4, kChangeFloat, f(0.7f)}, L"+0.7"}, {{55, kChangeInt, 1}, L"1"},
      {{55, kChangeInt, 0}, L"0"},            {{18, kChangeInt, 30}, L"30%"},     {{27, kChangeInt, 40}, L"40%"},
      {{1, kChangeInt, 4}, L""},              {{78, kChangeInt, 0}, L""},         {{4108, kChangeInt, 0}, L""},
      {{9, kChangeInt, 60}, L"60"},           {{6, kChangeInt, 25}, L"+25"},      {{6, kChangeInt, static_cast<UINT>(-25)}, L"-25"},
      {{24, kChangeString, 0}, L""},          {{41, kChangeBlock, 0}, L""},       {{0, 0, 0}, L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CDevelopHistory::ValueText(c.action), c.text) << c.action.id << " kind " << c.action.kind;
  }
  EXPECT_EQ(CDevelopHistory::ActionTextId(4103), 31254u);
  EXPECT_EQ(CDevelopHistory::ActionTextId(45), 31305u);
  EXPECT_EQ(CDevelopHistory::ActionTextId(999), 31300u) << "any other action";
}

TEST_F(DevelopHistoryTest, AChangeAfterAChosenStepDropsTheLaterStepsWithTheirFiles) {
  // The ids run 5, 6, 5, 6, 5, 6, so no two neighbours merge and six steps remain.
  for (int i = 0; i < 6; ++i) Add(Int(static_cast<UINT>(5 + (i % 2)), i));
  ASSERT_EQ(history_.GetCount(), 6);
  const HIMAGE picture = KIMCreateImage(8, 8, 24);
  ASSERT_TRUE(history_.SaveStepPreview(4, picture));
  EXPECT_TRUE(history_.HasStepPreview(4));
  std::vector<std::wstring> dropped;
  // The paths are collected before the insertion, since afterwards the indices mean other steps or
  // none. The new step takes index 3, so its file must not reuse the dropped one's name.
  for (int i = 3; i < 6; ++i) dropped.push_back(history_.StepFile(i));
  dropped.push_back(history_.StepFile(4) + L".tif");
  const ParamChange change = Int(49, 10);
  ASSERT_TRUE(history_.InsertStep(49, params_, 3, &change));
  EXPECT_EQ(Ids(), (std::vector<int>{5, 6, 5, 49}));
  for (const std::wstring& path : dropped) EXPECT_FALSE(Exists(path)) << kp::WideToUtf8(path);

  // The cached preview comes back as it was saved.
  ASSERT_TRUE(history_.SaveStepPreview(1, picture));
  const HIMAGE back = history_.LoadStepPreview(1, nullptr, nullptr, nullptr);
  ASSERT_NE(back, 0);
  EXPECT_EQ(KIMWidth(back), 8);
  KIMDeleteImage(back);
  KIMDeleteImage(picture);
  EXPECT_FALSE(history_.SaveStepPreview(9, picture)) << "no such step";
}

TEST_F(DevelopHistoryTest, AStepPastTheFourThousandNinetySixthIsRefused) {
  for (int i = 0; i < CDevelopHistory::kMaxSteps; ++i) {
    // Even i gives 6 and odd i gives 5, so neighbours differ and the last step, i = 4095, is a
    // change of 5. The refused change below therefore uses 7 and the merging one 5.
    const ParamChange change{static_cast<UINT>(i % 2 ? 5 : 6), kChangeInt, 0};
    ASSERT_TRUE(history_.AddStepData(static_cast<int>(change.id), reinterpret_cast<const BYTE*>("x"), 1, &change));
  }
  EXPECT_EQ(history_.GetCount(), 4096);
  const std::wstring last = history_.StepFile(4095);
  const ParamChange other{7, kChangeInt, 3};
  EXPECT_FALSE(history_.AddStep(7, params_, &other));
  EXPECT_EQ(history_.GetCount(), 4096);
  const ParamChange same{5, kChangeInt, 9};
  EXPECT_TRUE(history_.AddStep(5, params_, &same)) << "a change of the last step's parameter still merges";
  EXPECT_EQ(history_.GetLastStep()->value, 9u);
  // Merging gives the step a new file and removes the old one, which is why the count of files
  // below is still 4096.
  EXPECT_FALSE(Exists(last));
  const auto files = std::distance(fs::directory_iterator(kp::WideToUtf8(history_.Folder())), fs::directory_iterator());
  EXPECT_EQ(files, 4096) << "the refused step left no file";
}

// The image as Python's struct module reads it: "version; id kind value length settings...".
std::string PythonRead(const std::vector<BYTE>& image) {
  const fs::path dir = kelvo::test::MakeTempDir("history-image");
  kelvo::test::WriteFileBytes(dir / "history.dat", std::string(image.begin(), image.end()));
  // The layout is little-endian: a 4-byte version, then for each step a 16-byte header of id,
  // kind, value and length, followed by that many bytes. Each body is reduced to its length and
  // whether the root element's name occurs in it.
  kelvo::test::WriteFileBytes(dir / "read.py", R"(import struct, sys
data = open(sys.argv[1], 'rb').read()
(version,) = struct.unpack_from('<I', data, 0)
out = [str(version)]
at = 4
while at < len(data):
    ident, kind, value, length = struct.unpack_from('<iiIi', data, at)
    at += 16
    body = data[at:at + length]
    at += length
    out.append('%d %d %08x %d %s' % (ident, kind, value, len(body), b'kdv:develop' in body))
print('; '.join(out))
)");
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", {(dir / "read.py").string(), (dir / "history.dat").string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Drops the newline that print adds; with no output at all find_last_not_of gives npos, and
  // adding 1 makes the length 0.
  return run.out.substr(0, run.out.find_last_not_of('\n') + 1);
}

TEST_F(DevelopHistoryTest, TheByteImageHoldsEachStepsChangeAndSettingsFile) {
  std::vector<BYTE> image;
  ASSERT_TRUE(history_.SaveToBlob(image));
  EXPECT_EQ(image, CDevelopHistory::MakeEmptyBlob()) << "no steps";
  ASSERT_TRUE(history_.AddStep(kStepInitial, params_, nullptr));
  ASSERT_TRUE(history_.SaveToBlob(image));
  EXPECT_EQ(image, (std::vector<BYTE>{1, 0, 0, 0})) << "one step of defaults";
  Add(Float(4, 0.5f));
  // The 77 is there to be lost: the image below shows 00000000 as the value of this string change.
  const ParamChange profile{24, kChangeString, 77};
  params_.SetString(24, L"/p/Vivid.dcp", 0);
  ASSERT_TRUE(history_.AddStep(24, params_, &profile));
  ASSERT_TRUE(history_.SaveToBlob(image));
  // The expected lengths come from the step files themselves, so the comparison does not depend on
  // how long a settings file is.
  const size_t file0 = fs::file_size(kp::WideToUtf8(history_.StepFile(0)));
  const size_t file1 = fs::file_size(kp::WideToUtf8(history_.StepFile(1)));
  const size_t file2 = fs::file_size(kp::WideToUtf8(history_.StepFile(2)));
  EXPECT_EQ(PythonRead(image), "1; 0 0 00000000 " + std::to_string(file0) + " True; 4 2 3f000000 " +
                                   std::to_string(file1) + " True; 24 4 00000000 " + std::to_string(file2) + " True")
      << "a string change keeps no value";

  CDevelopHistory read;
  read.LoadFromBlob(image.data(), image.size());
  ASSERT_EQ(read.GetCount(), 3);
  EXPECT_EQ(read.GetStep(1)->kind, kChangeFloat);
  CParamLib loaded;
  ASSERT_TRUE(read.LoadStep(2, loaded));
  EXPECT_STREQ(loaded.GetString(24), L"/p/Vivid.dcp");
  // Step 2 was added for the profile alone; the value from step 1 is there because a step stores
  // the whole record.
  EXPECT_FLOAT_EQ(loaded.GetValue(4), 0.5f);
}

// Writes the four header fields lowest byte first, with the length taken from the body; a test
// that needs a false length patches it afterwards.
std::vector<BYTE> Record(int id, int kind, UINT value, const std::string& body) {
  std::vector<BYTE> out;
  for (const uint32_t v : {static_cast<uint32_t>(id), static_cast<uint32_t>(kind), value,
                           static_cast<uint32_t>(body.size())}) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
  }
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<BYTE> Image(uint32_t version, const std::vector<std::vector<BYTE>>& records) {
  std::vector<BYTE> out{static_cast<BYTE>(version), 0, 0, 0};
  for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

TEST_F(DevelopHistoryTest, DamagedImagesLeaveNoStepBeyondWhatTheyHold) {
  const std::string settings = "<kdv:develop><kdv:saturation>120</kdv:saturation></kdv:develop>";
  struct Case {
    const char* what;
    std::vector<BYTE> image;
    std::vector<int> ids;
  };
  std::vector<BYTE> cut = Image(1, {Record(4, 2, 1, settings), Record(7, 1, 5, settings)});
  // Three bytes go from the end of the second body, so its header asks for 63 bytes and only 60
  // are left.
  cut.resize(cut.size() - 3);
  std::vector<BYTE> overlong = Image(1, {Record(4, 2, 1, settings), Record(7, 1, 5, settings), Record(8, 1, 5, settings)});
  // Past the version, the first header and the first body, offset 12 is the low byte of the second
  // length: index 4 + 16 + 63 + 12 = 95. The length becomes 255 while only 142 bytes follow, its
  // own body of 63 and the third record of 79.
  overlong[4 + 16 + settings.size() + 12] = 0xFF;  // the second record claims more than is left
  const Case cases[] = {
      {"version 0 reads like 1", Image(0, {Record(4, 2, 1, settings)}), {4}},
      {"version 2 empties", Image(2, {Record(4, 2, 1, settings)}), {}},
      {"a record of no length is skipped", Image(1, {Record(9, 1, 3, ""), Record(7, 1, 5, settings)}), {7}},
      {"a record cut short is dropped", cut, {4}},
      {"a record running past the end is dropped with what follows", overlong, {4}},
      {"a header cut short ends the image", Image(1, {Record(4, 2, 1, settings), {1, 2, 3}}), {4}},
  };
  for (const Case& c : cases) {
    history_.Truncate(0);
    // The step put in beforehand shows that a load replaces what was there: version 2 must leave
    // an empty list, not {0}.
    ASSERT_TRUE(history_.AddStep(kStepInitial, params_, nullptr));
    history_.LoadFromBlob(c.image.data(), c.image.size());
    EXPECT_EQ(Ids(), c.ids) << c.what;
  }
  // Four bytes or fewer change nothing.
  history_.Truncate(0);
  ASSERT_TRUE(history_.AddStep(kStepInitial, params_, nullptr));
  const std::vector<BYTE> short_image{1, 0, 0, 0};
  history_.LoadFromBlob(short_image.data(), short_image.size());
  history_.LoadFromBlob(nullptr, 100);
  EXPECT_EQ(Ids(), (std::vector<int>{0}));
}

// A zip package made by Python's zipfile module.
std::vector<BYTE> PythonZip(const std::string& script) {
  const fs::path dir = kelvo::test::MakeTempDir("history-zip");
  const fs::path out = dir / "package.zip";
  kelvo::test::WriteFileBytes(dir / "make.py", "import zipfile, sys\nz = zipfile.ZipFile(sys.argv[1], 'w')\n" + script +
                                                   "\nz.close()\n");
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", {(dir / "make.py").string(), out.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string bytes = kelvo::test::ReadFileBytes(out);
  return {bytes.begin(), bytes.end()};
}

TEST_F(DevelopHistoryTest, APhotosPackageGivesItsHistoryAndAnOversizedOneIsRefusedUnread) {
  const std::string settings = "<kdv:develop><kdv:saturation>120</kdv:saturation></kdv:develop>";
  const std::vector<BYTE> image = Image(1, {Record(4, 2, 1, settings), Record(7, 1, 5, settings)});
  std::string literal = "b'";
  // Each byte is spelt as a Python escape of two hex digits, high half first: 0x3f becomes \x3f.
  for (const BYTE b : image) literal += "\\x" + std::string(1, "0123456789abcdef"[b >> 4]) + "0123456789abcdef"[b & 15];
  literal += "'";
  const std::vector<BYTE> package =
      PythonZip("z.writestr('settings.xml', b'<x/>')\nz.writestr('history.dat', " + literal + ", zipfile.ZIP_DEFLATED)");
  history_.LoadFromPhotoData(package.data(), package.size());
  EXPECT_EQ(Ids(), (std::vector<int>{4, 7}));

  // A member past the limit (a history, then zeros to 65 MiB) is refused by its size alone.
  const std::vector<BYTE> huge = PythonZip("z.writestr('history.dat', " + literal +
                                           " + bytes(65 << 20), zipfile.ZIP_DEFLATED)");
  // The zeros deflate to under 1 MiB, so the package's own size cannot be the ground for the
  // refusal.
  ASSERT_LT(huge.size(), 1u << 20);
  history_.Truncate(0);
  history_.LoadFromPhotoData(huge.data(), huge.size());
  EXPECT_EQ(history_.GetCount(), 0) << "left as it was";
  // No member, or not a package at all: the history stays.
  ASSERT_TRUE(history_.AddStep(kStepInitial, params_, nullptr));
  // The second case is just the first two bytes of a zip signature, with no archive behind them.
  for (const std::vector<BYTE>& other : {PythonZip("z.writestr('settings.xml', b'<x/>')"), std::vector<BYTE>{'P', 'K'}}) {
    history_.LoadFromPhotoData(other.data(), other.size());
    EXPECT_EQ(Ids(), (std::vector<int>{0}));
  }
}

}  // namespace
}  // namespace kdrk
