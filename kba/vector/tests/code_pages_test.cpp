// SPDX-License-Identifier: GPL-3.0-or-later
// Code pages and character sets: the user's code page from the locale's name, the sets and code
// pages of one another, narrow text in each set's code page against Python's codecs, and the
// code of a double-byte character.
#include "kba/code_pages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "kba/engine_services.h"
#include "kba/orv_unknown.h"
#include "kba/runtime.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/styles/document_command_group.h"
#include "kba/vector/tests/python_oracle.h"
#include "kba/vector/tests/ui_document.h"
#include "platform/gdi/text.h"
#include "platform/ui/keyboard_layout.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"

namespace {

// Sets LC_ALL for the life of the object.
class Locale {
 public:
  explicit Locale(const char* name) {
    // The old value is copied before setenv runs, since setenv may invalidate the pointer that
    // getenv returned.
    if (const char* old = std::getenv("LC_ALL")) old_ = old;
    setenv("LC_ALL", name, 1);
  }
  ~Locale() {
    if (old_.empty()) {
      unsetenv("LC_ALL");
    } else {
      setenv("LC_ALL", old_.c_str(), 1);
    }
  }
  // A copy would put the old value back a second time, possibly over a later setting.
  Locale(const Locale&) = delete;
  Locale& operator=(const Locale&) = delete;

