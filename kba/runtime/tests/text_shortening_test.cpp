// SPDX-License-Identifier: GPL-3.0-or-later
// Shortening texts and file names to a width in pixels, measured with a real font on a
// memory DC.
#include <gtest/gtest.h>

#include <string>

#include "kba/strings.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"

namespace {

class TextShortening : public testing::Test {
 protected:
  void SetUp() override {
    dc_ = CreateCompatibleDC(nullptr);
    font_ = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, L"Arial");
    ASSERT_NE(dc_, nullptr);
    ASSERT_NE(font_, nullptr);
    SelectObject(dc_, font_);
  }
  void TearDown() override {
    DeleteDC(dc_);
    DeleteObject(font_);
  }

  LONG Width(const std::wstring& text) const {
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size));
    return size.cx;
  }

  // The result is the start of `original` before the first one that, with `suffix` after
  // it, reaches `max_width`: every shorter start with the suffix stays narrower.
  void ExpectShortened(const std::wstring& original, const std::wstring& shortened, const std::wstring& suffix,
                       int max_width) const {
    ASSERT_GE(shortened.size(), suffix.size()) << "'" << std::string(shortened.begin(), shortened.end()) << "'";
    const size_t kept = shortened.size() - suffix.size();
    EXPECT_EQ(shortened, original.substr(0, kept) + suffix);
    for (size_t length = 1; length <= kept; ++length) EXPECT_LT(Width(original.substr(0, length) + suffix), max_width);
    EXPECT_GE(Width(original.substr(0, kept + 1) + suffix), max_width);
  }

  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
};

TEST_F(TextShortening, LeavesTextThatIsNarrowerThanTheWidth) {
  std::wstring text = L"Short";
  Kba::AdjustTextLengthW(dc_, text, Width(text) + 1);
  EXPECT_EQ(text, L"Short");
}

TEST_F(TextShortening, ShortensTextThatReachesTheWidth) {
  const std::wstring original = L"A caption that is far too long";
  for (const int width : {static_cast<int>(Width(original)), 120, 60, 30}) {
    std::wstring text = original;
    Kba::AdjustTextLengthW(dc_, text, width);
    ExpectShortened(original, text, L"...", width);
  }
}

// Joined Arabic letters change their shapes as the text grows, so the widths of its starts
// are not ordered; the result is still the start before the first one that reaches the width.
TEST_F(TextShortening, ShortensShapedTextAtTheFirstStartThatReachesTheWidth) {
  const HFONT arabic = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"DejaVu Sans");
  ASSERT_NE(arabic, nullptr);
  SelectObject(dc_, arabic);
  const std::wstring original = L"\u0645\u0643\u062A\u0628\u0629 \u0627\u0644\u0635\u0648\u0631 \u0627\u0644\u0639\u0627\u0626\u0644\u064A\u0629";
  for (int width = 4; width < Width(original); width += 3) {
    SCOPED_TRACE(width);
    std::wstring text = original;
    Kba::AdjustTextLengthW(dc_, text, width);
    if (!text.empty()) ExpectShortened(original, text, L"...", width);
  }
  SelectObject(dc_, font_);
  DeleteObject(arabic);
}

TEST_F(TextShortening, TextBecomesEmptyWhenNoCharacterFits) {
  std::wstring text = L"Wide";
  Kba::AdjustTextLengthW(dc_, text, 2);
  EXPECT_EQ(text, L"");
}

TEST_F(TextShortening, FileNamesKeepTheEndOfTheirExtension) {
  struct Case {
    const wchar_t* name;
    const wchar_t* suffix;
  };
  const Case cases[] = {
      {L"holiday-picture.jpeg", L"...jpeg"},     {L"holiday-picture.jpg", L"...jpg"},
      {L"holiday-picture.pspimage", L"...mage"}, {L"holiday-picture", L"..."},
      {L"albums.2024/holiday-picture", L"..."},  {L"holiday-picture.", L"..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    const std::wstring original = c.name;
    const int width = static_cast<int>(Width(L"holiday-pi")) + 1;  // about ten characters
    std::wstring name = original;
    Kba::AdjustFileNameLengthW(dc_, name, width);
    ExpectShortened(original, name, c.suffix, width);
  }
}

TEST_F(TextShortening, ATextThatCannotBeMeasuredStays) {
  std::wstring text = L"Anything at all";
  Kba::AdjustTextLengthW(nullptr, text, 10);
  EXPECT_EQ(text, L"Anything at all");
}

}  // namespace
