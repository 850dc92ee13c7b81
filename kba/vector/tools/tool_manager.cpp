// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/tool_manager.h"

#include <array>
#include <cstring>
#include <utility>

#include "kba/code_pages.h"
#include "kba/orv_selection.h"
#include "kba/tool_plugins.h"
#include "kba/vector/tools/auto_scroll_tool.h"
#include "kba/vector/tools/command_group.h"
#include "kba/vector/tools/control_tool.h"
#include "kba/vector/tools/curve_create_tool.h"
#include "kba/vector/tools/freehand_create_tool.h"
#include "kba/vector/tools/guide_line_tool.h"
#include "kba/vector/tools/import_create_tool.h"
#include "kba/vector/tools/pan_tool.h"
#include "kba/vector/tools/scan_create_tool.h"
#include "kba/vector/tools/suck_tool.h"
#include "kba/vector/tools/table_create_tool.h"
#include "kba/vector/tools/text_create_tool.h"

namespace {

// Keeps the tool panel, the view panel and the running tools in step with the user's commands and
// the selection. OnAttach or, when the panel is registered later, OnShowMarks leads to
// StartWithPanel, which adds the resident tools and binds the status control; until then
// tool_panel_ is -1 and the panel code stays idle. OnUICommand sends commands to ToolPanelCommand
// or ViewPanelCommand by manager and group. The chosen mode lives in the panel's item
// kCurrentMode, which the commands write and UpdateUI reads when it turns the selection's answers
// into enabled items.
constexpr uint32_t kCancelTools = 302;
constexpr uint32_t kToolsCancelled = 306;
constexpr uint32_t kMoveTargetChanged = 402;
constexpr uint32_t kLayersChanged = 403;
constexpr uint32_t kKeyboardLayoutChanged = 415;
// The global setting that lets the keyboard layout choose the text's character set.
constexpr uint32_t kCharsetFollowsKeyboard = 48;
constexpr uint32_t kCharsetItem = 52;

// The items of the tool panel that this manager serves.
enum : uint32_t {
  kCurrentMode = 0,
  kShapeIndex = 2,
  kControlMode = 3,
  kCurveKind = 4,
  kShapeKind = 5,
  kTextFrameFrom = 18,
  // Two float values that command 92 exchanges and command 93 sets to 0. A command on either one
  // enables items 28, 92 and 93 if the values differ and disables them if they are equal.
  kFlipValueA = 26,
  kFlipValueB = 27,
  // The items from kStatusFirst to kStatusLast are bound to the status control in StartWithPanel
  // and unbound in the destructor. Invoke and StateChanged address them by their offset from the
  // first.
  kStatusFirst = 109,
  kStatusLast = 113,
  kTextOnPath = 137,
};
// The view panel's item of the command that moves the selection to the current layer.
constexpr uint32_t kMoveToLayer = 20;

// The state words of an unchecked and of a checked enabled item.
constexpr uint32_t kUnchecked = 12;
// Differs from kUnchecked in bit 0, the bit that Panel::Checked tests.
constexpr uint32_t kChecked = 13;

// One capability of the selection and the panel items it enables. Items of the tool panel are
// offset by kToolItem.
constexpr uint32_t kToolItem = 1000;
// `code` and `argument` go to the selection's QueryCommandStatus. Unused item slots must come
// last, because UpdateUI stops at the first kNone.
struct Capability {
  uint32_t code;
  intptr_t argument;
  std::array<uint32_t, 4> items;
};
constexpr uint32_t kNone = 0xFFFFFFFFu;
// The order of the rows matters, since the row constants below are indexes into this table: row 20
// is the one with code 32 and argument 1, which enables tool item 128. A row put in before them
// means changing those constants.
constexpr std::array<Capability, 27> kCapabilities{{
    {2, 0, {15, kNone, kNone, kNone}},
    {3, 0, {21, kNone, kNone, kNone}},
    {6, 0, {16, kNone, kNone, kNone}},
    {12, 0, {17, kNone, kNone, kNone}},
    {17, 0, {20, kNone, kNone, kNone}},
    {18, 0, {22, kNone, kNone, kNone}},
    {19, 0, {8, kNone, kNone, kNone}},
    {20, 0, {9, kNone, kNone, kNone}},
    {21, 0, {11, kNone, kNone, kNone}},
    {22, 0, {10, kNone, kNone, kNone}},
    {23, 0, {12, kNone, kNone, kNone}},
    {24, 0, {13, kNone, kNone, kNone}},
    {36, 0, {6, kNone, kNone, kNone}},
    {37, 0, {3, 4, 5, 7}},
    {33, 0, {18, kNone, kNone, kNone}},
    {35, 0, {19, kNone, kNone, kNone}},
    {25, 0, {29, kNone, kNone, kNone}},
    {26, 0, {30, kNone, kNone, kNone}},
    {30, 54, {kToolItem + 126, kNone, kNone, kNone}},
    {32, 0, {kToolItem + 124, kNone, kNone, kNone}},
    {32, 1, {kToolItem + 128, kNone, kNone, kNone}},
    {32, 2, {kToolItem + 125, kNone, kNone, kNone}},
    {14, 0, {14, kNone, kNone, kNone}},
    {27, 0, {33, kNone, kNone, kNone}},
    {28, 0, {34, kNone, kNone, kNone}},
    {38, 0, {38, kNone, kNone, kNone}},
    {29, 0, {35, kNone, kNone, kNone}},
}};
// The rows whose answer is combined with another item's state.
constexpr size_t kCutRow = 2;           // view 16: only outside tool mode 3
constexpr size_t kTableRowsRow = 18;    // tool 126: follows tool 127 when not possible
constexpr size_t kTableColumnsRow = 20; // tool 128: only while tool 127 is enabled
constexpr uint32_t kTableItem = 127;
constexpr int32_t kPossible = 1;

// The items that a tool-panel command checks as one of a radio group.
struct RadioGroup {
  uint32_t first, last;
};
// Both ends of a range belong to the group, and the ranges do not overlap. Command 30 checks item
// 30 and unchecks 29 and 31.
constexpr std::array<RadioGroup, 8> kRadioGroups{{
    {16, 17}, {29, 31}, {35, 36}, {47, 49}, {65, 68}, {69, 70}, {82, 84}, {95, 96}}};

// None of these codes may lie in a radio group: ToolPanelCommand sets the group's checks first and
// would then toggle the chosen item off again. Items 33 and 71 are left out because their cases
// flip the check themselves and enable another item with it.
bool IsToggle(uint32_t command) {
  switch (command) {
    case 32: case 34: case 39: case 54: case 55: case 56: case 57: case 72: case 73: case 75: case 108: case 137:
      return true;
    default: return command >= 85 && command <= 91;
  }
}

const RadioGroup* RadioGroupOf(uint32_t command) {
  for (const RadioGroup& group : kRadioGroups) {
    if (command >= group.first && command <= group.last) return &group;
  }
  return nullptr;
}

// The item states of one control group, by the manager's rules for checks and enables.
class Panel {
 public:
  // Borrows the manager without counting it, so a Panel must not outlive the caller's reference.
  // The index loses its sign here, so callers rule out -1 first.
  Panel(IOrvUIManager* manager, int32_t index) : manager_(manager), index_(static_cast<uint32_t>(index)) {}
  // Writes the whole state word, not only the check bit, so checking or unchecking an item also
  // leaves it enabled.
  void Check(uint32_t item, bool checked) const { manager_->SetState(index_, item, checked ? kChecked : kUnchecked, 1); }
  // An item whose state cannot be read counts as unchecked.
  bool Checked(uint32_t item) const {
    uint32_t state = 0;
    return SUCCEEDED(manager_->GetState(index_, item, &state)) && (state & 1);
  }
  void Toggle(uint32_t item) const { Check(item, !Checked(item)); }
  // Changes only the enabled bit, so the item keeps its check.
  void Enable(uint32_t item, bool enabled) const {
    if (enabled) {
      manager_->SetStateBits(index_, item, kUIStateEnabled, 1);
    } else {
      manager_->ClearStateBits(index_, item, kUIStateEnabled, 1);
    }
  }
  bool Enabled(uint32_t item) const {
    uint32_t state = 0;
    return SUCCEEDED(manager_->GetState(index_, item, &state)) && (state & kUIStateEnabled);
  }
  template <typename T>
  void Set(uint32_t item, T value) const {
    KvdSetControlValue(manager_, index_, item, value, 1);
  }
  // The value starts at zero and the call's result is not looked at, so a read that writes nothing
  // gives 0.
  template <typename T>
  T Get(uint32_t item) const {
    T value{};
    KvdGetControlValue(manager_, index_, item, &value);
    return value;
  }
  void Fire(uint32_t item) const { manager_->FireCommand(index_, item); }

