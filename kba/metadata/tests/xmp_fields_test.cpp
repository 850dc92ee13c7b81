// SPDX-License-Identifier: GPL-3.0-or-later
#include <exempi/xmpconsts.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "kba/kim/image_object.h"
#include "kba/kim_info.h"
#include "kba/kim_info_support.h"
#include "kba/metadata/side_files.h"
#include "kba/metadata/tests/iptc_xmp_test_support.h"
#include "kba/metadata/tests/metadata_test_support.h"
#include "kba/metadata/xmp_packet.h"
#include "platform/win/clock.h"

namespace {

namespace fs = std::filesystem;
using iptc_xmp_test::ChangedTags;
using iptc_xmp_test::ExiftoolTags;
using iptc_xmp_test::kListSeparator;

// Checks how XMP packets are read, changed and written, with exiftool as the independent reader.
// Packet turns text into a KimXMPData; a test changes it directly or gives it to an XmpImage,
// whose handle the image functions take, and the result goes to a side file or a JPEG segment to
// be read again. ChangedByWriting compares exiftool's readings before and after and removes the
// differences the toolkit itself causes, so that only the change under test is left. The fixture
// starts the XMP layer before each test and stops it afterwards.
std::unique_ptr<KimXMPData> Packet(const std::string& text) {
  return KimXMPData::Create(reinterpret_cast<const BYTE*>(text.data()), static_cast<int32_t>(text.size()));
}

// The third field of SYSTEMTIME is the day of the week, which the conversion ignores, so it stays
// 0. An impossible date fails the calling test.
FILETIME Time(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD milliseconds) {
  const SYSTEMTIME parts{year, month, 0, day, hour, minute, second, milliseconds};
  FILETIME time{};
  EXPECT_TRUE(SystemTimeToFileTime(&parts, &time));
  return time;
}

// An image without pixels that owns the packet.
class XmpImage {
 public:
  // release() hands the raw pointer to the image object, so the packet must not be freed anywhere
  // else.
  explicit XmpImage(std::unique_ptr<KimXMPData> packet) : object_(KimNewImageObject()) {
    object_->xmp_data = packet.release();
  }
  ~XmpImage() { KimReleaseImage(handle(), false); }
  // A copy would release the same image object a second time.
  XmpImage(const XmpImage&) = delete;
  XmpImage& operator=(const XmpImage&) = delete;
  HIMAGE handle() const { return KimHandleOf(object_); }
  // The reference is good only as long as this XmpImage lives.
  KimXMPData& xmp() const { return *object_->xmp_data; }

 private:
  tagKimImage* object_;
};

using Changes = std::map<std::string, std::pair<std::string, std::string>>;

// Drops the pairs of a tag that went and a tag of the same name and value that came: the
// toolkit chooses its own prefix for a namespace it does not know, and the reference tool
// names such tags by prefix.
void DropRenamedPrefixes(Changes& changed) {
  // Keeps the colon and what follows, so XMP-a:Field and XMP-b:Field both give :Field. Each tag
  // needs a colon, since substr throws when find reports none.
  const auto name = [](const std::string& tag) { return tag.substr(tag.find(':')); };
  for (auto gone = changed.begin(); gone != changed.end();) {
    // An empty string stands for an absent tag. XMP-a:Field with v before and nothing after pairs
    // with XMP-b:Field with nothing before and v after; if the values differ, both stay in the
    // report.
    const auto came = std::find_if(changed.begin(), changed.end(), [&](const auto& entry) {
      return entry.second.first.empty() && entry.second.second == gone->second.first && name(entry.first) == name(gone->first);
    });
    if (gone->second.second.empty() && came != changed.end()) {
      // Erasing from a map leaves iterators to other entries valid, so gone can still be used; its
      // own erase then returns the entry to go on with.
      changed.erase(came);
      gone = changed.erase(gone);
    } else {
      ++gone;
    }
  }
}

// The tags that differ between two readings of a packet before and after the toolkit wrote
// it, without what the toolkit writes the same everywhere: its own name, the prefixes it
// chooses, and the instance identifier that older packets kept in rdf:about, which it moves
// to xmpMM:InstanceID with its value.
Changes ChangedByWriting(const fs::path& before, const fs::path& after) {
  Changes changed = ChangedTags(ExiftoolTags(before, {"-XMP:all"}), ExiftoolTags(after, {"-XMP:all"}));
  changed.erase("XMP-x:XMPToolkit");
  DropRenamedPrefixes(changed);
  const auto about = changed.find("XMP-rdf:About");
  const auto instance = changed.find("XMP-xmpMM:InstanceID");
  // Only an exact move is forgiven: rdf:about has become empty and the identifier, absent before,
  // has its old value. An identifier with another value stays in the result.
  if (about != changed.end() && instance != changed.end() && about->second.second.empty() &&
      instance->second == std::pair(std::string(), about->second.first)) {
    changed.erase(instance);
    changed.erase(about);
  }
  return changed;
}

// Lists each tag with its value before and after, for the message of a failed check.
std::string Report(const Changes& changed) {
  std::string report;
  for (const auto& [tag, values] : changed) report += "\n" + tag + ": " + values.first + " / " + values.second;
  return report;
}

class XmpFields : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(KXMPInit()); }
  void TearDown() override { KXMPDone(); }

  // The fixture is built anew for each test, so each one gets a folder of its own and file names
  // may repeat between tests.
  fs::path folder_ = kelvo::test::MakeTempDir("xmp_fields");
};

