// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kpi_plugin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/imageops/tests/pe_test_files.h"
#include "tests/support/test_support.h"

namespace {

using namespace pe_test_files;

// Writes small PE modules with chosen resources to temporary folders and checks how the plug-in
// calls open, enumerate, duplicate, refuse and close them. Filter and the text lambdas build the
// resource bytes, WritePlugIn turns them into a file, and KPIOpenPlugIn gives a state whose fields
// each successful KPIEnumFilter refills with the next filter. Prefixed reads names that start with
// a length byte and ZeroEnded2 those that follow two lead bytes, both giving "-" for null. A state
// has to be opened before it is enumerated, and is closed at the end.
std::string Prefixed(const uint8_t* data) { return data ? std::string(reinterpret_cast<const char*>(data + 1), data[0]) : "-"; }
std::string ZeroEnded2(const uint8_t* data) { return data ? std::string(reinterpret_cast<const char*>(data + 2)) : "-"; }

std::filesystem::path WritePlugIn(const std::string& stem, const std::vector<Entry>& entries) {
  const std::filesystem::path path = kelvo::test::MakeTempDir(stem) / "filters.8bf";
  const std::vector<uint8_t> bytes = PeFile(entries);
  kelvo::test::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
  return path;
}

// Builds the property list of one PiPL filter. Category and name are length-prefixed strings,
// which is why the checks read them with Prefixed.
std::vector<uint8_t> Filter(const std::string& category, const std::string& name, bool sixteenBit) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> properties = {
      {"catg", Pascal(category)}, {"name", Pascal(name)}, {"wx86", Chars(std::string("Entry") + '\0')}};
  // This condition naming RGB48Mode is what makes the enumerated state report sixteenBit as 1;
  // without the property it reports 0.
  if (sixteenBit) properties.push_back({"enbl", Chars("in (PSHOP_ImageMode == RGB48Mode)")});
  return PiPL(properties);
}

