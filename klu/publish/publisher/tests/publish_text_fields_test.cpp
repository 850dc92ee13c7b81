// SPDX-License-Identifier: GPL-3.0-or-later
// The publication's text fields through the text template engine: page and photo numbers
// ("-" where they do not apply), the publication's date and time, several texts at once, a
// photo's own keywords, and the single-text form's empty and missing cases.
#include "klu/publish/publisher/publish_text_fields.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "klu/publish/publisher/tests/application_texts.h"
#include "klu/utils/app_media_context.h"
#include "platform/win/locale.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace {

// Expands texts with fields such as {PAGE} and {II} and compares what arrives in the caller's
// buffers. Tests of one text go through Expand, which wraps the array form ExpandPublishFields;
// the others call that form or ExpandPublishField directly. They all pass this fixed stamp, so no
// result depends on the clock: in SYSTEMTIME's order it is March 2027, weekday 0 (Sunday), the
// 14th, 15:34:56. SetUp also registers the media context for the whole application, and TearDown
// withdraws it before the base class ends the media services.
constexpr SYSTEMTIME kStamp = {2027, 3, 0, 14, 15, 34, 56, 0};

class PublishTextFieldsTest : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    // ExpandPublishField has no context parameter, so it can reach a photo's keywords only through
    // the context registered here.
    SetAppMediaContext(context_);
  }
  void TearDown() override {
    SetAppMediaContext(nullptr);
    StartedMedia::TearDown();
  }
  // The text and its buffer are passed as arrays of one. The context goes along only with a
  // photo's path; without a path both are null and just the numbers and the stamp can be filled
  // in.
  std::wstring Expand(const wchar_t* text, int number, int count, int page, int pages,
                             const wchar_t* path = nullptr) {
    wchar_t output[256] = {};
    wchar_t* outputs[] = {output};
    const size_t sizes[] = {256};
    ExpandPublishFields(kStamp, path ? context_ : nullptr, path, 1, &text, outputs, sizes, 0, number, count, page, pages);
    return output;
  }
  ApplicationTexts texts_;
};

TEST_F(PublishTextFieldsTest, FillsTheNumbersOfPagesAndPhotos) {
  // A number of -1 means that it does not apply and prints as "-". {IMGNR} gives the same number
  // as {II}, and field names match in either letter case.
  const struct {
    const wchar_t* text;
    int number, count, page, pages;
    const wchar_t* expected;
  } cases[] = {
      {L"{PAGE} / {PAGES}", -1, -1, 3, 7, L"3 / 7"},
      {L"Photo {II} of {IC} ({IMGNR})", 2, 5, -1, -1, L"Photo 2 of 5 (2)"},
      {L"{page}|{ii}", 4, 9, 1, 1, L"1|4"},
      {L"{PAGE} {II}", -1, -1, -1, -1, L"- -"},
      {L"plain", 1, 1, 1, 1, L"plain"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, Expand(c.text, c.number, c.count, c.page, c.pages));
  }
}

TEST_F(PublishTextFieldsTest, FillsThePublicationsDateAndTime) {
  wchar_t date[128] = {}, time[128] = {};
  // The expected texts come from the platform's own formatting of the same stamp, so the
  // comparison holds under any user locale. The searches for 2027 and for minute 34 show that the
  // stamp was really used.
  ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &kStamp, nullptr, date, 128), 0);
  ASSERT_GT(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &kStamp, nullptr, time, 128), 0);
  EXPECT_EQ(date, Expand(L"{DATE}", -1, -1, 1, 1));
  EXPECT_NE(std::wstring(date).find(L"2027"), std::wstring::npos);
  EXPECT_EQ(time, Expand(L"{TIME}", -1, -1, 1, 1));
  EXPECT_NE(std::wstring(time).find(L"34"), std::wstring::npos);
  const std::wstring now = Expand(L"{NOW}", -1, -1, 1, 1);
  EXPECT_NE(now.find(L"2027"), std::wstring::npos) << "the engine's date tag on the publication's stamp";
}

TEST_F(PublishTextFieldsTest, ExpandsHeaderAndFooterTogether) {
  const wchar_t* texts[] = {L"Page {PAGE}", L"of {PAGES}"};
  wchar_t header[64] = {}, footer[64] = {};
  wchar_t* outputs[] = {header, footer};
  // Sizes are counted in characters, one for each buffer, and the 2 in the call must match the
  // length of all three arrays.
  const size_t sizes[] = {64, 64};
  ExpandPublishFields(kStamp, nullptr, nullptr, 2, texts, outputs, sizes, 0, -1, -1, 2, 12);
  EXPECT_EQ(std::wstring(L"Page 2"), header);
  EXPECT_EQ(std::wstring(L"of 12"), footer);
}

TEST_F(PublishTextFieldsTest, ThePhotosOwnKeywordsComeFromItsFile) {
  const auto photo = kelvo::test::MakeTempDir("text_fields") / "holiday.jpg";
  const auto made = kelvo::test::RunProgram("/usr/bin/convert", {"-size", "8x8", "xc:red", photo.string()});
  ASSERT_EQ(0, made.exit_code) << made.err;
  // {NAME} alone gives the name without its extension; the part after # appends the dot, so
  // "holiday" + "." + "jpg" + " #3" results.
  EXPECT_EQ(L"holiday.jpg #3", Expand(L"{NAME#S:\".\"}{EXT} #{II}", 3, 4, -1, -1, photo.wstring().c_str()));
}

TEST_F(PublishTextFieldsTest, TheSingleFormIsPageOneOfOneThroughTheApplicationsContext) {
  // The buffer starts with text so that a call which writes nothing would be noticed.
  wchar_t output[64] = L"left over";
  ExpandPublishField(kStamp, nullptr, L"{PAGE}/{PAGES} {II}", output, 64, 7, 8);
  EXPECT_EQ(std::wstring(L"1/1 7"), output);
  const auto photo = kelvo::test::MakeTempDir("text_field") / "beach.jpg";
  ASSERT_EQ(0, kelvo::test::RunProgram("/usr/bin/convert", {"-size", "8x8", "xc:blue", photo.string()}).exit_code);
  ExpandPublishField(kStamp, photo.wstring().c_str(), L"{NAME}", output, 64, 1, 1);
  EXPECT_EQ(std::wstring(L"beach"), output);
  // Filled again, because a null text has to empty the buffer rather than leave the earlier
  // content standing.
  wcscpy(output, L"left over");
  ExpandPublishField(kStamp, nullptr, nullptr, output, 64, 1, 1);
  EXPECT_EQ(std::wstring(), output);
  ExpandPublishField(kStamp, nullptr, L"{PAGE}", nullptr, 0, 1, 1);  // no output: nothing happens
}

}  // namespace
