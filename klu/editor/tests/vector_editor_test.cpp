// SPDX-License-Identifier: GPL-3.0-or-later
// The vector editor's frame on the headless host over real page documents of the engine: the
// state words and values the UI groups start with, the value store's rules, the global dialog
// values, a save that no plug-in takes, Escape and the hot-key question while a text is typed,
// Copy and Paste going to the text being edited or else to the document, a typed text reaching
// the document before printing and rasterising, the commands on the document's file, the module
// switches, print set-up and the context menu.
#include "klu/editor/tests/message_box_answer.h"
#include "klu/editor/vector_editor_frame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>

#include "kba/components.h"
#include "kba/font_manager.h"
#include "kba/media_context.h"
#include "kba/object_packers.h"
#include "kba/orv_global.h"
#include "kba/orv_object.h"
#include "kba/orv_selection.h"
#include "kba/orv_transport.h"
#include "kba/orv_undo.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "kba/styles.h"
#include "kba/vector_clipboard.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/themed/theme_spin.h"
#include "klu/dialogs/copy_move/copy_move_dialog.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/rename/rename_dialog.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_commands.h"
#include "klu/editor/editor_frame.h"
#include "klu/editor/tests/recording_shell.h"
#include "klu/editor/vector_editor_global_section.h"
#include "klu/publish/print/tests/fake_photo_printer.h"
#include "klu/publish/print/tests/print_setup_probe.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "klu/utils/language_loader.h"
#include "platform/com/com.h"
#include "platform/print/printers.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_log.h"
#include "platform/ui/print_dialog.h"
#include "platform/ui/rebar.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/started_page_engine.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

class VectorEditorTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoVectorEditorTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    // The page engine with its plug-ins, then the media layer, which learns the formats the
    // engine opens as documents, as the program starts them.
    ASSERT_EQ(engine_.Start(kelvo::test::StartedPageEngine::Global::kMade), S_OK);
    ASSERT_TRUE(SUCCEEDED(engine_.global()->LoadToolPlugins("KdaToolPlugin")));
    ASSERT_EQ(KdaInit(), 1);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    CCommandTable::Initialize();
    theToolBarLayouts.Init();
    theThemeManager.Initialize(3, 0, 100, 0);
    folder_ = kelvo::test::MakeTempDir("vector_editor");
    top_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 1000, 800, nullptr,
                           nullptr, nullptr, nullptr);
    topWnd_.Attach(top_);
    frame_ = std::make_unique<CKluVectorEditor>();
    ASSERT_TRUE(frame_->CreateIn(&topWnd_, 0));
    SetWindowPos(frame_->GetSafeHwnd(), nullptr, 0, 0, 1000, 800, SWP_NOZORDER);
    null_host::PumpMessages();
  }
  void TearDown() override {
    if (frame_ != nullptr && frame_->IsModified()) {
      AnswerNextBox(IDNO, nullptr);
    }
    frame_.reset();
    topWnd_.Detach();
    DestroyWindow(top_);
    KdaDone();
    engine_.Stop();
    theThemeManager.Release();
    CCommandTable::Shutdown(false);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
    fs::remove_all(folder_);
  }

  // A new one-page document with a rectangle on it, handed over as page publishing hands one.
  IOrvDocument* AttachRectangle() {
    void* made = nullptr;
    EXPECT_EQ(KgiCreateInstance(CLSID_DocUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvDocument, &made), S_OK);
    auto* document = static_cast<IOrvDocument*>(made);
    EXPECT_EQ(document->Create(1, 1, 1, nullptr, nullptr), S_OK);
    void* found = nullptr;
    EXPECT_EQ(document->QueryInterface(IID_IOrvTransportCore, &found), S_OK);
    auto* core = static_cast<IOrvTransportCore*>(found);
    void* channel = nullptr;
    EXPECT_EQ(core->OpenMappedDocumentChannel(&channel), S_OK);
    EXPECT_EQ(objTransportRectangleSimple(core, channel, 0, 2, 7, kNoStyle, kNoStyle, 0, 0, 50800, 25400, 0, 0.0f), S_OK);
    core->CloseChannel(channel, 0);
    core->Release();
    // The frame takes the caller's reference.
    document->AddRef();
    EXPECT_TRUE(frame_->AttachDocument(document));
    return document;
  }

  // A rectangle's document saved as the package in the test folder, shown under its path.
  fs::path SavedRectangle(const std::string& name) {
    IOrvDocument* document = AttachRectangle();
    const fs::path package = folder_ / name;
    EXPECT_TRUE(frame_->SaveToFile(package.wstring().c_str()));
    document->Release();
    return package;
  }

  // The family the system's font configuration gives for a face.
  static std::string SystemFaceFor(const char* face) {
    const auto matched = kelvo::test::RunProgram("/usr/bin/fc-match", {"-f", "%{family[0]}", face});
    EXPECT_EQ(matched.exit_code, 0);
    return matched.out;
  }
  // The engine's number of the face, -1 when it has none.
  static int FontIndex(const std::string& face) {
    void* made = nullptr;
    EXPECT_EQ(KgiCreateInstance(CLSID_OrvFontManager, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvFontManager, &made), S_OK);
    auto* fonts = static_cast<IOrvFontManager*>(made);
    int found = -1;
    fonts->FindFont(face.c_str(), &found);
    fonts->Release();
    return found;
  }

  static void SelectAll(IOrvDocument* document, bool all) {
    IOrvSelection* selection = nullptr;
    ASSERT_EQ(document->GetSelection(&selection), S_OK);
    if (all) {
      selection->SelectAll(1);
    } else {
      selection->DeselectAll();
    }
    selection->Release();
  }

  HMODULE module_ = nullptr;
  null_host::Scope host_;
  null_host::MessageLog log_{L"VectorEditorTestTop"};
  HWND top_ = nullptr;
  CWnd topWnd_;
  kelvo::test::StartedPageEngine engine_;
  fs::path folder_;
  std::unique_ptr<CKluVectorEditor> frame_;
};

