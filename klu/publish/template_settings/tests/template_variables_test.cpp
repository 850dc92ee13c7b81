// SPDX-License-Identifier: GPL-3.0-or-later
// Template variables stored into a settings file, read back by a second list and by Python's
// configparser, and rendered as script text that node runs to give the values back.
#include "klu/publish/template_settings/template_variables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "klu/utils/ini_registry.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Sends values through the settings file and through the script text and compares what comes out
// at the other end. The same awkward texts serve both ways, since the file and the script escape
// differently. Outside programs read the results as well, so an error that writing and reading
// share cannot cancel itself out. The remaining tests fix how odd stored values, missing keys and
// repeated names are treated.
std::wstring Wide(const std::string& text) { return kp::Utf8ToWide(text); }
std::string Narrow(const std::wstring& text) { return kp::WideToUtf8(text); }

// Texts that each escape of the file or the script must carry through.
const char* const kTexts[] = {
    "plain",     "",          "back\\slash", "\\n as two characters", "\\/ and \\\\", "a \"quoted\" word",
    "tab\there", "two\r\nlines", "line\nfeed", "lone\rreturn",          "  blanks kept  ", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC",
    "\\\"",      "\\r\\t",    "}; alert(1); var x = {",
};

TEST(TemplateVariablesTest, EveryKindComesBackFromTheSettingsFileInItsOwnCodePage) {
  const fs::path root = kelvo::test::MakeTempDir("template-variables");
  // 65001 is UTF-8 and 1252 the Western European code page; each gets a file of its own.
  for (const UINT codePage : {65001u, 1252u}) {
    const std::wstring file = Wide((root / ("settings" + std::to_string(codePage) + ".ini")).string());
    CVariables written;
    written.SetStore(file, L"default", codePage);
    written.AddBool(L"bFlag", 1);
    written.AddInt(L"iColour", 33023);
    // Exact both in binary and in six decimals, so the comparison after reading can be a plain
    // equality.
    written.AddDouble(L"fScale", -2.5);
    int index = 0;
    for (const char* text : kTexts) {
      // Code page 1252 has no euro sign at that place of UTF-8: only the Latin letters travel.
      const std::string value = codePage == 1252 && std::string(text).find("\xE2") != std::string::npos ? "\xC3\xA9" : text;
      // A default passes through the file's reading too, so the two characters \n are already a
      // line feed in this list. The check below therefore compares with what the list holds and
      // not with kTexts.
      written.AddString(L"cText" + std::to_wstring(index++), Wide(value));
    }
    ASSERT_TRUE(written.SaveAll());

    // The defaults here differ from what was written, so a match can only come from the file.
    CVariables read;
    read.SetStore(file, L"default", codePage);
    EXPECT_EQ(read.AddBool(L"bFlag", 0)->GetBool(), 1);
    EXPECT_EQ(read.AddInt(L"iColour", 0)->GetInt(), 33023);
    EXPECT_EQ(read.AddDouble(L"fScale", 0)->GetDouble(), -2.5);
    for (size_t i = 0; i < written.GetList().size(); ++i) {
      const CVariable& original = *written.GetList()[i];
      // The boolean, integer and real were compared above.
      if (original.GetKind() != CVariable::kText) continue;
      CVariable* back = read.AddString(original.GetName(), L"not stored");
      EXPECT_EQ(Narrow(back->GetString()), Narrow(original.GetString())) << codePage << " " << Narrow(original.GetName());
      EXPECT_EQ(back->GetKind(), CVariable::kText);
    }
  }
}

TEST(TemplateVariablesTest, TheFileHoldsEachValueInItsStoredFormAsConfigparserReadsIt) {
  const fs::path root = kelvo::test::MakeTempDir("template-variables-file");
  const std::wstring file = Wide((root / "settings.ini").string());
  CVariables variables;
  variables.SetStore(file, L"Preset one", 65001);
  variables.AddBool(L"bFlag", 0);
  variables.AddInt(L"iColour", 16711680);
  variables.AddDouble(L"fScale", 2.5);
  // Set after adding, because as a default \n would be read as a line feed. It must be stored as
  // \/n.
  variables.AddString(L"cSlash", L"")->SetString(L"\\n");
  variables.AddString(L"cEmpty", L"");
  // A variable without a name has no key to be saved under, and the expected output does not hold
  // it.
  variables.AddString(L"", L"unnamed");
  ASSERT_TRUE(variables.SaveAll());
  // The raw parser leaves percent signs alone, and optionxform=str keeps the letter case of the
  // keys, which would otherwise be lowered.
  const auto python = kelvo::test::RunProgram(
      "/usr/bin/python3", {"-c",
                           "import configparser,sys\n"
                           "c=configparser.RawConfigParser(); c.optionxform=str; c.read(sys.argv[1], encoding='utf-8')\n"
                           "print('|'.join(k+'='+v for k,v in c['Preset one'].items()))",
                           (root / "settings.ini").string()});
  ASSERT_EQ(python.exit_code, 0) << python.err;
  // The parser does not strip quotes, so the stored form shows in full, and the keys appear in the
  // order they were added.
  EXPECT_EQ(python.out, "bFlag=false|iColour=16711680|fScale=2.500000|cSlash=\"!STRING:\\/n\"|cEmpty=\"!STRING:\"\n");
}