 private:
  std::string old_;
};

TEST(CodePages, TheUsersCodePageAndSetFollowTheLocalesName) {
  // The two Chinese rows share a language and differ only by country: zh_CN gives 936, zh_TW gives
  // 950. The last rows cover names without an encoding and one with a modifier.
  const struct {
    const char* locale;
    UINT code_page;
    BYTE charset;
  } cases[] = {
      {"pl_PL.UTF-8", 1250, EASTEUROPE_CHARSET}, {"ru_RU.UTF-8", 1251, RUSSIAN_CHARSET},
      {"el_GR.UTF-8", 1253, GREEK_CHARSET},      {"tr_TR.UTF-8", 1254, TURKISH_CHARSET},
      {"ja_JP.UTF-8", 932, SHIFTJIS_CHARSET},    {"zh_CN.UTF-8", 936, GB2312_CHARSET},
      {"ko_KR.UTF-8", 949, HANGUL_CHARSET},      {"zh_TW.UTF-8", 950, CHINESEBIG5_CHARSET},
      {"de_DE.UTF-8", 1252, ANSI_CHARSET},       {"en_US", 1252, ANSI_CHARSET},
      {"C", 1252, ANSI_CHARSET},                 {"cs_CZ@euro", 1250, EASTEUROPE_CHARSET},
  };
  for (const auto& c : cases) {
    // Lives for one pass of the loop, so each row starts from the environment's own value. LC_ALL
    // is the variable used because it overrides LANG and the other LC_ variables.
    const Locale locale(c.locale);
    EXPECT_EQ(KvdGetUserDefaultACP(), c.code_page) << c.locale;
    EXPECT_EQ(KvdGetUserDefaultCharSet(), c.charset) << c.locale;
  }
}

// The desktop's keyboard types in a language for the life of the object.
class Keyboard {
 public:
  explicit Keyboard(LANGID language) { kp::ui::SetKeyboardLanguage(language); }
  // Sets the language to 0 and not to the one before, so two of these must not be nested: the
  // inner one would end the outer one's effect.
  ~Keyboard() { kp::ui::SetKeyboardLanguage(0); }
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;
};

TEST(CodePages, TheKeyboardsCodePageAndSetFollowItsLanguageNotTheLocale) {
  // German would give 1252, so any row expecting another page fails if the locale is consulted.
  // The last row expects 1252 either way.
  const Locale locale("de_DE.UTF-8");
  // 0x0404 and 0x0804 have the same primary language in their low ten bits and differ only in the
  // sublanguage, yet need 950 and 936.
  const struct {
    LANGID language;
    UINT code_page;
    BYTE charset;
  } cases[] = {
      {0x0415, 1250, EASTEUROPE_CHARSET}, {0x0419, 1251, RUSSIAN_CHARSET}, {0x0411, 932, SHIFTJIS_CHARSET},
      {0x0404, 950, CHINESEBIG5_CHARSET}, {0x0804, 936, GB2312_CHARSET},   {0x0409, 1252, ANSI_CHARSET},
  };
  for (const auto& c : cases) {
    const Keyboard keyboard(c.language);
    // The low word of a layout handle is its language id; this confirms that the keyboard was
    // really set before the conversions are judged.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)) & 0xFFFF, c.language);
    EXPECT_EQ(KvdGetKeyboardACP(), c.code_page) << std::hex << c.language;
    EXPECT_EQ(KvdGetKeyboardCharSet(), c.charset) << std::hex << c.language;
  }
}

TEST(CodePages, TheDesktopsKeyboardIsNotSwitched) {
  const Keyboard keyboard(0x0415);
  EXPECT_EQ(KvdActivateKeyboard(0x0419), nullptr) << "no layout of that language";
  // Both calls answer null, so only the error code tells them apart. Clearing it first makes sure
  // that the code seen comes from the second call.
  SetLastError(0);
  EXPECT_EQ(KvdActivateKeyboard(0x0415), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED) << "the one layout was asked to switch";
}

// The vector editor's Unicode-mapping setting (64 bits) as its dialog's control answers it.
using MappingSetting = kelvo::test::ValueControl<int64_t>;

TEST(CodePages, UnicodeTextMapsThroughTheUsersOrTheKeyboardsCodePageBySetting) {
  // The locale stands for 1250 and the keyboard for 1251, so the number answered reveals which of
  // the two was used.
  const Locale locale("pl_PL.UTF-8");
  const Keyboard keyboard(0x0419);
  // KbaInit comes before KvdInit, and the end of the test undoes them in the opposite order, after
  // the manager has been released.
  KbaInit();
  ASSERT_EQ(KvdInit(0, nullptr, nullptr), 0);
  EXPECT_EQ(KvdGetCurrentUnicodeMappingACP(), 1251u) << "no setting: the keyboard's";
  IOrvUIManager* manager = KvdGetGlobalUIManager(1);
  ASSERT_NE(manager, nullptr);
  uint32_t group = 0;
  ASSERT_EQ(manager->RegisterGroup(&GUID_UIDialogData, 65, nullptr, 0, &group), S_OK);
  // Only mode 2 takes the user's page. Mode 1 follows the document, and with no document active it
  // falls back to the keyboard like 0 and 3.
  const struct {
    int64_t mode;
    UINT code_page;
    BYTE charset;
  } cases[] = {{2, 1250, EASTEUROPE_CHARSET}, {3, 1251, RUSSIAN_CHARSET}, {0, 1251, RUSSIAN_CHARSET},
               {1, 1251, RUSSIAN_CHARSET}};
  for (const auto& c : cases) {
    auto* setting = new MappingSetting(c.mode);
    // The test's own reference keeps the control alive until it has been taken out of the manager;
    // only then is it released.
    setting->AddRef();
    manager->SetControl(group, 49, setting);
    EXPECT_EQ(KvdGetCurrentUnicodeMappingACP(), c.code_page) << c.mode;
    EXPECT_EQ(KvdGetCurrentUnicodeMappingCharSet(), c.charset) << c.mode;
    manager->SetControl(group, 49, nullptr);
    setting->Release();
  }
  manager->Release();
  KvdDone(0);
  KbaDone();
}

// The answer is asked for at each stage: a document without its command group, then with a Greek
// set in it, then no active document. The first and last must fall back to the keyboard.
TEST(CodePages, TheDocumentsOwnSettingMapsThroughTheSetItsTextTakes) {
  const Locale locale("pl_PL.UTF-8");
  const Keyboard keyboard(0x0419);
  KbaInit();
  ASSERT_EQ(KvdInit(0, nullptr, nullptr), 0);
  IOrvUIManager* global = KvdGetGlobalUIManager(1);
  uint32_t dialog = 0;
  ASSERT_EQ(global->RegisterGroup(&GUID_UIDialogData, 65, nullptr, 0, &dialog), S_OK);
  auto* own_setting = new MappingSetting(1);
  own_setting->AddRef();
  global->SetControl(dialog, 49, own_setting);

  IOrvUIManager* document_ui = nullptr;
  ASSERT_EQ(KvdConstructUIManager(0)->QueryInterface(IID_IOrvUIManager, reinterpret_cast<void**>(&document_ui)), S_OK);
  auto* document = new kelvo::test::UiDocument(document_ui);
  document->AddRef();
  ASSERT_EQ(KvdSetActiveDocument(document), S_OK);
  EXPECT_EQ(KvdGetCurrentUnicodeMappingACP(), 1251u) << "no command group: the keyboard's";
  uint32_t group = 0;
  ASSERT_EQ(document_ui->RegisterGroup(&GUID_UIDocument, 140, nullptr, 1, &group), S_OK);
  // GREEK_CHARSET is 0xA1, so the control holds 0x1A1 and the bit above the low byte must be
  // ignored. Page 1253 belongs neither to the locale nor to the keyboard and can only come from
  // the document.
  auto* greek = new kelvo::test::ValueControl<uint32_t>(0x100 | GREEK_CHARSET);
  greek->AddRef();
  document_ui->SetControl(group, kItemCharset, greek);
  EXPECT_EQ(KvdGetCurrentUnicodeMappingCharSet(), GREEK_CHARSET) << "the low byte of the document's set";
  EXPECT_EQ(KvdGetCurrentUnicodeMappingACP(), 1253u);

  KvdSetActiveDocument(nullptr);
  // The Greek control is still in its group at this point, so the fallback is due to the missing
  // active document alone.
  EXPECT_EQ(KvdGetCurrentUnicodeMappingACP(), 1251u) << "no host document: the keyboard's";
  document_ui->SetControl(group, kItemCharset, nullptr);
  greek->Release();
  document->Release();
  document_ui->Release();
  global->SetControl(dialog, 49, nullptr);
  own_setting->Release();
  global->Release();
  KvdDone(0);
  KbaDone();
}

TEST(CodePages, SetsAndCodePagesTranslate) {
  // Russian makes the fallback visible: 1251 cannot be confused with the 1252 of a Western
  // default.
  const Locale locale("ru_RU.UTF-8");
  // The symbol set answers 0 and not the user's page, unlike a set that is not known at all.
  EXPECT_EQ(KvdGetACPFromCharset(SYMBOL_CHARSET), 0u);
  EXPECT_EQ(KvdGetACPFromCharset(EASTEUROPE_CHARSET), 1250u);
  EXPECT_EQ(KvdGetACPFromCharset(0x100 | EASTEUROPE_CHARSET), 1250u) << "only the low byte counts";
  EXPECT_EQ(KvdGetACPFromCharset(100), 1251u) << "a set without a code page: the user's code page";
  EXPECT_EQ(KvdGetCharsetFromACP(1257), BALTIC_CHARSET);
  EXPECT_EQ(KvdGetCharsetFromACP(12345), RUSSIAN_CHARSET) << "an unknown code page: the user's set";
}

// Each line: code page, then the UTF-8 text and what it became in that code page, both in hex;
// Python prints the lines where its codec encodes the text otherwise.
constexpr char kCodecCheck[] = R"(
import sys
for line in open(sys.argv[1]):
    page, text, ours = line.split()
    want = bytes.fromhex(text).decode('utf-8').encode('cp' + page).hex()
    if want != ours: print(page, want, ours)
)";

