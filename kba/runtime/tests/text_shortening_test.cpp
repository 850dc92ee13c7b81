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

  // The result is the longest start of `original` that stays narrower than `max_width`
  // with `suffix` after it.
  void ExpectShortened(const std::wstring& original, const std::wstring& shortened, const std::wstring& suffix,
                       int max_width) const {
    ASSERT_GE(shortened.size(), suffix.size()) << "'" << std::string(shortened.begin(), shortened.end()) << "'";
    const size_t kept = shortened.size() - suffix.size();
    EXPECT_EQ(shortened, original.substr(0, kept) + suffix);
    EXPECT_LT(Width(shortened), max_width);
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
