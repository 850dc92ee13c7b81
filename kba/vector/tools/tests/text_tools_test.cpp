// SPDX-License-Identifier: GPL-3.0-or-later
// The text object tool and its in-place editor on a real page document and view: a text frame
// made by the text creation tool is handed to the text object tool, which runs the editor;
// typing scripts end in the object's text, written back in one undo step with no drawing of
// the document while the user types; the text modes switch the sub-tool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/orv_undo.h"
#include "kba/text_data.h"
#include "kba/vector/tools/tests/object_paragraphs.h"
#include "kba/vector/tools/tests/text_tool_fixture.h"
#include "kba/vector/tools/text_edit_shape_tool.h"
#include "platform/ui/ole.h"

namespace kelvo::test {
namespace {

class TextToolsTest : public TextToolTest {
 protected:
  CTextEditShapeTool* Editor(CTextShapeTool* tool) { return dynamic_cast<CTextEditShapeTool*>(tool->SubTool()); }

  void Type(const std::wstring& text) {
    for (wchar_t c : text) Key(kToolChar, static_cast<uint32_t>(c));
  }
  HRESULT Press(uint32_t key) { return Key(kToolKey, key); }
  HRESULT Commit() { return host_->OnEvent(nullptr, 14, nullptr); }
  // The paragraphs of the one selected text object's text style.
  std::vector<std::wstring> SelectedText() { return ObjectParagraphs(document_, Made()); }
  IOrvUndoManager* Undo() {
    IOrvUndoManager* undo = nullptr;
    EXPECT_EQ(document_->GetUndoManager(&undo), S_OK);
    return undo;
  }
  void ForgetUndo() {
    IOrvUndoManager* undo = Undo();
    undo->Flush(0);
    undo->Release();
  }
  // Undoes every step, and tells how many there were; the objects of page 1 are then selected.
  int UndoAll() {
    IOrvUndoManager* undo = Undo();
    int steps = 0;
    while (undo->Undo() == S_OK) ++steps;
    undo->Release();
    IOrvSelection* selection = nullptr;
    EXPECT_EQ(document_->GetSelection(&selection), S_OK);
    selection->SelectAll(1);
    selection->Release();
    return steps;
  }
};


TEST_F(TextToolsTest, TypingScriptsEndInTheObjectsTextInOneUndoStepWithoutDrawingTheDocument) {
  struct Script {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> events;  // (event, value)
    Paragraphs text;
  };
  const auto chars = [](const std::wstring& text) {
    std::vector<std::pair<uint32_t, uint32_t>> events;
    for (wchar_t c : text) events.emplace_back(kToolChar, static_cast<uint32_t>(c));
    return events;
  };
  const auto join = [](std::vector<std::pair<uint32_t, uint32_t>> a, const std::vector<std::pair<uint32_t, uint32_t>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::pair<uint32_t, uint32_t> left{kToolKey, kToolKeyLeft}, back{kToolKey, kToolKeyBackspace},
      del{kToolKey, kToolKeyDelete}, enter{kToolKey, kToolKeyReturn}, tab{kToolKey, kToolKeyTab},
      home{kToolKey, kToolKeyHome}, control{kToolChar, 7};
  const Script scripts[] = {
      {"plain", chars(L"Kelvo"), {L"Kelvo"}},
      {"backspace", join(chars(L"Photox"), {back}), {L"Photo"}},
      {"insert after left", join(join(chars(L"Pht"), {left, left}), chars(L"o")), {L"Poht"}},
      {"delete at home", join(chars(L"xab"), {home, del}), {L"ab"}},
      {"paragraphs", join(join(chars(L"one"), {enter}), chars(L"two")), {L"one", L"two"}},
      {"tab and control characters change nothing", join(chars(L"a"), {tab, control}), {L"a"}},
  };
  for (const Script& script : scripts) {
    CTextShapeTool* tool = StartOnNewFrame(kTextModeEdit);
    ASSERT_NE(Editor(tool), nullptr) << script.name;
    ForgetUndo();
    styles_.drawn = 0;
    for (const auto& [event, value] : script.events) Key(event, value);
    kp::ui::null_host::PumpMessages();
    EXPECT_EQ(styles_.drawn, 0) << script.name << ": typing drew the document";
    ASSERT_EQ(Commit(), S_FALSE) << script.name;
    EXPECT_EQ(SelectedText(), script.text) << script.name;
    EXPECT_EQ(UndoName(), "Edit Text") << script.name;
    // A second commit without a change adds no step, and the one step gives the old text back.
    Commit();
    EXPECT_EQ(UndoAll(), 1) << script.name;
    EXPECT_EQ(SelectedText(), Paragraphs{L""}) << script.name;
    host_->RemoveTool(tool);
    tool->Release();
    // The next script starts on a page of its own frame only.
    IOrvSelection* selection = nullptr;
    ASSERT_EQ(document_->GetSelection(&selection), S_OK);
    selection->DeleteObjects();
    selection->Release();
  }
}

TEST_F(TextToolsTest, AKeyIsTakenWhenItMeansSomethingWhereTheCaretIs) {
  CTextShapeTool* tool = StartOnNewFrame(kTextModeEdit);
  ASSERT_NE(Editor(tool), nullptr);
  struct Step {
    const char* name;
    uint32_t event, value;
    HRESULT answer;
  };
  const Step steps[] = {
      {"left in an empty text", kToolKey, kToolKeyLeft, S_FALSE},
      {"a character", kToolChar, L'a', S_OK},
      {"a second character", kToolChar, L'b', S_OK},
      {"left after it", kToolKey, kToolKeyLeft, S_OK},
      {"home", kToolKey, kToolKeyHome, S_OK},
      {"left at the start", kToolKey, kToolKeyLeft, S_FALSE},
      {"up on the first line", kToolKey, kToolKeyUp, S_FALSE},
      {"right", kToolKey, kToolKeyRight, S_OK},
      {"tab", kToolKey, kToolKeyTab, S_OK},
      {"escape", kToolKey, kToolKeyEscape, S_OK},
      {"F1", kToolKey, kToolKeyF1, S_FALSE},
      {"a control character", kToolChar, 7, S_FALSE},
      {"a dead character", kToolDeadChar, L'^', S_OK},
  };
  for (const Step& step : steps) EXPECT_EQ(Key(step.event, step.value), step.answer) << step.name;
  ASSERT_EQ(Commit(), S_FALSE);
  EXPECT_EQ(SelectedText(), Paragraphs{L"ab"});
  host_->RemoveTool(tool);
  tool->Release();
}

TEST_F(TextToolsTest, TheViewPanelsEditingCommandsWorkOnTheSelectedText) {
  IOrvUIManager* view_panel = nullptr;
  ASSERT_EQ(view_->GetViewUIManager(&view_panel, 1), S_OK);
  uint32_t view_group = 0;
  ASSERT_EQ(view_panel->RegisterGroup(&GUID_UIView, 64, nullptr, 1, &view_group), S_OK);
  const auto command = [&](uint32_t item) {
    tagORVTOOLPROPERTY record{};
    record.manager = view_panel;
    record.group = static_cast<int32_t>(view_group);
    record.control = static_cast<int32_t>(item);
    return KvdToolSendEvent(host_, nullptr, kToolPropertyChanged, &record);
  };
  constexpr uint32_t kSelectAll = 15, kDelete = 17, kCopy = 39, kCut = 40, kPaste = 41;
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> steps;  // (0, item) a command, else (event, value)
    Paragraphs text;
  };
  const Case cases[] = {
      {"copy and paste at the end", {{0, kSelectAll}, {0, kCopy}, {kToolKey, kToolKeyEnd}, {0, kPaste}}, {L"abab"}},
      {"cut and paste twice", {{0, kSelectAll}, {0, kCut}, {0, kPaste}, {0, kPaste}}, {L"abab"}},
      {"delete without a selection", {{kToolKey, kToolKeyLeft}, {0, kDelete}}, {L"ab"}},
      {"delete the selection", {{0, kSelectAll}, {0, kDelete}}, {L""}},
  };
  for (const Case& c : cases) {
    CTextShapeTool* tool = StartOnNewFrame(kTextModeEdit);
    ASSERT_NE(Editor(tool), nullptr) << c.name;
    Type(L"ab");
    for (const auto& [event, value] : c.steps) {
      EXPECT_EQ(event ? Key(event, value) : command(value), S_OK) << c.name << " " << value;
    }
    Commit();
    EXPECT_EQ(SelectedText(), c.text) << c.name;
    host_->RemoveTool(tool);
    tool->Release();
  }
  view_panel->UnregisterGroup(view_group);
  view_panel->Release();
  // The clipboard lets go of the copied text before the process ends.
  EXPECT_EQ(OleSetClipboard(nullptr), S_OK);
}

TEST_F(TextToolsTest, TheEditorShowsTheTypedTextInTheWindow) {
  CTextShapeTool* tool = StartOnNewFrame(kTextModeEdit);
  ASSERT_NE(Editor(tool), nullptr);
  const std::string before = Photograph("before", false);
  Type(L"Kelvo");
  const std::string typed = Photograph("typed", false);
  EXPECT_GT(Difference(before, typed), 50) << "the window shows the typed text";
  host_->RemoveTool(tool);
  tool->Release();
}

// The colour of a pixel of a PNG file as ImageMagick reads it.
std::string PixelAt(const std::string& png, int x, int y) {
  const std::string where = "%[pixel:p{" + std::to_string(x) + "," + std::to_string(y) + "}]";
  return RunProgram("/usr/bin/convert", {png, "-format", where, "info:"}).out;
}

TEST_F(TextToolsTest, TheFrameLineThatTheTextRunsOverTurnsRed) {
  CTextShapeTool* tool = StartOnNewFrame(kTextModeEdit);
  CTextEditShapeTool* editor = Editor(tool);
  ASSERT_NE(editor, nullptr);
  // The dragged frame's two lines lie on rows 61 (its baseline, where the text begins) and 161
  // (its top side); the frame holds two lines of text of the default size.
  constexpr int kBaselineRow = 61, kTopRow = 161;
  const std::string fitting = Photograph("fitting", false);
  EXPECT_EQ(editor->Overflow(), 0u);
  EXPECT_EQ(PixelAt(fitting, 280, kBaselineRow), "srgb(0,0,255)");
  EXPECT_EQ(PixelAt(fitting, 280, kTopRow), "srgb(0,0,255)");
  for (int line = 0; line < 6; ++line) {
    Type(L"line");
    Press(kToolKeyReturn);
  }
  const std::string overflowing = Photograph("overflowing", false);
  EXPECT_EQ(editor->Overflow(), 2u) << "the text runs over the top side";
  EXPECT_EQ(PixelAt(overflowing, 280, kBaselineRow), "srgb(0,0,255)");
  EXPECT_EQ(PixelAt(overflowing, 280, kTopRow), "srgb(255,0,0)");
  host_->RemoveTool(tool);
  tool->Release();
}

TEST_F(TextToolsTest, TheTextModeSwitchesTheSubToolAndTheSameModeAgainKeepsIt) {
  CTextShapeTool* tool = StartOnNewFrame(kTextModeEdit);
  IOrvTool* editor = tool->SubTool();
  ASSERT_NE(editor, nullptr);
  editor->AddRef();
  EXPECT_TRUE(InHost(editor));
  EXPECT_EQ(PanelCommand(64), S_OK) << "the same mode";
  EXPECT_EQ(tool->SubTool(), editor);
  commands_->Answer<int32_t>(64, 3);
  EXPECT_EQ(PanelCommand(64), S_OK);
  EXPECT_EQ(tool->SubTool(), nullptr);
  EXPECT_EQ(tool->Mode(), 3);
  EXPECT_FALSE(InHost(editor)) << "mode 3 ends the editor and starts nothing";
  editor->Release();
  commands_->Answer<int32_t>(64, kTextModeEdit);
  EXPECT_EQ(PanelCommand(64), S_OK);
  EXPECT_NE(Editor(tool), nullptr);
  host_->RemoveTool(tool);
  tool->Release();
}

}  // namespace
}  // namespace kelvo::test