TEST_F(XmpFields, TypedValuesReachTheReferenceToolThroughASideFileAndReadBack) {
  std::unique_ptr<KimXMPData> packet = KimXMPData::Create(nullptr, 0);
  // The letter outside ASCII checks that the text stays UTF-8 on its way through the file and
  // back.
  ASSERT_TRUE(packet->SetLangAlt(NS_DC, "title", "Title \u00FC"));
  // A sequence keeps its order, which matters for creators; the keywords below go into a bag, the
  // unordered kind.
  ASSERT_TRUE(packet->SetList(NS_DC, "creator", {"First", "Second"}, KimXMPArray::kSeq));
  ASSERT_TRUE(packet->SetList(NS_DC, "subject", {"k1", "k\u00E9y"}, KimXMPArray::kBag));
  ASSERT_TRUE(packet->SetInteger(NS_XAP, "Rating", 4));
  ASSERT_TRUE(packet->SetDate(NS_EXIF, "DateTimeOriginal", Time(2021, 7, 4, 13, 14, 15, 250)));
  ASSERT_TRUE(packet->SetRational(NS_EXIF, "FNumber", 28, 10));
  ASSERT_TRUE(packet->SetRational(NS_EXIF, "ExposureBiasValue", -2, 3));
  ASSERT_TRUE(packet->SetText(NS_PHOTOSHOP, "City", "K\u00F8benhavn"));
  ASSERT_TRUE(packet->SetText(kKelvoXmpNamespace, "Label", "Red"));
  // The image owns the packet from here on and the local pointer is empty.
  XmpImage image(std::move(packet));
  // No photo.nef exists; only its name is used, and the extension is replaced to give photo.xmp.
  ASSERT_EQ(KimWriteXMPDataFile(image.handle(), (folder_ / "photo.nef").wstring().c_str()), 1);

  const std::map<std::string, std::string> tags = ExiftoolTags(folder_ / "photo.xmp", {"-XMP:all"});
  EXPECT_EQ(tags.at("XMP-dc:Title"), "Title \u00FC");
  EXPECT_EQ(tags.at("XMP-dc:Creator"), std::string("First") + kListSeparator + "Second");
  EXPECT_EQ(tags.at("XMP-dc:Subject"), std::string("k1") + kListSeparator + "k\u00E9y");
  EXPECT_EQ(tags.at("XMP-xmp:Rating"), "4");
  EXPECT_EQ(tags.at("XMP-exif:DateTimeOriginal"), "2021:07:04 13:14:15.250");
  EXPECT_EQ(tags.at("XMP-exif:FNumber"), "2.8");
  // -2/3 has no finite decimal form, so the comparison stops before the digits where rounding
  // could differ.
  EXPECT_EQ(tags.at("XMP-exif:ExposureCompensation").substr(0, 8), "-0.66666");
  EXPECT_EQ(tags.at("XMP-photoshop:City"), "K\u00F8benhavn");
  EXPECT_EQ(tags.at("XMP-kelvo:Label"), "Red");

  std::unique_ptr<KimXMPData> read = KimReadXMPSideFile((folder_ / "photo.nef").wstring().c_str());
  ASSERT_TRUE(read);
  ASSERT_TRUE(read->side_file);
  // A packet read from a side file remembers which file it came from.
  EXPECT_EQ(read->side_file->name, L"photo.xmp");
  std::string text;
  ASSERT_TRUE(read->GetLangAlt(NS_DC, "title", text));
  EXPECT_EQ(text, "Title \u00FC");
  std::vector<std::string> list;
  ASSERT_TRUE(read->GetList(NS_DC, "creator", list));
  EXPECT_EQ(list, (std::vector<std::string>{"First", "Second"}));
  int32_t rating = 0;
  ASSERT_TRUE(read->GetInteger(NS_XAP, "Rating", rating));
  EXPECT_EQ(rating, 4);
  FILETIME taken{};
  ASSERT_TRUE(read->GetDate(NS_EXIF, "DateTimeOriginal", taken));
  // FILETIME has no comparison of its own, so both times are compared as tick counts, which
  // include the 250 milliseconds.
  EXPECT_EQ(kp::FileTimeTicks(taken), kp::FileTimeTicks(Time(2021, 7, 4, 13, 14, 15, 250)));
  int64_t numerator = 0, denominator = 0;
  ASSERT_TRUE(read->GetRational(NS_EXIF, "ExposureBiasValue", numerator, denominator));
  // The sign comes back in the numerator and the fraction is the one that was written, not a
  // decimal approximation.
  EXPECT_EQ(numerator, -2);
  EXPECT_EQ(denominator, 3);
  ASSERT_TRUE(read->GetText(kKelvoXmpNamespace, "Label", text));
  EXPECT_EQ(text, "Red");
}