 private:
  IOrvUIManager* manager_;
  uint32_t index_;
};

}  // namespace

// ---- the status control ----

HRESULT CToolManager::CSelStatusInfoCtrl::QueryInterface(REFIID iid, void** out) {
  // Answers IUnknown alone; for another interface `out` is set to null before the error is
  // returned.
  if (!out) return E_POINTER;
  *out = IsEqualIID(iid, IID_IUnknown) ? static_cast<IUnknown*>(this) : nullptr;
  if (!*out) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

// `value` is the address of a POINT, or 0 for no pair. The point is copied, so the sender's record
// need not outlast the call. S_OK means that the stored state changed and S_FALSE that it did not:
// the pair (10,20) sent twice gives S_OK, then S_FALSE.
HRESULT CToolManager::CSelStatusInfoCtrl::StorePair(bool* valid, POINT* pair, intptr_t value) {
  if (!value) {
    if (!*valid) return S_FALSE;
    *valid = false;
    return S_OK;
  }
  POINT given{};
  std::memcpy(&given, reinterpret_cast<const void*>(value), sizeof given);
  if (*valid && given.x == pair->x && given.y == pair->y) return S_FALSE;
  *valid = true;
  *pair = given;
  return S_OK;
}

// Only stores what is to be shown; the text is written by StateChanged. Angle, length and
// selection share one display, and mode_ remembers which of them came last.
HRESULT CToolManager::CSelStatusInfoCtrl::Invoke(uint32_t, uint32_t item, intptr_t value) {
  switch (item) {
    case kStatusFirst: return StorePair(&position_valid_, &position_, value);
    case kStatusFirst + 1: return StorePair(&size_valid_, &size_, value);
    case kStatusFirst + 2: {
      // The angle travels as the bit pattern of a float, so the bits are copied and not converted:
      // 0x42340000 stands for 45.0.
      const auto bits = static_cast<uint32_t>(value);
      std::memcpy(&angle_, &bits, sizeof angle_);
      mode_ = Mode::kAngle;
      return S_OK;
    }
    case kStatusFirst + 3:
      length_ = static_cast<int32_t>(value);
      mode_ = Mode::kLength;
      return S_OK;
    case kStatusLast: mode_ = Mode::kSelection; return S_OK;
    default: return E_NOTIMPL;
  }
}

HRESULT CToolManager::CSelStatusInfoCtrl::StateChanged(uint32_t, uint32_t item, uint32_t) {
  switch (item) {
    case kStatusFirst:
      if (position_valid_) {
        texts_.ShowPosition(position_.x, position_.y);
      } else {
        texts_.ShowNoPosition();
      }
      return S_OK;
    case kStatusFirst + 1:
      if (size_valid_) {
        texts_.ShowSize(size_.x, size_.y);
      } else {
        texts_.ShowNoSize();
      }
      return S_OK;
    case kStatusFirst + 2:
      // Shown only while the angle is still the latest of the three, so a state change for it
      // cannot overwrite a length or the selection text. The two items below follow the same rule.
      if (mode_ == Mode::kAngle) texts_.ShowAngle(angle_);
      return S_OK;
    case kStatusFirst + 3:
      if (mode_ == Mode::kLength) texts_.ShowValue(length_);
      return S_OK;
    case kStatusLast:
      if (mode_ == Mode::kSelection) texts_.ShowSelection();
      return S_OK;
    default: return E_NOTIMPL;
  }
}

// ---- the manager ----

CToolManager::~CToolManager() {
  // The panel was given the address of status_, a member of this object, so it has to let go of it
  // before the object is gone. The manager is released only after that.
  if (ui_manager_ && tool_panel_ >= 0) {
    for (uint32_t item = kStatusFirst; item <= kStatusLast; ++item) {
      ui_manager_->SetControl(static_cast<uint32_t>(tool_panel_), item, nullptr);
    }
  }
  if (ui_manager_) ui_manager_->Release();
}

HRESULT CToolManager::OnAttach(HWND) {
  HRESULT result = document_->GetUIManager(&ui_manager_);
  if (FAILED(result)) return result;
  // A call that succeeds without giving a manager is still a failure, since the rest of the start
  // needs one.
  if (!ui_manager_) return E_FAIL;
  // A document's host is attached when the document is made, before its window registers the
  // tool panel: the rest of the start-up then waits for the host's start.
  int32_t panel = -1;
  if (ui_manager_->FindGroup(&GUID_UIDocument, &panel) != S_OK || panel < 0) return S_OK;
  return StartWithPanel();
}

void CToolManager::OnShowMarks() {
  // The second chance for a start that OnAttach put off. Once tool_panel_ is set, further calls do
  // nothing.
  if (tool_panel_ < 0 && ui_manager_) StartWithPanel();
}

HRESULT CToolManager::StartWithPanel() {
  HRESULT result = ui_manager_->FindGroup(&GUID_UIDocument, &tool_panel_);
  if (FAILED(result) || tool_panel_ < 0) {
    // FindGroup writes straight into tool_panel_. It is put back to -1 on failure because the
    // other methods take a value of 0 or more to mean that the panel was found.
    tool_panel_ = -1;
    return FAILED(result) ? result : E_FAIL;
  }
  tagORVTOOLPOSITION* self = nullptr;
  result = host_->FindTool(this, &self);
  if (FAILED(result)) return result;
  result = AddResidentTools();
  if (FAILED(result)) return result;
  // Bound after the resident tools are in, so a failure to add them leaves the items without a
  // control.
  for (uint32_t item = kStatusFirst; item <= kStatusLast; ++item) {
    ui_manager_->SetControl(static_cast<uint32_t>(tool_panel_), item, &status_);
  }
  return S_OK;
}

// The pan and auto-scroll tools go first (auto-scroll before pan), the control and guide-line
// tools last.
HRESULT CToolManager::AddResidentTools() {
  // Each of the first two tools goes in at the front, so the one added later ends up ahead: pan
  // has to be added before auto-scroll. The first failure skips the remaining tools and is
  // returned.
  HRESULT result = KvdAddNewTool(host_, new (std::nothrow) CPanTool, nullptr, nullptr, nullptr, 1);
  if (SUCCEEDED(result)) result = KvdAddNewTool(host_, new (std::nothrow) CAutoScrollTool, nullptr, nullptr, nullptr, 1);
  if (SUCCEEDED(result)) result = KvdAddNewTool(host_, new (std::nothrow) CControlTool, nullptr, nullptr, nullptr, 0);
  if (SUCCEEDED(result)) result = KvdAddNewTool(host_, new (std::nothrow) CGLTool, nullptr, nullptr, nullptr, 0);
  return result;
}

HRESULT CToolManager::StartPanelTool(IOrvTool* tool, const GUID* context) {
  return KvdAddNewTool(host_, tool, context, nullptr, KvdPanelToolPosition(host_), 1);
}

// Sends the request to cancel first and the notice that it is done second. Command 2 sends only
// the request.
void CToolManager::CancelTools() {
  KvdToolSendEvent(host_, this, kCancelTools, nullptr);
  KvdToolSendEvent(host_, nullptr, kToolsCancelled, nullptr);
}

void CToolManager::OnViewActivate(IOrvView*) {
  // States are set first and the view panel is refreshed last. UpdateMoveToLayer is called as well
  // because UpdateUI returns early while there is no tool panel, and the layer command belongs to
  // the view panel.
  UpdateUI();
  UpdateMoveToLayer();
  int32_t index = -1;
  // A manager can come back with index -1, so the index guards only the refresh; the reference is
  // released either way.
  if (IOrvUIManager* view_manager = ViewManager(&index)) {
    if (index >= 0) view_manager->Refresh(static_cast<uint32_t>(index));
    view_manager->Release();
  }
}

void CToolManager::OnDocumentActivate() {
  if (ui_manager_ && tool_panel_ >= 0) ui_manager_->Refresh(static_cast<uint32_t>(tool_panel_));
}

void CToolManager::OnRangeEvent(IOrvTool*, uint32_t code, void*) {
  if (code == kMoveTargetChanged || code == kLayersChanged) {
    UpdateMoveToLayer();
    return;
  }
  if (code != kKeyboardLayoutChanged || !ui_manager_ || tool_panel_ < 0) return;
  // The keyboard layout changes the character set only while the global setting is on.
  if (!KvdGetDialogData(kCharsetFollowsKeyboard)) return;
  const Panel tools(ui_manager_, tool_panel_);
  tools.Set<int32_t>(kCharsetItem, KvdGetKeyboardCharSet() & 0xFF);
  // Fired after the value is set, so a handler of the item reads the new character set.
  tools.Fire(kCharsetItem);
}

void CToolManager::OnAnyEvent(IOrvTool*, uint32_t code, void* record) { texts_.OnEvent(code, record); }

// The returned manager is counted and the caller releases it. Null means that there is no active
// view or that it gave no manager; a manager with index -1 means that the view panel was not found
// in it.
IOrvUIManager* CToolManager::ViewManager(int32_t* index) const {
  *index = -1;
  IOrvUIManager* manager = nullptr;
  if (!active_view_ || FAILED(active_view_->GetViewUIManager(&manager, 1)) || !manager) return nullptr;
  if (FAILED(manager->FindGroup(&GUID_UIView, index))) *index = -1;
  return manager;
}

HRESULT CToolManager::OnUICommand(void*, IOrvView*, IOrvUIManager* manager, uint32_t group, uint32_t command) {
  if (!ui_manager_) return S_FALSE;
  if (manager == ui_manager_ && static_cast<int32_t>(group) == tool_panel_) return ToolPanelCommand(command);
  int32_t view_panel = -1;
  IOrvUIManager* view_manager = ViewManager(&view_panel);
  if (!view_manager) return S_FALSE;
  // Released at once because the pointer is only compared below, never used to reach the object.
  view_manager->Release();
  if (manager != view_manager || static_cast<int32_t>(group) != view_panel) return S_FALSE;
  return ViewPanelCommand(command);
}

void CToolManager::StartCurveTool() {
  const Panel tools(ui_manager_, tool_panel_);
  const int32_t kind = tools.Get<int32_t>(kCurveKind);
  // Kinds 0 to 3 share one tool and pass the curve class as its context, while kind 4 has a tool
  // of its own. Another kind starts nothing, although the caller has already cancelled the tools
  // and set mode 4.
  if (kind >= 0 && kind < 4) StartPanelTool(new (std::nothrow) CCurveCreateTool, &CLSID_CurveObj);
  if (kind == 4) StartPanelTool(new (std::nothrow) CFreeHandCreateTool);
}

// The selected text in the text editor: unless the control mode already edits text that way,
// text mode 0 is chosen and the control mode invoked.
void CToolManager::EditSelectedText() {
  const Panel tools(ui_manager_, tool_panel_);
  // Text mode 0 is already being edited in the control mode, so the command works as a switch
  // back: it fires command 2, which sets mode 2.
  if (tools.Get<int32_t>(kCurrentMode) == 3 && tools.Get<int32_t>(64) == 0) {
    tools.Fire(2);
    return;
  }
  // Item 64 holds the text mode but is not in the radio group 65 to 68, so firing it does not move
  // the checks; they are set here by hand, along with the path toggle.
  tools.Check(65, true);
  for (uint32_t item : {66u, 67u, 68u, 137u}) tools.Check(item, false);
  tools.Set<int32_t>(64, 0);
  tools.Fire(64);
  // Comes last, so the text mode is already in place when the control mode is invoked.
  tools.Fire(kControlMode);
}

// Checks and toggles are updated first, then the switch does the command's own work and sees the
// new states. Commands 15 and 130 answer S_OK and the other cases S_FALSE; a command without a
// case goes to BitmapCommand.
HRESULT CToolManager::ToolPanelCommand(uint32_t command) {
  const Panel tools(ui_manager_, tool_panel_);
  // Cancels before the mode is written, and the cases start their new tool only afterwards, so the
  // cancel events do not reach it.
  const auto start_mode = [&](int32_t mode) {
    CancelTools();
    tools.Set<int32_t>(kCurrentMode, mode);
  };
  if (const RadioGroup* radio = RadioGroupOf(command)) {
    for (uint32_t item = radio->first; item <= radio->last; ++item) tools.Check(item, item == command);
  }
  if (IsToggle(command)) tools.Toggle(command);
  switch (command) {
    case 2:
      KvdToolSendEvent(host_, this, kCancelTools, nullptr);
      tools.Set<int32_t>(kCurrentMode, 2);
      return S_FALSE;
    case kControlMode:
      // Unlike the creation modes, the control mode cancels no tools here.
      tools.Check(kTextOnPath, false);
      tools.Set<int32_t>(kCurrentMode, 3);
      return S_FALSE;
    case kCurveKind:
      start_mode(4);
      StartCurveTool();
      return S_FALSE;
    case kShapeKind:
      start_mode(5);
      KvdCAPStartStdShapeCreateTool(host_, static_cast<uint32_t>(tools.Get<int32_t>(kShapeKind)), KvdPanelToolPosition(host_), 1,
                                    nullptr);
      return S_FALSE;
    case 6:
      start_mode(6);
      StartPanelTool(new (std::nothrow) CTextCreateTool);
      return S_FALSE;
    case 7:
      start_mode(7);
      StartPanelTool(new (std::nothrow) CImportCreateTool);
      return S_FALSE;
    case 8:
      start_mode(8);
      StartPanelTool(new (std::nothrow) CTableCreateTool);
      return S_FALSE;
    case 15: CancelTools(); return S_OK;
    case kTextFrameFrom:
      tools.Set<int32_t>(kTextFrameFrom, 1);
      tools.Enable(22, false);
      return S_FALSE;
    case 19:
    case 20:
    case 21:
      // Command 18 stores 1, and 19, 20 and 21 store 4, 2 and 3. Item 22 is enabled for these
      // three and disabled for 18.
      tools.Set<int32_t>(kTextFrameFrom, command == 19 ? 4 : command == 20 ? 2 : 3);
      tools.Enable(22, true);
      return S_FALSE;
    case 23: start_mode(23); return S_FALSE;
    case kFlipValueA:
    case kFlipValueB: {
      const bool differ = tools.Get<float>(kFlipValueA) != tools.Get<float>(kFlipValueB);
      for (uint32_t item : {28u, 92u, 93u}) tools.Enable(item, differ);
      return S_FALSE;
    }
    case 33: {
      // Read before the check is flipped, since item 34 follows the new state: it is enabled while
      // 33 is checked.
      const bool was = tools.Checked(33);
      tools.Check(33, !was);
      tools.Enable(34, !was);
      return S_FALSE;
    }
    case 46:
      // Clears the whole radio group 47 to 49, which can therefore stand without a checked item.
      for (uint32_t item : {47u, 48u, 49u}) tools.Check(item, false);
      return S_FALSE;
    case 59: case 60: case 61: case 62: case 63: {
      // The commands are not in the order of the stored values: 61 stores 3 and 62 stores 2. The
      // result is kept in item 59, whichever of the five commands ran.
      constexpr int32_t kAlignments[] = {0, 1, 3, 2, 4};
      tools.Set<int32_t>(59, kAlignments[command - 59]);
      return S_FALSE;
    }
    case 65: case 66: case 67: case 68:
      if (command == 65) tools.Check(kTextOnPath, false);
      // Turns the commands 65 to 68 into the text modes 0 to 3, so 67 stores 2. The value must be
      // in item 64 before that item is fired.
      tools.Set<int32_t>(64, static_cast<int32_t>(command - 65));
      tools.Fire(64);
      return S_FALSE;
    case 71: {
      // The reverse of command 33: item 76 is enabled while 71 is unchecked.
      const bool was = tools.Checked(71);
      tools.Check(71, !was);
      tools.Enable(76, was);
      return S_FALSE;
    }
    case 92: {
      // Both values are read before either is written; otherwise the exchange would leave the same
      // value in both.
      const float a = tools.Get<float>(kFlipValueA), b = tools.Get<float>(kFlipValueB);
      tools.Set<float>(kFlipValueA, b);
      tools.Set<float>(kFlipValueB, a);
      return S_FALSE;
    }
    case 93:
      // Both values become 0 below and no longer differ, so the items that depend on a difference
      // are disabled.
      for (uint32_t item : {28u, 92u, 93u}) tools.Enable(item, false);
      tools.Set<float>(kFlipValueA, 0);
      tools.Set<float>(kFlipValueB, 0);
      return S_FALSE;
    case 95:
    case 96:
      tools.Set<int32_t>(94, static_cast<int32_t>(command - 95));
      tools.Fire(94);
      return S_FALSE;
    case 130:
      // Neither cancels the tools nor changes the mode. The event goes out before the new tool is
      // added.
      KvdToolSendEvent(host_, nullptr, kPickerStarts, nullptr);
      StartPanelTool(new (std::nothrow) CSuckTool(tools.Get<int32_t>(131)));
      return S_OK;
    case 134: {
      // Cancels the tools as start_mode does but leaves kCurrentMode as it is.
      CancelTools();
      const auto image = tools.Get<HIMAGE>(134);
      StartPanelTool(new (std::nothrow) CScanCreateTool(image));
      return S_FALSE;
    }
    case 135: EditSelectedText(); return S_FALSE;
    default: return BitmapCommand(command);
  }
}

void CToolManager::UpdateMoveToLayer() {
  int32_t index = -1;
  IOrvUIManager* view_manager = ViewManager(&index);
  if (!view_manager) return;
  IOrvSelection* selection = nullptr;
  if (index >= 0 && SUCCEEDED(document_->GetSelection(&selection)) && selection) {
    // The same question as the table row for view item 20, asked alone, so a layer event need not
    // update the whole panel.
    const uint32_t code = 17;
    void* argument = nullptr;
    // Starts as not possible, so a query that fails without writing an answer disables the
    // command.
    int32_t status = 0;
    selection->QueryCommandStatus(&code, &argument, 1, 0, -1, &status);
    Panel(view_manager, index).Enable(kMoveToLayer, status == kPossible);
    selection->Release();
  }
  view_manager->Release();
}

void CToolManager::UpdateUI() {
  if (!active_view_ || !ui_manager_ || tool_panel_ < 0) return;
  int32_t view_index = -1;
  IOrvUIManager* view_manager = ViewManager(&view_index);
  if (!view_manager) return;
  IOrvSelection* selection = nullptr;
  if (view_index < 0 || FAILED(document_->GetSelection(&selection)) || !selection) {
    view_manager->Release();
    return;
  }
  const Panel tools(ui_manager_, tool_panel_);
  const Panel view(view_manager, view_index);
  const int32_t mode = tools.Get<int32_t>(kCurrentMode);
  const tagSELECTIONINFO* info = nullptr;
  selection->GetInfo(&info);
  // The selection may give no info; the counts are then 0, and the items that need a certain
  // number of objects are disabled.
  const int32_t selected = info ? info->top_level : 0;
  const auto of_kind = [info](int kind) { return info ? info->type_totals[kind] : 0; };

  // Three arrays parallel to kCapabilities, so that one call asks for all rows and answers[i]
  // belongs to row i. The answers start at 0, which is not kPossible.
  std::array<uint32_t, kCapabilities.size()> codes{};
  std::array<void*, kCapabilities.size()> arguments{};
  std::array<int32_t, kCapabilities.size()> answers{};
  for (size_t i = 0; i < kCapabilities.size(); ++i) {
    codes[i] = kCapabilities[i].code;
    arguments[i] = reinterpret_cast<void*>(kCapabilities[i].argument);
  }
  selection->QueryCommandStatus(codes.data(), arguments.data(), static_cast<uint32_t>(codes.size()), 0, -1,
                                answers.data());
  for (size_t i = 0; i < kCapabilities.size(); ++i) {
    bool possible = answers[i] == kPossible;
    if (i == kCutRow) possible = possible && mode != 3;
    // Item 127 is in no row of the table, so its state is read as other code left it. While it is
    // enabled, item 126 is enabled even if the selection answers no, and item 128 needs both.
    if (i == kTableRowsRow && !possible) possible = tools.Enabled(kTableItem);
    if (i == kTableColumnsRow) possible = possible && tools.Enabled(kTableItem);
    for (uint32_t item : kCapabilities[i].items) {
      if (item == kNone) break;
      if (item >= kToolItem) {
        tools.Enable(item - kToolItem, possible);
      } else {
        view.Enable(item, possible);
      }
    }
  }
  if (info) texts_.ShowSelectionSummary(info);

  const int32_t texts = of_kind(kObjectText);
  // Needs two selected objects and a text count of exactly one, so two texts leave item 36
  // disabled.
  view.Enable(36, selected == 2 && texts == 1);
  const bool one_text = selected == 1 && texts == 1;
  view.Enable(37, one_text);
  tools.Enable(135, one_text);

  // Stays -1 unless exactly one object is selected and its class is a standard shape. It is stored
  // below in either case, so an earlier shape does not linger in the panel.
  int32_t shape = -1;
  if (selected == 1) {
    IUnknown* object = nullptr;
    IOrvObject* shape_object = nullptr;
    GUID clsid{};
    if (SUCCEEDED(selection->GetObject(selection->GetFirst(), &object)) && object) {
      if (SUCCEEDED(object->QueryInterface(IID_IOrvObject, reinterpret_cast<void**>(&shape_object)))) {
        uint32_t index = 0;
        // Compared with S_OK itself, because another success code would pass SUCCEEDED without a
        // usable index.
        if (SUCCEEDED(shape_object->GetClassID(&clsid)) && KvdCAPGetStdShapeIndex(&index, clsid) == S_OK) {
          shape = static_cast<int32_t>(index);
        }
        shape_object->Release();
      }
      object->Release();
    }
  }
  const bool one_bitmap = selected == 1 && of_kind(kObjectBitmap) == 1;
  for (uint32_t item = 97; item <= 107; ++item) tools.Enable(item, one_bitmap);
  tools.Enable(129, one_bitmap);
  tools.Enable(138, one_bitmap);
  tools.Set<int32_t>(kShapeIndex, shape);
  // Released only now because of_kind reads `info`, which came from the selection, up to the
  // bitmap test above.
  selection->Release();
  view_manager->Release();
}
