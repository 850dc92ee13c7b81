// SPDX-License-Identifier: GPL-3.0-or-later
// Description files read and written through real files: the two name forms, the lines too
// short to hold an entry, the blanks a description keeps or loses, repeated names, and a file
// that cannot be written.
#include "klu/wizards/description_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using Entries = std::vector<DescriptionList::Entry>;

TEST(DescriptionList, ReadingTakesBothNameFormsAndSkipsWhatHoldsNoEntry) {
  const struct Case {
    const char* what;
    std::string text;
    // Pairs in file order; the comparison counts order and repeats. Four characters before a line
    // end make an entry, as in "ab c", while three do not, and "ab d" without a line end gives
    // none.
    Entries expected;
  } cases[] = {
      {"a name and a description", "a.jpg Sunset\r\n", {{"a.jpg", "Sunset"}}},
      {"the blanks after the first one kept", "x.jpg  two blanks\r\n", {{"x.jpg", " two blanks"}}},
      {"a quoted name, white space skipped", "\"IMG 1.jpg\" \t Sea\r\n", {{"IMG 1.jpg", "Sea"}}},
      {"a quoted name never closed", "\"IMG 1.jpg Sea\r\n", {}},
      {"a line without a blank", "nothing-here\r\n", {}},
      {"three characters and the line end", "a b\r\nab c\r\n", {{"ab", "c"}}},
      {"a last line without its end", "ab c\r\nab d", {{"ab", "c"}}},
      {"lines ended by LF alone", "ab c\nde f\n", {{"ab", "c"}, {"de", "f"}}},
      {"a repeated name appended again", "a.jpg one\r\na.jpg two\r\n", {{"a.jpg", "one"}, {"a.jpg", "two"}}},
  };
  for (const Case& c : cases) {
    DescriptionList list;
    list.Parse(c.text);
    EXPECT_EQ(list.Entries(), c.expected) << c.what;
  }
}

TEST(DescriptionList, WritingNormalisesQuotesAndReplacesByExactName) {
  const fs::path dir = kelvo::test::MakeTempDir("descriptions");
  const fs::path file = dir / "descript.ion";
  kelvo::test::WriteFileBytes(file, "a.jpg old\r\nb.jpg keep\r\n");
  DescriptionList list;
  ASSERT_TRUE(list.Load(file.string()));
  // An exact match is replaced where it stands, so a.jpg stays first; A.JPG differs in case and
  // goes to the end as a new entry.
  list.Set("a.jpg", "new");
  list.Set("A.JPG", "other case");
  // The double blank and the line break each become one blank and the trailing blank goes. A line
  // break left in would split the entry in two at the next reading. The blank in the name is what
  // brings the quotes.
  list.Set("IMG 1.jpg", "Sunset  over\r\nthe sea ");
  ASSERT_TRUE(list.Save(file.string(), false));
  EXPECT_EQ(kelvo::test::ReadFileBytes(file),
            "a.jpg new\r\nb.jpg keep\r\nA.JPG other case\r\n\"IMG 1.jpg\" Sunset over the sea\r\n");

  // The longest description, cut where a character begins.
  DescriptionList longOne;
  // One byte is left below kMaxText, but the next character takes two, so it is dropped whole
  // together with the tail.
  std::string text(DescriptionList::kMaxText - 1, 'x');
  longOne.Set("l.jpg", text + "\xC3\xA9" + "tail");
  EXPECT_EQ(longOne.Entries()[0].second, text);

  // Saving an empty list counts as success although no file appears.
  EXPECT_TRUE(DescriptionList().Save((dir / "none").string(), false));
  EXPECT_FALSE(fs::exists(dir / "none")) << "an empty list writes nothing";
  // The list must hold entries here, since an empty one would succeed without opening anything.
  // Save does not create the absent folder.
  EXPECT_FALSE(list.Save((dir / "missing" / "descript.ion").string(), false));
  EXPECT_FALSE(DescriptionList().Load((dir / "missing" / "descript.ion").string()));
}

// Files in the written form come back byte for byte, whichever name the folder gives them.
TEST(DescriptionList, FilesInTheWrittenFormComeBackByteForByte) {
  const fs::path dir = kelvo::test::MakeTempDir("description_round_trip");
  const struct {
    const char* name;
    // The second blank after c.jpg belongs to its description. Loaded text must keep it through
    // saving, unlike the double blank given to Set above.
    std::string bytes;
  } files[] = {
      {"descript.ion", "a.jpg Sunset\r\n\"IMG 2.jpg\" Sea at dawn\r\nc.jpg  leading blank kept\r\n"},
      {"files.bbs", "setup.zip The installer \xC3\xA9t\xC3\xA9\r\n\"read me.txt\" Notes\r\n"},
  };
  for (const auto& f : files) {
    const fs::path file = dir / f.name;
    kelvo::test::WriteFileBytes(file, f.bytes);
    DescriptionList list;
    ASSERT_TRUE(list.Load(file.string())) << f.name;
    // Saving overwrites the file just loaded, so the result is compared with the bytes in the
    // table.
    ASSERT_TRUE(list.Save(file.string(), false)) << f.name;
    EXPECT_EQ(kelvo::test::ReadFileBytes(file), f.bytes) << f.name;
  }
}

}  // namespace
