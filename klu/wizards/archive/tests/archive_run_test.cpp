// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/archive/archive_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kba/direct_items.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_loading.h"
#include "kba/kim_signatures.h"
#include "kba/kim_signing.h"
#include "klu/filters/auto_enhance_photo.h"
#include "klu/wizards/archive/tests/archive_fixtures.h"
#include "platform/com/unknown.h"
#include "tests/support/photo_tools.h"

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

namespace {

// Sends small JPEG files through the archive code and inspects the results with exiftool and
// ImageMagick, whose identify program this helper runs. The fixture holds a parameter table, a
// configuration, one photo's values and the common values; tests change these members and then
// call Send, which hands them all over. The running number is passed by reference, so using one
// variable for several sends continues the numbering, while setting it to 0 starts again. Field
// definitions and the enhancer are shared by the whole process and are put back after each test.
std::string Identify(const fs::path& file, const char* format) {
  const auto tool = RunProgram("/usr/bin/identify", {"-format", format, file.string()});
  EXPECT_EQ(tool.exit_code, 0) << tool.err;
  return tool.out;
}

// GoogleTest builds a new object for each test, so changes to the configuration, the table or the
// values don't reach the next one.
class ArchiveRun : public ::testing::Test {
 protected:
  // The fields must be defined before the table is bound, since binding looks them up by path. A
  // failed binding ends the set-up, and GoogleTest then skips the test body.
  void SetUp() override {
    DefineArchiveFields(ArchiveFieldKeys());
    ASSERT_EQ(BindArchiveFields(table_), ArchiveConfigStatus::kRead);
    dir_ = kelvo::test::MakeTempDir("archive");
    // Given in Windows form with single quotes, as a configuration file may have it. The file-name
    // template is left at its built-in value.
    config_.folder_template = NormaliseArchiveTemplate(
        (dir_ / "Archiv").wstring() + L"\\{USRF#'kua:Department'}\\{USRF#'kua:Section'}\\Ostatní\\{TC#FD:'yyyy'}",
        true);
    // Without placeholders, so agenda photos all land directly in this folder, with no level for
    // department or year.
    config_.agenda_folder_template = NormaliseArchiveTemplate((dir_ / "Archiv").wstring() + L"/Agenda", true);
    // These stand for what a user typed. Several tests store other values in the photo's own
    // fields, to show which of the two a path is built from.
    photo_.texts[kArchiveTitle] = L"Most přes Svratku";
    photo_.texts[kArchiveAuthor] = L"Jana Nováková";
    photo_.texts[kArchiveCity] = L"Brno";
    photo_.texts[kArchiveLogin] = L"jn";
    common_.department = L"Stavební";
    common_.document_id = L"A-17";
  }
  // Runs after failed tests too, so a stub enhancer never stays installed for the next one.
  void TearDown() override {
    SetArchiveEnhancer(AutoEnhancePhoto);
    KimSetCustomInfoXMLPath(nullptr, 1);
  }

  // Expands against the fields stored in the file, not against photo_ and common_ as Send does.
  // Only the metadata is loaded, and the fixed number 1 gives names ending in -0001. The item is
  // declared after the image and is therefore released before it.
  std::wstring Expand(const fs::path& photo, const ArchiveConfig& config) {
    KimImageRef image(KdaLoadImageW(photo.wstring().c_str(), nullptr, 0, 0, KIMLOAD_METADATA, nullptr, nullptr));
    kp::ComPtr<IKdaItem> item;
    item.Attach(KdaCreateDirectKdaItem(image.Get(), photo.wstring().c_str()));
    return ExpandArchiveTemplate(item.Get(), config.folder_template, config.file_template, 1);
  }

  ArchiveSendResult Send(const fs::path& photo, int& number, bool full_size = false) {
    return SendArchivePhoto(photo.wstring(), config_, table_, photo_, common_, full_size, number);
  }