// The state words the groups start with, as a table of ids and words.
TEST_F(VectorEditorTest, GroupsStartWithTheirStateWords) {
  uint32_t document[kVectorDocumentCommands] = {};
  FillInitialDocumentStates(document);
  uint32_t view[kVectorViewCommands] = {};
  FillInitialViewStates(view);
  const struct {
    bool view;
    uint32_t id;
    uint32_t state;
  } cases[] = {{false, 0, 12},   {false, 16, 13}, {false, 95, 13},  {false, 50, 15},  {false, 58, 15},
               {false, 22, 8},   {false, 97, 8},  {false, 107, 8},  {false, 108, 12}, {false, 124, 8},
               {false, 129, 8},  {false, 135, 8}, {false, 138, 8},  {false, 140, 12}, {false, 96, 12},
               {true, 0, 8},     {true, 1, 12},   {true, 15, 12},   {true, 22, 8},    {true, 23, 12},
               {true, 28, 12},   {true, 29, 8},   {true, 31, 4},    {true, 32, 4},    {true, 38, 8},
               {true, 39, 0},    {true, 41, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.view ? view[c.id] : document[c.id], c.state) << (c.view ? "view " : "document ") << c.id;
  }
}

// A document handed over registers both groups on the frame's own arrays, with the values the
// registration writes: the tool, the star, the font size, the line spacing, the blend steps;
// the font is the index of the face that stands for Arial.
TEST_F(VectorEditorTest, AnAttachedDocumentRegistersItsGroups) {
  IOrvDocument* document = AttachRectangle();
  ASSERT_TRUE(frame_->AreSectionsRegistered());
  EXPECT_TRUE(frame_->IsModified());
  EXPECT_TRUE(frame_->IsEditingEnabled());
  IOrvUIManager* manager = nullptr;
  ASSERT_EQ(document->GetUIManager(&manager), S_OK);
  int32_t index = -1;
  ASSERT_EQ(manager->FindGroup(&GUID_UIDocument, &index), S_OK);
  uint32_t* states = nullptr;
  ASSERT_EQ(manager->GetStateArray(static_cast<uint32_t>(index), &states), S_OK);
  EXPECT_EQ(states, frame_->DocumentStates());
  CKluVectorEditor::XDocUICtrl& values = frame_->DocValues();
  EXPECT_EQ(values.Int(0), 2);
  EXPECT_EQ(values.Int(24), 5);
  EXPECT_EQ(values.Int(22), 10000);
  EXPECT_EQ(values.Float(25), 0.5f);
  EXPECT_EQ(values.Float(53), 24.0f);
  EXPECT_EQ(values.Float(136), 1.2f);
  EXPECT_EQ(values.Int(120), 15);
  EXPECT_EQ(values.Int(51), FontIndex(SystemFaceFor("Arial"))) << "the face that stands for Arial";

  // Angles come in radians and are kept in degrees.
  float radians = static_cast<float>(std::numbers::pi / 2);
  uint64_t cell = 0;
  std::memcpy(&cell, &radians, sizeof radians);
  EXPECT_EQ(manager->Invoke(static_cast<uint32_t>(index), 26, static_cast<intptr_t>(cell), 0), S_OK);
  EXPECT_NEAR(values.Float(26), 90.0f, 1e-4);
  uint64_t read = 0;
  EXPECT_EQ(manager->Query(static_cast<uint32_t>(index), 26, reinterpret_cast<intptr_t>(&read)), S_OK);
  float back = 0;
  std::memcpy(&back, &read, sizeof back);
  EXPECT_NEAR(back, radians, 1e-6);
  manager->Release();
  document->Release();
}

