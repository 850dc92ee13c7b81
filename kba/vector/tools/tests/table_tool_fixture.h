// SPDX-License-Identifier: GPL-3.0-or-later
// The table tool on a table that the table creation tool dragged on a real page document and
// view, started as the control tool starts it, with the view panel registered and the modifier
// keys going through the engine's hooks; the table object's record as the document holds it.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "kba/components.h"
#include "kba/orv_undo.h"
#include "kba/table_data.h"
#include "kba/text_data.h"
#include "kba/vector/objects/table_block.h"
#include "kba/vector/tools/table_create_tool.h"
#include "kba/vector/tools/table_tool.h"
#include "kba/vector/tools/tests/creation_fixture.h"
#include "kba/vector_clipboard.h"
#include "platform/com/bstr.h"
#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"
#include "platform/ui/window_host.h"

namespace kelvo::test {

// Drags out a table with the creation tool, hands it to the table tool and gives the tests helpers
// to drive that tool and read the result. SetUp registers the view panel; Start makes table_ and
// tool_, which most other helpers need. Input then goes through mouse, key and command events,
// while checks read either the tool's own copy (Corner, SelectedCells) or the document's record
// (Stored and the helpers that take it). TearDown gives everything back in an order that keeps the
// host alive until last.
class TableToolTest : public CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    ASSERT_EQ(view_->GetViewUIManager(&view_panel_, 1), S_OK);
    ASSERT_EQ(view_panel_->RegisterGroup(&GUID_UIView, 64, nullptr, 1, &view_group_), S_OK);
    SetForegroundWindow(window_);
    SetFocus(window_);
    ASSERT_EQ(KvdSetKeyTrackingHost(host_), S_OK);
  }
  void TearDown() override {
    // The clipboard lets go of the tests' data objects while the process still runs.
    OleSetClipboard(nullptr);
    // The modifiers go up while the host still tracks keys, even when a failed assertion ended the
    // test between Hold down and Hold up.
    Hold({VK_CONTROL, VK_SHIFT}, false);
    KvdSetKeyTrackingHost(nullptr);
    // Null when the test never called Start or an assertion stopped Start early; TearDown runs in
    // those cases too.
    if (tool_) {
      host_->RemoveTool(tool_);
      tool_->Release();
    }
    if (table_) table_->Release();
    if (view_panel_) {
      view_panel_->UnregisterGroup(view_group_);
      view_panel_->Release();
    }
    CreationTest::TearDown();
  }

  // A table of `rows` x `columns` dragged from `from` to `to` (view pixels), then the tool on it.
  void Start(uint32_t rows, uint32_t columns, POINT from = {100, 80}, POINT to = {260, 200}) {
    // The dialog's answers must be in place before the drag, because the creation tool asks for
    // the row and column counts while handling it.
    dialog_->Answer<int32_t>(21, 1);
    dialog_->Answer<uint32_t>(24, rows);
    dialog_->Answer<uint32_t>(25, columns);
    auto* creator = new CTableCreateTool;
    creator->AddRef();
    Add(creator);
    ASSERT_EQ(Drag({from, to}), S_OK);
    host_->RemoveTool(creator);
    IOrvSelection* selection = nullptr;
    IUnknown* item = nullptr;
    void* object = nullptr;
    GUID tool_class{};
    // The creation tool leaves its new table selected, so the first selected object is the table.
    ASSERT_EQ(document_->GetSelection(&selection), S_OK);
    ASSERT_EQ(selection->GetObject(selection->GetFirst(), &item), S_OK);
    ASSERT_EQ(item->QueryInterface(IID_IOrvObject, &object), S_OK);
    // The reference from QueryInterface stays with table_ until TearDown.
    table_ = static_cast<IOrvObject*>(object);
    ASSERT_EQ(table_->GetToolClassID(&tool_class), S_OK);
    item->Release();
    selection->Release();
    void* made = nullptr;
    ASSERT_EQ(KgiCreateInstance(tool_class, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvTool, &made), S_OK);
    // The class comes from the table object itself, so the cast gives null, and the next check
    // fails, if the object names some other tool.
    tool_ = dynamic_cast<CTableShapeTool*>(static_cast<IOrvTool*>(made));
    ASSERT_NE(tool_, nullptr);
    tool_->AddRef();
    Add(tool_);
    Settle();
  }
  // Brings the view up to date, then handles the messages still waiting, so that work posted by an
  // event is done before a test looks at the result.
  void Settle() {
    view_->Synchronize();
    kp::ui::null_host::PumpMessages();
  }
  // Injects the keys in the given order and empties the message queue, so a following click
  // already sees the new modifier state.
  static void Hold(const std::vector<uint32_t>& keys, bool down) {
    for (uint32_t key : keys) kp::ui::InjectKey(key, down);
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }

  // The table's frame in view pixels, and the middle of a cell or of a header cell.
  POINT Pixel(POINT document_point) {
    IOrvMapper* mapper = nullptr;
    POINT pixel{};
    if (view_->GetDefaultMapper(&mapper) == S_OK) {
      mapper->TransformPoints(&document_point, &pixel, 1, nullptr, nullptr, 0);
      mapper->Release();
    }
    return pixel;
  }
  // Corners run round the table: 0 is where the first row and column start, 1 ends the first row's
  // edge, 2 lies opposite 0, and 3 ends the first column's edge.
  POINT Corner(int i) { return Pixel(tool_->Frame()[i]); }
  // Holds only for an upright table with equal rows and equal columns, since it divides the span
  // between corners 0 and 2 evenly. With 3 x 4 cells on 160 x 120 pixels, cell (1, 2) gives 40 *
  // 2.5 = 100 right and 40 * 1.5 = 60 down from corner 0.
  POINT CellMiddle(uint32_t r, uint32_t c) {
    const POINT p0 = Corner(0), p2 = Corner(2);
    const double w = double(p2.x - p0.x) / tool_->Block()->cols, h = double(p2.y - p0.y) / tool_->Block()->rows;
    return POINT{p0.x + static_cast<LONG>(w * (c + 0.5)), p0.y + static_cast<LONG>(h * (r + 0.5))};
  }
  void Click(POINT at) {
    Mouse(kToolLeftDown, at);
    Mouse(kToolLeftUp, at);
  }
  HRESULT Press(uint32_t key) { return Key(kToolKey, key); }
  void Type(const std::wstring& text) {
    for (wchar_t c : text) Key(kToolChar, static_cast<uint32_t>(c));
  }
  // Asks the tool directly and sends no mouse event.
  CTableShapeTool::HitResult Hit(POINT at) {
    IOrvMapper* mapper = nullptr;
    CTableShapeTool::HitResult hit;
    EXPECT_EQ(view_->GetDefaultMapper(&mapper), S_OK);
    EXPECT_EQ(tool_->HitTestTable(mapper, at, &hit), S_OK);
    mapper->Release();
    return hit;
  }
  HRESULT ToolCommand(uint32_t item) {
    tagORVTOOLPROPERTY record{40, 2, nullptr, nullptr, manager_, static_cast<int32_t>(group_),
                              static_cast<int32_t>(item)};
    return KvdToolSendEvent(host_, nullptr, kToolPropertyChanged, &record);
  }
  // Unlike ToolCommand, the record names the view and the view panel's group; copy (39), cut (40)
  // and paste (41) go this way.
  HRESULT ViewCommand(uint32_t item) {
    tagORVTOOLPROPERTY record{40, 2, nullptr, view_, view_panel_, static_cast<int32_t>(view_group_),
                              static_cast<int32_t>(item)};
    return KvdToolSendEvent(host_, nullptr, kToolPropertyChanged, &record);
  }
  // A state the panel does not fill in stays 0 and so reads as disabled.
  uint32_t ViewState(uint32_t item) {
    uint32_t state = 0;
    view_panel_->GetState(view_group_, item, &state);
    return state;
  }
  // Changes only the panel's state bit and sends no event; tests set it before the command that
  // depends on it and clear it afterwards.
  void Tick(uint32_t item, bool on) {
    if (on) {
      manager_->SetStateBits(group_, item, 1, 0);
    } else {
      manager_->ClearStateBits(group_, item, 1, 0);
    }
  }

  // Plain text on the clipboard, as another program puts it there.
  static void SetClipboardText(const std::wstring& text) {
    IDataObject* data = nullptr;
    ASSERT_EQ(KvdCreateDataObject(&data), S_OK);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                          nullptr, nullptr);
    // One byte more for the ending zero, which the explicit length leaves out of the count: "x",
    // TAB, "y" takes 3 bytes in a block of 4. Empty text counts 0 bytes and becomes a lone zero.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(bytes) + 1);
    auto* narrow = static_cast<char*>(GlobalLock(block));
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), narrow, bytes, nullptr, nullptr);
    narrow[bytes] = 0;
    GlobalUnlock(block);
    FORMATETC format{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    // TRUE hands the memory block to the data object, so it is not freed here.
    EXPECT_EQ(data->SetData(&format, &medium, TRUE), S_OK);
    EXPECT_EQ(OleSetClipboard(data), S_OK);
    data->Release();
  }
  // The clipboard's plain text as bytes.
  static std::string ClipboardBytes() {
    IDataObject* data = nullptr;
    if (OleGetClipboard(&data) != S_OK || !data) return "(none)";
    FORMATETC format{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    // Differs from "(none)", so a failed comparison shows whether the clipboard had no data object
    // or one without plain text.
    std::string bytes = "(no text)";
    if (data->GetData(&format, &medium) == S_OK) {
      bytes = static_cast<const char*>(GlobalLock(medium.hGlobal));
      GlobalUnlock(medium.hGlobal);
      ReleaseStgMedium(&medium);
    }
    data->Release();
    return bytes;
  }

  // The table object's record as the document holds it.
  std::vector<uint8_t> Stored() {
    uint32_t size = 0;
    // A failure gives an empty record, which BlockBytes accepts but BlockOf, FrameOf and Texts do
    // not.
    if (!table_ || table_->GetRecordSize(kRecordTable, &size, 0) != S_OK) return {};
    std::vector<uint8_t> record(size);
    if (table_->PackRecord(kRecordTable, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 0) != S_OK) {
      return {};
    }
    return record;
  }
  // Points into the record, so the vector must outlive the pointer; BlockOf(Stored()) is good only
  // within its own expression.
  static const tagTABLEDATA_RT* BlockOf(const std::vector<uint8_t>& record) {
    return reinterpret_cast<const tagTABLEDATA_RT*>(record.data() + kTableBlockAt);
  }
  static std::vector<uint8_t> BlockBytes(const std::vector<uint8_t>& record) {
    if (record.size() < kTableBlockAt + sizeof(tagTABLEDATA_RT)) return {};
    const tagTABLEDATA_RT* block = BlockOf(record);
    const auto* bytes = reinterpret_cast<const uint8_t*>(block);
    std::vector<uint8_t> copy(bytes, bytes + block->size);
    // The address fields belong to where the block lies.
    std::memset(copy.data() + 4, 0, 8);
    // Each record lies at its own address, so equal tables would compare unequal with these bytes
    // left in.
    std::memset(copy.data() + 20, 0, 16);
    return copy;
  }
  static std::vector<POINT> FrameOf(const std::vector<uint8_t>& record) {
    std::vector<POINT> frame(4);
    // Four points of 8 bytes each, bytes 44 to 75 of the record.
    std::memcpy(frame.data(), record.data() + 44, 32);
    return frame;
  }
  // Keeps a cell without a text style, "(none)", apart from one whose style holds empty text.
  std::wstring TextOf(uint32_t style) {
    if (style == kNoStyle) return L"(none)";
    BSTR plain = textExtractPlainTextFromHSTYLE(document_, style, 1);
    std::wstring text = plain ? plain : L"";
    SysFreeString(plain);
    return text;
  }
  // Every cell's text, row by row, cells joined by '|' and rows by '/'.
  std::wstring Texts(const std::vector<uint8_t>& record) {
    const tagTABLEDATA_RT* block = BlockOf(record);
    std::wstring all;
    for (uint32_t r = 0; r < block->rows; ++r) {
      if (r) all += L"/";
      for (uint32_t c = 0; c < block->cols; ++c) {
        if (c) all += L"|";
        all += TextOf(TableCell(block, r, c).text);
      }
    }
    return all;
  }
  // Takes back one step and settles, so the tool has caught up with the document before the next
  // check.
  HRESULT Undo() {
    IOrvUndoManager* undo = nullptr;
    if (FAILED(document_->GetUndoManager(&undo)) || !undo) return E_FAIL;
    const HRESULT done = undo->Undo();
    undo->Release();
    Settle();
    return done;
  }
  // The selected cells as "r,c" texts.
  std::vector<std::string> SelectedCells() {
    std::vector<std::string> cells;
    for (uint32_t r = 0; r < tool_->Block()->rows; ++r) {
      for (uint32_t c = 0; c < tool_->Block()->cols; ++c) {
        // Selected() covers marked cells as well as those kept by a Ctrl click.
        if (tool_->CellMark(r, c).Selected()) cells.push_back(std::to_string(r) + "," + std::to_string(c));
      }
    }
    return cells;
  }

  CTableShapeTool* tool_ = nullptr;
  IOrvObject* table_ = nullptr;  // counted
  IOrvUIManager* view_panel_ = nullptr;
  uint32_t view_group_ = 0;
};

}  // namespace kelvo::test
