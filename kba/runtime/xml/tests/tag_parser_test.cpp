// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/xml/tag_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

// Writes every event as one line: "B512", "S<text>", "E<text>", "D<length>:<data>", "P".
class Recorder final : public CParserHandler {
 public:
  int OnStartTag(const char* text) override { return Add("S" + std::string(text)); }
  int OnEndTag(const char* text) override { return Add("E" + std::string(text)); }
  int OnData(const char* data, int length) override {
    // The length has to be passed on, since the data has no terminating zero.
    return Add("D" + std::to_string(length) + ":" + std::string(data, length));
  }
  int OnBeginPass(int size) override { return Add("B" + std::to_string(size)); }
  // With passes_wanted_ at 2 the first call compares 2 > 1 and asks again, and the second compares
  // 2 > 2 and stops.
  int OnEndPass(int* again) override {
    *again = passes_wanted_ > ++passes_;
    return Add("P");
  }

  std::string log;
  int passes_wanted_ = 1;

 private:
  int passes_ = 0;
  int Add(const std::string& line) {
    log += line + "\n";
    return 1;
  }
};

// Writes the text to a file and parses it.
void ParseText(const std::string& text, CParserHandler* handler) {
  const auto dir = kelvo::test::MakeTempDir();
  kelvo::test::WriteFileBytes(dir / "in.txt", text);
  EXPECT_EQ(ParseTagFile((dir / "in.txt").c_str(), handler), 1);
}

TEST(TagParser, ReportsTagsAndDataAsTheyCome) {
  // 1300 bytes arrive as 512 + 512 + 276: two full buffers, then the rest when the end tag opens.
  const std::string data1300(1300, 'x');
  // Longer than the 512-byte buffer, so the pass ends inside this tag and the element after it is
  // never reported.
  const std::string long_tag(600, 'a');
  const struct {
    const char* name;
    std::string text;
    std::string events;
  } cases[] = {
      {"element with text", "<a>text</a>", "B512\nSa\nD4:text\nEa\nP\n"},
      {"one tag with an attribute", "<a b=\"1\"/>", "B512\nSa b=\"1\"/\nP\n"},
      {"data in pieces", "<a>" + data1300 + "</a>",
       "B512\nSa\nD512:" + data1300.substr(0, 512) + "\nD512:" + data1300.substr(0, 512) + "\nD276:" +
           data1300.substr(0, 276) + "\nEa\nP\n"},
      {"text after the last tag", "<a/>tail", "B512\nSa/\nP\n"},
      {"ends inside a tag", "<a>x<b", "B512\nSa\nD1:x\nP\n"},
      {"long tag ends the pass", "<" + long_tag + "><b/>", "B512\nP\n"},
      {"markup arrives as start tags", "<?xml v?><!-- c --><x/y>", "B512\nS?xml v?\nS!-- c --\nSx/y\nP\n"},
      {"quotes mean nothing", "<a t='>'>", "B512\nSa t='\nP\n"},
      {"a byte 0xFF is data", "<a>\xff</a>", "B512\nSa\nD1:\xff\nEa\nP\n"},
  };
  // Text is reported when a later '<' arrives or the buffer fills, which is why the short tail
  // after the last tag is missing from the expected events. The same goes for the two characters
  // left over when the quoted '>' closes its tag.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder recorder;
    ParseText(c.text, &recorder);
    EXPECT_EQ(recorder.log, c.events);
  }
}

TEST(TagParser, MissingFileGivesOnlyTheFrameOfAPass) {
  Recorder recorder;
  EXPECT_EQ(ParseTagFile("/nonexistent/description.idc", &recorder), 1);
  EXPECT_EQ(recorder.log, "B512\nP\n");
  // Parse returns at once without a handler, and the answer is 1 all the same.
  EXPECT_EQ(ParseTagFile("/nonexistent/description.idc", nullptr), 1);
}

TEST(TagParser, AnotherPassRepeatsEveryEvent) {
  Recorder recorder;
  // Must be set before parsing, because the handler reads it at the end of the first pass.
  recorder.passes_wanted_ = 2;
  ParseText("<a>x</a>", &recorder);
  EXPECT_EQ(recorder.log, "B512\nSa\nD1:x\nEa\nP\nB512\nSa\nD1:x\nEa\nP\n");
}

TEST(TagParser, FiltersDropElementsOrOnlyTheirTags) {
  static const char* const kB[] = {"b", nullptr};
  const std::string text = "<a><b><c>x</c></b>y</a>";
  {
    Recorder recorder;
    // The start tag of b raises the depth, so c and its x are withheld until b has ended; y comes
    // through again.
    CExcludeParserHandler exclude(&recorder, kB);
    ParseText(text, &exclude);
    EXPECT_EQ(recorder.log, "B512\nSa\nD1:y\nEa\nP\n");
  }
  {
    Recorder recorder;
    // Nothing is counted here: the two tags of b are skipped by their text alone, and c inside it
    // is reported.
    CIgnoreParserHandler ignore(&recorder, "b");
    ParseText(text, &ignore);
    EXPECT_EQ(recorder.log, "B512\nSa\nSc\nD1:x\nEc\nD1:y\nEa\nP\n");
  }
  {
    // The page engine's language filter: other languages vanish, the current one's tags vanish.
    static const char* const kOthers[] = {"de", "fr", nullptr};
    Recorder recorder;
    CIgnoreParserHandler current(&recorder, "en");
    // Events meet the exclusion first and reach the language's own filter only if they pass it.
    // The tag text "b attr" equals no listed name, so it is forwarded whole.
    CExcludeParserHandler others(&current, kOthers);
    ParseText("<t><de>Hallo<fr>x</fr></de><en>Hello</en><b attr>z</b></t>", &others);
    EXPECT_EQ(recorder.log, "B512\nSt\nD5:Hello\nSb attr\nD1:z\nEb\nEt\nP\n");
  }
  {
    // An unmatched end tag of a listed name lowers the depth below 0: events are withheld
    // until a listed start tag brings it back.
    Recorder recorder;
    CExcludeParserHandler exclude(&recorder, kB);
    // The first end tag is still forwarded at depth 0 and then takes the depth to -1, which hides
    // a and x. The start tag of b brings it back to 0 before the test, so b itself is seen.
    ParseText("</b><a>x</a><b><c/>", &exclude);
    EXPECT_EQ(recorder.log, "B512\nEb\nSb\nSc/\nP\n");
  }
}

}  // namespace
