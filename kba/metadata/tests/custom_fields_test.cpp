// SPDX-License-Identifier: GPL-3.0-or-later
// The custom information fields file and the items 109 to 172 it defines.
#include "kba/metadata/custom_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "kba/kim.h"
#include "kba/kim/image_object.h"
#include "kba/kim_info.h"
#include "kba/metadata/xmp_packet.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

// Tests how a definitions file becomes numbered items and where the values of those items are
// kept. The main path writes a file into a temporary folder, hands its path to the library and
// asks for items by id; other checks call the parser or the path function directly. The path is
// state that outlives a single call, so the fixture resets it after each test. This sample holds
// six elements, of which the fourth has an unknown type and the fifth has no prefix.
constexpr char kFields[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<custompanel>
  <element label="Project" type="text" prefix="proj" namespace="http://example.invalid/project/" name="Project"
           mandatory="yes"/>
  <element label="Stage" type="text" prefix="proj" namespace="http://example.invalid/project/" name="Stage"
           choices="draft;final" mandatory="no">
    <choice>archived</choice>
  </element>
  <element label="Shot on" type="date" prefix="proj" namespace="http://example.invalid/project/" name="ShotOn"
           mandatory="0"/>
  <element label="Unknown kind" type="colour" prefix="x" namespace="http://example.invalid/x/" name="X"/>
  <element label="No prefix" type="int" namespace="http://example.invalid/x/" name="Y"/>
  <element label="Caf&#233;" type="langalt" prefix="proj" namespace="http://example.invalid/project/" name="Cafe"
           mandatory=""/>
</custompanel>
)";

class CustomFields : public StartedLibrary {
 protected:
  // The reset comes before the base class tears down. Without it a later test could still see the
  // fields of a file set here.
  void TearDown() override {
    KimSetCustomInfoXMLPath(nullptr, 1);
    StartedLibrary::TearDown();
  }

  // Writes the text as given, so that malformed input reaches the parser too, and returns the path
  // as the wide string the setter takes.
  std::wstring WriteFields(const std::string& text) {
    const std::filesystem::path file = kelvo::test::MakeTempDir("fields") / "custominfo.xml";
    kelvo::test::WriteFileBytes(file, text);
    return kp::Utf8ToWide(file.string());
  }
};

TEST_F(CustomFields, FieldsAreNumberedInFileOrder) {
  const std::wstring path = WriteFields(kFields);
  KimSetCustomInfoXMLPath(path.c_str(), 1);
  EXPECT_EQ(std::wstring(KimGetCustomInfoXMLPath()), path);
  struct Case {
    uint32_t id;
    const wchar_t* label;
    const char* property;
    const wchar_t* choices;
    int type;
    int flags;
  };
  // Ids are given to accepted elements only. The two refused ones stand before the last element,
  // which therefore gets 112 and not 114. For the mandatory attribute, "yes" sets the flag, while
  // "no", "0" and an empty value leave it clear.
  const Case cases[] = {
      {109, L"Project", "Project", L"", kCustomFieldText, kCustomFieldMandatory},
      {110, L"Stage", "Stage", L"draft;final", kCustomFieldText, 0},  // the attribute before the children
      {111, L"Shot on", "ShotOn", L"", kCustomFieldDate, 0},
      {112, L"Caf\u00E9", "Cafe", L"", kCustomFieldLangAlt, 0},
  };
  for (const Case& c : cases) {
    sXMPCustomFieldsInfo info = {};
    ASSERT_EQ(KimInfoGetXMPCustomFieldsInfo(c.id, info), 1) << c.id;
    EXPECT_EQ(std::wstring(info.label), c.label);
    EXPECT_STREQ(info.prefix, "proj");
    EXPECT_STREQ(info.namespace_uri, "http://example.invalid/project/");
    EXPECT_STREQ(info.property, c.property);
    EXPECT_EQ(std::wstring(info.choices), c.choices);
    EXPECT_EQ(info.type, c.type);
    EXPECT_EQ(info.flags, c.flags);
    std::array<wchar_t, 64> name = {};
    // The returned length counts the terminating null: "Project" has 7 characters and gives 8.
    EXPECT_EQ(KimInfoGetIDAsStringW(c.id, name.data(), 64), static_cast<int>(std::wcslen(c.label)) + 1);
  }
  sXMPCustomFieldsInfo info = {};
  EXPECT_EQ(KimInfoGetXMPCustomFieldsInfo(113, info), 0);  // the skipped elements take no id
  // 108 and 173 are the direct neighbours of the range, whose 64 ids run from 109 to 172.
  EXPECT_EQ(KimInfoGetXMPCustomFieldsInfo(108, info), 0);
  EXPECT_EQ(KimInfoGetXMPCustomFieldsInfo(173, info), 0);
  // The buffer starts with an x, so the check below proves that a failed lookup still writes an
  // empty string.
  std::array<wchar_t, 8> name = {L'x'};
  EXPECT_EQ(KimInfoGetIDAsStringW(113, name.data(), 8), 0);
  EXPECT_EQ(name[0], L'\0');
}