// The value store's rules: the same tool is no change, a new one moves the old one to id 1;
// blend parts are copied by the count set before them; ids it does not hold are refused.
TEST_F(VectorEditorTest, TheValueStoreKeepsItsRules) {
  CKluVectorEditor::XDocUICtrl& values = frame_->DocValues();
  const auto set = [&](uint32_t item, int64_t value) {
    return values.Invoke(0, item, static_cast<intptr_t>(value));
  };
  EXPECT_EQ(set(0, 2), S_FALSE);
  EXPECT_EQ(values.Int(1), 2);
  EXPECT_EQ(set(0, 3), S_OK);
  EXPECT_EQ(set(0, 6), S_OK);
  EXPECT_EQ(values.Int(0), 6);
  EXPECT_EQ(values.Int(1), 3);
  const CKluVectorEditor::XDocUICtrl::BlendEntry parts[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  EXPECT_EQ(set(123, 2), S_OK);
  EXPECT_EQ(set(122, reinterpret_cast<intptr_t>(parts)), S_OK);
  ASSERT_EQ(values.BlendEntries().size(), 2u) << "the count id 123 held";
  EXPECT_EQ(values.BlendEntries()[1].third, 6u);
  EXPECT_EQ(set(131, 7), S_FALSE);
  EXPECT_EQ(set(133, 1), S_FALSE);
  EXPECT_EQ(set(7, 1), E_NOTIMPL);
  uint64_t cell = 0;
  EXPECT_EQ(values.Query(0, 7, reinterpret_cast<intptr_t>(&cell)), E_NOTIMPL);
}

// The global dialog values as the engine reads them, before and after a write.
TEST_F(VectorEditorTest, GlobalDialogValuesAnswerByTheirKind) {
  CKluVectorEditor_GlobalDialogSection section;
  const struct {
    uint32_t id;
    int32_t written;
    HRESULT read;
    uint64_t cell;
  } cases[] = {
      {0, 9, S_OK, 2},                  {14, 9, S_OK, 9},           {3, -1, S_OK, 0xFFFFFFFFFFFFFFFFull},
      {27, -1, S_OK, 0xFFFFFFFFull},   {34, 9, S_OK, 1000},        {46, 9, S_OK, 96},
      {22, 5, S_OK, 5},                {61, 9, S_OK, 1},           {57, 9, S_OK, 2},
      {64, 9, S_OK, 2},                {56, 9, E_INVALIDARG, 0x55}, {58, 9, S_OK, 0x55},
      {10, -1, S_OK, 0x55555555FFFFFFFFull}, {65, 9, E_INVALIDARG, 0x55},
  };
  for (const auto& c : cases) {
    int64_t value = c.written;
    EXPECT_EQ(section.Invoke(0, c.id, static_cast<intptr_t>(value)), c.id > 64 ? E_INVALIDARG : S_OK) << c.id;
    uint64_t cell = c.id == 10 ? 0x5555555555555555ull : 0x55;
    EXPECT_EQ(section.Query(0, c.id, reinterpret_cast<intptr_t>(&cell)), c.read) << c.id;
    EXPECT_EQ(cell, c.cell) << c.id;
  }
  uint64_t cell = 0;
  ASSERT_EQ(section.Query(0, 15, reinterpret_cast<intptr_t>(&cell)), S_OK);
  float sharpness = 0;
  std::memcpy(&sharpness, &cell, sizeof sharpness);
  EXPECT_EQ(sharpness, 0.5f);
}

// A save to a name no plug-in writes fails (only S_OK counts as written): the message is shown,
// nothing is written and the document keeps its modified mark and its want of a name.
TEST_F(VectorEditorTest, ASaveNoPlugInTakesKeepsTheModifiedMark) {
  IOrvDocument* document = AttachRectangle();
  const fs::path target = folder_ / "drawing.nothing";
  std::wstring told;
  AnswerNextBox(IDOK, &told);
  EXPECT_FALSE(frame_->SaveToFile(target.wstring().c_str()));
  null_host::PumpMessages();
  EXPECT_FALSE(told.empty());
  EXPECT_TRUE(frame_->IsModified());
  EXPECT_EQ(frame_->GetFilePath(), nullptr);
  EXPECT_FALSE(fs::exists(target));
  document->Release();
}

// Escape closes the tab only while nothing is selected; with a selection it goes to the view.
TEST_F(VectorEditorTest, EscapeClosesTheTabOnlyWithoutASelection) {
  RecordingShell shell;
  IOrvDocument* document = AttachRectangle();
  SelectAll(document, true);
  SendMessageW(frame_->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(shell.closed, nullptr);
  SelectAll(document, false);
  SendMessageW(frame_->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(shell.closed, frame_->GetSafeHwnd());
  document->Release();
}

// While one object is edited with the shape tool, plain and shifted keys are kept from their
// hot keys; F keys and Ctrl or Alt combinations still run them.
TEST_F(VectorEditorTest, TypedKeysReachTheTextBeingEdited) {
  IOrvDocument* document = AttachRectangle();
  SelectAll(document, true);
  int64_t shape = 3;
  frame_->DocValues().Invoke(0, 0, static_cast<intptr_t>(shape));
  const struct {
    uint64_t key;
    uint32_t flags;
    int32_t allow;
  } cases[] = {{'A', 0, 0}, {'A', 0x10000, 0}, {'A', 0x20000, 1}, {'A', 0x40000, 1}, {VK_F5, 0, 1}};
  for (const auto& c : cases) {
    HotkeyQuery query{10336, c.key, c.flags, 1};
    SendMessageW(frame_->GetSafeHwnd(), WM_KLU_HOTKEYQUERY, 0, reinterpret_cast<LPARAM>(&query));
    EXPECT_EQ(query.allow, c.allow) << c.key << " " << c.flags;
  }
  int64_t select = 2;
  frame_->DocValues().Invoke(0, 0, static_cast<intptr_t>(select));
  HotkeyQuery query{10336, 'A', 0, 1};
  SendMessageW(frame_->GetSafeHwnd(), WM_KLU_HOTKEYQUERY, 0, reinterpret_cast<LPARAM>(&query));
  EXPECT_EQ(query.allow, 1) << "no text is edited with the select tool";
  document->Release();
}

// The objects of page 1's first layer.
size_t ObjectCount(IOrvDocument* document) {
  IOrvObjectEnum* objects = nullptr;
  if (document == nullptr || FAILED(document->CreateObjectEnum(1, 0, &objects)) || objects == nullptr) return 0;
  size_t count = 0;
  tagOBJECTDATA object{};
  while (objects->Next(&object) == S_OK) ++count;
  objects->Release();
  return count;
}

// The packed document inside a package, read with unzip.
std::string PackedDocument(const fs::path& package) {
  const auto read = kelvo::test::RunProgram("/usr/bin/unzip", {"-p", package.string(), "content.kvd"});
  EXPECT_EQ(read.exit_code, 0) << read.err;
  return read.out;
}

// A package saved by the frame reopens editable with its object, and packs the same document at
// every further save and open; the frame's own write is not taken for an outside change, while
// another program's rewrite is asked about.
TEST_F(VectorEditorTest, APackageSavesReopensAndIsWatched) {
  IOrvDocument* document = AttachRectangle();
  const fs::path package = folder_ / "plan.kvp";
  ASSERT_TRUE(frame_->SaveToFile(package.wstring().c_str()));
  EXPECT_FALSE(frame_->IsModified());
  EXPECT_EQ(frame_->GetFileName(), package.wstring());
  ASSERT_FALSE(PackedDocument(package).empty());
  document->Release();

  // Saved again in place through the command: the watch hears nothing of it.
  std::wstring asked;
  AnswerNextBox(IDNO, &asked);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, 10273, 0);
  null_host::AdvanceClock(1000);
  null_host::AdvanceClock(1000);
  EXPECT_TRUE(asked.empty());

  // Another program rewrites it: the next poll asks; No leaves the document as it is.
  fs::copy_file(package, folder_ / "copy.kvp");
  {
    std::ofstream rewrite(package, std::ios::binary | std::ios::app);
    rewrite << "outside";
  }
  AnswerNextBox(IDNO, &asked);
  null_host::AdvanceClock(1000);
  CString expected;
  expected.LoadStringW(AfxGetResourceHandle(), 30350);
  EXPECT_EQ(asked, std::wstring(expected.GetString()));
  EXPECT_NE(frame_->Document(), nullptr);

  CKluVectorEditor reopened;
  ASSERT_TRUE(reopened.CreateIn(&topWnd_, 1));
  ASSERT_EQ(reopened.OpenFile((folder_ / "copy.kvp").wstring().c_str()), 1);
  EXPECT_TRUE(reopened.IsEditingEnabled());
  EXPECT_TRUE(reopened.AreSectionsRegistered());
  EXPECT_EQ(ObjectCount(reopened.Document()), 1u);
  EXPECT_EQ(reopened.Document()->GetPageCount(), 1);
  // Saved and opened once more, the package packs the same document again.
  const fs::path again = folder_ / "again.kvp";
  ASSERT_TRUE(reopened.SaveToFile(again.wstring().c_str()));
  const std::string repacked = PackedDocument(again);
  ASSERT_EQ(reopened.OpenFile(again.wstring().c_str()), 1);
  EXPECT_EQ(ObjectCount(reopened.Document()), 1u);
  const fs::path third = folder_ / "third.kvp";
  ASSERT_TRUE(reopened.SaveToFile(third.wstring().c_str()));
  EXPECT_TRUE(PackedDocument(third) == repacked) << "the packed documents differ";
}

// A package named in capitals opens editable; a bare document opens read-only until the hidden
// key combination switches editing on, once.
TEST_F(VectorEditorTest, OnlyPackagesOpenEditable) {
  IOrvDocument* document = AttachRectangle();
  const fs::path upper = folder_ / "PLAN.KVP";
  ASSERT_TRUE(frame_->SaveToFile(upper.wstring().c_str()));
  const fs::path bare = folder_ / "plan.kvd";
  ASSERT_TRUE(frame_->SaveToFile(bare.wstring().c_str()));
  document->Release();
  ASSERT_EQ(frame_->OpenFile(upper.wstring().c_str()), 1);
  EXPECT_TRUE(frame_->IsEditingEnabled());
  ASSERT_EQ(frame_->OpenFile(bare.wstring().c_str()), 1);
  EXPECT_FALSE(frame_->IsEditingEnabled());
  EXPECT_FALSE(frame_->AreSectionsRegistered());
  EXPECT_EQ(ObjectCount(frame_->Document()), 1u);
  for (UINT key : {VK_CONTROL, VK_SHIFT, VK_MENU}) null_host::KeyDown(key);
  SendMessageW(frame_->GetSafeHwnd(), WM_KEYDOWN, VK_F12, 0);
  for (UINT key : {VK_CONTROL, VK_SHIFT, VK_MENU}) null_host::KeyUp(key);
  EXPECT_TRUE(frame_->IsEditingEnabled());
  EXPECT_TRUE(frame_->AreSectionsRegistered());
}

// Printing and rasterising take any shown document, the PDF export only one being edited.
TEST_F(VectorEditorTest, TheOutputCommandsFollowTheDocumentAndItsEditing) {
  const auto enabled = [this](UINT id) {
    CKluBogusCmdUI probe;
    EXPECT_TRUE(frame_->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr));
    return probe.enabled != FALSE;
  };
  constexpr UINT kPrint = 10256, kExportPdf = 10182, kRasterize = 10258;
  EXPECT_TRUE(enabled(kPrint));
  EXPECT_FALSE(enabled(kExportPdf));
  EXPECT_FALSE(enabled(kRasterize));
  IOrvDocument* document = AttachRectangle();
  const fs::path bare = folder_ / "plan.kvd";
  ASSERT_TRUE(frame_->SaveToFile(bare.wstring().c_str()));
  document->Release();
  EXPECT_TRUE(enabled(kExportPdf));
  EXPECT_TRUE(enabled(kRasterize));
  ASSERT_EQ(frame_->OpenFile(bare.wstring().c_str()), 1);
  EXPECT_TRUE(enabled(kPrint));
  EXPECT_FALSE(enabled(kExportPdf));
  EXPECT_TRUE(enabled(kRasterize));
}

// Ctrl+Z and Ctrl+Y reach the frame through the command table's hot keys of the vector editor
// and step the document's undo history.
TEST_F(VectorEditorTest, HotKeysUndoAndRedo) {
  IOrvDocument* document = AttachRectangle();
  SelectAll(document, true);
  IOrvSelection* selection = nullptr;
  ASSERT_EQ(document->GetSelection(&selection), S_OK);
  {
    KvdUndoStartTracking(document, nullptr, nullptr);
    EXPECT_EQ(selection->DeleteObjects(), S_OK);
    KvdUndoStopTracking(document);
  }
  selection->Release();
  ASSERT_EQ(ObjectCount(document), 0u);
  const auto press = [&](WPARAM key) {
    null_host::KeyDown(VK_CONTROL);
    MSG message{frame_->ViewWindow().GetSafeHwnd(), WM_KEYDOWN, key, 0, 0, {}};
    const BOOL taken = frame_->PreTranslateMessage(&message);
    null_host::KeyUp(VK_CONTROL);
    null_host::PumpMessages();
    return taken;
  };
  EXPECT_TRUE(press('Z'));
  EXPECT_EQ(ObjectCount(document), 1u);
  EXPECT_TRUE(press('Y'));
  EXPECT_EQ(ObjectCount(document), 0u);
  document->Release();
}

// The option bar follows the engine's values: the font size as text, the line spacing in per
// cent, the alignment's five commands; a new icon size resizes its bands.
TEST_F(VectorEditorTest, TheOptionBarFollowsTheEngine) {
  IOrvDocument* document = AttachRectangle();
  IOrvUIManager* manager = nullptr;
  ASSERT_EQ(document->GetUIManager(&manager), S_OK);
  int32_t found = -1;
  ASSERT_EQ(manager->FindGroup(&GUID_UIDocument, &found), S_OK);
  const auto group = static_cast<uint32_t>(found);
  const auto show = [&](uint32_t item, auto value) {
    uint64_t cell = 0;
    std::memcpy(&cell, &value, sizeof value);
    return manager->Invoke(group, item, static_cast<intptr_t>(cell), 1);
  };
  CKluVectorEditorReBar& bar = frame_->ReBar();
  ASSERT_NE(bar.SizeBox(), nullptr);
  EXPECT_EQ(show(53, 30.0f), S_OK);
  CString size;
  bar.SizeBox()->GetWindowText(size);
  EXPECT_EQ(std::wstring(size.GetString()), L"30.0");
  EXPECT_EQ(show(136, 1.5f), S_OK);
  ASSERT_NE(bar.FindLineSpacingSpin(), nullptr);
  EXPECT_FLOAT_EQ(bar.FindLineSpacingSpin()->GetValue(), 150.0f);
  EXPECT_EQ(show(59, int32_t{3}), S_OK);
  for (uint32_t item = 59; item <= 63; ++item) {
    EXPECT_EQ(frame_->DocumentStates()[item], item == 61 ? 13u : 12u) << item;
  }
  manager->Release();
  document->Release();

  SendMessageW(bar.GetSafeHwnd(), CKluVectorEditorReBar::kIconSizeChanged, 1, 0);
  EXPECT_EQ(bar.ButtonSize(), 30);
  REBARBANDINFOW info = CKReBarCtrl::BandInfo(RBBIM_CHILDSIZE);
  bar.GetBandInfo(static_cast<UINT>(bar.BandIndex(3)), &info);
  EXPECT_EQ(info.cyMinChild, 30u);
}

// A press at (300, 300) of the view, a drag and the release at (420, 380), each answered.
void DragAcrossView(HWND view) {
  const auto at = [](int x, int y) { return static_cast<LPARAM>(MAKELONG(x, y)); };
  SendMessageW(view, WM_MOUSEMOVE, 0, at(300, 300));
  SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, at(300, 300));
  SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, at(350, 340));
  SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, at(420, 380));
  SendMessageW(view, WM_LBUTTONUP, 0, at(420, 380));
  null_host::PumpMessages();
}

