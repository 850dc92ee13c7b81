// SPDX-License-Identifier: GPL-3.0-or-later
// The import placement tool on a real page document and view: the stand-in open dialog hands it
// a real file of the tests' rectangle format, which waits far off the page, selected, as one
// "Import" step; a drag places it in the dragged rectangle with its proportions, a click puts its
// corner at the click, Escape and an undo take it back, and a cancelled dialog makes no tool;
// a refused file and an engine without import filters are reported.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kba/orv_undo.h"
#include "kba/vector/tools/import_create_tool.h"
#include "kba/vector/tools/tests/creation_fixture.h"
#include "kba/vector/transport/tests/text_import_plugin.h"
#include "platform/ui/window_host.h"
#include "platform/win/module.h"
#include "tests/support/test_support.h"

namespace kelvo::test {
namespace {

class TestImportTool final : public CImportCreateTool {};

using AnswerFunction = void (*)(const wchar_t*);

// A view of a document whose host takes the import tool; the engine starts without filters.
class ImportToolHost : public CreationTest {
 protected:
  // The tool added to the host, which imported the file as it joined; null when it declined.
  TestImportTool* AddImport() {
    auto* tool = new TestImportTool;
    tool->AddRef();
    host_->AddTool(tool, nullptr, nullptr, nullptr, 0, nullptr);
    const bool joined = InHost(tool);
    tool->Release();
    return joined ? tool : nullptr;
  }
  // The message a declined import shows: its stderr line. Once the message box shows, its own
  // loop reads the key that closes it.
  std::string ReportedByDeclinedImport() {
    static UINT_PTR timer = 0;
    timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
      KillTimer(nullptr, timer);
      kp::ui::InjectKey(VK_RETURN, true);
      kp::ui::InjectKey(VK_RETURN, false);
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(AddImport(), nullptr);
    return testing::internal::GetCapturedStderr();
  }
};

class ImportCreateToolTest : public ImportToolHost {
 protected:
  void SetUp() override {
    ImportToolHost::SetUp();
    g_text_import = {};
    ASSERT_EQ(RegisterTextImportPlugin(), S_OK);
    // The stand-in dialogs library, loaded by its path, is what the open dialog's load by name finds.
    dialogs_ = LoadLibraryA((TestBinDir() / "libkba_vector_fake_dialogs_with.so").c_str());
    ASSERT_NE(dialogs_, nullptr);
    answer_ = reinterpret_cast<AnswerFunction>(GetProcAddress(dialogs_, "FakeOpenDialogAnswer"));
    ASSERT_NE(answer_, nullptr);
    file_ = MakeTempDir("import-tool") / "two-by-one.kvt";
    std::ofstream(file_) << "KVT1 10 1\nrect 0 0 20000 10000\n";
    answer_(file_.wstring().c_str());
  }
  void TearDown() override {
    if (answer_) answer_(nullptr);
    if (dialogs_) FreeLibrary(dialogs_);
    UnregisterTextImportPlugin();
    ImportToolHost::TearDown();
  }
  // The left-top and right-bottom corners of the page's one object (locked ones included).
  std::pair<POINT, POINT> Frame() {
    IOrvObjectEnum* walk = nullptr;
    RECT r{};
    if (document_->CreateObjectEnum(1, 0, &walk) != S_OK) return {};
    tagOBJECTDATA object{};
    if (walk->Next(&object) == S_OK) document_->GetObjectRects(&object, &r, nullptr, nullptr);
    walk->Release();
    return {POINT{r.left, r.top}, POINT{r.right, r.bottom}};
  }