TEST(PlugInModule, PiPLFiltersAreWalkedFromTheFileBytesWithoutEntryPoints) {
  const auto path = WritePlugIn("plugin_pipl", {{Text("PiPL"), Id(16000), 1033, Filter("Blur", "Soft", false)},
                                                {Text("PiPL"), Id(16001), 1033, Filter("Blur", "Deep", true)},
                                                {Text("PiPL"), Text("EXTRA"), 1033, Filter("Art", "Paint", false)}});
  KPIPlugInState* state = nullptr;
  ASSERT_EQ(KPIOpenPlugIn(&state, path.c_str()), S_OK);
  std::vector<std::string> walked;
  // The list is cleared for each round, so the comparison after the loop sees the second walk and
  // thereby proves that KPIResetEnum returns to the first filter.
  for (int round = 0; round < 2; ++round) {
    walked.clear();
    while (KPIEnumFilter(state) == S_OK) {
      EXPECT_EQ(std::string(state->resourceType), "PiPL");
      // The low two bits of flags tell the resource kind: 1 for PiPL here, 2 for PiMI in the next
      // test.
      EXPECT_EQ(state->flags & 3, 1);
      // The resource names "Entry" under wx86, yet enumeration resolves no function from it.
      EXPECT_EQ(state->entryPoint, nullptr);
      walked.push_back(Prefixed(state->category) + "/" + Prefixed(state->name) + "/" + std::to_string(state->sixteenBit));
    }
    EXPECT_EQ(KPIResetEnum(state), S_OK);
  }
  // Named entries come first in a resource directory.
  EXPECT_EQ(walked, (std::vector<std::string>{"Art/Paint/0", "Blur/Soft/0", "Blur/Deep/1"}));
  // The second round ended with a reset, so this step lands on the first filter again, the one
  // whose resource is named "EXTRA". A string name is needed to show that the duplicate gets its
  // own copy; a numbered resource has no string.
  ASSERT_EQ(KPIEnumFilter(state), S_OK);
  KPIPlugInState* copy = nullptr;
  ASSERT_EQ(KPIDuplicateState(state, &copy), S_OK);
  EXPECT_NE(copy->resourceName, state->resourceName);  // its own copy of the string name
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy->resourceName)), "EXTRA");
  EXPECT_EQ(KPIAboutFilter(state, nullptr), E_FAIL);  // read, never loaded
  EXPECT_EQ(KPIAboutFilter(nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(KPIClosePlugIn(state), S_OK);
  // The duplicate also carries the position in the walk: it was taken at "Paint", so its next
  // filter is "Soft".
  EXPECT_EQ(KPIEnumFilter(copy), S_OK);  // the module outlives the first state
  EXPECT_EQ(Prefixed(copy->name), "Soft");
  EXPECT_EQ(KPIClosePlugIn(copy), S_OK);
}

TEST(PlugInModule, PiMIFiltersTakeTheirNamesFromTheMatchingResource) {
  // The length 2 is given explicitly because a plain C string would end at the zero in the second
  // lead byte. ZeroEnded2 skips these two bytes again.
  auto text = [](const std::string& s) { return Chars(std::string("\1\0", 2) + s + '\0'); };
  const auto path = WritePlugIn("plugin_pimi", {{Text("PiMI"), Id(2), 1033, text("Old")},
                                                {Text("PiMI"), Id(5), 1033, text("Older")},
                                                {Text("_8BFM"), Id(2), 1033, text("Two")},
                                                {Text("_8BFM"), Id(5), 1033, text("Five")}});
  KPIPlugInState* state = nullptr;
  ASSERT_EQ(KPIOpenPlugIn(&state, path.c_str()), S_OK);
  std::vector<std::string> walked;
  while (KPIEnumFilter(state) == S_OK) {
    EXPECT_EQ(state->flags & 3, 2);
    walked.push_back(ZeroEnded2(state->category) + "/" + ZeroEnded2(state->name) + "/" + std::to_string(state->resourceName));
  }
  // The category comes from the PiMI resource and the name from the _8BFM resource with the same
  // id, so id 5 pairs "Older" with "Five". For a numbered resource, resourceName is the id itself.
  EXPECT_EQ(walked, (std::vector<std::string>{"Old/Two/2", "Older/Five/5"}));
  EXPECT_EQ(KPIClosePlugIn(state), S_OK);
}

// A PiMI filter's name without its closing zero that ends with the file (its resource sorts last)
// is read up to the file's end and no further.
TEST(PlugInModule, AnUnterminatedPiMINameAtTheFilesEndStopsThere) {
  auto text = [](const std::string& s, bool ended) { return Chars(std::string("\1\0", 2) + s + (ended ? "\0" : "")); };
  std::vector<Entry> entries;
  size_t length = 1;
  // Tries name lengths until the resource section fills whole blocks of 0x200 bytes, so that no
  // padding follows the last name. Padding zeros would end the name by themselves and hide a read
  // past the file's end.
  for (; length < 2048; ++length) {
    entries = {{Text("PiMI"), Id(2), 1033, text("Category", true)},
               {Text("_8BFM"), Id(2), 1033, text(std::string(length, 'N'), false)}};
    if (ResourceSection(entries, 0x1000).size() % 0x200 == 0) break;
  }
  ASSERT_LT(length, 2048u);
  const auto path = WritePlugIn("plugin_pimi_end", entries);
  // Confirms the layout the search aimed for: 0x200 bytes in front and then the section, with
  // nothing after it.
  ASSERT_EQ(std::filesystem::file_size(path), 0x200 + ResourceSection(entries, 0x1000).size())
      << "the name must end with the file";
  KPIPlugInState* state = nullptr;
  ASSERT_EQ(KPIOpenPlugIn(&state, path.c_str()), S_OK);
  ASSERT_EQ(KPIEnumFilter(state), S_OK);
  EXPECT_EQ(ZeroEnded2(state->category), "Category");
  EXPECT_EQ(ZeroEnded2(state->name), std::string(length, 'N'));
  EXPECT_EQ(KPIClosePlugIn(state), S_OK);
}

TEST(PlugInModule, RefusalsAndModulesWithoutFilters) {
  KPIPlugInState* state = nullptr;
  // A sound module whose one resource is of another type still opens; the walk then ends at once
  // with S_FALSE, which is not an error code.
  const auto empty = WritePlugIn("plugin_empty", {{Id(3), Id(1), 1033, {1, 2, 3}}});
  ASSERT_EQ(KPIOpenPlugIn(&state, empty.c_str()), S_OK);
  EXPECT_EQ(KPIEnumFilter(state), S_FALSE);
  EXPECT_EQ(KPIClosePlugIn(state), S_OK);
  const std::filesystem::path text = kelvo::test::MakeTempDir("plugin_text") / "not.8bf";
  kelvo::test::WriteFileBytes(text, "MZ but not a module");
  // The closed state's pointer is still in the variable, so it is cleared to let the next check
  // show that a failed open leaves null.
  state = nullptr;
  EXPECT_EQ(KPIOpenPlugIn(&state, text.c_str()), E_FAIL);
  EXPECT_EQ(state, nullptr);
  EXPECT_EQ(KPIOpenPlugIn(&state, (text.parent_path() / "absent.8bf").c_str()), E_FAIL);
  EXPECT_EQ(KPIOpenPlugIn(nullptr, text.c_str()), E_INVALIDARG);
  EXPECT_EQ(KPIOpenPlugIn(&state, nullptr), E_INVALIDARG);
  EXPECT_EQ(KPIClosePlugIn(nullptr), E_INVALIDARG);
  // A zeroed state has no module behind it, and both calls refuse it as a bad argument.
  KPIPlugInState blank{};
  EXPECT_EQ(KPIEnumFilter(&blank), E_INVALIDARG);
  EXPECT_EQ(KPIDuplicateState(&blank, &state), E_INVALIDARG);
}

}  // namespace

