// SPDX-License-Identifier: GPL-3.0-or-later
// The table tool on a page view in a real window under a window manager (openbox), with xclip
// as the other program of the desktop's clipboard: xclip offers a tab-separated text whose rows
// end in LF, a click through the X server makes a cell current, the paste command fills the
// cells from it, Shift and a click select the filled block, the copy command's text is what
// xclip reads back as UTF-8 text (TAB between cells, CR LF after rows), and a click on a row's
// header cell selects the row. At the end the screen with the table's header band is
// photographed. Exits 0 only when every step passed.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "kba/components.h"
#include "kba/orv_selection.h"
#include "kba/style_create.h"
#include "kba/table_data.h"
#include "kba/text_data.h"
#include "kba/vector/document/document_data.h"
#include "kba/tool_events.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/document/document_objects.h"
#include "kba/vector/objects/table_block.h"
#include "kba/vector/objects/table_object.h"
#include "kba/vector/tools/object_record.h"
#include "kba/vector/tools/table_tool.h"
#include "kba/vector/tests/ui_document.h"
#include "kba/vector/tools/tests/window_steps.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/com/bstr.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/ole.h"
#include "platform/win/global_memory.h"

namespace {

// Runs one scripted session: Run prepares the document, table, window, controls and tool host, and
// Drive adds the table tool to that host and supplies the steps. RunTicks calls Drive::Tick at the
// interval below, and the step runner goes from one step to the next, each building on the cells,
// selection and clipboard left by the one before. Clicks reach the window through xdotool, while
// copy and paste enter as events sent to the tool host. Results are read from the tool's state,
// the table's packed record and the clipboard. Run copies the failures while Drive still exists,
// then takes everything down before the view closes.
constexpr UINT kTickMs = 100;
constexpr int kLeft = 60, kTop = 60, kWidth = 640, kHeight = 480;
// The frame below divides evenly by these counts: 360 / 3 gives columns 120 pixels wide and 240 /
// 4 gives rows 60 pixels high. Empty() and the text expected after the paste spell out this 4 by 3
// shape, so they change together with it.
constexpr uint32_t kRows = 4, kColumns = 3;
// The table's frame in pixels of the view (whole pixels from the document's origin).
constexpr RECT kFrame{120, 100, 480, 340};
// Three rows of three cells, which exactly fill rows 1 to 3 when pasted at row 1, column 0.
constexpr const char* kPasted = "Fruit\tCount\tPrice\nApples\t3\t0.40\nPears\t12\t0.55\n";
constexpr const char* kCopied = "Fruit\tCount\tPrice\r\nApples\t3\t0.40\r\nPears\t12\t0.55\r\n";
// View-panel items: copy and paste.
constexpr uint32_t kCopyItem = 39, kPasteItem = 41;
// The tool-panel item of the font size.
constexpr uint32_t kFontSizeItem = 53;

// One instance serves both the pointer and the step runner of Drive.
XdotoolRun g_xdotool;

// A table of empty cells in a frame, placed on the first page and selected.
IOrvObject* PlaceTable(IOrvDocument* document, uint32_t pen) {
  const uint32_t size = tableSizeOfTableData(kRows, kColumns);
  // The 40 bytes on top of the table data hold the width and height (4 bytes each, at 36 and 40)
  // and the four corners (32 bytes, at 44).
  ObjectRecord record(kTableRecordType, 40 + size, 0);
  const int u = kWholePixelUnits;
  // The corners run clockwise from the top left, converted from view pixels to document units.
  const POINT frame[4] = {{kFrame.left * u, kFrame.top * u}, {kFrame.right * u, kFrame.top * u},
                          {kFrame.right * u, kFrame.bottom * u}, {kFrame.left * u, kFrame.bottom * u}};
  record.Put(36, (kFrame.right - kFrame.left) * u);
  record.Put(40, (kFrame.bottom - kFrame.top) * u);
  record.PutBytes(44, frame, sizeof frame);
  auto* table = reinterpret_cast<tagTABLEDATA_RT*>(record.At(kTableBlockAt));
  tableAlloc_Init(table, kRows, kColumns);
  // The row entries come first and the column entries after them: indices 0 to 3 get 0, indices 4
  // to 6 get 1.
  for (uint32_t i = 0; i < kRows + kColumns; ++i) TableEntries(table)[i] = {i < kRows ? 0u : 1u, pen, 1.0f};
  // Without a text style a cell reads as empty in Texts(), which is the state the paste step
  // starts from.
  for (uint32_t i = 0; i < kRows * kColumns; ++i) TableCells(table)[i] = {0x10, kNoStyle, kNoStyle, pen, pen};
  void* made = nullptr;
  if (KgiCreateInstance(CLSID_TableObj, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made) != S_OK) return nullptr;
  auto* object = static_cast<IOrvObject*>(made);
  object->SetDocument(document);
  tagOBJECTDATA placed{};
  if (object->ApplyRecord(record.Header()) != S_OK || document->InsertObject(object, 1, 0, &placed) != S_OK) {
    object->Release();
    return nullptr;
  }
  IOrvSelection* selection = nullptr;
  document->GetSelection(&selection);
  // The selection is made from the placement data that InsertObject filled in, so it can only
  // follow a successful insert.
  selection->Select(&placed);
  selection->Release();
  return object;
}

class Drive {
 public:
  Drive(IOrvDocument* document, HWND window, IOrvView* view, IOrvToolHost* host, IOrvObject* table,
        IOrvUIManager* view_commands, uint32_t view_group, const std::filesystem::path& folder)
      : document_(document), view_(view), host_(host), table_(table), view_commands_(view_commands),
        view_group_(view_group), folder_(folder), pointer_(window, g_xdotool),
        runner_("table_tool_window", "Table tool", view, g_xdotool) {
    tool_ = new CTableShapeTool;
    tool_->AddRef();
    // Of the two references taken here, one is dropped after AddTool; the other keeps tool_ usable
    // for the steps until the destructor releases it.
    tool_->AddRef();
    host_->AddTool(tool_, nullptr, nullptr, nullptr, 0, nullptr);
    tool_->Release();
  }
  ~Drive() {
    // The host lets go of the tool before the last reference held here is given up, so the host
    // itself must outlive this object.
    host_->RemoveTool(tool_);
    tool_->Release();
  }
  // The steps capture this, so a copy would run steps that act on the first object.
  Drive(const Drive&) = delete;
  Drive& operator=(const Drive&) = delete;