  ArchiveParameterTable table_ = DefaultArchiveParameters();
  ArchiveConfig config_;
  ArchivePhotoData photo_;
  ArchiveCommonValues common_;
  fs::path dir_;
};

// The built-in file-name template and a folder template in Windows form, expanded against the
// photo's custom fields and date; an empty section leaves no empty folder.
TEST_F(ArchiveRun, TemplatesExpandAgainstThePhotosFields) {
  const fs::path photo = SourcePhoto(dir_, "src.jpg",
                                     {"-XMP-kua:Department=Stavební", "-XMP-kua:Section=", "-XMP-kua:Login=jnovak",
                                      "-XMP-kua:DocumentID=A-17"});
  // The template has a level for the section, but its value is empty, so "Ostatní" follows the
  // department directly. The date 2024:03:15 gives the folder 2024 and the prefix 240315.
  EXPECT_EQ(kp::WideToUtf8(Expand(photo, config_)),
            (dir_ / "Archiv/Stavební/Ostatní/2024/240315-jnovak-A-17-0001.jpg").string());
}

// Values that would climb out of the archive or split a name stay one name inside it.
TEST_F(ArchiveRun, ExpandedValuesStayInsideTheArchive) {
  struct Case {
    const wchar_t* value;
    const wchar_t* sanitised;
  };
  // A value that is only "." or ".." has its dots replaced, since it would name a folder by
  // itself. In "../../etc" the separators go and the dots stay, because ".._.._etc" is an ordinary
  // name. Line breaks, tabs and characters such as ":" or "?" become one underscore each, so the
  // length doesn't change.
  const Case cases[] = {
      {L"..", L"__"},          {L".", L"_"},           {L"../../etc", L".._.._etc"}, {L"a\\..\\b", L"a_.._b"},
      {L"x\ny\tz", L"x_y_z"},  {L"a:b*c?\"d|<e>", L"a_b_c__d__e_"}, {L"v1.2", L"v1.2"}, {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(SanitizeArchiveValue(c.value), c.sanitised) << kp::WideToUtf8(c.value);

  const fs::path photo = SourcePhoto(dir_, "evil.jpg",
                                     {"-XMP-kua:Department=../../..", "-XMP-kua:Section=..", "-XMP-kua:Login=/etc",
                                      "-XMP-kua:DocumentID=x/../../y"});
  const std::string expanded = kp::WideToUtf8(Expand(photo, config_));
  // One placeholder gives one path level at most: "../../.." becomes the folder ".._.._..", the
  // section ".." becomes "__", and the slash in front of "etc" turns into an underscore within the
  // file name.
  EXPECT_EQ(expanded, (dir_ / "Archiv/.._.._../__/Ostatní/2024/240315-_etc-x_.._.._y-0001.jpg").string());
  // A template whose own text climbs above its root is refused.
  ArchiveConfig climbing = config_;
  // The section expands to "__", so the path reads Archiv/__/../.. and ends in the folder above
  // Archiv. The result is an empty string rather than a shortened path.
  climbing.folder_template = NormaliseArchiveTemplate((dir_ / "Archiv").wstring() + L"/{USRF#'kua:Section'}/../..", true);
  EXPECT_EQ(Expand(photo, climbing), L"");
}

TEST_F(ArchiveRun, NextFreeNumberFollowsTheHighestOfTheStem) {
  // Only the first two count. The others have a different stem, a different extension or no digits
  // where the number belongs.
  for (const char* name : {"s-0003.jpg", "s-0010.jpg", "t-0099.jpg", "s-0050.png", "s-abcd.jpg"}) {
    kelvo::test::WriteFileBytes(dir_ / name, "x");
  }
  // A directory with a matching name is passed over, otherwise the next number would be 78.
  fs::create_directory(dir_ / "s-0077.jpg");
  int number = 0;
  // The highest number is 10, so 11 follows. Gaps are not filled, although 1 and 2 are free.
  EXPECT_EQ(NextFreeArchiveName((dir_ / "s-0001.jpg").wstring(), number), (dir_ / "s-0011.jpg").wstring());
  EXPECT_EQ(number, 11);
  // The number has four digits, so nothing can follow 9999 and the name comes back empty.
  kelvo::test::WriteFileBytes(dir_ / "s-9999.jpg", "x");
  EXPECT_EQ(NextFreeArchiveName((dir_ / "s-0001.jpg").wstring(), number), L"");
}

TEST_F(ArchiveRun, ReservationIsExclusive) {
  const std::wstring path = (dir_ / "r-0001.jpg").wstring();
  // Success leaves a file behind, which is why the second call on the same path gets EEXIST. The
  // result is an errno value with 0 for success, and a missing folder is reported, not created.
  EXPECT_EQ(ReserveArchiveFile(path), 0);
  EXPECT_EQ(ReserveArchiveFile(path), EEXIST);
  EXPECT_EQ(ReserveArchiveFile((dir_ / "missing/r-0001.jpg").wstring()), ENOENT);
}

// The path comes from the values entered for the photo. Two photos take -0001 and -0002; when
// -0001 is taken the run continues after the highest number of the stem; with 9999 taken
// nothing is written.
TEST_F(ArchiveRun, PhotosAreNumberedWithoutOverwriting) {
  // The stored fields differ from the entered ones on purpose: a path with "D", "old" or "7" in it
  // would show that the file's values had been used.
  const fs::path photo = SourcePhoto(dir_, "a.jpg", {"-XMP-kua:Department=D", "-XMP-kua:Login=old",
                                                     "-XMP-kua:DocumentID=7"});
  int number = 0;
  const ArchiveSendResult first = Send(photo, number);
  const ArchiveSendResult second = Send(photo, number);
  ASSERT_EQ(first.status, ArchiveSendStatus::kSent);
  ASSERT_EQ(second.status, ArchiveSendStatus::kSent);
  const fs::path folder = dir_ / "Archiv/Stavební/Ostatní/2024";
  EXPECT_EQ(kp::WideToUtf8(first.path), (folder / "240315-jn-A-17-0001.jpg").string());
  EXPECT_EQ(kp::WideToUtf8(second.path), (folder / "240315-jn-A-17-0002.jpg").string());
  // After a send the variable holds the number just used, not the next one.
  EXPECT_EQ(number, 2);

  kelvo::test::WriteFileBytes(folder / "240315-jn-A-17-0005.jpg", "old");
  // Starting from 0 again, the run meets the existing -0001 and jumps behind the highest number,
  // 5, to 6. The second call goes on from there to 7.
  number = 0;
  EXPECT_EQ(kp::WideToUtf8(Send(photo, number).path), (folder / "240315-jn-A-17-0006.jpg").string());
  EXPECT_EQ(kp::WideToUtf8(Send(photo, number).path), (folder / "240315-jn-A-17-0007.jpg").string());
  // The old content is still there, so the numbered file was neither replaced nor written to.
  EXPECT_EQ(kelvo::test::ReadFileBytes(folder / "240315-jn-A-17-0005.jpg"), "old");

  kelvo::test::WriteFileBytes(folder / "240315-jn-A-17-9999.jpg", "last");
  // Number 1 is taken and the highest is 9999, so there is no number left to move on to.
  number = 0;
  EXPECT_EQ(Send(photo, number).status, ArchiveSendStatus::kNoFreeName);
}

// Reduced within the limits unless sent at full size or a limit is 0; turned by the angle.
TEST_F(ArchiveRun, SentPhotosAreReducedAndTurned) {
  const fs::path photo = SourcePhoto(dir_, "big.jpg", {"-XMP-kua:Department=D"});
  // For the 64 x 48 source the width allows a factor of 0.5 and the height about 0.83. The smaller
  // one applies, giving 32 x 24.
  config_.max_width = 32;
  config_.max_height = 40;
  struct Case {
    bool full_size;
    int max_width;
    int angle;
    const char* size;
  };
  // The limits apply before turning: 32 x 24 turned by 90 degrees is 24 x 32, whereas turning
  // first and then fitting 48 x 64 would give 30 x 40. A width of 0 switches the reduction off
  // even though the height limit is still 40. An angle of -270 turns the photo just as 90 does.
  const Case cases[] = {{false, 32, 0, "32x24"}, {true, 32, 0, "64x48"}, {false, 0, 0, "64x48"},
                        {false, 32, 90, "24x32"}, {true, 32, -270, "48x64"}};
  for (const Case& c : cases) {
    config_.max_width = c.max_width;
    photo_.angle = c.angle;
    // Restarting at 0 is harmless although the earlier rounds' files remain: their numbers are
    // taken, so the photo gets the next one.
    int number = 0;
    const ArchiveSendResult sent = Send(photo, number, c.full_size);
    ASSERT_EQ(sent.status, ArchiveSendStatus::kSent);
    EXPECT_EQ(Identify(kp::WideToUtf8(sent.path), "%wx%h"), c.size) << c.full_size << " " << c.max_width << " " << c.angle;
  }
}

TEST_F(ArchiveRun, FullSizeFollowsTheAgendaPermissions) {
  struct Case {
    bool agenda, reduce, allow, allow_agenda, full;
  };
  // For agenda photos the agenda permission decides: the first row is sent at full size although a
  // reduction is asked for. For the others the general permission is needed and no reduction may
  // be asked for, as the last three rows show.
  const Case cases[] = {{true, true, false, true, true},   {true, false, true, false, false},
                        {false, false, true, false, true}, {false, true, true, true, false},
                        {false, false, false, true, false}};
  for (const Case& c : cases) {
    config_.allow_no_resize = c.allow;
    config_.allow_no_resize_agenda = c.allow_agenda;
    common_.agenda = c.agenda;
    common_.reduce = c.reduce;
    EXPECT_EQ(ArchiveSendsFullSize(config_, common_), c.full) << c.agenda << c.reduce << c.allow << c.allow_agenda;
  }
}

// The sent file carries the parameters: text items, custom fields and the position.
TEST_F(ArchiveRun, SentFileCarriesTheParameters) {
  const fs::path photo = SourcePhoto(dir_, "p.jpg", {"-XMP-kua:Department=D"});
  common_.section = L"Mosty";
  common_.agenda = true;
  photo_.has_gps = true;
  // Degrees, minutes and seconds are numerator and denominator pairs followed by the hemisphere.
  // 49 + 11/60 + 30/3600 gives 49.19167, and 16 + 36/60 gives 16.6, negative for west.
  photo_.latitude = {49, 1, 11, 1, 30, 1, 'N'};
  photo_.longitude = {16, 1, 36, 1, 0, 1, 'W'};
  int number = 0;
  const ArchiveSendResult sent = Send(photo, number);
  ASSERT_EQ(sent.status, ArchiveSendStatus::kSent);
  const fs::path file = kp::WideToUtf8(sent.path);
  // The agenda flag alone selects the other folder template; department and section leave no trace
  // in this path.
  EXPECT_EQ(file.parent_path(), dir_ / "Archiv/Agenda");
  EXPECT_EQ(ExifValue(file, "XMP-dc:Title"), "Most přes Svratku");
  EXPECT_EQ(ExifValue(file, "XMP-dc:Creator"), "Jana Nováková");
  EXPECT_EQ(ArchiveTag(file, "XMP-kua:City"), "Brno");
  EXPECT_EQ(ArchiveTag(file, "XMP-kua:Department"), "Stavební");
  EXPECT_EQ(ArchiveTag(file, "XMP-kua:Section"), "Mosty");
  EXPECT_EQ(ArchiveTag(file, "XMP-kua:DocumentID"), "A-17");
  EXPECT_EQ(ArchiveTag(file, "XMP-kua:Agenda"), "Ano");
  // The trailing "#" makes exiftool print the plain number instead of degrees and minutes.
  EXPECT_EQ(ExifValue(file, "GPSLatitude#"), "49.1916666666667");
  EXPECT_EQ(ExifValue(file, "GPSLongitude#"), "-16.6");
}

// Writing back into the source changes its metadata and not one pixel.
TEST_F(ArchiveRun, WritingBackKeepsTheSourcePixels) {
  const fs::path photo = SourcePhoto(dir_, "orig.jpg", {"-XMP-kua:Department=D"});
  // ImageMagick computes "%#" from the pixel data alone. Compressing the photo again would change
  // it, while new metadata doesn't.
  const std::string pixels = Identify(photo, "%#");
  ASSERT_TRUE(SaveParametersToSourceFile(photo.wstring(), table_, photo_, common_));
  EXPECT_EQ(Identify(photo, "%#"), pixels);
  EXPECT_EQ(ExifValue(photo, "XMP-dc:Title"), "Most přes Svratku");
  EXPECT_EQ(ArchiveTag(photo, "XMP-kua:Department"), "Stavební");
  // The agenda flag is written as a word even when it is off: "Ne" here, "Ano" when it is set.
  EXPECT_EQ(ArchiveTag(photo, "XMP-kua:Agenda"), "Ne");
}

TEST_F(ArchiveRun, OnlyEmptyRequiredVisibleTextParametersFail) {
  // These three are marked required and left unset, yet the check below still returns -1: date,
  // position and enhancement are not judged as text.
  table_[kArchiveDate].required = true;
  table_[kArchiveGps].required = true;
  table_[kArchiveQuickFix].required = true;
  // Together with the values from SetUp these fill what the default table requires, so that the
  // later failures have a single cause.
  photo_.texts[kArchiveCopyright] = L"©";
  photo_.texts[kArchiveLogin] = L"jn";
  photo_.texts[kArchiveStreet] = L"Ulice";
  EXPECT_EQ(ValidateRequiredParameters(table_, photo_, common_), -1);
  photo_.texts[kArchiveStreet].clear();
  EXPECT_EQ(ValidateRequiredParameters(table_, photo_, common_), kArchiveStreet);
  // A hidden row can't be filled in by the user, so its empty value no longer counts.
  table_[kArchiveStreet].visible = false;
  EXPECT_EQ(ValidateRequiredParameters(table_, photo_, common_), -1);
  // The section is taken from the common values, not from the photo's texts, and is still empty
  // there.
  table_[kArchiveSection].required = true;
  EXPECT_EQ(ValidateRequiredParameters(table_, photo_, common_), kArchiveSection);
}

int g_enhanced_width = 0;
// Records the width of the image it is given and leaves the second image alone. Being a plain
// function it can't capture anything, hence the global variable.
int StubEnhancer(HIMAGE source, HIMAGE) {
  g_enhanced_width = KIMWidth(source);
  return 0;
}

// Enhancement runs on the reduced photo when it is asked for, and not otherwise.
TEST_F(ArchiveRun, EnhancementRunsOnlyWhenAsked) {
  const fs::path photo = SourcePhoto(dir_, "e.jpg", {"-XMP-kua:Department=D"});
  SetArchiveEnhancer(StubEnhancer);
  // The 64-pixel source is reduced to 32, so the recorded width tells whether enhancement came
  // before or after the reduction.
  config_.max_width = 32;
  int number = 0;
  // Zero stands for "not called", since no real image has that width.
  g_enhanced_width = 0;
  ASSERT_EQ(Send(photo, number).status, ArchiveSendStatus::kSent);
  EXPECT_EQ(g_enhanced_width, 0);
  common_.enhance = true;
  ASSERT_EQ(Send(photo, number).status, ArchiveSendStatus::kSent);
  EXPECT_EQ(g_enhanced_width, 32);
}

}  // namespace

namespace {

// With the preferences' certificate a sent file is signed, as the suite's own verifier finds;
// without one nothing can be signed.
TEST_F(ArchiveRun, SentFilesAreSignedWithTheChosenCertificate) {
  const fs::path data = std::getenv("XDG_DATA_HOME");
  const fs::path pki = dir_ / "pki";
  fs::create_directories(pki);
  const auto made = kelvo::test::RunProgram(
      "/bin/sh", {(kelvo::test::SourceDir() / "kba/metadata/tests/make_test_pki.sh").string(), pki.string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  // Clears the suite's data folder, so the certificate copied next is the only one that can be
  // listed and index 0 is sure to be it.
  fs::remove_all(data / "kelvo");
  fs::create_directories(data / "kelvo" / "certs");
  fs::create_directories(data / "kelvo" / "anchors");
  fs::copy_file(pki / "signer.p12", data / "kelvo" / "certs" / "signer.p12");
  fs::copy_file(pki / "ca.crl", data / "kelvo" / "certs" / "root.crl");
  // The authority's certificate goes among the anchors, apart from the signer's own file in certs.
  fs::copy_file(pki / "ca.pem", data / "kelvo" / "anchors" / "root.pem");
  const fs::path photo = SourcePhoto(dir_, "s.jpg", {});
  int number = 0;
  const ArchiveSendResult sent = Send(photo, number);
  ASSERT_EQ(sent.status, ArchiveSendStatus::kSent);
  // Sending doesn't sign by itself: with no certificate chosen yet the photo is sent, and only the
  // signing step reports kNoCertificate.
  EXPECT_FALSE(SigningCertificateAvailable());
  EXPECT_EQ(SignArchiveFile(sent.path), ArchiveSignStatus::kNoCertificate);

  KimCertificateBuffer* buffer = KimDSCreateCertificateBuffer();
  KimDSEnumCertificates(nullptr, buffer);
  BYTE id[kKimCertificateIdSize] = {};
  // Goes in as the size of the id array and comes back as the length of the id, which is then
  // passed on with it.
  uint32_t length = sizeof(id);
  char name[kKimCertificateNameSize] = {};
  ASSERT_TRUE(KimDSGetCertificateListInfo(0, buffer, id, &length, name));
  // The id and the name are in local arrays by now, so the list can go before they are used.
  KimDSDeleteCertificateBuffer(buffer);
  ASSERT_TRUE(KimDSSetCertificateInfo(id, static_cast<int>(length), name));
  EXPECT_TRUE(SigningCertificateAvailable());
  // Starts at -1, so the 0 expected at the end must have been written by the verifier.
  int32_t status = -1;
  // Checked before signing as well, to show that the later success comes from SignArchiveFile and
  // not from the file as it was sent.
  EXPECT_FALSE(KimDSIsValidSignature(sent.path.c_str(), status, nullptr, kKimVerifyNoRevocation));
  EXPECT_EQ(SignArchiveFile(sent.path), ArchiveSignStatus::kSigned);
  EXPECT_TRUE(KimDSIsValidSignature(sent.path.c_str(), status, nullptr, kKimVerifyNoRevocation)) << status;
  EXPECT_EQ(status, 0);
}

}  // namespace