// The flash value travels as the flash structure, whose fields the reference tool reads and
// combines into the same value; a packet it wrote reads back as that value.
TEST_F(XmpFields, TheFlashValueIsTheFlashStructure) {
  // In Exif, bit 0 says the flash fired, bits 1 and 2 hold the return light, bits 3 and 4 the
  // mode, bit 5 that there is no flash and bit 6 red-eye reduction. 0x5F is thus fired, return 3,
  // mode 3, red-eye; 0x20 sets only the missing flash.
  for (const int32_t flash : {0x00, 0x01, 0x0F, 0x19, 0x20, 0x41, 0x5F}) {
    const std::string name = "flash" + std::to_string(flash);
    XmpImage image(KimXMPData::Create(nullptr, 0));
    InfoItemDetails details{};
    // The same item number is used for setting here and for getting below.
    details.id = 15;
    details.type = kInfoTypeInteger;
    details.size = sizeof(int32_t);
    details.value.integer = flash;
    ASSERT_TRUE(KimInfoSetDataValue(image.handle(), nullptr, &details)) << flash;
    ASSERT_EQ(KimWriteXMPDataFile(image.handle(), (folder_ / (name + ".nef")).wstring().c_str()), 1);
    // Composite:Flash is put together by exiftool from the separate fields, so an error in any one
    // of them changes the number.
    const auto tags = ExiftoolTags(folder_ / (name + ".xmp"), {"-XMP:all", "-Composite:Flash"});
    ASSERT_EQ(tags.count("Composite:Flash"), 1u) << flash;
    EXPECT_EQ(std::stoi(tags.at("Composite:Flash")), flash);

    const fs::path tagged = folder_ / (name + "-tool.xmp");
    // The opposite direction: exiftool creates a new packet from the number alone. -n makes it
    // take the value as a number instead of a description.
    const auto tool = kelvo::test::RunProgram(
        "/usr/bin/exiftool", {"-q", "-n", "-o", tagged.string(), "-Flash=" + std::to_string(flash)});
    ASSERT_EQ(tool.exit_code, 0) << tool.err;
    XmpImage read(Packet(kelvo::test::ReadFileBytes(tagged)));
    InfoItemDetails back{};
    // Only the id is filled in; the call supplies the value.
    back.id = 15;
    ASSERT_TRUE(KimInfoGetDataValue(read.handle(), nullptr, &back)) << flash;
    EXPECT_EQ(back.value.integer, flash);
  }
}