  void Begin() { runner_.SetSteps(Script()); }
  bool Tick() { return runner_.Tick(); }
  std::vector<std::string>& failures() { return runner_.failures(); }

 private:
  // A step has a name, an action, a condition that tells when the action has taken effect and, for
  // some, a check that returns an empty string on a match or else the text to report.
  std::vector<Step> Script() {
    // The temporary stream closes at the end of this statement, so the file is complete before
    // xclip opens it. Binary mode keeps the LF row ends as they are.
    std::ofstream(folder_ / "fruit.tsv", std::ios::binary) << kPasted;
    return {
        {"xclip offers the tab-separated text",
         [this] {
           // With -quiet xclip stays in the foreground, so this child is the process that owns the
           // clipboard, and its exit later shows that the ownership has passed on.
           xclip_in_.emplace(std::vector<std::string>{"xclip", "-quiet", "-selection", "clipboard", "-i",
                                                      (folder_ / "fruit.tsv").string()});
         },
         [] { return !ClipboardText().empty(); },
         [] {
           const std::string text = ClipboardText();
           return text == kPasted ? std::string() : "the clipboard holds \"" + text + "\"";
         }},
        {"a click makes the second row's first cell current", [this] { pointer_.Click(CellMiddle(1, 0)); },
         [this] { return tool_->CurrentRow() == 1 && tool_->CurrentColumn() == 0; }},
        {"paste fills the cells from the current one", [this] { ViewCommand(kPasteItem); },
         [this] { return Texts() != Empty(); },
         [this] {
           // The paste begins at row 1, so row 0 stays empty and appears as the leading "||".
           const std::string expected = "||/Fruit|Count|Price/Apples|3|0.40/Pears|12|0.55";
           return Texts() == expected ? std::string() : "the cells hold " + Texts() + ", not " + expected;
         }},
        {"Shift and a click select the filled block",
         [this] {
           const POINT at = pointer_.Screen(CellMiddle(3, 2));
           // Key down, click and key up go out as one xdotool sequence, with short pauses, so that
           // Shift is held during the click. The block then runs from the current cell (1, 0) to
           // (3, 2).
           pointer_.At(CellMiddle(3, 2), {"keydown", "shift", "sleep", "0.1", "mousemove", std::to_string(at.x),
                                          std::to_string(at.y), "click", "1", "sleep", "0.1", "keyup", "shift"});
         },
         [this] { return tool_->ExtensionRow() == 3 && tool_->ExtensionColumn() == 2; }},
        // xclip lets go of the clipboard, and ends, once this program has taken it.
        {"copy takes the desktop's clipboard", [this] { ViewCommand(kCopyItem); },
         [this] { return xclip_in_->ExitCode() != -1; }},
        {"xclip reads the copied block as UTF-8 text",
         [this] {
           xclip_out_.emplace(std::vector<std::string>{"xclip", "-o", "-selection", "clipboard", "-t",
                                                       "UTF8_STRING"},
                              window_program::ChildOptions{{}, {}, true});
         },
         [this] { return xclip_out_ && xclip_out_->ExitCode() != -1; },
         [this] {
           // The expected text differs from the pasted one only in its row ends: CR LF, also after
           // the last row.
           const std::string read = xclip_out_->Output();
           return read == kCopied ? std::string() : "xclip read \"" + read + "\"";
         }},
        {"a click on the third row's header selects that row",
         [this] { pointer_.Click(POINT{kFrame.left - 19, CellMiddle(2, 0).y}); },
         [this] { return tool_->RowMark(2).Selected() && !tool_->RowMark(1).Selected(); }},
    };
  }