// Whether the frame enables the command now.
bool Enabled(CKluVectorEditor& frame, UINT id) {
  CKluBogusCmdUI probe;
  EXPECT_TRUE(frame.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr)) << id;
  return probe.enabled != FALSE;
}

void Command(CKluVectorEditor& frame, UINT id) { SendMessageW(frame.GetSafeHwnd(), WM_COMMAND, id, 0); }

// Once the copy or move dialog is open: the folder typed and OK pressed.
void ChooseFolderNext(const fs::path& folder) {
  const std::wstring typed = folder.wstring();
  null_host::WhenIdle([typed] {
    const HWND dialog = GetActiveWindow();
    SetDlgItemTextW(dialog, CCopyMoveToDlg::kTargetId, typed.c_str());
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
}

constexpr UINT kCopyTo = 10387, kMoveTo = 10412, kRename = 10434, kDelete = 10393, kDeleteForGood = 10394;

// The file commands need a document whose file is on disk: not for an unnamed one, nor once the
// file is gone.
TEST_F(VectorEditorTest, TheFileCommandsNeedTheDocumentsFileOnDisk) {
  const UINT commands[] = {kCopyTo, kMoveTo, kRename, kDelete, kDeleteForGood};
  for (const UINT id : commands) EXPECT_FALSE(Enabled(*frame_, id)) << "no document: " << id;
  IOrvDocument* document = AttachRectangle();
  for (const UINT id : commands) EXPECT_FALSE(Enabled(*frame_, id)) << "unnamed: " << id;
  const fs::path package = folder_ / "plan.kvp";
  ASSERT_TRUE(frame_->SaveToFile(package.wstring().c_str()));
  document->Release();
  for (const UINT id : commands) EXPECT_TRUE(Enabled(*frame_, id)) << "saved: " << id;
  fs::remove(package);
  for (const UINT id : commands) EXPECT_FALSE(Enabled(*frame_, id)) << "file gone: " << id;
}

// Copy to puts a copy into the folder chosen (made when missing); the document stays with its
// own file.
TEST_F(VectorEditorTest, ACopyGoesIntoTheChosenFolderAndTheDocumentStays) {
  const fs::path package = SavedRectangle("plan.kvp");
  const fs::path target = folder_ / "copies" / "here";
  ChooseFolderNext(target);
  Command(*frame_, kCopyTo);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!fs::exists(target / "plan.kvp") && std::chrono::steady_clock::now() < deadline) null_host::PumpMessages();
  ASSERT_TRUE(fs::exists(target / "plan.kvp"));
  EXPECT_EQ(PackedDocument(target / "plan.kvp"), PackedDocument(package));
  EXPECT_EQ(frame_->GetFileName(), package.wstring());
  EXPECT_NE(frame_->Document(), nullptr);
}

// Move to leaves the document open under the file's new path, whose changes the watch then
// hears; the old path is gone from disk.
TEST_F(VectorEditorTest, AMovedFileStaysOpenAndWatchedUnderItsNewPath) {
  const fs::path package = SavedRectangle("plan.kvp");
  const std::string packed = PackedDocument(package);
  const fs::path target = folder_ / "moved";
  ChooseFolderNext(target);
  Command(*frame_, kMoveTo);
  null_host::PumpMessages();
  EXPECT_FALSE(fs::exists(package));
  ASSERT_TRUE(fs::exists(target / "plan.kvp"));
  EXPECT_EQ(PackedDocument(target / "plan.kvp"), packed);
  EXPECT_EQ(frame_->GetFileName(), (target / "plan.kvp").wstring());
  EXPECT_NE(frame_->Document(), nullptr);
  {
    std::ofstream rewrite(target / "plan.kvp", std::ios::binary | std::ios::app);
    rewrite << "outside";
  }
  std::wstring asked;
  AnswerNextBox(IDNO, &asked);
  null_host::AdvanceClock(1000);
  EXPECT_EQ(asked, LoadText(30350)) << "the watch follows the file";
}

// Once a window with the control is in front, until `done`: the action on it.
void WhenOpen(int control, std::shared_ptr<bool> done, std::function<void(HWND)> action) {
  null_host::WhenIdle([control, done, action] {
    if (*done) return;
    const HWND window = GetActiveWindow();
    if (GetDlgItem(window, control) == nullptr) {
      WhenOpen(control, done, action);
      return;
    }
    action(window);
  });
}

// A move into a folder that has a file of the same name asks about it: moved under a free
// name, the file stays open there and the other file keeps its bytes; replacing, the document
// takes the name; skipped, it keeps its own path.
TEST_F(VectorEditorTest, AMoveOntoATakenNameFollowsTheFileWhereItWent) {
  constexpr int kReplace = 20815, kSkip = 20819, kFreeNames = 20818;  // the question's buttons
  const struct {
    int answer;
    bool moved;
    bool sameName;
  } cases[] = {{kFreeNames, true, false}, {kReplace, true, true}, {kSkip, false, true}};
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const fs::path target = folder_ / ("taken" + std::to_string(++number));
    fs::create_directories(target);
    {
      std::ofstream other(target / "plan.kvp", std::ios::binary);
      other << "another file";
    }
    const fs::path package = SavedRectangle("plan.kvp");
    const std::string packed = PackedDocument(package);
    ChooseFolderNext(target);
    const auto done = std::make_shared<bool>(false);
    bool asked = false;
    WhenOpen(kReplace, done, [&c, &asked](HWND question) {
      asked = true;
      SendDlgItemMessageW(question, c.answer, BM_CLICK, 0, 0);
    });
    Command(*frame_, kMoveTo);
    *done = true;
    null_host::PumpMessages();
    ASSERT_TRUE(asked) << "no question about the taken name";
    EXPECT_EQ(fs::exists(package), !c.moved);
    const fs::path shown(kp::WideToUtf8(frame_->GetFileName()));
    if (!c.moved) {
      EXPECT_EQ(shown, package);
      continue;
    }
    EXPECT_EQ(shown.parent_path(), target);
    EXPECT_EQ(shown.filename() == "plan.kvp", c.sameName) << shown;
    EXPECT_EQ(PackedDocument(shown), packed) << "the document's own file";
    if (!c.sameName) {
      std::ifstream other(target / "plan.kvp", std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "another file");
    }
  }
}