// The packets of the corpora: the side-car files and the packets of the JPEG files, each with
// a file the reference tool reads it from.
std::vector<std::pair<std::unique_ptr<KimXMPData>, fs::path>> CorporaPackets(const fs::path& folder) {
  std::vector<std::pair<std::unique_ptr<KimXMPData>, fs::path>> packets;
  for (const auto& entry : fs::directory_iterator(kelvo::test::CorporaDir() / "exiftool-images")) {
    if (entry.path().extension() != ".xmp") continue;
    packets.emplace_back(Packet(kelvo::test::ReadFileBytes(entry.path())), entry.path());
  }
  // The signature that marks an XMP segment is 28 characters and a closing zero byte, hence the
  // explicit 29.
  const std::string prefix("http://ns.adobe.com/xap/1.0/\0", 29);
  for (const auto& [name, file, app1] : metadata_test::CorporaSegments(0xE1, prefix)) {
    const fs::path path = folder / name;
    // exiftool reads from a path, so the whole JPEG file is written out while the packet is taken
    // from its segment.
    kelvo::test::WriteFileBytes(path, file);
    // The signature is cut off because it is not part of the packet.
    packets.emplace_back(Packet(app1.data.substr(prefix.size())), path);
  }
  return packets;
}

TEST_F(XmpFields, CorporaValuesReadAsTheReferenceToolReadsThem) {
  KELVO_NEED_CORPORA();
  enum class Kind { kText, kLangAlt, kList, kInteger, kDate, kRational };
  // Each row names a property for our getter, the kind that selects the getter, and the tag under
  // which exiftool reports the same property.
  const struct {
    const char* ns;
    const char* name;
    Kind kind;
    const char* tag;
  } properties[] = {
      {NS_DC, "title", Kind::kLangAlt, "XMP-dc:Title"},
      {NS_DC, "description", Kind::kLangAlt, "XMP-dc:Description"},
      {NS_DC, "rights", Kind::kLangAlt, "XMP-dc:Rights"},
      {NS_DC, "subject", Kind::kList, "XMP-dc:Subject"},
      {NS_DC, "creator", Kind::kList, "XMP-dc:Creator"},
      {NS_PHOTOSHOP, "City", Kind::kText, "XMP-photoshop:City"},
      {NS_PHOTOSHOP, "Country", Kind::kText, "XMP-photoshop:Country"},
      {NS_TIFF, "Make", Kind::kText, "XMP-tiff:Make"},
      {NS_XAP, "Rating", Kind::kInteger, "XMP-xmp:Rating"},
      {NS_EXIF, "DateTimeOriginal", Kind::kDate, "XMP-exif:DateTimeOriginal"},
      {NS_XAP, "ModifyDate", Kind::kDate, "XMP-xmp:ModifyDate"},
      {NS_EXIF, "FNumber", Kind::kRational, "XMP-exif:FNumber"},
      {NS_EXIF, "ExposureTime", Kind::kRational, "XMP-exif:ExposureTime"},
  };
  // Counts the values really compared; the check at the end keeps the test from passing when
  // nothing was found.
  int values = 0;
  for (const auto& [packet, file] : CorporaPackets(folder_)) {
    if (!packet->Readable()) continue;  // the toolkit cannot parse it
    const std::map<std::string, std::string> tags = ExiftoolTags(file, {"-XMP:all"});
    for (const auto& p : properties) {
      const auto found = tags.find(p.tag);
      std::string ours;
      std::vector<std::string> list;
      FILETIME time{};
      SYSTEMTIME parts{};
      int32_t integer = 0;
      int64_t numerator = 0, denominator = 1;
      bool read = false;
      switch (p.kind) {
        case Kind::kText: read = packet->GetText(p.ns, p.name, ours); break;
        case Kind::kLangAlt: read = packet->GetLangAlt(p.ns, p.name, ours); break;
        case Kind::kList:
          read = packet->GetList(p.ns, p.name, list);
          // Joined with the same separator as in exiftool's readings, so a list compares as one
          // string.
          for (const std::string& item : list) ours += (ours.empty() ? "" : kListSeparator) + item;
          break;
        case Kind::kInteger:
          read = packet->GetInteger(p.ns, p.name, integer);
          ours = std::to_string(integer);
          break;
        // Only the day is compared, written as exiftool does: year 2004, month 2, day 9 gives
        // 2004:02:09. If reading fails, the parts stay 0 and the text is not used.
        case Kind::kDate:
          read = packet->GetDate(p.ns, p.name, time) && FileTimeToSystemTime(&time, &parts);
          ours = std::to_string(parts.wYear) + ":" + (parts.wMonth < 10 ? "0" : "") + std::to_string(parts.wMonth) + ":" +
                 (parts.wDay < 10 ? "0" : "") + std::to_string(parts.wDay);
          break;
        case Kind::kRational:
          read = packet->GetRational(p.ns, p.name, numerator, denominator);
          break;
      }
      // Presence has to agree both ways: a value only we find is as wrong as one only exiftool
      // finds.
      EXPECT_EQ(read, found != tags.end()) << file << " " << p.tag;
      if (!read || found == tags.end()) continue;
      ++values;
      if (p.kind == Kind::kRational) {
        // exiftool prints a decimal number, so the quotient is compared with a small tolerance.
        // Without the cast, 28/10 would be divided as integers and give 2.
        EXPECT_NEAR(static_cast<double>(numerator) / denominator, std::stod(found->second), 1e-9) << file << " " << p.tag;
      } else if (p.kind == Kind::kDate) {
        EXPECT_EQ(ours, found->second.substr(0, 10)) << file << " " << p.tag;
      } else {
        EXPECT_EQ(ours, found->second) << file << " " << p.tag;
      }
    }
  }
  EXPECT_GE(values, 20);
}

