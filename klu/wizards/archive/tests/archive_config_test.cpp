// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/archive/archive_config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "klu/wizards/archive/tests/archive_fixtures.h"

namespace fs = std::filesystem;

namespace {

// Checks how configuration text becomes an ArchiveConfig and parameter flags, how the file is
// located, and how parameters are bound to custom fields. The parsing tests pass a fresh
// configuration and a default parameter table through this forwarder, then compare what the parser
// changed with what it left alone. The last two tests work on shared state instead: files below
// the XDG folders and the support library's field definitions. They therefore undo both at their
// end, so that a later test in the same process doesn't start from them.
ArchiveConfigStatus Parse(const std::wstring& text, ArchiveConfig& config, ArchiveParameterTable& table) {
  return ParseArchiveConfig(text, config, table);
}

// HOME has to be set, since getenv returns null for a missing variable. The built-in folder
// templates are expected to start with this value.
std::wstring Home() { return kp::Utf8ToWide(std::getenv("HOME")); }

// The parameter elements set exactly the flags of the entries whose name they spell; the
// misspelt "Decription" is the description's name, "Description" names nothing.
TEST(ArchiveConfig, ParameterElementsSetTheFlagsOfTheirEntry) {
  ArchiveConfig config;
  ArchiveParameterTable table = DefaultArchiveParameters();
  ASSERT_EQ(Parse(L"<config><parameters>"
                  L"<parameter id=\"Decription\" flag=\"required\"/>"
                  L"<parameter id=\"Description\" flag=\"recommended\" visible=\"0\"/>"
                  L"<parameter id=\"Author\" flag=\"recommended\" uselastvalue=\"0\"/>"
                  L"<parameter id=\"City\" flag=\"normal\" visible=\"0\"/>"
                  L"<parameter id=\"street\" flag=\"normal\"/>"
                  L"<parameter id=\"Parcel\" flag=\"required\" visible=\"-3x\"/>"
                  L"</parameters></config>",
                  config, table),
            ArchiveConfigStatus::kRead);
  struct Case {
    int kind;
    bool required, recommended, visible, use_last_value;
  };
  // "street" is spelt in lower case and so matches nothing: Street stays required although its
  // element says normal. Parcel's "-3x" is read as -3, which is not zero, so the row stays
  // visible. Title and HouseNumber have no element and show the untouched defaults, one required
  // and one not.
  const Case cases[] = {
      {kArchiveDescription, true, false, true, true},  {kArchiveAuthor, false, true, true, false},
      {kArchiveCity, false, false, false, true},        {kArchiveStreet, true, false, true, true},
      {kArchiveParcel, true, false, true, true},        {kArchiveTitle, true, false, true, true},
      {kArchiveHouseNumber, false, false, true, true},
  };
  for (const Case& c : cases) {
    // The parameter kind is also the index into the table, and streaming it into the checks tells
    // which entry failed.
    const ArchiveParameter& p = table[c.kind];
    EXPECT_EQ(p.required, c.required) << c.kind;
    EXPECT_EQ(p.recommended, c.recommended) << c.kind;
    EXPECT_EQ(p.visible, c.visible) << c.kind;
    EXPECT_EQ(p.use_last_value, c.use_last_value) << c.kind;
  }
}

// Without output elements and resize values the built-in templates hold, rooted at "Archiv"
// in the home folder with the year as the last folder, and the built-in limits.
TEST(ArchiveConfig, MissingElementsKeepTheBuiltInDefaults) {
  ArchiveConfig config;
  ArchiveParameterTable table = DefaultArchiveParameters();
  // The resize element is present but holds only the quality, so this covers missing attributes as
  // well as missing elements: 80 is taken over while both limits stay at 2600.
  ASSERT_EQ(Parse(L"<config><resize quality=\"80\"/></config>", config, table), ArchiveConfigStatus::kRead);
  EXPECT_EQ(config.folder_template,
            Home() + L"/Archiv/{USRF#\"kua:Department\"}/{USRF#\"kua:Section\"}/Ostatní/{TC#FD:\"yyyy\"}/");
  EXPECT_EQ(config.agenda_folder_template,
            Home() + L"/Archiv/{USRF#\"kua:Department\"}/{USRF#\"kua:Section\"}/Agenda/{TC#FD:\"yyyy\"}/");
  EXPECT_EQ(config.file_template, L"{TC#FD:\"yyMMdd\"}-{USRF#\"kua:login\"}-{USRF#\"kua:DocumentID\"}-");
  // By default agenda photos differ from the others only in their folder, "Agenda" in place of
  // "Ostatní"; the file names follow one template.
  EXPECT_EQ(config.agenda_file_template, config.file_template);
  EXPECT_EQ(config.max_width, 2600);
  EXPECT_EQ(config.max_height, 2600);
  EXPECT_EQ(config.quality, 80);
  // Unless the file says otherwise, full size is allowed for ordinary photos and refused for
  // agenda ones. The warning is off, yet its message is already filled in.
  EXPECT_TRUE(config.allow_no_resize);
  EXPECT_FALSE(config.allow_no_resize_agenda);
  EXPECT_FALSE(config.no_resize_warning);
  EXPECT_EQ(config.no_resize_message,
            L"Fotografie budou odeslány do úložiště bez zmenšení velikosti a objemu dat. Přejete si pokračovat?");
  EXPECT_TRUE(config.departments.empty());
}

// Departments with their sections after "<žádné>", identifiers, templates in Windows form
// made POSIX, integers read from their leading digits.
TEST(ArchiveConfig, ValuesOfTheFileReplaceTheDefaults) {
  ArchiveConfig config;
  ArchiveParameterTable table = DefaultArchiveParameters();
  // The elements stand in an order the parser can follow, as it doesn't go back to an earlier one.
  // Placeholders use single quotes here because double quotes delimit the attributes.
  ASSERT_EQ(Parse(L"<config>"
                  L"<departments><department name=\"Stavební\" short=\"OS\"><section name=\"Silnice\"/>"
                  L"<section name=\"Mosty\"/></department><department name=\"Kultura\" short=\"OK\"/></departments>"
                  L"<identificators><identificator name=\"A-1\"/><identificator name=\"B-2\"/></identificators>"
                  L"<output path=\"\\\\srv\\arch\\{USRF#'kua:Department'}\" filename=\"{USRF#'kua:Login'}_\"/>"
                  L"<output_agenda path=\"/data/ag/{TC#FD:'yyyy'}/\" filename=\"ag-\"/>"
                  L"<resize maxwidth=\"0\" maxheight=\"+1200px\" quality=\"q\" allownoresize=\"0\""
                  L" allownoresize_agenda=\"1\"/>"
                  L"<noresize_warning enable=\"1\" message=\"Opravdu?\"/>"
                  L"</config>",
                  config, table),
            ArchiveConfigStatus::kRead);
  ASSERT_EQ(config.departments.size(), 2u);
  EXPECT_EQ(config.departments[0].name, L"Stavební");
  EXPECT_EQ(config.departments[0].short_name, L"OS");
  // The "none" entry takes index 0 even in a department without sections, so the first real
  // section is at index 1.
  EXPECT_EQ(config.departments[0].sections, (std::vector<std::wstring>{L"<žádné>", L"Silnice", L"Mosty"}));
  EXPECT_EQ(config.departments[1].sections, (std::vector<std::wstring>{L"<žádné>"}));
  EXPECT_EQ(config.identifiers, (std::vector<std::wstring>{L"A-1", L"B-2"}));
  // The value \\srv\arch\{USRF#'kua:Department'} changes in three ways: backslashes become
  // slashes, single quotes become double ones, and a closing slash is added. The agenda path below
  // already ends in a slash and gets no second one, and file names get none at all.
  EXPECT_EQ(config.folder_template, L"//srv/arch/{USRF#\"kua:Department\"}/");
  EXPECT_EQ(config.file_template, L"{USRF#\"kua:Login\"}_");
  EXPECT_EQ(config.agenda_folder_template, L"/data/ag/{TC#FD:\"yyyy\"}/");
  EXPECT_EQ(config.agenda_file_template, L"ag-");
  // An explicit 0 is kept and not replaced by 2600; when photos are sent, a limit of 0 means no
  // reduction.
  EXPECT_EQ(config.max_width, 0);
  // A leading plus sign is accepted and reading stops at the "p", which gives 1200.
  EXPECT_EQ(config.max_height, 1200);
  // An attribute that is present but has no digits gives 0. Only an absent one leaves the default.
  EXPECT_EQ(config.quality, 0);
  EXPECT_FALSE(config.allow_no_resize);
  EXPECT_TRUE(config.allow_no_resize_agenda);
  EXPECT_TRUE(config.no_resize_warning);
  EXPECT_EQ(config.no_resize_message, L"Opravdu?");
}

// Each element is looked for after the one found before it: the identifiers, standing before
// the departments, and the size limits, standing first, are not seen.
TEST(ArchiveConfig, AnElementBeforeOneFoundEarlierIsNotSeen) {
  ArchiveConfig config;
  ArchiveParameterTable table = DefaultArchiveParameters();
  // The search finds departments first and goes on from there, so it passes over both elements in
  // front of them. A miss doesn't end the search: noresize_warning, behind the departments, is
  // still found.
  ASSERT_EQ(Parse(L"<config><resize maxwidth=\"10\"/><identificators><identificator name=\"X\"/></identificators>"
                  L"<departments><department name=\"D\"/></departments><noresize_warning enable=\"1\"/></config>",
                  config, table),
            ArchiveConfigStatus::kRead);
  ASSERT_EQ(config.departments.size(), 1u);
  EXPECT_EQ(config.departments[0].name, L"D");
  EXPECT_TRUE(config.identifiers.empty());
  // The 10 in the skipped resize element is not applied.
  EXPECT_EQ(config.max_width, 2600);
  EXPECT_TRUE(config.no_resize_warning);
}

TEST(ArchiveConfig, TextWithoutTheConfigRootIsBadSyntax) {
  // Four ways to fail: an element left unclosed, a different root, empty text, and plain text that
  // merely spells the root's name.
  for (const wchar_t* text : {L"<config><parameters></config>", L"<settings/>", L"", L"config"}) {
    ArchiveConfig config;
    ArchiveParameterTable table = DefaultArchiveParameters();
    EXPECT_EQ(Parse(text, config, table), ArchiveConfigStatus::kBadSyntax) << kp::WideToUtf8(text);
  }
}

// The file is found in the settings folder before the data folder, and is read as UTF-16
// with and without its byte-order mark.
TEST(ArchiveConfig, FileIsFoundInTheSettingsFolderFirstAndReadAsUtf16) {
  DefineArchiveFields(ArchiveFieldKeys());
  const fs::path settings = fs::path(std::getenv("XDG_CONFIG_HOME")) / "kelvo";
  const fs::path data = fs::path(std::getenv("XDG_DATA_HOME")) / "kelvo";
  fs::create_directories(settings);
  fs::create_directories(data);
  ArchiveConfig none;
  // Holds only while neither folder has a kua_config.xml, which is why the files are removed again
  // at the end.
  EXPECT_EQ(LoadArchiveConfig(none), ArchiveConfigStatus::kNotFound);
  const std::wstring text = L"<config><identificators><identificator name=\"Č-%\"/></identificators></config>";
  // Written without the mark, so the reader must recognise UTF-16 unaided. "Č" is stored as the
  // bytes 0C 01 and would not survive being read as single-byte text.
  kelvo::test::WriteFileBytes(data / "kua_config.xml", Utf16File(text, false));
  EXPECT_EQ(FindArchiveConfigFile(), (data / "kua_config.xml").wstring());
  ArchiveConfig fromData;
  ASSERT_EQ(LoadArchiveConfig(fromData), ArchiveConfigStatus::kRead);
  EXPECT_EQ(fromData.identifiers, (std::vector<std::wstring>{L"Č-%"}));
  const std::wstring marked = L"<config><identificators><identificator name=\"ž\"/></identificators></config>";
  kelvo::test::WriteFileBytes(settings / "kua_config.xml", Utf16File(marked, true));
  // Equality with the original text shows that the byte-order mark is dropped and doesn't turn up
  // as a first character.
  EXPECT_EQ(ReadArchiveConfigText((settings / "kua_config.xml").wstring()), marked);
  ArchiveConfig fromSettings;
  // Both files exist now and hold different identifiers, so "ž" proves that the settings folder
  // won.
  ASSERT_EQ(LoadArchiveConfig(fromSettings), ArchiveConfigStatus::kRead);
  EXPECT_EQ(fromSettings.identifiers, (std::vector<std::wstring>{L"ž"}));
  // A broken file in the settings folder is reported as such; the valid one in the data folder is
  // not used in its place.
  kelvo::test::WriteFileBytes(settings / "kua_config.xml", Utf16File(L"<config><parameters>", true));
  ArchiveConfig bad;
  EXPECT_EQ(LoadArchiveConfig(bad), ArchiveConfigStatus::kBadSyntax);
  fs::remove(settings / "kua_config.xml");
  fs::remove(data / "kua_config.xml");
  KimSetCustomInfoXMLPath(nullptr, 1);
}

// Every key needs a field of exactly its XMP path; each entry gets the highest id among the
// fields of its path.
TEST(ArchiveConfig, FieldsAreBoundByTheirXmpPath) {
  // A copy, because ArchiveFieldKeys returns a reference to one constant list that the tests
  // share.
  std::vector<std::wstring> keys = ArchiveFieldKeys();
  keys.push_back(L"City");  // a second field of the path, id 109 + 11
  DefineArchiveFields(keys);
  ArchiveParameterTable table = DefaultArchiveParameters();
  ASSERT_EQ(BindArchiveFields(table), ArchiveConfigStatus::kRead);
  // Ids follow the order of definition from 109: Login is first, and DocumentID, at index 10, gets
  // 119. City has both 110 and 120, and the higher one wins.
  EXPECT_EQ(table[kArchiveLogin].item_id, 109u);
  EXPECT_EQ(table[kArchiveCity].item_id, 120u);
  EXPECT_EQ(table[kArchiveDocumentId].item_id, 119u);
  // Author and Date are not among the custom keys, so their ids don't depend on the list defined
  // above.
  EXPECT_EQ(table[kArchiveAuthor].item_id, 5u);
  EXPECT_EQ(table[kArchiveDate].item_id, 12u);

  std::vector<std::wstring> wrong_case = ArchiveFieldKeys();
  // Index 1 is City. The other ten keys still match, so a single path differing in case is enough
  // to make the binding fail.
  wrong_case[1] = L"city";
  DefineArchiveFields(wrong_case);
  ArchiveParameterTable unbound = DefaultArchiveParameters();
  EXPECT_EQ(BindArchiveFields(unbound), ArchiveConfigStatus::kFieldsMissing);
  KimSetCustomInfoXMLPath(nullptr, 1);
}

}  // namespace