// Rename offers the file's item in the rename dialog under the rename caption; the typed name
// renames the file, and the document stays open under it, its name in the title.
TEST_F(VectorEditorTest, ARenamedFileStaysOpenUnderItsNewName) {
  const fs::path package = SavedRectangle("plan.kvp");
  std::wstring caption, shown;
  null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    wchar_t text[MAX_PATH] = {};
    GetWindowTextW(dialog, text, MAX_PATH);
    caption = text;
    GetDlgItemTextW(dialog, CRenameDlg::kNameId, text, MAX_PATH);
    shown = text;
    SetDlgItemTextW(dialog, CRenameDlg::kNameId, L"layout.kvp");
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  Command(*frame_, kRename);
  null_host::PumpMessages();
  EXPECT_EQ(caption, LoadText(31336));
  EXPECT_EQ(shown.substr(0, 4), L"plan") << kp::WideToUtf8(shown);
  EXPECT_FALSE(fs::exists(package));
  EXPECT_TRUE(fs::exists(folder_ / "layout.kvp"));
  EXPECT_EQ(frame_->GetFileName(), (folder_ / "layout.kvp").wstring());
  EXPECT_EQ(frame_->GetCaptionText().rfind(L"layout.kvp - ", 0), 0u) << kp::WideToUtf8(frame_->GetCaptionText());
}

