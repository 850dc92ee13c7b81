// SPDX-License-Identifier: GPL-3.0-or-later
// Without libxml2 (the loader is pointed at a file name that does not exist before anything
// loads it) a template's controls.xml reads as one that does not parse: the verdict is false
// and only the map link setting is made. A program of its own, since the library stays missing,
// or loaded, for the rest of a process.
#include <gtest/gtest.h>

#include <filesystem>

#include "klu/publish/template_settings/controls_xml.h"
#include "klu/publish/template_settings/template_variables.h"
#include "platform/win/library_functions.h"
#include "platform/win/text.h"
#include "tests/support/shared_objects.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

class MissingXmlLibrary : public ::testing::Environment {
 public:
  void SetUp() override { kp::ReplaceLibraryFileForTests(L"" KLU_XML_FILE, L"libkelvo-absent-library.so"); }
};
::testing::Environment* const kMissing = ::testing::AddGlobalTestEnvironment(new MissingXmlLibrary);

TEST(ControlsXmlMissing, AWellFormedFileReadsAsOneThatDoesNotParse) {
  const std::string controls = "<?xml version=\"1.0\"?>\n<PAGES><PAGE cLabel=\"Look\"><LINE cVarName=\"cTitle\"/>"
                               "</PAGE></PAGES>";
  const fs::path folder = kelvo::test::MakeTempDir("controls-xml-missing");
  kelvo::test::WriteFileBytes(folder / "controls.xml", controls);
  EXPECT_FALSE(ControlsXmlLoads(controls, kp::Utf8ToWide(folder.string())));
  CVariables variables;
  LoadControlsXml(nullptr, kp::Utf8ToWide((folder / "controls.xml").string()), nullptr, 1.0, 1.0, variables, L"");
  ASSERT_EQ(variables.GetList().size(), 1u);
  EXPECT_EQ(variables.GetList().front()->GetName(), kGpsLinkVariable);
  EXPECT_FALSE(kelvo::test::SharedObjectMapped(KLU_XML_FILE));
  fs::remove_all(folder);
}

}  // namespace
