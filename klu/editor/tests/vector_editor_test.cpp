// SPDX-License-Identifier: GPL-3.0-or-later
// The vector editor's frame on the headless host over real page documents of the engine: the
// state words and values the UI groups start with, the value store's rules, the global dialog
// values, a save that no plug-in takes, Escape and the hot-key question while a text is typed.
#include "klu/editor/tests/message_box_answer.h"
#include "klu/editor/vector_editor_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include "kba/components.h"
#include "kba/font_manager.h"
#include "kba/media_context.h"
#include "kba/object_packers.h"
#include "kba/orv_global.h"
#include "kba/orv_selection.h"
#include "kba/orv_transport.h"
#include "kba/orv_undo.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "kba/styles.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_spin.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/editor/editor_commands.h"
#include "klu/editor/editor_frame.h"
#include "klu/editor/editor_shell.h"
#include "klu/editor/vector_editor_global_section.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "klu/utils/language_loader.h"
#include "platform/com/com.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_log.h"
#include "platform/ui/rebar.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// The shell as the frame sees it: which windows asked to close their tab.
class RecordingShell : public IKluEditorShell {
 public:
  RecordingShell() { SetEditorShell(this); }
  ~RecordingShell() override { SetEditorShell(nullptr); }
  void ActivateTabOfWindow(HWND) override {}
  void CloseTabOfWindow(HWND window) override { closed = window; }
  void ToggleFullScreen() override {}
  HWND closed = nullptr;
};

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
    void* made = nullptr;
    ASSERT_EQ(KgiCreateInstance(CLSID_CKvdModuleInit, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &made), S_OK);
    engine_ = static_cast<IUnknown*>(made);
    ASSERT_EQ(KgiCreateInstance(CLSID_OrvGlobal, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvGlobal, &made), S_OK);
    globals_ = static_cast<IOrvGlobal*>(made);
    ASSERT_TRUE(SUCCEEDED(globals_->LoadToolPlugins("KdaToolPlugin")));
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
    if (globals_ != nullptr) globals_->Release();
    if (engine_ != nullptr) engine_->Release();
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
  IUnknown* engine_ = nullptr;
  IOrvGlobal* globals_ = nullptr;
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