// Until the frame's document closes: a question that comes meanwhile is answered No and its text
// kept.
void AnswerQuestionWhileOpen(CKluVectorEditor& frame, std::wstring* asked) {
  null_host::WhenIdle([&frame, asked] {
    const HWND box = GetActiveWindow();
    if (GetDlgItem(box, IDNO) != nullptr) {
      *asked = BoxText(box);
      SendDlgItemMessageW(box, IDNO, BM_CLICK, 0, 0);
      return;
    }
    if (frame.Document() != nullptr) AnswerQuestionWhileOpen(frame, asked);
  });
}

// Delete closes the document, even a modified one, without the question about its changes:
// to the trash, or for good with Shift or the permanent command.
TEST_F(VectorEditorTest, ADeletedFileClosesTheDocumentWithoutAsking) {
  constexpr int kDeleteButton = 20778;  // the delete dialog's confirmation
  const struct {
    UINT id;
    bool shift;
    bool trashed;
  } cases[] = {{kDelete, false, true}, {kDelete, true, false}, {kDeleteForGood, false, false}};
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << (c.shift ? " with Shift" : ""));
    const fs::path package = SavedRectangle("doomed" + std::to_string(++number) + ".kvp");
    CKluVectorEditor::OnDocumentModified(1, frame_.get());
    ASSERT_TRUE(frame_->IsModified());
    std::wstring asked;
    null_host::WhenIdle([&asked, this] {
      SendDlgItemMessageW(GetActiveWindow(), kDeleteButton, BM_CLICK, 0, 0);
      AnswerQuestionWhileOpen(*frame_, &asked);
    });
    if (c.shift) null_host::KeyDown(VK_SHIFT);
    Command(*frame_, c.id);
    if (c.shift) null_host::KeyUp(VK_SHIFT);
    null_host::PumpMessages();
    EXPECT_FALSE(fs::exists(package));
    EXPECT_EQ(frame_->Document(), nullptr);
    EXPECT_FALSE(frame_->IsModified());
    EXPECT_EQ(frame_->GetFileName(), L"");
    EXPECT_TRUE(asked.empty()) << kp::WideToUtf8(asked);
    const auto listed = kelvo::test::RunProgram("/usr/bin/trash-list", {});
    EXPECT_EQ(listed.out.find(" " + package.string() + "\n") != std::string::npos, c.trashed) << listed.out;
  }
}

// Show in the Manager and in the Viewer are the main window's module switches; print set-up
// opens the set-up dialog of the printers, started on the application's printer.
TEST_F(VectorEditorTest, TheSwitchesGoToTheShellAndPrintSetUpOpensItsDialog) {
  RecordingShell shell;
  for (const UINT id : {10317u, 10319u, 10257u}) EXPECT_TRUE(Enabled(*frame_, id)) << id;
  Command(*frame_, 10317);
  Command(*frame_, 10319);
  EXPECT_EQ(shell.switches, L"manager;viewer;");

  kp::print::UseFakeDestinations({FakePhotoPrinter((folder_ / "printed.pdf").string())});
  const bool setup = OpensPrintSetUp([this] { Command(*frame_, 10257); });
  kp::print::UseCupsDestinations();
  EXPECT_TRUE(setup);
}