TEST_F(CustomFields, AtMostSixtyFourFieldsAreRead) {
  std::string text = "<custompanel>";
  for (int i = 0; i < 70; ++i)
    text += "<element label=\"F" + std::to_string(i) +
            "\" type=\"text\" prefix=\"many\" namespace=\"http://example.invalid/many/\" name=\"F" + std::to_string(i) +
            "\"/>";
  text += "</custompanel>";
  const std::vector<CustomField> fields = ParseCustomFields(text);
  ASSERT_EQ(fields.size(), 64u);
  // The labels count from F0, so F63 in last place shows that the first 64 elements are kept and
  // the surplus at the end is dropped.
  EXPECT_EQ(fields.back().label, L"F63");
}

TEST_F(CustomFields, BrokenOrMissingFilesDefineNoFields) {
  // An unfinished document and a well-formed one whose root is not custompanel both give an empty
  // list.
  EXPECT_TRUE(ParseCustomFields("<custompanel><element").empty());
  EXPECT_TRUE(ParseCustomFields(
                  R"(<root><element label="A" type="text" prefix="a" namespace="http://a.invalid/" name="A"/></root>)")
                  .empty());
  KimSetCustomInfoXMLPath(WriteFields("not xml").c_str(), 1);
  sXMPCustomFieldsInfo info = {};
  // 109 is the first id to be given out, so its absence means that no field at all was defined.
  EXPECT_EQ(KimInfoGetXMPCustomFieldsInfo(109, info), 0);
  KimSetCustomInfoXMLPath(L"/no/such/folder/custominfo.xml", 1);
  EXPECT_EQ(KimInfoGetXMPCustomFieldsInfo(109, info), 0);
}

TEST_F(CustomFields, TheDefaultPathIsBesideTheProgram) {
  KimSetCustomInfoXMLPath(nullptr, 0);
  const std::string path = kp::WideToUtf8(KimGetCustomInfoXMLPath());
  // The folder depends on where the test program lies, so only the file name and the absolute form
  // are compared.
  EXPECT_EQ(std::filesystem::path(path).filename(), "custominfo.xml");
  EXPECT_TRUE(std::filesystem::path(path).is_absolute());
}

// The file of the language's resources folder comes first; without it the program's own.
TEST_F(CustomFields, TheLanguagesResourcesFolderComesBeforeTheProgramsFolder) {
  const std::filesystem::path resources = kelvo::test::MakeTempDir("resources") / "de";
  std::filesystem::create_directories(resources);
  // Both folders end in a slash because the file name is appended to them directly.
  const std::wstring resources_folder = kp::Utf8ToWide(resources.string()) + L"/";
  const std::wstring program_folder = L"/opt/kelvo/bin/";
  EXPECT_EQ(CustomFieldsDefaultPath(resources_folder, program_folder), program_folder + L"custominfo.xml");
  kelvo::test::WriteFileBytes(resources / "custominfo.xml", kFields);
  EXPECT_EQ(CustomFieldsDefaultPath(resources_folder, program_folder), resources_folder + L"custominfo.xml");
  // An empty resources folder skips the first choice, even though the file written above still
  // exists.
  EXPECT_EQ(CustomFieldsDefaultPath(L"", program_folder), program_folder + L"custominfo.xml");
}

TEST_F(CustomFields, ValuesLiveInTheFieldsXmpProperty) {
  KimSetCustomInfoXMLPath(WriteFields(kFields).c_str(), 1);
  const HIMAGE image = KIMCreateImage(4, 4, 24);
  const std::wstring value = L"Lighthouse";
  InfoItemDetails details = {};
  details.id = 109;
  details.type = kInfoTypeText;
  // The size is in bytes and includes the terminating null: 11 characters here, or 44 bytes where
  // wchar_t has four.
  details.size = static_cast<uint32_t>((value.size() + 1) * sizeof(wchar_t));
  ASSERT_TRUE(KimInfoSetDataValue(image, value.c_str(), &details));
  std::array<wchar_t, 64> read = {};
  details = {};
  details.id = 109;
  // On reading, the size gives the capacity of the buffer, again in bytes and not in characters.
  details.size = sizeof read;
  ASSERT_TRUE(KimInfoGetDataValue(image, read.data(), &details));
  EXPECT_EQ(std::wstring(read.data()), value);
  std::string stored;
  // Looks past the item functions into the image's XMP data, to show that the value is filed under
  // the namespace and property name from the definition.
  ASSERT_TRUE(
      reinterpret_cast<tagKimImage*>(image)->xmp_data->GetText("http://example.invalid/project/", "Project", stored));
  EXPECT_EQ(stored, "Lighthouse");
  details = {};
  details.id = 110;  // defined but empty
  EXPECT_FALSE(KimInfoGetDataValue(image, nullptr, &details));
  // 120 lies within the reserved range, but the sample file only defines 109 to 112.
  details.id = 120;  // not defined
  EXPECT_FALSE(KimInfoGetDataValue(image, nullptr, &details));
  KIMDeleteImage(image);
}

}  // namespace
