// SPDX-License-Identifier: GPL-3.0-or-later
// The binding convention as one table of scripts (argument counts, object refusals, calls on
// the wrong `this`), and the engine's conversions of arguments checked against Node.js running
// the same expressions.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "klu/publish/html/tests/script_test_support.h"

namespace {

using script_test::ScriptFixture;

class ScriptBinding : public ScriptFixture {};

TEST_F(ScriptBinding, CountsObjectArgumentsAndThisFollowTheConvention) {
  const struct {
    const char* body;
    const wchar_t* result;
    const wchar_t* logged;  // a line the log must hold; null for an empty log
  } cases[] = {
      {"return String(RGBColor(1, 2));", L"", L"Error in 'main.js' on line 2: too few arguments for calling RGBColor()\n"},
      {"InitEnv(1); return String(CP_UNICODE);", L"-1",
       L"Warning in 'main.js' on line 2: too much arguments for calling InitEnv(), additional arguments will be "
       L"ignored\n"},
      {"SetXHTMLMode(); return 'went on';", L"",
       L"Error in 'main.js' on line 2: too few arguments for calling SetXHTMLMode()\n"},
      {"return GetRotatedImageMap(5, 0, 0, 0);", L"", L"Error in 'main.js' on line 2: expected CRect object or null\n"},
      {"return GetRotatedImageMap(NewFont('a', 1, 0, 0), 0, 0, 0);", L"",
       L"Error in 'main.js' on line 2: expected CRect object or null instead of CFont object\n"},
      {"return GetRotatedImageMap(NewRect(0, 0, 100, 50), 0, 10, 20);", L"10,70,10,20,110,20,110,70", nullptr},
      {"var o = { f: RGBColor }; o.f(1, 2, 3); return 'went on';", L"", nullptr},
      {"var r = new CRect(); r.Copy(5); return 'went on';", L"", nullptr},
      {"var s = new CStrings(); s.GetCount.call(new CRect()); return 'went on';", L"", nullptr},
      {"CP_UNICODE = 3; delete GFX_TEXT_TRANSPARENT; InitEnv();\n"
       "return [CP_UNICODE, GFX_TEXT_TRANSPARENT, GFX_BUTTON_LIGHT_BOTTOMLEFT, INIT_OK].join();",
       L"-1,768,3,true", nullptr},
      {"DEBUG('100%s done'); return 'x';", L"x", L"100%s done"},
      {"var t = new CTemplate(); return String(t.Save('a', 0)) + ' went on';", L"false went on",
       L"Error in 'main.js' on line 2: CTemplate::Save() not implemented\n"},
  };
  for (const auto& c : cases) {
    sink_.log.clear();
    EXPECT_EQ(RunBody(c.body), c.result) << c.body;
    if (c.logged) {
      EXPECT_NE(sink_.log.find(c.logged), std::wstring::npos) << c.body << "\n" << sink_.log;
    } else {
      EXPECT_EQ(sink_.log, L"") << c.body;
    }
  }
}

// The output of Node.js for a script, or empty when Node.js cannot run.
std::string RunNode(const std::string& script) { return script_test::Shell("node -e '" + script + "' 2>/dev/null"); }

TEST_F(ScriptBinding, ConversionsOfArgumentsMatchASecondEngine) {
  // Each expression goes through the int conversion (IntToStr with width 0), the boolean one
  // (a CAlbum flag) and the string one (StrReplace with nothing to replace).
  const char* expressions[] = {"0",        "-0",        "1.9",        "-1.9",     "2147483648", "4294967297",
                               "-2147483649", "NaN",    "Infinity",   "\"12abc\"", "\" 42 \"",   "\"0x1F\"",
                               "\"\"",     "null",      "undefined",  "true",     "[]",          "[7]",
                               "({})",     "1e21",      "\"false\"",  "0.5e1",    "-Infinity",   "[1,2]"};
  std::string ours, node;
  for (const char* e : expressions) {
    const std::string x = e;
    const std::wstring result =
        RunBody("var a = new CAlbum(); a.bIsAlbumMode = " + x + ";\nreturn IntToStr(" + x + ", 0) + \"|\" + a.bIsAlbumMode + \"|\" + StrReplace(" +
                x + ", \"\", \"\");");
    ours += kp::WideToUtf8(result) + "\n";
    node += "console.log(String((" + x + ") | 0) + \"|\" + Boolean(" + x + ") + \"|\" + String(" + x + "));";
  }
  const std::string reference = RunNode(node);
  ASSERT_FALSE(reference.empty()) << "node runs the reference";
  EXPECT_EQ(ours, reference);
}

}  // namespace