// A right click on the page shows the context menu only with the menu option set or Ctrl held,
// its File menu's items enabled by the frame's rules; otherwise the click goes to the engine.
TEST_F(VectorEditorTest, ARightClickShowsTheContextMenuWithTheOptionOrCtrl) {
  CKluCoordinator options;
  SetShellObjects({nullptr, &options, nullptr, nullptr});
  IOrvDocument* document = AttachRectangle();
  document->Release();
  RECT client{};
  GetClientRect(frame_->ViewWindow().GetSafeHwnd(), &client);
  POINT at{client.right / 2, client.bottom / 2};
  ClientToScreen(frame_->ViewWindow().GetSafeHwnd(), &at);
  struct Item {
    UINT command;
    bool grayed;
    bool operator==(const Item& other) const { return command == other.command && grayed == other.grayed; }
  };
  // An unnamed document: no file commands; print, its set-up and the switches always.
  const std::vector<Item> file{{10238, false}, {10273, false}, {10182, false}, {10256, false}, {10257, false},
                               {10387, true},  {10412, true},  {10434, true},  {10393, true},  {10317, false},
                               {10319, false}};
  const struct {
    BOOL option;
    bool ctrl;
    bool menu;
  } cases[] = {{TRUE, false, true}, {FALSE, true, true}, {FALSE, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "option " << c.option << ", Ctrl " << c.ctrl);
    options.SetEditorContextMenu(c.option);
    bool shown = false;
    std::vector<std::wstring> titles;
    std::vector<Item> listed;
    null_host::WhenIdle([&] {
      CExtMenuMaster* menu = CExtMenuMaster::ModalMaster();
      if (menu == nullptr || menu->OpenLevel() == nullptr) return;
      shown = true;
      CExtMenuPopup& level = *menu->OpenLevel();
      for (int item = 0; item < level.ItemCount(); ++item) titles.push_back(level.Item(item).pszText);
      if (CExtMenuPopup* first = level.OpenSubMenuAt(0)) {
        for (int item = 0; item < first->ItemCount(); ++item) {
          const ExtMenuItem& entry = first->Item(item);
          if (!entry.bSeparator) listed.push_back({entry.nCommand, entry.bGrayed != FALSE});
        }
      }
      menu->EndMenu(FALSE);
    });
    null_host::AdvanceClock(1000);  // a click apart from the last one, not a double click
    if (c.ctrl) null_host::KeyDown(VK_CONTROL);
    null_host::MoveMouse(at);
    null_host::MouseDown(at, kp::ui::MouseButton::kRight);
    null_host::MouseUp(at, kp::ui::MouseButton::kRight);
    if (c.ctrl) null_host::KeyUp(VK_CONTROL);
    null_host::PumpMessages();
    EXPECT_EQ(shown, c.menu);
    if (!c.menu) continue;
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"&File", L"&Edit", L"&Page"}));
    EXPECT_TRUE(listed == file) << listed.size() << " items";
  }
  SetShellObjects({});
}

}  // namespace

// The rectangle and ellipse commands choose the engine's creation tool of their shape (panel
// value 5 with the shape's number, tool 5) and show it checked; a drag in the view with the
// rectangle tool adds a rectangle to the page.
TEST_F(VectorEditorTest, TheShapeCommandsStartTheirCreationToolsAndADragDraws) {
  constexpr UINT kRectangle = 10331, kEllipse = 10333;
  const auto shown = [this](UINT id) {
    CKluBogusCmdUI probe;
    EXPECT_TRUE(frame_->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr));
    return std::make_pair(probe.enabled != FALSE, probe.checked);
  };
  EXPECT_EQ(shown(kRectangle), std::make_pair(false, 0));
  IOrvDocument* document = AttachRectangle();
  EXPECT_EQ(shown(kRectangle), std::make_pair(true, 0));
  struct Case {
    UINT id;
    int32_t shape;
  };
  for (const Case& c : {Case{kEllipse, 2}, Case{kRectangle, 0}}) {
    EXPECT_TRUE(frame_->OnCmdMsg(c.id, 0, nullptr, nullptr));
    EXPECT_EQ(frame_->DocValues().Int(0), 5);
    EXPECT_EQ(frame_->DocValues().Int(5), c.shape);
    EXPECT_EQ(shown(c.id).second, 1);
  }
  EXPECT_EQ(shown(kEllipse).second, 0);
  DragAcrossView(frame_->ViewWindow().GetSafeHwnd());
  EXPECT_EQ(ObjectCount(document), 2u);
  document->Release();
}

// Whether the last object on page 1's first layer has a pen and a fill, and equal to the
// document's styles `pen` and `fill`.
bool LastObjectStyledAs(IOrvDocument* document, uint32_t pen, uint32_t fill) {
  IOrvObjectEnum* objects = nullptr;
  if (document == nullptr || FAILED(document->CreateObjectEnum(1, 0, &objects)) || objects == nullptr) return false;
  tagOBJECTDATA object{}, last{};
  while (objects->Next(&object) == S_OK) last = object;
  objects->Release();
  uint32_t has[2] = {kNoStyle, kNoStyle};
  void* found = nullptr;
  if (document->GetObjectInterface(&last, &found) != S_OK || found == nullptr) return false;
  static_cast<IOrvObject*>(found)->GetStyle(kStyleKindPen, &has[0]);
  static_cast<IOrvObject*>(found)->GetStyle(kStyleKindFill, &has[1]);
  static_cast<IOrvObject*>(found)->Release();
  IOrvStyleManager* styles = nullptr;
  if (document->GetStyleManager(&styles) != S_OK || styles == nullptr) return false;
  bool equal = true;
  const uint32_t wanted[2] = {pen, fill};
  for (int i = 0; i < 2; ++i) {
    void* own = nullptr;
    void* model = nullptr;
    equal = equal && has[i] != kNoStyle && styles->GetStyle(has[i], &own, IID_IOrvStyle) == S_OK &&
            styles->GetStyle(wanted[i], &model, IID_IOrvStyle) == S_OK &&
            static_cast<IOrvStyle*>(own)->Compare(static_cast<IOrvStyle*>(model)) == S_OK;
    if (own != nullptr) static_cast<IOrvStyle*>(own)->Release();
    if (model != nullptr) static_cast<IOrvStyle*>(model)->Release();
  }
  styles->Release();
  return equal;
}

// A rectangle drawn with the mouse takes the editor's current pen and fill (the engine's tools
// ask for them as they make it), and keeps them in the saved package.
TEST_F(VectorEditorTest, ADrawnRectangleTakesTheCurrentPenAndFill) {
  using Current = CKluVectorEditorCurrentStyles;
  IOrvDocument* document = AttachRectangle();
  EXPECT_FALSE(LastObjectStyledAs(document, Current::kPen, Current::kFill)) << "the rectangle made without styles";
  EXPECT_TRUE(frame_->OnCmdMsg(10331, 0, nullptr, nullptr));
  DragAcrossView(frame_->ViewWindow().GetSafeHwnd());
  ASSERT_EQ(ObjectCount(document), 2u);
  EXPECT_TRUE(LastObjectStyledAs(document, Current::kPen, Current::kFill));
  document->Release();
  const fs::path package = folder_ / "drawn.kvp";
  ASSERT_TRUE(frame_->SaveToFile(package.wstring().c_str()));
  ASSERT_EQ(frame_->OpenFile(package.wstring().c_str()), 1);
  ASSERT_EQ(ObjectCount(frame_->Document()), 2u);
  EXPECT_TRUE(LastObjectStyledAs(frame_->Document(), Current::kPen, Current::kFill));
}

