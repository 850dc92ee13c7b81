// SPDX-License-Identifier: GPL-3.0-or-later
// The first start's page files read as text: both encodings with and without their marks, the
// sizes that give nothing, and only the first of each placeholder filled in.
#include "klu/wizards/first_run/html_template.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gdi/draw.h"
#include "platform/win/format.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::string Utf16(const std::wstring& text) { return "\xFF\xFE" + kp::WideToUtf16LEBytes(text, false); }

TEST(HtmlTemplate, ReadsBothEncodingsAndFillsTheFirstPlaceholders) {
  const fs::path dir = kelvo::test::MakeTempDir("html_template");
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const std::wstring colour = kp::FormatW(L"#%02X%02X%02X", GetRValue(face), GetGValue(face), GetBValue(face));
  const std::wstring folder = kp::Utf8ToWide(dir.string());
  const struct {
    const char* name;
    std::string bytes;
    std::wstring text;
  } cases[] = {
      {"utf8", "<p>caf\xC3\xA9</p>", L"<p>caf\u00E9</p>"},
      {"utf8 mark", "\xEF\xBB\xBF<p>x</p>", L"<p>x</p>"},
      {"utf16 even", Utf16(L"<b>\u00E9t\u00E9</b>"), L"<b>\u00E9t\u00E9</b>"},
      // An odd size is not UTF-16: the bytes are read as UTF-8, the mark's bytes included.
      {"utf16 odd", Utf16(L"<b>ab</b>") + "!", kp::Utf8ToWide(Utf16(L"<b>ab</b>") + "!")},
      {"colour twice", "a ${BG_COLOR} b ${BG_COLOR}", L"a " + colour + L" b ${BG_COLOR}"},
      {"folder twice", "${RESOURCES_PATH}/p.png ${RESOURCES_PATH}", folder + L"/p.png ${RESOURCES_PATH}"},
      {"utf16 placeholders", Utf16(L"${BG_COLOR}|${RESOURCES_PATH}"), colour + L"|" + folder},
      {"three bytes", "abc", L""},
      {"four bytes", "abcd", L"abcd"},
      {"empty", "", L""},
  };
  for (const auto& c : cases) {
    const fs::path path = dir / c.name;
    kelvo::test::WriteFileBytes(path, c.bytes);
    EXPECT_EQ(LoadHtmlTemplate(kp::Utf8ToWide(path.string()).c_str()), c.text) << c.name;
  }
  EXPECT_EQ(LoadHtmlTemplate(nullptr), L"");
  EXPECT_EQ(LoadHtmlTemplate(kp::Utf8ToWide((dir / "missing.htm").string()).c_str()), L"");
  EXPECT_EQ(LoadHtmlTemplate(folder.c_str()), L"") << "a folder is no page";
}

}  // namespace
