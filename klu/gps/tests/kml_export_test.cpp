// SPDX-License-Identifier: GPL-3.0-or-later
// Positions of real photos exported as KML and KMZ, read back by xmllint, gpsbabel, unzip and
// ImageMagick's identify.
#include "klu/gps/kml_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/media_context.h"
#include "platform/win/text.h"
#include "tests/support/photo_tools.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// A failing tool is reported with its error text but does not stop the test. The fatal ASSERT
// macros need a function returning void, and this one has to return the output.
std::string ToolOutput(const char* program, const std::vector<std::string>& args) {
  const auto run = kelvo::test::RunProgram(program, args);
  EXPECT_EQ(run.exit_code, 0) << program << ": " << run.err;
  return run.out;
}

// Name and position of every waypoint gpsbabel reads from the KML file.
std::string Placemarks(const fs::path& kml) {
  // The final "-F -" sends the list to standard output, where ToolOutput picks it up.
  return ToolOutput("/usr/bin/gpsbabel", {"-i", "kml", "-f", kml.string(), "-o", "unicsv,fields=name+lat+lon", "-F",
                                          "-"});
}

// The expressions match by local-name() because KML elements are in an XML namespace for which no
// prefix is registered here. xmllint ends its result with a newline, so the expected strings do
// too.
std::string XPath(const fs::path& kml, const std::string& expression) {
  return ToolOutput("/usr/bin/xmllint", {"--xpath", expression, kml.string()});
}

// A name with markup characters, a text from outside that the description shows.
constexpr char kLarge[] = "Tom & <Jerry>.jpg";
// The template's own tags have to survive as markup, while the file name put in for {NAMEEXT} has
// to be escaped.
constexpr wchar_t kDescription[] = L"<b>{NAMEEXT}</b>";

// Each test starts with three photos: index 0 large with a position, index 1 without one, index 2
// small with one. The gap at index 1 shows whether numbering follows the input array or the
// placemarks written.
class KmlExport : public ::testing::Test {
 protected:
  void SetUp() override {
    KdaInit();
    context_ = KdaContextCreate_V6W(0, 0);
    dir_ = kelvo::test::MakeTempDir("kml");
    Photo(kLarge, "3000x2000", {"-GPSLatitude=50.5", "-GPSLatitudeRef=N", "-GPSLongitude=14.25",
                                "-GPSLongitudeRef=E"});
    Photo("b.jpg", "64x48", {"-Artist=Kim"});
    // The tags hold positive numbers and the references carry the sign: 33.75 S and 151.25 W must
    // come out as -33.75 and -151.25. At 20x30 the picture is below both size limits of the KMZ.
    Photo("c.jpg", "20x30", {"-GPSLatitude=33.75", "-GPSLatitudeRef=S", "-GPSLongitude=151.25",
                             "-GPSLongitudeRef=W"});
  }
  void TearDown() override {
    // The items were created in the context, so they are released before it is closed.
    for (IKdaItem* photo : photos_) photo->Release();
    KdaContextClose(context_);
    KdaDone();
  }

  // The picture is made first, tagged second and opened as an item last, so the item is created on
  // a file that already has its position. A failed check ends only this helper, not its caller.
  void Photo(const char* name, const char* size, const std::vector<std::string>& tags) {
    const fs::path file = dir_ / name;
    // "plasma:" is an image ImageMagick generates itself, so no sample picture is needed and any
    // size can be asked for.
    const auto made = kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", size, "plasma:", file.string()});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    // Without -overwrite_original exiftool would leave a backup copy beside each photo.
    std::vector<std::string> args{"-q", "-overwrite_original"};
    args.insert(args.end(), tags.begin(), tags.end());
    args.push_back(file.string());
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool", args).exit_code, 0);
    IKdaItem* photo = KdaCreateShellItem(context_, kp::Utf8ToWide(file.string()).c_str(), KDA_ITEM_OPTIONS_FOLDER);
    ASSERT_NE(photo, nullptr);
    photos_.push_back(photo);
  }