namespace {

// Counts entry point calls over all the cases below; it has to stay 0, even where a caller
// supplies the function itself.
int calls = 0;
void CountingEntry(int16_t, void*, intptr_t*, int16_t*) { ++calls; }

TEST(PlugInRun, FiltersAreRefusedWithoutBeingCalledAndNoResultIsGiven) {
  const auto path = WritePlugIn("plugin_run", {{Text("PiPL"), Id(16000), 1033, Filter("Blur", "Soft", false)}});
  KPIPlugInState* state = nullptr;
  ASSERT_EQ(KPIOpenPlugIn(&state, path.c_str()), S_OK);
  ASSERT_EQ(KPIEnumFilter(state), S_OK);
  const HIMAGE source = KIMCreateImage(4, 3, 24), grey = KIMCreateImage(4, 3, 8), wide = KIMCreateImage(4, 3, 32);
  const RECT rect{0, 0, 4, 3};
  // A plain member copy that shares the opened module with state, so only state is closed at the
  // end.
  KPIPlugInState runnable = *state;
  runnable.resourceName = 16000;  // no string of its own to free
  runnable.entryPoint = CountingEntry;
  struct Case {
    const char* what;
    KPIPlugInState* state;
    HIMAGE source, mask;
    const RECT* rect;
    HRESULT answer;
  };
  // The later rows each spoil one argument of the last, complete one. E_INVALIDARG therefore
  // points to that argument, while E_FAIL means the arguments passed but the filter was not run.
  const Case cases[] = {
      {"PE module: cannot be loaded", state, source, grey, &rect, E_FAIL},
      {"no state", nullptr, source, grey, &rect, E_INVALIDARG},
      {"no rectangle", &runnable, source, grey, nullptr, E_INVALIDARG},
      {"32-bit source", &runnable, wide, grey, &rect, E_INVALIDARG},
      {"32-bit mask", &runnable, source, wide, &rect, E_INVALIDARG},
      {"entry point given by the caller", &runnable, source, grey, &rect, E_FAIL},
  };
  for (const Case& c : cases) {
    // Starting from a nonzero handle shows that the call itself writes 0 on each refusal.
    HIMAGE result = 1;
    EXPECT_EQ(KPIApplyFilter(c.state, nullptr, c.source, c.rect, c.mask, &result, nullptr), c.answer) << c.what;
    EXPECT_EQ(result, 0u) << c.what;
  }
  EXPECT_EQ(calls, 0);
  for (HIMAGE image : {source, grey, wide}) KIMDeleteImage(image);
  EXPECT_EQ(KPIClosePlugIn(state), S_OK);
}

}  // namespace