TEST_F(XmpFields, ChangingOnePropertyOfACorporaSideFileChangesOnlyThatTag) {
  KELVO_NEED_CORPORA();
  int changed_files = 0;
  for (const auto& entry : fs::directory_iterator(kelvo::test::CorporaDir() / "exiftool-images")) {
    if (entry.path().extension() != ".xmp") continue;
    const std::string name = entry.path().stem().string();
    // One copy stays as it was for the comparison, the other is the side file that gets written.
    const fs::path before = folder_ / (name + "_before.xmp");
    const fs::path side_car = folder_ / (name + ".xmp");
    fs::copy_file(entry.path(), before);
    fs::copy_file(entry.path(), side_car);
    // Copying takes over the permissions, and a read-only original would give a side file that
    // cannot be written.
    fs::permissions(side_car, fs::perms::owner_read | fs::perms::owner_write);
    // Only the name is needed to find the side file; there is no such image.
    const std::wstring image = (folder_ / (name + ".dng")).wstring();
    std::unique_ptr<KimXMPData> packet = KimReadXMPSideFile(image.c_str());
    ASSERT_TRUE(packet) << name;
    // The result is kept and not asserted, because a refusal is allowed. The packet is written in
    // both cases, and the result decides what the file must contain.
    const bool set = packet->SetText(NS_PHOTOSHOP, "City", "Written city");
    XmpImage owner(std::move(packet));
    ASSERT_EQ(KimWriteXMPDataFile(owner.handle(), image.c_str()), 1) << name;
    if (!set) {
      // A packet the toolkit cannot parse, or would not write back whole, takes no change and
      // is written back as it was.
      EXPECT_EQ(kelvo::test::ReadFileBytes(side_car), kelvo::test::ReadFileBytes(before)) << name;
      continue;
    }
    const Changes changed = ChangedByWriting(before, side_car);
    // Exactly one entry: no entry means the city was not stored, more mean that writing disturbed
    // something else.
    ASSERT_EQ(changed.size(), 1u) << name << Report(changed);
    EXPECT_EQ(changed.begin()->first, "XMP-photoshop:City");
    EXPECT_EQ(changed.begin()->second.second, "Written city");
    ++changed_files;
  }
  // Guards against a run in which every packet refused the change and the tag comparison never
  // ran.
  EXPECT_GE(changed_files, 5);
}