  // The size identify reads of an entry of the archive.
  std::string EntrySize(const fs::path& kmz, const std::string& entry) {
    const fs::path out = dir_ / ("entry-" + entry);
    // unzip -p writes just the entry's bytes to standard output, so they can be saved unchanged
    // for identify.
    kelvo::test::WriteFileBytes(out, ToolOutput("/usr/bin/unzip", {"-p", kmz.string(), entry}));
    return ToolOutput("/usr/bin/identify", {"-format", "%wx%h", out.string()});
  }

  tagKdaContext* context_ = nullptr;
  fs::path dir_;
  // Holds one reference per photo, released in TearDown. An element's index here is the number
  // expected in the KMZ's entry names.
  std::vector<IKdaItem*> photos_;
};

TEST_F(KmlExport, PlainKmlHoldsAPlacemarkPerPhotoWithAPosition) {
  const fs::path kml = dir_ / "out.kml";
  // A null name template asks for the default naming, and a result other than 0 means success.
  ASSERT_NE(
      ExportPositionsToKml(context_, photos_.data(), 3, kp::Utf8ToWide(kml.string()).c_str(), nullptr, kDescription),
      0);
  EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/xmllint", {"--noout", kml.string()}).exit_code, 0);
  // gpsbabel has already undone the XML escaping. The name is therefore plain text, while the
  // description is HTML and still carries &amp; and &lt; for the characters of the file name.
  EXPECT_EQ(Placemarks(kml),
            "No,Latitude,Longitude,Name,Description\r\n"
            "1,50.500000,14.250000,\"Tom & <Jerry>.jpg\",\"<b>Tom &amp; &lt;Jerry&gt;.jpg</b>\"\r\n"
            "2,-33.750000,-151.250000,\"c.jpg\",\"<b>c.jpg</b>\"\r\n")
      << "the photo without a position is left out; photos without a title are named by their files";
  EXPECT_EQ(XPath(kml, "string(//*[local-name()='description'])"), "<b>Tom &amp; &lt;Jerry&gt;.jpg</b>\n")
      << "the photo's text shows as it stands, the template's markup stays";
  // The path starts at the root, so a Placemark anywhere but directly in kml/Folder would not be
  // counted.
  EXPECT_EQ(XPath(kml, "count(/*[local-name()='kml']/*[local-name()='Folder']/*[local-name()='Placemark'])"), "2\n");
}

TEST_F(KmlExport, KmzHoldsIconsPicturesAndTheDocument) {
  const fs::path kmz = dir_ / "out.kmz";
  ASSERT_NE(ExportPositionsToKmz(context_, photos_.data(), 3, kp::Utf8ToWide(kmz.string()).c_str(), L"{NAME}!",
                                 kDescription),
            0);
  // Each photo with a position adds its icon and then its picture, and the document comes last.
  // Index 1 is skipped without renumbering, so the links in doc.kml must use 0 and 2.
  EXPECT_EQ(ToolOutput("/usr/bin/unzip", {"-Z1", kmz.string()}), "thn0.jpg\n0.jpg\nthn2.jpg\n2.jpg\ndoc.kml\n")
      << "the third photo keeps its index 2";
  EXPECT_NE(ToolOutput("/usr/bin/unzip", {"-l", kmz.string()}).find("doc.kml"), std::string::npos);
  // The longer side sets the scale: 3000 becomes 640, and 2000 * 640 / 3000 = 426.67 is rounded to
  // 427.
  EXPECT_EQ(EntrySize(kmz, "0.jpg"), "640x427") << "a large picture is reduced to fit 640 x 640";
  // The same rule with 32: 2000 * 32 / 3000 = 21.33 gives 21.
  EXPECT_EQ(EntrySize(kmz, "thn0.jpg"), "32x21") << "an icon is reduced to fit 32 x 32";
  EXPECT_EQ(EntrySize(kmz, "thn2.jpg"), "20x30") << "a small icon keeps its size";
  const fs::path doc = dir_ / "doc.kml";
  kelvo::test::WriteFileBytes(doc, ToolOutput("/usr/bin/unzip", {"-p", kmz.string(), "doc.kml"}));
  EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/xmllint", {"--noout", doc.string()}).exit_code, 0);
  // The doubled quotes are CSV quoting, so the document itself holds src="0.jpg". {NAME} leaves
  // out the extension, which turns c.jpg into "c!".
  EXPECT_EQ(Placemarks(doc),
            "No,Latitude,Longitude,Name,Description\r\n"
            "1,50.500000,14.250000,\"Tom & <Jerry>!\",\"<table><tr><td>,<img src=\"\"0.jpg\"\"></td><td>"
            "<b>Tom &amp; &lt;Jerry&gt;.jpg</b></td></tr></table>\"\r\n"
            "2,-33.750000,-151.250000,\"c!\",\"<table><tr><td>,<img src=\"\"2.jpg\"\"></td><td><b>c.jpg</b>"
            "</td></tr></table>\"\r\n");
  // A style's id and its icon carry the same photo index, and a placemark reaches its icon through
  // that id.
  EXPECT_EQ(XPath(doc, "string(//*[local-name()='Style'][@id='id2']//*[local-name()='href'])"), "thn2.jpg\n");
  EXPECT_EQ(XPath(doc, "string((//*[local-name()='styleUrl'])[1])"), "#id0\n");
}

