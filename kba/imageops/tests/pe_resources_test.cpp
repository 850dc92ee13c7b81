// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/filters/pe_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kba/imageops/tests/pe_test_files.h"
#include "tests/support/test_support.h"

namespace {

using namespace pe_test_files;

std::string WrestoolLine(const PeResource& r) {
  const auto key = [](const PeResourceKey& k) { return k.isId ? std::to_string(k.id) : "'" + k.text + "'"; };
  std::ostringstream line;
  line << "--type=" << key(r.type) << " --name=" << key(r.name) << " --language=" << r.language;
  return line.str();
}

// Our listing against wrestool's: every resource's type, name and language in the same order,
// and its data where wrestool says (its offset is the address in memory: the section's address
// 0x1000 where the file has 0x200). wrestool shows a string name as its type's string, so names
// are ids here; string names are read in the test below.
TEST(PeResources, ListingMatchesWrestool) {
  const std::vector<Entry> entries = {
      {Text("PiPL"), Id(16000), 1033, PiPL({{"catg", Pascal("Kelvo")}, {"name", Pascal("Ripple")}})},
      {Text("PiPL"), Id(16001), 1033, PiPL({{"name", Pascal("Twirl")}})},
      {Id(16), Id(1), 1033, std::vector<uint8_t>(60, 7)},
      {Text("PIMI"), Id(2), 1031, Chars("xxCat")},
  };
  for (const bool plus : {false, true}) {
    SCOPED_TRACE(plus);
    const auto file = PeFile(entries, plus);
    const auto path = kelvo::test::MakeTempDir("pe") / "filters.8bf";
    kelvo::test::WriteFileBytes(path, std::string(file.begin(), file.end()));
    const auto run = kelvo::test::RunProgram("/usr/bin/env", {"wrestool", "-l", path.string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto ours = ReadPeResources(file);
    ASSERT_TRUE(ours);
    std::istringstream theirs(run.out);
    std::string line;
    size_t i = 0;
    for (; std::getline(theirs, line); ++i) {
      ASSERT_LT(i, ours->size()) << line;
      const PeResource& r = (*ours)[i];
      EXPECT_EQ(line.substr(0, line.find(" [")), WrestoolLine(r));
      std::ostringstream where;
      where << "offset=0x" << std::hex << r.fileOffset + 0x1000 - 0x200 << " size=" << std::dec << r.data.size() << "]";
      EXPECT_NE(line.find(where.str()), std::string::npos) << line << " / " << where.str();
    }
    EXPECT_EQ(i, ours->size());
  }
}

TEST(PeResources, PiPLPropertiesGiveTheFilter) {
  const auto resource = PiPL({{"kind", Chars("8BFF")},
                              {"catg", Pascal("Distort")},
                              {"name", Pascal("Ripple...")},
                              {"mode", Chars("\x80\x00")},
                              {"enbl", Chars("in (PSHOP_ImageMode, RGBMode, RGB48Mode)")},
                              {"wx86", Chars(std::string("RippleEntry\0", 12))}});
  const auto filter = ReadPiPLFilter(resource);
  ASSERT_TRUE(filter);
  EXPECT_EQ(filter->category, "Distort");
  EXPECT_EQ(filter->name, "Ripple...");
  EXPECT_EQ(filter->entryPoint, "RippleEntry");
  EXPECT_TRUE(filter->sixteenBit);
  const auto plain = ReadPiPLFilter(PiPL({{"name", Pascal("Plain")}, {"enbl", Chars("RGBMode")}}));
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->sixteenBit);
  EXPECT_TRUE(plain->entryPoint.empty());
}

// Lengths are bounded by the resource: a property running past it ends the walk, a length
// byte beyond its data is cut; truncated or damaged files give no listing.
TEST(PeResources, DamagedInputIsBoundedOrRefused) {
  auto resource = PiPL({{"name", Pascal("Good")}, {"catg", Pascal("Cut")}});
  Put32(resource, 10 + 16 + 8 + 12, 4000);  // the second property's length
  const auto filter = ReadPiPLFilter(resource);
  ASSERT_TRUE(filter);
  EXPECT_EQ(filter->name, "Good");
  EXPECT_TRUE(filter->category.empty());
  auto longName = PiPL({{"name", {200, 'a', 'b'}}});
  EXPECT_EQ(ReadPiPLFilter(longName)->name.substr(0, 2), "ab");
  EXPECT_FALSE(ReadPiPLFilter(std::vector<uint8_t>(5, 0)));

  const auto file = PeFile({{Text("PiPL"), Id(1), 0, PiPL({})}});
  const auto named = ReadPeResources(PeFile({{Text("PiPL"), Text("EXTRA"), 7, PiPL({})}, {Id(5), Id(9), 0, {1}}}));
  ASSERT_TRUE(named);
  ASSERT_EQ(named->size(), 2u);
  EXPECT_EQ((*named)[0].name, Text("EXTRA"));
  EXPECT_EQ((*named)[0].language, 7);
  EXPECT_EQ((*named)[1].type, Id(5));
  for (const size_t cut : {size_t{0}, size_t{2}, size_t{0x50}, size_t{0x180}, size_t{0x200 + 20}}) {
    EXPECT_FALSE(ReadPeResources(std::span(file).first(cut))) << cut;
  }
  auto damaged = file;
  Put32(damaged, 0x3C, 0xFFFFFFF0u);
  EXPECT_FALSE(ReadPeResources(damaged));
  damaged = file;
  Put32(damaged, 0x200 + 16 + 4, 0x80000000u);  // the type entry points at the root itself
  const auto looping = ReadPeResources(damaged);
  EXPECT_FALSE(looping);
  EXPECT_EQ(ReadPeResources(PeFile({}))->size(), 0u);
}

// The native test plug-in's section lists its filters as PiPL resources with integer names; the
// file cut short anywhere, or with its section headers pointing past the end, gives fewer or
// none, and a PE file or a 32-bit ELF file gives none.
TEST(PeResources, NativeModulesListTheirSection) {
  const std::string file = kelvo::test::ReadFileBytes(KELVO_TEST_FILTERS);
  const std::vector<uint8_t> bytes(file.begin(), file.end());
  const auto resources = ReadElfResources(bytes);
  ASSERT_TRUE(resources);
  ASSERT_EQ(resources->size(), 11u);
  EXPECT_EQ((*resources)[0].type.text, "PiPL");
  EXPECT_EQ((*resources)[6].name.id, 16006);
  EXPECT_EQ(ReadPiPLFilter((*resources)[1].data)->name, "Tiles");
  for (size_t length = 0; length < bytes.size(); length += 97) {
    const auto cut = ReadElfResources(std::span<const uint8_t>(bytes.data(), length));
    EXPECT_TRUE(!cut || cut->size() <= 11u) << length;
  }
  std::vector<uint8_t> thirtyTwo = bytes;
  thirtyTwo[4] = 1;
  EXPECT_FALSE(ReadElfResources(thirtyTwo));
  EXPECT_FALSE(ReadElfResources(PeFile({})));
}

}  // namespace