TEST_F(XmpFields, ChangingOnePropertyOfACorporaJpegPacketChangesOnlyThatTag) {
  KELVO_NEED_CORPORA();
  const std::string prefix("http://ns.adobe.com/xap/1.0/\0", 29);
  int changed_files = 0;
  for (const auto& [name, file, app1] : metadata_test::CorporaSegments(0xE1, prefix)) {
    std::unique_ptr<KimXMPData> packet = Packet(app1.data.substr(prefix.size()));
    if (!packet->SetText(NS_PHOTOSHOP, "City", "Written city")) continue;  // kept as it is (see above)
    std::vector<BYTE> segment(prefix.begin(), prefix.end());
    std::vector<BYTE> bytes;
    // A JPEG segment length goes up to 65535 and counts its own two bytes; less the 29 bytes of
    // signature, 65504 are left, so a packet of 65502 fits.
    ASSERT_EQ(packet->Serialize(bytes, 65502), 1) << name;
    // The segment data is the signature followed by the packet, the same layout it was read from.
    segment.insert(segment.end(), bytes.begin(), bytes.end());
    const auto [before, after] = metadata_test::WriteBeforeAndAfter(folder_, name, file, app1, segment);
    const Changes changed = ChangedByWriting(before, after);
    ASSERT_EQ(changed.size(), 1u) << name << Report(changed);
    EXPECT_EQ(changed.begin()->first, "XMP-photoshop:City");
    ++changed_files;
  }
  EXPECT_GE(changed_files, 5);
}

TEST_F(XmpFields, ReadingKeepsThePacketWhileParsingMakesTheOrientationNormal) {
  const std::string text =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:tiff='http://ns.adobe.com/tiff/1.0/' tiff:Orientation='6'"
      " xmlns:dc='http://purl.org/dc/elements/1.1/' dc:format='image/jpeg'/></rdf:RDF></x:xmpmeta>";
  std::unique_ptr<KimXMPData> packet = Packet(text);
  // The value as stored; it is still 6 because Parse has not been called yet.
  EXPECT_EQ(packet->GetOrientation(), 6);
  std::vector<std::string> list;
  ASSERT_TRUE(packet->GetList(NS_DC, "format", list)) << "a simple property reads as a list of one";
  EXPECT_EQ(list, std::vector<std::string>{"image/jpeg"});
  EXPECT_TRUE(packet->Has(NS_DC, "format"));
  EXPECT_FALSE(packet->Has(NS_DC, "title"));
  std::vector<BYTE> bytes;
  ASSERT_EQ(packet->Serialize(bytes, 65502), 1);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text) << "a packet only read keeps its bytes";

  // Parse changes the packet and not only its state: the orientation becomes 1, and Serialize no
  // longer returns the source text.
  ASSERT_TRUE(packet->Parse());
  EXPECT_EQ(packet->GetOrientation(), 1);
  ASSERT_EQ(packet->Serialize(bytes, 65502), 1);
  EXPECT_NE(std::string(bytes.begin(), bytes.end()), text);

  // The simple property is replaced by a language alternative, so the form changes along with the
  // value and the plain text getter refuses it below.
  ASSERT_TRUE(packet->SetLangAlt(NS_DC, "format", "replaced"));
  std::string value;
  EXPECT_TRUE(packet->GetLangAlt(NS_DC, "format", value));
  EXPECT_EQ(value, "replaced");
  EXPECT_FALSE(packet->GetText(NS_DC, "format", value)) << "an alternative is no simple property";
  ASSERT_TRUE(packet->Remove(NS_DC, "format"));
  EXPECT_FALSE(packet->Has(NS_DC, "format"));
  EXPECT_TRUE(packet->Remove(NS_DC, "format")) << "removing what is absent succeeds";
}

