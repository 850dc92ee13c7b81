// SPDX-License-Identifier: GPL-3.0-or-later
// The template markup: the tag scanner's events (tags with attributes, the buffer limit, text
// left after the last tag), and the blocks and variables read from markup texts as a table,
// with their order by sort index and the year label's span.
#include "klu/publish/publisher/publish_blocks.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "klu/publish/publisher/publish_parser.h"

namespace {

// Checks the template markup at two levels. At the lower one the scanner pushes its events into a
// handler, which writes them down as strings, so a test compares the whole sequence at once. At
// the upper one CPublishBlocks collects blocks and variables over one or more ParseText calls,
// keeps the blocks sorted and derives the year label from them. Since a collection carries its
// content from one text to the next, the table tests take a fresh one for each case.
class RecordingHandler : public PublishParser::CParserHandler {
 public:
  void StartTag(const wchar_t* tag) override { events.push_back(L"<" + std::wstring(tag) + L">"); }
  void EndTag(const wchar_t* tag) override { events.push_back(L"</" + std::wstring(tag) + L">"); }
  void CharacterData(const wchar_t* characters, int count) override {
    // The length comes from count, not from a terminator, and the brackets make the border between
    // two runs visible.
    events.push_back(L"[" + std::wstring(characters, static_cast<size_t>(count)) + L"]");
  }
  std::vector<std::wstring> events;
};

std::vector<std::wstring> Scan(const wchar_t* text) {
  RecordingHandler handler;
  PublishParser::CParserString(text).Parse(handler);
  return handler.events;
}

TEST(PublishParserTest, ScansTagsAndCharacterData) {
  using Events = std::vector<std::wstring>;
  // Between tags '>' and '/' are plain text. "tail" yields no event because no tag follows it.
  EXPECT_EQ((Events{L"[a]", L"<Block>", L"[x > y / z]", L"</Block>"}), Scan(L"a<Block>x > y / z</Block>tail"));
  // A start tag is reported with its attributes as written, the end tag by its bare name.
  EXPECT_EQ((Events{L"<Type kind=\"1\">", L"[v]", L"</Type>"}), Scan(L"<Type kind=\"1\">v</Type>"));
  // Both expected strings are single start events, with the names "a/" and "a<b"; no end event
  // follows the first.
  EXPECT_EQ((Events{L"<a/>", L"<a<b>"}), Scan(L"<a/><a<b>"));  // '/' after the name and '<' are kept
  EXPECT_EQ((Events{}), Scan(nullptr));
  EXPECT_EQ((Events{}), Scan(L""));

  const std::wstring run(PublishParser::CParserCore::kBufferSize + 3, L'x');
  // The run is three characters longer than the buffer, so it arrives as 512 and 3. The literals
  // 512 and "xxx" hold for a kBufferSize of 512 and have to change with it.
  EXPECT_EQ((Events{L"[" + run.substr(0, 512) + L"]", L"[xxx]", L"<a>"}), Scan((run + L"<a>").c_str()))
      << "character data goes out in runs of the buffer";
  // Nothing after the overlong tag is reported, not even the well-formed <b>.
  EXPECT_EQ((Events{L"<a>"}), Scan((L"<a><" + run + L"><b>").c_str())) << "a tag longer than the buffer ends the scan";
}

// A block as (type, layer, sort index).
using BlockFields = std::array<int, 3>;
BlockFields Block(int type, int layer, int sort) { return {type, layer, sort}; }

// Leaves out the corners but keeps the order of the blocks, so a comparison also checks the
// sorting.
std::vector<BlockFields> Fields(const std::vector<PublishBlock>& blocks) {
  std::vector<BlockFields> fields;
  for (const PublishBlock& b : blocks) fields.push_back({b.type, b.layer, b.sortIndex});
  return fields;
}

TEST(PublishBlocksTest, ReadsBlocksFromMarkup) {
  // Each case lists the blocks in sorted order. Without a layer or index a block gets layer 2 and
  // INT_MAX, which puts it last. In the case without a type, "Month" matches no type name, so its
  // block is dropped, but its layer 5 and index 1 pass to the year block; the month block after
  // that is back at the defaults. An abbreviated type matches a longer name that begins with it,
  // as "CALENDARY" gives the year, while the full name "CalendarMonth" stays type 1 although
  // longer names begin with it.
  const struct {
    const char* name;
    const wchar_t* text;
    std::vector<BlockFields> blocks;
  } cases[] = {
      {"a month with defaults", L"<Block><Type>CalendarMonth</Type></Block>",
       {Block(kBlockCalendarMonth, 2, INT_MAX)}},
      {"every child", L"<Block><Type>CalendarWeek</Type><SortIndex>5</SortIndex><LayerDest>Footer</LayerDest></Block>",
       {Block(kBlockCalendarWeek, 6, 5)}},
      {"types in any case and by their beginning",
       L"<Block><Type>calendarmonthrow</Type></Block><Block><Type>CalendarMonthW</Type></Block>"
       L"<Block><Type>CALENDARY</Type></Block><Block><Type>CalendarMonthRowWithout</Type></Block>"
       L"<Block><Type>CalendarMonthL</Type></Block>",
       {Block(3, 2, INT_MAX), Block(2, 2, INT_MAX), Block(6, 2, INT_MAX), Block(4, 2, INT_MAX),
        Block(5, 2, INT_MAX)}},
      {"no type adds nothing and hands its layer and index on",
       L"<Block><Type>Month</Type><SortIndex>1</SortIndex><LayerDest>Header</LayerDest></Block>"
       L"<Block><Type>CalendarYear</Type></Block><Block><Type>CalendarMonth</Type></Block>",
       {Block(6, 5, 1), Block(1, 2, INT_MAX)}},
      {"an unknown layer keeps the one before",
       L"<Block><Type>CalendarMonth</Type><LayerDest>Photo Titles</LayerDest><LayerDest>Sky</LayerDest></Block>",
       {Block(1, 3, INT_MAX)}},
      {"ordered by sort index, equal ones in text order",
       L"<Block><Type>CalendarMonth</Type><SortIndex>3</SortIndex></Block>"
       L"<Block><Type>CalendarWeek</Type><SortIndex>1</SortIndex></Block>"
       L"<Block><Type>CalendarYear</Type><SortIndex>3</SortIndex></Block>"
       L"<Block><Type>CalendarMonthRow</Type><SortIndex>-2</SortIndex></Block>",
       {Block(3, 2, -2), Block(7, 2, 1), Block(1, 2, 3), Block(6, 2, 3)}},
      {"attribute forms and children outside a block are ignored",
       L"<Type>CalendarMonth</Type><Block kind=\"x\"><Type>CalendarMonth</Type></Block>"
       L"<Block><Type a=\"1\">CalendarWeek</Type></Block>",
       {}},
      {"a huge sort index is cut to an int", L"<Block><Type>CalendarYear</Type><SortIndex>99999999999</SortIndex></Block>",
       {Block(6, 2, INT_MAX)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPublishBlocks blocks;
    blocks.ParseText(c.text, {});
    EXPECT_EQ(c.blocks, Fields(blocks.Blocks()));
  }
}

TEST(PublishBlocksTest, KeepsEachBlocksFrameAndSortsAcrossTexts) {
  CPublishBlocks blocks;
  const BlockCorners first = {POINT{0, 0}, POINT{100, 0}, POINT{100, 50}, POINT{0, 50}};
  // No corner checked below has the same height in both frames, so a block that took the other
  // text's frame would be noticed.
  const BlockCorners second = {POINT{0, 60}, POINT{100, 60}, POINT{100, 90}, POINT{0, 90}};
  blocks.ParseText(L"<Block><Type>CalendarMonth</Type><SortIndex>2</SortIndex></Block>", first);
  blocks.ParseText(L"<Block><Type>CalendarYear</Type><SortIndex>1</SortIndex></Block>", second);
  ASSERT_EQ(2u, blocks.Blocks().size());
  // The year block comes from the second text but has the lower index, so it moves ahead of the
  // month block already there.
  EXPECT_EQ(kBlockCalendarYear, blocks.Blocks()[0].type);
  EXPECT_EQ(60, blocks.Blocks()[0].corners[0].y);
  EXPECT_EQ(50, blocks.Blocks()[1].corners[2].y);
  EXPECT_EQ(1, blocks.CountBlocks(kBlockCalendarMonth));
  blocks.Clear();
  EXPECT_TRUE(blocks.Blocks().empty());
}

TEST(PublishBlocksTest, ReadsVariables) {
  CPublishBlocks blocks;
  blocks.ParseText(L"<Variables><Variable><Name>Title</Name><Value>Summer</Value><Type>Str</Type></Variable>"
                   L"<Variable><Name>Count</Name><Value>12</Value><Type>integer</Type></Variable>"
                   L"<Variable><Name>Empty</Name><Value></Value></Variable>"
                   L"<Variable><Name>TITLE</Name><Value>Winter</Value></Variable></Variables>"
                   L"<Variable><Name>Outside</Name><Value>1</Value></Variable>",
                   {});
  // Four entries inside <Variables> leave two: the one with an empty value is not added, and TITLE
  // meets the existing Title, as names are compared without regard to case. The entry outside
  // <Variables> is ignored.
  ASSERT_EQ(2u, blocks.Variables().size());
  // The later entry replaces value and type but keeps the first spelling and position. It names no
  // type, so the earlier Str gives way to untyped.
  EXPECT_EQ(L"Title", blocks.Variables()[0].name);
  EXPECT_EQ(L"Winter", blocks.Variables()[0].value);
  EXPECT_EQ(kVariableUntyped, blocks.Variables()[0].type);
  EXPECT_EQ(L"12", blocks.Variables()[1].value);
  EXPECT_EQ(kVariableInteger, blocks.Variables()[1].type);
  EXPECT_TRUE(blocks.Blocks().empty());
}

TEST(PublishBlocksTest, TheYearLabelSpansTheYearsTheMonthsReach) {
  const auto months = [](int count, const wchar_t* type) {
    std::wstring text;
    for (int i = 0; i < count; ++i) text += std::wstring(L"<Block><Type>") + type + L"</Type></Block>";
    return text;
  };
  // The last month reached is the start month plus the number of months less one. Twelve months
  // from month 2 end in month 13, so the label takes in 2028; 24 from month 2 end in month 25, and
  // a span over three years shows just its ends. The week cases fit four weeks counting as one
  // month: 4 weeks and 11 months from month 2 again end in month 13. Month label and year blocks
  // add nothing, or the last case would leave 2027.
  const struct {
    std::wstring markup;
    int month;
    const wchar_t* label;
  } cases[] = {
      {months(12, L"CalendarMonth"), 1, L"2027"},
      {months(12, L"CalendarMonth"), 2, L"2027/2028"},
      {months(6, L"CalendarMonthRow") + months(6, L"CalendarMonthWithoutMonthLabel"), 7, L"2027/2028"},
      {months(24, L"CalendarMonthRowWithoutMonthLabel"), 2, L"2027 - 2029"},
      {months(48, L"CalendarWeek"), 1, L"2027"},
      {months(4, L"CalendarWeek") + months(11, L"CalendarMonth"), 2, L"2027/2028"},
      {months(3, L"CalendarMonthLabel") + months(1, L"CalendarYear"), 12, L"2027"},
  };
  for (const auto& c : cases) {
    CPublishBlocks blocks;
    blocks.ParseText(c.markup.c_str(), {});
    EXPECT_EQ(c.label, blocks.YearLabelText(2027, c.month)) << "from month " << c.month;
  }
}

}  // namespace