  HMODULE dialogs_ = nullptr;
  AnswerFunction answer_ = nullptr;
  std::filesystem::path file_;
};

TEST_F(ImportCreateToolTest, TheChosenFileWaitsOffThePageAsOneImportStep) {
  TestImportTool* tool = AddImport();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(ObjectCount(), 1);
  EXPECT_EQ(UndoName(), "Import");
  const auto [corner, far] = Frame();
  EXPECT_LE(far.x, -10000000 + kViewWidth * kUnitsPerPixel) << "outside the page, in the target";
  EXPECT_GE(corner.x, -10000000);
}

TEST_F(ImportCreateToolTest, ADragPlacesTheObjectsInTheDraggedRectangleWithTheirProportions) {
  TestImportTool* tool = AddImport();
  ASSERT_NE(tool, nullptr);
  const POINT start = SnapOf(ViewPoint(100, 80));
  EXPECT_EQ(Drag({ViewPoint(100, 80), ViewPoint(180, 140), ViewPoint(260, 130)}), S_OK);
  const auto [corner, far] = Frame();
  EXPECT_EQ(corner.x, start.x);
  EXPECT_EQ(corner.y, start.y);
  const LONG width = far.x - corner.x, height = far.y - corner.y;
  EXPECT_GT(width, 100 * kUnitsPerPixel);
  // Twice as wide as high, up to the 200-unit view step both corners snap to.
  EXPECT_LE(std::abs(width - 2 * height), 3 * 200) << width << " x " << height;
  EXPECT_EQ(UndoName(), "Import") << "the placement is part of the import";
  EXPECT_EQ(ObjectCount(), 1);
  EXPECT_FALSE(InHost(tool)) << "one-shot";
}

TEST_F(ImportCreateToolTest, AClickPutsTheUnscaledObjectsCornerAtTheClick) {
  ASSERT_NE(AddImport(), nullptr);
  const auto [waiting_corner, waiting_far] = Frame();
  const POINT start = SnapOf(ViewPoint(100, 80));
  EXPECT_EQ(Drag({ViewPoint(100, 80), ViewPoint(103, 82)}), S_OK);
  const auto [corner, far] = Frame();
  EXPECT_EQ(corner.x, start.x);
  EXPECT_EQ(corner.y, start.y);
  EXPECT_EQ(far.x - corner.x, waiting_far.x - waiting_corner.x);
  EXPECT_EQ(far.y - corner.y, waiting_far.y - waiting_corner.y);
}

TEST_F(ImportCreateToolTest, EscapeTakesTheImportBackWithoutAStep) {
  TestImportTool* tool = AddImport();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(Key(kToolKey, kToolKeyEscape), S_OK);
  EXPECT_EQ(ObjectCount(), 0);
  EXPECT_EQ(UndoName(), "none");
  EXPECT_FALSE(InHost(tool));
}

TEST_F(ImportCreateToolTest, AnUndoWhileWaitingGivesTheObjectsBackAndEndsTheTool) {
  TestImportTool* tool = AddImport();
  ASSERT_NE(tool, nullptr);
  IOrvUndoManager* undo = nullptr;
  ASSERT_EQ(document_->GetUndoManager(&undo), S_OK);
  EXPECT_EQ(undo->Undo(), S_OK);
  EXPECT_FALSE(InHost(tool));
  EXPECT_EQ(ObjectCount(), 0);
  const char* redo = nullptr;
  EXPECT_EQ(undo->GetRedoName(&redo), S_FALSE) << "the import cannot come back without its tool";
  undo->Release();
}

// A file the import filter refuses makes no tool and says so.
TEST_F(ImportCreateToolTest, AFileThatCannotBeImportedIsReported) {
  std::ofstream(file_) << "not a rectangle file\n";
  const std::string message = ReportedByDeclinedImport();
  EXPECT_NE(message.find("The file could not be imported."), std::string::npos) << message;
  EXPECT_EQ(ObjectCount(), 0);
}

TEST_F(ImportCreateToolTest, ACancelledDialogMakesNoToolAndNoStep) {
  answer_(nullptr);
  EXPECT_EQ(AddImport(), nullptr);
  EXPECT_EQ(ObjectCount(), 0);
  EXPECT_EQ(UndoName(), "none");
}

// With no import filter installed nothing can be chosen: the tool says so and declines,
// before any dialog.
TEST_F(ImportToolHost, WithoutAnImportFilterTheToolSaysSoAndDeclines) {
  const std::string message = ReportedByDeclinedImport();
  EXPECT_NE(message.find("No import filter is installed, so no file can be imported."), std::string::npos)
      << message;
  EXPECT_EQ(ObjectCount(), 0);
  EXPECT_EQ(UndoName(), "none");
}

}  // namespace
}  // namespace kelvo::test