TEST(TemplateVariablesTest, StoredTextsAndDefaultsGoThroughTheFileReading) {
  const fs::path root = kelvo::test::MakeTempDir("template-variables-load");
  const std::wstring file = Wide((root / "settings.ini").string());
  // Values as a hand might write them: another letter case, trailing letters, a decimal comma and
  // a text without the prefix.
  kelvo::test::WriteFileBytes(root / "settings.ini",
                              "[default]\nbCaps=TRUE\ncEmpty=\"!STRING:\"\niHalf=12abc\nfComma=3,5\ncRaw=no prefix\n");
  CVariables variables;
  variables.SetStore(file, L"default", 65001);
  CVariable* caps = variables.AddBool(L"bCaps", 0);
  EXPECT_EQ(caps->GetBool(), 1);
  EXPECT_EQ(caps->GetKind(), CVariable::kBool);
  // The stored empty text wins over the default, because the prefix tells it from a value that is
  // not there.
  EXPECT_EQ(Narrow(variables.AddString(L"cEmpty", L"default")->GetString()), "");
  EXPECT_EQ(variables.AddInt(L"iHalf", 0)->GetInt(), 12);
  // Reading stops at the comma, so 3,5 gives 3 whatever the locale.
  EXPECT_EQ(variables.AddDouble(L"fComma", 0)->GetDouble(), 3.0);
  EXPECT_EQ(Narrow(variables.AddString(L"cRaw", L"")->GetString()), "no prefix");
  // A missing key reads its default as if it had been stored.
  EXPECT_EQ(Narrow(variables.AddString(L"cMissing", L"!STRING:one\\ntwo")->GetString()), "one\ntwo");
  // Another section, or none, holds none of these.
  CVariables other;
  other.SetStore(file, L"", 65001);
  EXPECT_EQ(Narrow(other.AddString(L"cRaw", L"its default")->GetString()), "its default");
}

TEST(TemplateVariablesTest, ValuesLookupsAndNamesAsTheScriptAndThePagesSeeThem) {
  // No store is set, so the variables keep their defaults.
  CVariables variables;
  variables.AddString(L"cTwice", L"first");
  variables.AddString(L"cTwice", L"second");
  variables.AddString(L"", L"unnamed");
  EXPECT_EQ(Narrow(variables.GetValue(L"cTwice")), "first");
  EXPECT_EQ(Narrow(variables.GetValue(L"")), "unnamed");
  EXPECT_EQ(Narrow(variables.GetValue(L"ctwice")), "");
  // Both variables of the name are written in list order, and the unnamed one is left out.
  EXPECT_EQ(Narrow(variables.GetScriptText()), "var cTwice = \"first\";\nvar cTwice = \"second\";\n");
  CVariable real;
  real.SetDouble(std::nan(""));
  EXPECT_EQ(real.GetBool(), 1);
  EXPECT_EQ(real.GetInt(), 0);
  // The integer ends at the point, -7, while the real takes the exponent in and ends at the x:
  // -7.25 * 10 is -72.5.
  real.SetString(L" -7.25e1x");
  EXPECT_EQ(real.GetInt(), -7);
  EXPECT_EQ(real.GetDouble(), -72.5);
  // A number other than 0 does not make a text true; only the word does.
  EXPECT_EQ(real.GetBool(), 0);
  real.SetString(L"True");
  EXPECT_EQ(real.GetBool(), 1);
  variables.RemoveAll();
  EXPECT_TRUE(variables.GetList().empty());
}

// Escapes a text for a JSON string of the expected output (node prints JSON).
std::string Json(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // The escapes cover what kTexts contains; other bytes, the UTF-8 ones among them, pass
    // unchanged, as node prints them.
    if (c == '"' || c == '\\') out += std::string("\\") + c;
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out + "\"";
}

TEST(TemplateVariablesTest, NodeRunsTheScriptTextAndGivesBackEveryValue) {
  const fs::path root = kelvo::test::MakeTempDir("template-variables-node");
  // The second value holds a statement after its number. Loaded as an integer it is 1, and only
  // that number may reach the script.
  kelvo::test::WriteFileBytes(root / "settings.ini", "[default]\nbCaps=TRUE\niInjected=1; throw 1\n");
  CVariables variables;
  variables.SetStore(Wide((root / "settings.ini").string()), L"default", 65001);
  variables.AddBool(L"bCaps", 0);
  variables.AddInt(L"iInjected", 5);
  variables.AddDouble(L"fScale", 0.125);
  // The names and the expected values grow side by side, so their order has to stay the same.
  std::string names = "bCaps,iInjected,fScale", expected = "[true,1,0.125";
  int index = 0;
  for (const char* text : kTexts) {
    const std::string name = "cText" + std::to_string(index++);
    // Set as a field sets it: a default would first go through the file's reading.
    variables.AddString(Wide(name), L"")->SetString(Wide(text));
    names += "," + name;
    // A line break typed as a carriage return and line feed pair reaches the script as one.
    std::string seen = text;
    // Each replacement removes a pair, so searching from the start again comes to an end; a lone
    // carriage return stays.
    for (size_t at = seen.find("\r\n"); at != std::string::npos; at = seen.find("\r\n")) seen.replace(at, 2, "\n");
    expected += "," + Json(seen);
  }
  expected += "]\n";
  // The script prints all variables as one JSON array, and console.log adds the line break
  // expected at the end.
  const std::string script = Narrow(variables.GetScriptText()) + "console.log(JSON.stringify([" + names + "]));\n";
  kelvo::test::WriteFileBytes(root / "vars.js", script);
  const auto node = kelvo::test::RunProgram("/usr/bin/node", {(root / "vars.js").string()});
  // A text that broke out of its string would run as code, and the call to alert, which node does
  // not define, would end in an error.
  ASSERT_EQ(node.exit_code, 0) << node.err << script;
  EXPECT_EQ(node.out, expected);
}

}  // namespace