  POINT CellMiddle(uint32_t r, uint32_t c) const {
    // For row 3, column 2 this gives x = 120 + 2 * 120 + 60 = 420 and y = 100 + 3 * 60 + 30 = 310.
    const int w = (kFrame.right - kFrame.left) / kColumns, h = (kFrame.bottom - kFrame.top) / kRows;
    return POINT{kFrame.left + w * static_cast<int>(c) + w / 2, kFrame.top + h * static_cast<int>(r) + h / 2};
  }
  // Sends the event for a view-panel item straight to the tool host; the group must be the one Run
  // registered with the view's command manager.
  void ViewCommand(uint32_t item) {
    tagORVTOOLPROPERTY record{40, 2, nullptr, view_, view_commands_, static_cast<int32_t>(view_group_),
                              static_cast<int32_t>(item)};
    KvdToolSendEvent(host_, nullptr, kToolPropertyChanged, &record);
  }
  // The desktop's text as this program's clipboard offers it (wide text).
  static std::string ClipboardText() {
    IDataObject* data = nullptr;
    if (OleGetClipboard(&data) != S_OK || !data) return {};
    FORMATETC format{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    std::string text;
    if (data->GetData(&format, &medium) == S_OK) {
      for (const auto* p = static_cast<const wchar_t*>(GlobalLock(medium.hGlobal)); p && *p; ++p) {
        // Narrowing each character is enough here because the texts compared are plain ASCII.
        text.push_back(static_cast<char>(*p));
      }
      GlobalUnlock(medium.hGlobal);
      ReleaseStgMedium(&medium);
    }
    data->Release();
    return text;
  }
  // Two bars for the three cells of a row, three slashes between the four rows.
  static std::string Empty() { return "||/||/||/||"; }
  // The cells' texts row by row, '|' between cells and '/' between rows.
  std::string Texts() {
    uint32_t size = 0;
    std::vector<uint8_t> record;
    // The first call asks only for the size, the second packs the record into a buffer of that
    // size.
    if (table_->GetRecordSize(kRecordTable, &size, 0) == S_OK) record.resize(size);
    if (record.empty() ||
        table_->PackRecord(kRecordTable, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 0) != S_OK) {
      // This differs from Empty(), so the paste step stops waiting and its check reports this
      // text.
      return "(no record)";
    }
    const auto* block = reinterpret_cast<const tagTABLEDATA_RT*>(record.data() + kTableBlockAt);
    std::string all;
    for (uint32_t r = 0; r < block->rows; ++r) {
      if (r) all += "/";
      for (uint32_t c = 0; c < block->cols; ++c) {
        if (c) all += "|";
        const uint32_t text = TableCell(block, r, c).text;
        BSTR plain = text == kNoStyle ? nullptr : textExtractPlainTextFromHSTYLE(document_, text, 1);
        for (const wchar_t* p = plain; p && *p; ++p) all.push_back(static_cast<char>(*p));
        // The extracted string belongs to this function; SysFreeString accepts the null of a cell
        // without text.
        SysFreeString(plain);
      }
    }
    return all;
  }

  IOrvDocument* document_;
  IOrvView* view_;
  IOrvToolHost* host_;
  IOrvObject* table_;
  IOrvUIManager* view_commands_;
  uint32_t view_group_;
  std::filesystem::path folder_;
  XdotoolPointer pointer_;
  StepRunner runner_;
  CTableShapeTool* tool_ = nullptr;
  // Filled by the first step; the copy step dereferences it without a test and so relies on that
  // order.
  std::optional<window_program::Child> xclip_in_;
  std::optional<window_program::Child> xclip_out_;
};

int Run(const std::string& screenshot) {
  return RunDesktopSession("table_tool_window", [&screenshot](IOrvDocument* document) {
    std::vector<std::string> failures;
    CKWDoc* data = KvdGetKWDocFromIUnknownNR(document);
    tagORVGRIDDATA* grid = data->GetGridData();
    grid->flags |= kGridSnap;
    grid->step_x = grid->step_y = 1;
    uint32_t pen = kNoStyle;
    styleCreateSimpleSolidPen(&pen, document, 300, RGB(20, 20, 120), kRecordPen);
    IOrvObject* table = PlaceTable(document, pen);
    // Thrown before the window, command groups and tool host are set up, so none of them needs
    // undoing.
    if (!table) throw std::runtime_error("the table was not placed");
    const std::filesystem::path folder = std::filesystem::path(screenshot).parent_path() / "table_tool_window";
    std::error_code ignored;
    // The folder lies beside the screenshot and has to exist before Begin(), which writes the text
    // file into it.
    std::filesystem::create_directories(folder, ignored);
    // Held in an optional so that the view can be closed at a chosen point, after the tools and
    // command groups are gone.
    std::optional<DesktopPageView> shown;
    shown.emplace(document, L"Table tool", RECT{kLeft, kTop, kLeft + kWidth, kTop + kHeight});
    HWND window = shown->window();
    CPaint::XOrvView* view = shown->view();
    // The tools' marks are drawn after each repaint of the view.
    view->SetDrawState(kDrawPage | kDrawToolFeedback);
    // The text settings of the user interface: 12 points.
    IOrvUIManager* document_commands = nullptr;
    document->GetUIManager(&document_commands);
    uint32_t document_group = 0;
    document_commands->RegisterGroup(&GUID_UIDocument, 200, nullptr, 1, &document_group);
    auto* font_size = new kelvo::test::ValueControl<float>(12.0f);
    font_size->AddRef();
    document_commands->SetControl(document_group, kFontSizeItem, font_size);
    IOrvUIManager* view_commands = nullptr;
    view->GetViewUIManager(&view_commands, 1);
    uint32_t view_group = 0;
    view_commands->RegisterGroup(&GUID_UIView, 64, nullptr, 1, &view_group);
    IOrvToolHost* tools = nullptr;
    document->QueryInterface(IID_IOrvToolHost, reinterpret_cast<void**>(&tools));
    tools->Start();
    // This tool lives on the stack, so it must be removed from the host before the function
    // returns.
    CurrentStyles styles(kNoStyle, pen);
    tools->AddTool(&styles, nullptr, nullptr, nullptr, 0, nullptr);
    KvdSetKeyTrackingHost(tools);
    {
      tagORVEVENT_VIEW active{sizeof active, 1, view};
      tools->OnEvent(nullptr, kToolViewActive, &active);
      // The inner block ends the drive, and with it the table tool's registration, while the host,
      // view and table still exist.
      Drive drive(document, window, view, tools, table, view_commands, view_group, folder);
      drive.Begin();
      view->DrawDocument(nullptr);
      RunTicks(window, kTickMs, [&drive] { return drive.Tick(); });
      view->Synchronize();
      PhotographScreen(screenshot, 4, drive.failures());
      failures = drive.failures();
      // A null object empties the clipboard, so the copied data is not kept there past the table
      // and document it came from.
      OleSetClipboard(nullptr);
    }
    // Key tracking is detached before the host's reference is released.
    KvdSetKeyTrackingHost(nullptr);
    tools->RemoveTool(&styles);
    tools->Release();
    view_commands->UnregisterGroup(view_group);
    view_commands->Release();
    // The control is taken out of its group before the group is unregistered and the reference to
    // the control is released.
    document_commands->SetControl(document_group, kFontSizeItem, nullptr);
    document_commands->UnregisterGroup(document_group);
    document_commands->Release();
    font_size->Release();
    table->Release();
    shown.reset();
    return failures;
  });
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "table_tool_window", Run); }
