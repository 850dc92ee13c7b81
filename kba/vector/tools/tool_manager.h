// SPDX-License-Identifier: GPL-3.0-or-later
// The resident tool of every page document's tool host. It puts the standard resident tools into
// the host when it starts (pan, auto-scroll, control and guide-line tools), turns the tool
// panel's commands into tool switches and item states, keeps the enabled items of the view and
// tool panels in step with what the selection can do, and feeds the status bar's position, size
// and information texts through a control object on the tool panel's status items.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/kim.h"
#include "kba/orv_selection.h"

#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/tools/base_tool.h"
#include "kba/vector/tools/tool_status_text.h"

class CToolManager final : public CBaseTool {
 public:
  // The control object of the tool panel's status items (109 to 113): it keeps the last
  // position, drag size and information value and writes their texts into the status bar.
  // Embedded in the manager: its count never deletes it.
  class CSelStatusInfoCtrl final : public IOrvUICtrlObject {
   public:
    explicit CSelStatusInfoCtrl(CToolStatusText& texts) : texts_(texts) {}
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return static_cast<ULONG>(++references_); }
    ULONG Release() override { return static_cast<ULONG>(--references_); }
    // Shows the item's text.
    HRESULT StateChanged(uint32_t group, uint32_t item, uint32_t state) override;
    // Stores the item's value: 0 when it changed, 1 when it did not, E_NOTIMPL for other items.
    HRESULT Invoke(uint32_t group, uint32_t item, intptr_t value) override;
    HRESULT Query(uint32_t, uint32_t, intptr_t) override { return E_NOTIMPL; }

   private:
    enum class Mode { kAngle, kLength, kSelection };
    // Stores a pair (or clears it for a null value): 1 when nothing changed.
    static HRESULT StorePair(bool* valid, POINT* pair, intptr_t value);

    CToolStatusText& texts_;
    int32_t references_ = 0;
    bool position_valid_ = false;
    POINT position_{};
    bool size_valid_ = false;
    POINT size_{};
    Mode mode_ = Mode::kSelection;
    float angle_ = 0;
    int32_t length_ = 0;
  };

  CToolManager() = default;

 protected:
  ~CToolManager() override;

  HRESULT OnAttach(HWND mainframe) override;
  // The host's start (event 11, which also shows the tools' marks): the start-up that waited for
  // the tool panel.
  void OnShowMarks() override;
  void OnViewActivate(IOrvView* view) override;
  void OnSelectionChanged(int32_t) override { UpdateUI(); }
  HRESULT OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                      uint32_t command) override;
  void OnDocumentActivate() override;
  void OnRangeEvent(IOrvTool* sender, uint32_t code, void* record) override;
  void OnAnyEvent(IOrvTool* sender, uint32_t code, void* record) override;

 private:
  // Start-up from the tool panel on: the resident tools and the status control.
  HRESULT StartWithPanel();
  HRESULT AddResidentTools();
  // A tool started from the tool panel: after the host's place for such tools.
  HRESULT StartPanelTool(IOrvTool* tool, const GUID* context = nullptr);
  // Ends the temporary tools: event 302 to the others, then event 306.
  void CancelTools();
  HRESULT ToolPanelCommand(uint32_t command);
  // The attached view's commands on a selected text: along the other selected object's outline
  // (36), or back on a straight baseline (37), each one undo step; 1 when the selection does not
  // fit.
  HRESULT ViewPanelCommand(uint32_t command);
  // The tool panel's commands on one selected bitmap object (an effect of the bitmap core, or
  // an edit in a bitmap dialog): the object gets the new image as its bitmap style in one undo
  // step. 1 for another command.
  HRESULT BitmapCommand(uint32_t command);
  HRESULT ReplaceBitmap(IOrvObject* object, uint32_t old_style, HIMAGE image, uint32_t undo_text);
  HRESULT PutTextOnPath(const tagSELECTIONINFO& info, IOrvSelection* selection);
  HRESULT StraightenBaseline(const tagSELECTIONINFO& info, IOrvSelection* selection);
  void RedrawSelection(const RECT& before, IOrvSelection* selection);
  void StartCurveTool();
  void EditSelectedText();
  // The view panel of the attached view; its index is negative when it has none.
  IOrvUIManager* ViewManager(int32_t* index) const;
  // The enabled items from the selection's capabilities and summary.
  void UpdateUI();
  void UpdateMoveToLayer();

  CToolStatusText texts_;
  IOrvUIManager* ui_manager_ = nullptr;  // counted
  int32_t tool_panel_ = -1;
  CSelStatusInfoCtrl status_{texts_};
};

namespace tool_manager {

// An object's record of a type, in 8-byte words; empty when it has none.
std::vector<uint64_t> RecordOf(IOrvObject* object, uint32_t type);
// The object at a place of the selection (counted), or null.
IOrvObject* ObjectAt(IOrvSelection* selection, SelectionPosition position);

}  // namespace tool_manager
