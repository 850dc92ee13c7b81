// SPDX-License-Identifier: GPL-3.0-or-later
// The script host: loading a template's main.js, the reports of errors, warnings and
// exceptions, cancel through the interrupt, the output list and special-file rules, and the
// inputs a run hands to the script.
#include "klu/publish/html/script_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <thread>

#include "klu/publish/html/tests/script_test_support.h"
#include "platform/win/library_functions.h"

namespace {

using script_test::ScriptFixture;

class ScriptHost : public ScriptFixture {};

TEST_F(ScriptHost, LoadsOnlyAMainJsWhoseLastValueIsTrue) {
  const struct {
    const char* mainJs;
    BOOL loads;
  } cases[] = {
      {"var a = 1;\nINIT_OK;\n", TRUE},
      {"true;", TRUE},
      {"false;", FALSE},
      {"function f() {}", FALSE},
      {"1;", FALSE},
      {"", FALSE},
  };
  for (const auto& c : cases) EXPECT_EQ(Load(c.mainJs), c.loads) << c.mainJs;
}

TEST_F(ScriptHost, ASyntaxErrorNamesMainJsAndItsLine) {
  EXPECT_FALSE(Load("var a = 1;\nvar b = ;\nINIT_OK;\n"));
  EXPECT_NE(sink_.log.find(L"Error in 'main.js' on line 2: "), std::wstring::npos) << sink_.log;
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxTypes_[0] & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
}

TEST_F(ScriptHost, ArgumentCountErrorEndsTheScriptUncaughtAndTheWarningLetsItGoOn) {
  EXPECT_EQ(RunBody("try { RGBColor(1, 2); } catch (e) { return 'caught'; }\nreturn 'went on';"), L"");
  EXPECT_NE(sink_.log.find(L"Error in 'main.js' on line 2: too few arguments for calling RGBColor()\n"),
            std::wstring::npos)
      << sink_.log;
  sink_.log.clear();
  EXPECT_EQ(RunBody("return String(RGBColor(255, 128, 0, 9));"), L"33023");
  EXPECT_NE(sink_.log.find(L"Warning in 'main.js' on line 2: too much arguments for calling RGBColor(), additional "
                           L"arguments will be ignored\n"),
            std::wstring::npos)
      << sink_.log;
  EXPECT_EQ(boxes_.size(), 1u) << "only the error shows a box";
}

TEST_F(ScriptHost, AnUncaughtThrowIsLoggedWithFileAndLineAndACatchClauseRuns) {
  EXPECT_EQ(RunBody("try { throw 'x'; } catch (e) { return 'caught ' + e; }"), L"caught x");
  EXPECT_EQ(RunBody("var a = 1;\nthrow 'x';"), L"");
  EXPECT_NE(sink_.log.find(L"Exception in 'main.js' on line 3\n"), std::wstring::npos) << sink_.log;
}

TEST_F(ScriptHost, CancelEndsAnEndlessLoopWithTheCancelText) {
  ASSERT_TRUE(Load("function GenerateAlbum() { for (;;) {} }\nINIT_OK;\n"));
  std::thread canceller([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    engine_.Cancel();
  });
  EXPECT_EQ(Run(), L"");
  canceller.join();
  EXPECT_EQ(sink_.log, L"The script was cancelled.");
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ScriptHost, OutputListKeepsEachPathOnceAndSurvivesTheNextLoad) {
  ASSERT_TRUE(Load("true;"));
  engine_.AddOutputFile(L"/o/a.html");
  engine_.AddOutputFolder(L"/o/img");
  engine_.AddOutputFile(L"/o/a.html");
  engine_.SetSpecialFile(L"*", L"*.css", 0);
  engine_.SetSpecialFile(L"*", L"*.css", 1);
  ASSERT_TRUE(Load("true;"));
  EXPECT_EQ(engine_.GetOutputList(), (std::vector<std::wstring>{L"/o/a.html", L"/o/img"}));
  ASSERT_EQ(engine_.GetSpecialFiles().size(), 1u);
  EXPECT_EQ(engine_.GetSpecialFiles().front().mode, 1);
  engine_.RemoveOutputFile(L"/o/a.html");
  EXPECT_EQ(engine_.GetOutputList(), (std::vector<std::wstring>{L"/o/img"}));
  EXPECT_NE(sink_.log.find(L"File written: /o/a.html"), std::wstring::npos);
}

TEST_F(ScriptHost, ASecondEngineOnTheSameThreadIsRefusedInsteadOfEndingTheProcess) {
  ASSERT_TRUE(Load("true;"));
  CHTMLEngine second;
  EXPECT_FALSE(second.LoadTemplate(template_.wide(), &sink_));
  EXPECT_EQ(RunBody("return 'first still runs';"), L"first still runs");
}

TEST_F(ScriptHost, AnAlbumThatCannotBeHandedOverStopsTheRunAndAListThatCannotIsLeftOut) {
  ASSERT_TRUE(Load("function GenerateAlbum(t, o) { SaveString(o + 'ran.txt', 'x', 0); return 'ran'; }\nINIT_OK;\n"));
  const struct {
    const char* property;
    const wchar_t* result;
  } cases[] = {{"lSelectedDirs", L"ran"}, {"pAlbum", L""}};  // the global object keeps the first refusal
  for (const auto& c : cases) {
    sink_.log.clear();
    std::filesystem::remove(output_.path() / "ran.txt");
    const std::string refusing =
        "Object.defineProperty(this, '" + std::string(c.property) + "', {set: function(v) { throw new Error('no " +
        c.property + "'); }, configurable: true});";
    EXPECT_EQ(Run({}, SAlbum(), kp::Utf8ToWide(refusing)), c.result) << c.property;
    EXPECT_EQ(std::filesystem::exists(output_.path() / "ran.txt"), *c.result != L'\0') << c.property;
    EXPECT_NE(sink_.log.find(L"Error in 'vars.internal' on line 1: no " + kp::Utf8ToWide(c.property)),
              std::wstring::npos)
        << kp::WideToUtf8(sink_.log);
  }
}

TEST_F(ScriptHost, AHostThatRunsOutOfMemoryOrFailsGetsTheFailureOfEachCallAndNoException) {
  // Memory, and a failure of the host's own, which the native's report of it meets again.
  void (*const failures[])() = {[] { throw std::bad_alloc(); }, [] { throw std::runtime_error("sink failed"); }};
  // The reports fail in the log; the question whether to go on fails in the window, which only
  // the endless script is sure to meet (the others may meet it too when they run long).
  const struct {
    const char* mainJs;  // GenerateAlbum's body after a line of its own
    bool windowFails;
    BOOL loads;
    const wchar_t* result;
  } cases[] = {
      {"var a = ;", false, FALSE, L""},                                  // the report of the syntax error fails
      {"throw new Error('x');", false, TRUE, L""},                       // the report of the error fails
      {"return String(RGBColor(255, 128, 0, 9));", false, TRUE, L"33023"},  // the warning is lost, the script goes on
      {"return String(RGBColor(255, 128));", false, TRUE, L""},            // the report of a native's error fails
      {"for (;;) {}", true, TRUE, L""},                                  // asking whether to go on fails: the script ends
  };
  for (const auto failure : failures) {
    for (const auto& c : cases) {
      (c.windowFails ? sink_.failingWindow : sink_.failing) = failure;
      BOOL loaded = FALSE;
      std::wstring result;
      EXPECT_NO_THROW({
        loaded = Load(std::string("function GenerateAlbum(t, o) {\n") + c.mainJs + "\n}\nINIT_OK;\n");
        result = loaded ? Run() : L"";
      }) << c.mainJs;
      sink_.failing = sink_.failingWindow = nullptr;
      EXPECT_EQ(loaded, c.loads) << c.mainJs;
      EXPECT_EQ(result, c.result) << c.mainJs;
      EXPECT_EQ(RunBody("return 'next';"), L"next") << c.mainJs;
    }
  }
}

TEST_F(ScriptHost, TheModuleRefusesToStartWithoutTheProgramsFunctionsAndKeepsThemAfter) {
  ASSERT_TRUE(Load("true;"));  // the module loaded and started with the program's table
  const kp::LibraryFiles module({L"" KLU_SCRIPT_MODULE});
  decltype(&KluScriptStart) start = nullptr;
  ASSERT_TRUE(module.Find("KluScriptStart", start));
  EXPECT_EQ(start(nullptr), 0);
  EXPECT_EQ(RunBody("return GetStringMD5('', CP_UTF8);"), L"d41d8cd98f00b204e9800998ecf8427e") << sink_.log;
  EXPECT_EQ(start(&ScriptProgramTable()), 1);
}

}  // namespace