TEST_F(XmpFields, PacketsTheToolkitWouldAlterAreKeptOrRepaired) {
  // The start tag of rdf:Description is left open. Each body closes it with its own bracket, which
  // lets one case declare another namespace first.
  const std::string head =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
      " xmlns:exif='http://ns.adobe.com/exif/1.0/' xmlns:xmp='http://ns.adobe.com/xap/1.0/'";
  const std::string tail = "</rdf:Description></rdf:RDF></x:xmpmeta>";
  const std::string languages =
      "><dc:rights><rdf:Alt><rdf:li xml:lang='x-default'>Default</rdf:li><rdf:li xml:lang='fr'>French</rdf:li>"
      "</rdf:Alt></dc:rights>";
  // Without an x-default entry there is no default text that could replace another language, so
  // this packet may be changed.
  const std::string only_languages =
      "><dc:rights><rdf:Alt><rdf:li xml:lang='en'>English</rdf:li><rdf:li xml:lang='fr'>French</rdf:li>"
      "</rdf:Alt></dc:rights>";
  const std::string digitized = "<exif:DateTimeDigitized>2005-06-09T20:09:27</exif:DateTimeDigitized>";
  // The toolkit treats some properties as aliases, such as exif:DateTimeDigitized for
  // xmp:CreateDate and tiff:Artist for dc:creator. An alias alone can move to its base property;
  // where both exist with different values, as with the two dates or Someone and Other, one value
  // would be lost, so the change is refused.
  const struct {
    std::string body;
    bool changeable;
  } cases[] = {
      {languages, false},  // the toolkit would give "French" the default text
      {only_languages, true},
      {"><dc:title>A</dc:title>" + digitized, true},  // an alias alone becomes its base property
      {">" + digitized + "<xmp:CreateDate>2005-11-21T17:07:14</xmp:CreateDate>", false},  // the alias would go
      {" xmlns:tiff='http://ns.adobe.com/tiff/1.0/'><tiff:Artist>Someone</tiff:Artist>"
       "<dc:creator><rdf:Seq><rdf:li>Other</rdf:li></rdf:Seq></dc:creator>",
       false},
      {"><dc:title rdf:nodeID='n1'/>", false},  // shared nodes
  };
  for (const auto& c : cases) {
    const std::string text = head + c.body + tail;
    std::unique_ptr<KimXMPData> packet = Packet(text);
    ASSERT_EQ(packet->SetText(NS_PHOTOSHOP, "City", "Here"), c.changeable) << c.body;
    std::vector<BYTE> bytes;
    // Writing succeeds even when the change was refused.
    ASSERT_TRUE(packet->SerializeSideFile(bytes));
    const std::string written(bytes.begin(), bytes.end());
    // A refused packet must come out byte for byte as it went in, and an accepted one must differ.
    EXPECT_EQ(written == text, !c.changeable) << c.body;
  }
  // Repeats the case of the lone alias to check the value: it was stored as exif:DateTimeDigitized
  // and is read under its base name.
  std::unique_ptr<KimXMPData> alias = Packet(head + "><dc:title>A</dc:title>" + digitized + tail);
  ASSERT_TRUE(alias->SetText(NS_PHOTOSHOP, "City", "Here"));
  std::string value;
  ASSERT_TRUE(alias->GetText(NS_XAP, "CreateDate", value));
  EXPECT_EQ(value, "2005-06-09T20:09:27");
}

TEST_F(XmpFields, ThreadsReadAndWriteOnePacketAtOnce) {
  std::unique_ptr<KimXMPData> packet = Packet(
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='3'/></rdf:RDF></x:xmpmeta>");
  // Elements of vector<int> are separate objects, so each thread may write its own. vector<bool>
  // packs its elements, and threads writing neighbours would race.
  std::vector<int> read(8, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    // i is copied because the loop goes on counting while the thread runs; the rest is captured by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, i] {
      int32_t rating = 0;
      // The rating must read as 3 while other threads add their fields.
      read[i] = packet->GetInteger(NS_XAP, "Rating", rating) && rating == 3;
      packet->SetText(kKelvoXmpNamespace, ("Field" + std::to_string(i)).c_str(), "value");
    });
  }
  // Results and packet are examined only after all threads have ended.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(read, std::vector<int>(8, 1));
  // Each thread wrote a field of its own, so a missing one means an update was lost.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(packet->Has(kKelvoXmpNamespace, ("Field" + std::to_string(i)).c_str())) << i;
}