std::string Hex(const std::string& bytes) {
  std::ostringstream out;
  // The unsigned type matters: a negative char would index outside the digits. Byte 0xE9 becomes
  // "e9". Hex also keeps a text with spaces in one piece for the script's split().
  for (const unsigned char c : bytes) out << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
  return out.str();
}

TEST(CodePages, NarrowTextInEachSetsCodePageIsPythonsCodec) {
  // The Japanese row mixes widths: its last character, U+FF71, takes one byte where the others
  // take two.
  const struct {
    BYTE charset;
    const char* text;
  } cases[] = {
      {ANSI_CHARSET, "Caf\u00e9 \u20ac \u00fc\u00df"},   {EASTEUROPE_CHARSET, "Za\u017c\u00f3\u0142\u0107 \u0159"},
      {RUSSIAN_CHARSET, "\u041f\u0440\u0438\u0432\u0435\u0442"}, {GREEK_CHARSET, "\u0393\u03b5\u03b9\u03ac"},
      {TURKISH_CHARSET, "\u0130stanbul \u011f\u015f"},    {HEBREW_CHARSET, "\u05e9\u05dc\u05d5\u05dd"},
      {ARABIC_CHARSET, "\u0645\u0631\u062d\u0628\u0627"}, {BALTIC_CHARSET, "\u0101\u010d\u0113\u0161"},
      {VIETNAMESE_CHARSET, "Vi\u00eat \u0111"},           {THAI_CHARSET, "\u0e2a\u0e27\u0e31\u0e2a"},
      {SHIFTJIS_CHARSET, "\u65e5\u672c\u3042\uff71"},     {GB2312_CHARSET, "\u4e2d\u6587"},
      {HANGUL_CHARSET, "\ud55c\uad6d\uc5b4"},             {CHINESEBIG5_CHARSET, "\u81fa\u7063"},
  };
  std::string lines;
  for (const auto& c : cases) {
    // The page comes from the function under test, so a wrong mapping also shows up, as bytes that
    // differ or a text that does not fit the page.
    const UINT page = KvdGetACPFromCharset(c.charset);
    const std::wstring wide = kp::Utf8ToWide(c.text);
    // The first call only measures and the second fills the buffer. Passing the length explicitly
    // keeps the terminating null out of both, as Python's encoding has none.
    const int size = WideCharToMultiByte(page, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                         nullptr);
    ASSERT_GT(size, 0) << page;
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(page, 0, wide.c_str(), static_cast<int>(wide.size()), narrow.data(), size, nullptr, nullptr);
    lines += std::to_string(page) + " " + Hex(c.text) + " " + Hex(narrow) + "\n";
  }
  // All rows go to Python in one run, and no output means that every line agreed.
  EXPECT_EQ(PythonVerdict(kCodecCheck, lines), "");
}

TEST(CodePages, DoubleByteCharactersTakeTheLeadByteHigh) {
  EXPECT_EQ(KvdMultiByteCharCode(65), 65u);
  EXPECT_EQ(KvdMultiByteCharCode(0xE9), 0xE9u);
  // U+3042 in code page 932 is 82 A0, lead byte first in memory.
  uint32_t code = 0;
  // The two bytes land in the low half of the zeroed integer, which on a little-endian machine
  // reads 0xA082. The function swaps them to 0x82A0.
  ASSERT_EQ(WideCharToMultiByte(932, 0, L"\u3042", 1, reinterpret_cast<char*>(&code), 4, nullptr, nullptr), 2);
  EXPECT_EQ(KvdMultiByteCharCode(code), 0x82A0u);
  EXPECT_EQ(KvdMultiByteCharCode(0x12A082), 0x82A0u) << "higher bytes are dropped";
}

}  // namespace
