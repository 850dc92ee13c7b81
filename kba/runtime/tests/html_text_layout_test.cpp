// SPDX-License-Identifier: GPL-3.0-or-later
// The markup parser and the layout of HTML text, on a measurer with fixed character widths
// (regular 10, bold 12, ellipsis 9 pixels), so that every cut and wrap is known exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/html_text.h"
#include "kba/runtime/html_text_hit_test.h"
#include "kba/runtime/html_text_layout.h"

using kba::runtime::HtmlRun;

namespace {

class FixedMeasurer final : public kba::runtime::HtmlMeasurer {
 public:
  SIZE Measure(const HtmlRun& style, const wchar_t*, int length) override {
    return SIZE{length * (style.style.bold ? 12 : 10), 11};
  }
  SIZE Ellipsis(const HtmlRun&) override { return SIZE{9, 11}; }
};

// A run as flags (b bold, i italic, h highlight, w wrap, a link), its text in quotes and
// "$" when it ends a line; runs are separated by blanks.
std::string Describe(const std::vector<HtmlRun>& runs) {
  std::string text;
  for (const HtmlRun& run : runs) {
    if (!text.empty()) text += ' ';
    if (run.style.bold) text += 'b';
    if (run.style.italic) text += 'i';
    if (run.style.highlight) text += 'h';
    if (run.style.wrap) text += 'w';
    if (run.link) text += 'a';
    text += '\'';
    for (int i = 0; i < run.length; ++i) text += static_cast<char>(run.text[i]);
    text += '\'';
    if (run.line_end) text += '$';
  }
  return text;
}

std::vector<HtmlRun> LaidOut(const wchar_t* markup, int max_width) {
  std::vector<HtmlRun> runs = kba::runtime::ParseHtmlText(markup);
  FixedMeasurer measurer;
  for (HtmlRun& run : runs) kba::runtime::MeasureHtmlRun(run, measurer);
  kba::runtime::LayoutHtmlRuns(runs, max_width, measurer);
  return runs;
}

struct Case {
  const wchar_t* markup;
  const char* runs;
};

}  // namespace