// XML 1.0 does not allow the control character 7 even as a character reference, so escaping cannot
// help; U+FFFD, the bytes EF BF BD in UTF-8, takes its place.
TEST_F(KmlExport, CharactersThatXmlCannotHoldAreReplaced) {
  Photo("bell\x07.jpg", "16x16", {"-GPSLatitude=1.5", "-GPSLatitudeRef=N", "-GPSLongitude=2.5", "-GPSLongitudeRef=E"});
  const fs::path kml = dir_ / "bell.kml";
  // The photo just added is exported alone. The array only borrows the item; photos_ keeps the
  // reference.
  IKdaItem* const bell[] = {photos_.back()};
  ASSERT_NE(ExportPositionsToKml(context_, bell, 1, kp::Utf8ToWide(kml.string()).c_str(), nullptr, kDescription), 0);
  const auto lint = kelvo::test::RunProgram("/usr/bin/xmllint", {"--noout", kml.string()});
  EXPECT_EQ(lint.exit_code, 0) << lint.err;
  EXPECT_EQ(XPath(kml, "string(//*[local-name()='name'])"), "bell\xEF\xBF\xBD.jpg\n");
}

TEST_F(KmlExport, AnArchiveThatCannotBeWrittenLeavesNothingBehind) {
  // The folder "missing" is not created, so the archive has no place to be written to.
  const fs::path kmz = dir_ / "missing" / "out.kmz";
  EXPECT_EQ(ExportPositionsToKmz(context_, photos_.data(), 3, kp::Utf8ToWide(kmz.string()).c_str(), nullptr, nullptr),
            0);
  EXPECT_FALSE(fs::exists(kmz));
  // The system's temporary folder is shared, so an export running in another process at the same
  // moment could show up here as well.
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
    EXPECT_EQ(entry.path().filename().string().rfind("kelvo-kmz-", 0), std::string::npos) << entry.path();
  }
  // A null context, a count of 0 and a null array must each give 0, the same result as a failed
  // write.
  EXPECT_EQ(ExportPositionsToKml(nullptr, photos_.data(), 3, L"x.kml", nullptr, nullptr), 0);
  EXPECT_EQ(ExportPositionsToKmz(context_, photos_.data(), 0, L"x.kmz", nullptr, nullptr), 0);
  EXPECT_EQ(ExportPositionsToKml(context_, nullptr, 3, L"x.kml", nullptr, nullptr), 0);
}

TEST_F(KmlExport, TheTemporaryListLiesInAFolderOfThisUsersOwn) {
  const fs::path kml = kp::WideToUtf8(GpsListTemporaryPath(false)), kmz = kp::WideToUtf8(GpsListTemporaryPath(true));
  EXPECT_EQ(kml.filename(), "GPSList.kml");
  EXPECT_EQ(kmz.filename(), "GPSList.kmz");
  EXPECT_EQ(kml.parent_path(), kmz.parent_path());
  // equivalent() compares the directories themselves, so a trailing slash or a symbolic link in
  // the temporary path makes no difference. It also needs the folder to exist by now.
  EXPECT_TRUE(fs::equivalent(kml.parent_path().parent_path(), fs::temp_directory_path()));
  // The mask keeps the nine read, write and execute bits; what remains must be 0700, with nothing
  // for the group or others.
  EXPECT_EQ(fs::status(kml.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
}

}  // namespace