TEST_F(XmpFields, IsoDatesReadAsWallClockTimes) {
  // Missing parts become the first month, the first day and midnight. The zone is not applied:
  // 10:11:12.5+01:00 stays 10:11:12.500. The fraction is cut to milliseconds, .123456 to 123. A
  // short year, slashes, month 13 and an hour without minutes are refused.
  const struct {
    const char* text;
    bool ok;
    FILETIME expected;
  } cases[] = {
      {"2004", true, Time(2004, 1, 1, 0, 0, 0, 0)},
      {"2004-02", true, Time(2004, 2, 1, 0, 0, 0, 0)},
      {"2004-02-26", true, Time(2004, 2, 26, 0, 0, 0, 0)},
      {"2004-02-26T10:11", true, Time(2004, 2, 26, 10, 11, 0, 0)},
      {"2004-02-26T10:11:12Z", true, Time(2004, 2, 26, 10, 11, 12, 0)},
      {"2004-02-26T10:11:12.5+01:00", true, Time(2004, 2, 26, 10, 11, 12, 500)},
      {"2004-02-26T10:11:12.123456-05:00", true, Time(2004, 2, 26, 10, 11, 12, 123)},
      {"04-02-26", false, {}},
      {"2004/02/26", false, {}},
      {"2004-13-01", false, {}},
      {"2004-02-26T10", false, {}},
  };
  for (const auto& c : cases) {
    std::unique_ptr<KimXMPData> packet = KimXMPData::Create(nullptr, 0);
    // Stored as plain text, so malformed dates get in as well and the decision falls in GetDate.
    ASSERT_TRUE(packet->SetText(NS_XAP, "CreateDate", c.text));
    FILETIME time{};
    ASSERT_EQ(packet->GetDate(NS_XAP, "CreateDate", time), c.ok) << c.text;
    // The refused rows carry a zero time that is only a filler.
    if (c.ok) {
      EXPECT_EQ(kp::FileTimeTicks(time), kp::FileTimeTicks(c.expected)) << c.text;
    }
  }
}

TEST_F(XmpFields, RationalTextsParseInEveryForm) {
  // The digits of a decimal become the numerator over a power of ten, without reduction: 2.8 gives
  // 28/10 and -0.25 gives -25/100. Nine decimals are kept, so 1.1234567891 loses its last digit. A
  // zero denominator, a sign after the point, a second slash and a lone sign are refused.
  const struct {
    const char* text;
    bool ok;
    int64_t numerator, denominator;
  } cases[] = {
      {"28/10", true, 28, 10}, {"-1/3", true, -1, 3},   {"5", true, 5, 1},     {"+5", true, 5, 1},
      {"2.8", true, 28, 10},   {"-0.25", true, -25, 100}, {".5", true, 5, 10},  {"1.1234567891", true, 1123456789, 1000000000},
      {"1/0", false, 0, 0},    {"", false, 0, 0},        {"abc", false, 0, 0}, {"1.-5", false, 0, 0},
      {"1/2/3", false, 0, 0},  {"-", false, 0, 0},
  };
  for (const auto& c : cases) {
    int64_t numerator = 0, denominator = 0;
    ASSERT_EQ(KimXMPParseRational(c.text, numerator, denominator), c.ok) << c.text;
    // A refused text has no numbers to compare.
    if (!c.ok) continue;
    EXPECT_EQ(numerator, c.numerator) << c.text;
    EXPECT_EQ(denominator, c.denominator) << c.text;
  }
}

TEST_F(XmpFields, NamespacesRegisterWithTheirPrefixUntilTheLayerStops) {
  EXPECT_EQ(KimXMPRegisterNamespace("http://custom.kelvo.invalid/a/", "kcusta"), "kcusta");
  // Another namespace asks for the same prefix. It still gets registered, but the caller must use
  // the returned prefix and not the requested one.
  const std::string other = KimXMPRegisterNamespace("http://custom.kelvo.invalid/b/", "kcusta");
  EXPECT_FALSE(other.empty());
  EXPECT_NE(other, "kcusta") << "a taken prefix is not given twice";
  EXPECT_EQ(KimXMPRegisterNamespace("", "x"), "");
  const auto registered = KimXMPRegisteredNamespaces();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"http://custom.kelvo.invalid/a/", "kcusta"}, {"http://custom.kelvo.invalid/b/", other}};
  // The whole list is compared, so the refused empty namespace must not appear in it.
  EXPECT_EQ(registered, expected);

  std::unique_ptr<KimXMPData> packet = KimXMPData::Create(nullptr, 0);
  ASSERT_TRUE(packet->SetText("http://custom.kelvo.invalid/a/", "Field", "value"));
  std::vector<BYTE> bytes;
  ASSERT_TRUE(packet->SerializeSideFile(bytes));
  // The prefix given at registration is the one written to the file.
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("xmlns:kcusta=\"http://custom.kelvo.invalid/a/\""), std::string::npos);
  // Stopping the layer forgets the registered namespaces. TearDown calls it once more after this
  // test.
  KXMPDone();
  EXPECT_TRUE(KimXMPRegisteredNamespaces().empty());
}

}  // namespace