TEST(HtmlTextMarkup, SplitsTextIntoStyledRuns) {
  const Case cases[] = {
      {L"plain <b>bold</b> plain", "'plain ' b'bold' ' plain'"},
      {L"<B>Bold</B> and <b>bold</B>", "b'Bold' ' and ' b'bold'"},
      {L"<i>it</i><h>red</h><alb>wrap</alb>", "i'it' h'red' w'wrap'"},
      {L"<I><H><ALB>all</ALB></H></I>", "ihw'all'"},
      {L"<b>one <i>two</b> three</i>", "b'one ' bi'two' i' three'"},
      {L"<big>word</big>", "'word'"},
      {L"<unknown attr=\"1\">text</unknown>", "'text'"},
      {L"<b >x</b>", "'x'"},
      {L"&amp; &lt;b&gt;", "'&' ' ' '<' 'b' '>'"},
      {L"a&quot;b&AMP;&lt", "'a' '\"' 'b&AMP;&lt'"},
      {L"<b>never closed", "b'never closed'"},
      {L"text<b", "'text'"},
      {L"a<", "'a'"},
      {L"one<br />two", "'one'$ 'two'"},
      {L"one<BR />two", "'one'$ 'two'"},
      {L"one\ntwo", "'one'$ 'two'"},
      {L"one\r\ntwo", "'one'$ 'two'"},
      {L"one<br>two", "'one' 'two'"},
      {L"one<br two", "'one'"},
      {L"<b>x</b>\ny", "b'x'$ 'y'"},
      {L"\nword", "''$ 'word'"},
      {L"a\n\nb", "'a'$ ''$ 'b'"},
      {L"<br />", "''$"},
      {L"<a href=\"http://x\">go</a> on", "a'go' ' on'"},
      {L"<b><a href=\"ab\">l</a></b>", "ba'l'"},
      {L"<a href=\"x\">one</a>", "'one'"},
      {L"<a>plain</a>", "'plain'"},
      {L"<a href=\"ab\">l<a>m", "a'l' 'm'"},
      {L"<a\thref=\"ab\">l", "'l'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(kba::runtime::ParseHtmlText(c.markup)), c.runs) << c.markup;
}

TEST(HtmlTextMarkup, ReadsLinkAddresses) {
  const std::wstring long_address(300, L'x');
  const std::wstring long_tag = L"<a href=\"" + long_address + L"\">t</a>";
  struct AddressCase {
    const wchar_t* markup;
    std::wstring address;
  } cases[] = {
      {L"<a href=\"http://example.org/\">t</a>", L"http://example.org/"},
      {L"<A HREF=\"xy\">t</A>", L"xy"},
      {L"<a title=\"no\" href=\"yes\">t</a>", L"yes"},
      {L"<a href=\"a\\\"b\\>c\">t</a>", L"a\"b>c"},
      {L"<a href=\"open>t", L"open"},
      // The tag keeps 259 characters after "<a": a blank, `href="` and 252 of the address.
      {long_tag.c_str(), std::wstring(259 - 7, L'x')},
  };
  for (const auto& c : cases) {
    const auto runs = kba::runtime::ParseHtmlText(c.markup);
    ASSERT_FALSE(runs.empty()) << c.markup;
    ASSERT_TRUE(runs[0].link) << c.markup;
    EXPECT_EQ(runs[0].link->address(), c.address) << c.markup;
    EXPECT_EQ(std::wstring(runs[0].text, runs[0].length), L"t") << c.markup;
  }
}

TEST(HtmlTextLayout, FitsRunsIntoMaximumWidth) {
  struct LayoutCase {
    const wchar_t* markup;
    int max_width;
    const char* runs;
  } cases[] = {
      // No limit: nothing is cut or wrapped.
      {L"a rather long line of text\nnext", -1, "'a rather long line of text'$ 'next'"},
      {L"abc", 30, "'abc'"},
      // Wrapping at spaces, the rest on the next line without its leading spaces.
      {L"<alb>aaa bbb ccc ddd</alb>", 100, "w'aaa bbb '$ w'ccc ddd'"},
      {L"<alb>aaa   bbb ccc ddd</alb>", 90, "w'aaa '$ w'bbb ccc '$ w'ddd'"},
      {L"a\n   b", 100, "'a'$ 'b'"},
      // A word wider than the line on a line of its own: cut, the rest goes on.
      {L"<alb>abcdefgh ij</alb>", 50, "'abcd' '...'$ w'ij'"},
      {L"<alb>abcdefgh</alb>", 50, "'abcd' '...'$"},
      // Not even the first word fits behind earlier runs: the line ends before it.
      {L"abc<alb>defghij kl</alb>", 60, "'abc'$ 'defgh' '...'$ w'kl'"},
      // Without wrapping: cut with "..." in the run's style, the rest of the line dropped.
      {L"abcdefgh\nxy", 50, "'abcd' '...'$ 'xy'"},
      {L"ab<b>cdefgh</b> more\nnext", 50, "'ab' b'c' b'...'$ 'next'"},
      {L"ab<b>cdef</b>", 30, "'ab' b'...'$"},
      // No room even for "...": nothing from there on is drawn, not even later lines.
      {L"ab<b>cdef</b>\nnext", 25, "'ab'"},
      {L"abc", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(LaidOut(c.markup, c.max_width)), c.runs) << c.markup;
}

TEST(HtmlTextLayout, EllipsisKeepsLinkOfCutRun) {
  const auto runs = LaidOut(L"<a href=\"target\">abcdefgh</a>", 50);
  ASSERT_EQ(Describe(runs), "a'abcd' a'...'$");
  EXPECT_EQ(runs[1].link->address(), L"target");
}

TEST(HtmlTextOut, RefusesBadArgumentsAndZeroesOuts) {
  int height = 7;
  void* hit_test = &height;
  EXPECT_EQ(Kba::HtmlTextOut(nullptr, 0, 0, L"text", -1, &height, &hit_test), 0);
  EXPECT_EQ(height, 0);
  EXPECT_EQ(hit_test, nullptr);
  EXPECT_EQ(Kba::HtmlTextOut(nullptr, 0, 0, L"text", -1, nullptr, nullptr), 0);
}

TEST(HtmlHitTest, AnswersLinkDrawnLastAndNothingOutside) {
  using kba::runtime::HtmlLinkRef;
  using kba::runtime::HtmlUrlLink;
  auto list = std::make_unique<kba::runtime::HtmlHitTestList>();
  list->entries.push_back({HtmlLinkRef(new HtmlUrlLink(L"first")), RECT{0, 0, 50, 20}});
  list->entries.push_back({HtmlLinkRef(new HtmlUrlLink(L"second")), RECT{40, 0, 90, 20}});
  void* handle = list.release();

  EXPECT_STREQ(Kba::HtmlHitTestUrl(handle, POINT{10, 10}), L"first");
  EXPECT_STREQ(Kba::HtmlHitTestUrl(handle, POINT{45, 10}), L"second");
  EXPECT_STREQ(Kba::HtmlHitTestUrl(handle, POINT{89, 19}), L"second");
  EXPECT_EQ(Kba::HtmlHitTestUrl(handle, POINT{90, 10}), nullptr);
  EXPECT_EQ(Kba::HtmlHitTestUrl(handle, POINT{10, 20}), nullptr);
  EXPECT_EQ(Kba::HtmlHitTestUrl(nullptr, POINT{10, 10}), nullptr);
  Kba::HtmlFreeHitTestHandle(handle);
  Kba::HtmlFreeHitTestHandle(nullptr);
}