// The shell routes a file to the vector editor by IsVectorDocument: a package by its name, a
// document of the engine's own format by its content, nothing else.
TEST_F(VectorEditorTest, TheEnginesDocumentsGoToTheVectorEditor) {
  // The media layer's format table, which the program has from its media context.
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  ASSERT_NE(context, nullptr);
  IOrvDocument* document = AttachRectangle();
  const fs::path bare = folder_ / "plan.kvd", text = folder_ / "notes.txt";
  ASSERT_TRUE(frame_->SaveToFile(bare.wstring().c_str()));
  document->Release();
  std::ofstream(text) << "not a drawing";
  EXPECT_TRUE(IsVectorDocument(bare.wstring().c_str()));
  EXPECT_TRUE(IsVectorDocument((folder_ / "later.kvp").wstring().c_str()));
  EXPECT_FALSE(IsVectorDocument(text.wstring().c_str()));
  EXPECT_FALSE(IsVectorDocument(L""));
  KdaContextClose(context);
}

// The engine's tools hand the frame their values as the values themselves: the text tool, as it
// takes the frame it drew into editing, tells the frame that a text is edited (value 3 is 3).
TEST_F(VectorEditorTest, ATextFrameDrawnWithTheTextToolIsEdited) {
  IOrvDocument* document = AttachRectangle();
  EXPECT_TRUE(frame_->OnCmdMsg(10337, 0, nullptr, nullptr));
  EXPECT_EQ(frame_->DocValues().Int(0), 6);
  DragAcrossView(frame_->ViewWindow().GetSafeHwnd());
  EXPECT_EQ(ObjectCount(document), 2u);
  EXPECT_EQ(frame_->DocValues().Int(3), 3);
  document->Release();
}

// While a text frame is edited in place, the engine marks the view's copy and paste commands as
// handled there: Paste leaves the page's objects alone and Copy, with no text selected, copies
// nothing. With no edit running, Copy puts the selected objects on the clipboard in the engine's
// own format and Paste adds them to the page.
TEST_F(VectorEditorTest, CopyAndPasteGoToTheTextBeingEditedElseToTheDocument) {
  const UINT objects = RegisterClipboardFormatW(kKvdClipboardFormatName);
  const auto offered = [objects] {
    const bool open = ::OpenClipboard(nullptr) != FALSE;
    const bool has = open && ::IsClipboardFormatAvailable(objects) != FALSE;
    if (open) ::CloseClipboard();
    return has;
  };
  IOrvDocument* document = AttachRectangle();
  SelectAll(document, true);
  Command(*frame_, IDM_GLOBAL_COPY);
  EXPECT_TRUE(offered());
  Command(*frame_, IDM_GLOBAL_PASTE);
  EXPECT_EQ(ObjectCount(document), 2u) << "the copied rectangle pasted";
  // The text tool draws a frame and edits it, with letters typed.
  EXPECT_TRUE(frame_->OnCmdMsg(10337, 0, nullptr, nullptr));
  DragAcrossView(frame_->ViewWindow().GetSafeHwnd());
  ASSERT_EQ(ObjectCount(document), 3u);
  for (const wchar_t letter : {L'a', L'b'}) SendMessageW(frame_->ViewWindow().GetSafeHwnd(), WM_CHAR, letter, 0);
  ASSERT_EQ(frame_->ViewStates()[39] & kUIStateShown, kUIStateShown);
  // The rectangle is still on the clipboard: Paste goes to the text, which takes no objects.
  Command(*frame_, IDM_GLOBAL_PASTE);
  EXPECT_EQ(ObjectCount(document), 3u) << "a paste into the edited text added objects";
  ASSERT_TRUE(::OpenClipboard(nullptr) && ::EmptyClipboard());
  ::CloseClipboard();
  Command(*frame_, IDM_GLOBAL_COPY);
  EXPECT_FALSE(offered()) << "the copy of the edited text put the selected frame on the clipboard";
  document->Release();
}

namespace {

// Whether the letter typed into a text frame drawn with the text tool makes its undo step when
// the frame's command runs, whose dialog is cancelled.
bool TheTypedTextReachesTheDocumentOn(CKluVectorEditor& frame, IOrvDocument* document, UINT command) {
  IOrvUndoManager* undo = nullptr;
  if (document->GetUndoManager(&undo) != S_OK) return false;
  EXPECT_TRUE(frame.OnCmdMsg(10337, 0, nullptr, nullptr));
  DragAcrossView(frame.ViewWindow().GetSafeHwnd());
  SendMessageW(frame.ViewWindow().GetSafeHwnd(), WM_CHAR, L'a', 0);
  const auto lastStep = [undo] {
    const char* name = nullptr;
    return undo->GetUndoName(&name) == S_OK && name != nullptr ? std::string(name) : std::string();
  };
  const std::string framed = lastStep();
  null_host::WhenIdle([] { SendMessageW(GetActiveWindow(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
  Command(frame, command);
  const bool stepped = !framed.empty() && lastStep() != framed;
  undo->Release();
  return stepped;
}

}  // namespace

// Printing and rasterising draw the document itself: the letters typed into a text frame reach
// it as their undo step before the dialog opens.
TEST_F(VectorEditorTest, PrintingTakesTheTextBeingTyped) {
  IOrvDocument* document = AttachRectangle();
  EXPECT_TRUE(TheTypedTextReachesTheDocumentOn(*frame_, document, 10256));
  document->Release();
}
TEST_F(VectorEditorTest, RasterisingTakesTheTextBeingTyped) {
  IOrvDocument* document = AttachRectangle();
  EXPECT_TRUE(TheTypedTextReachesTheDocumentOn(*frame_, document, 10258));
  document->Release();
}
