// SPDX-License-Identifier: GPL-3.0-or-later
// The text object tool on a text frame that the text creation tool dragged, started as the
// control tool starts it, with its sub-tool of a text mode; commands of the tool panel.
#pragma once

#include "kba/components.h"
#include "kba/vector/tools/tests/creation_fixture.h"
#include "kba/vector/tools/text_shape_tool.h"

namespace kelvo::test {

class TextToolTest : public CreationTest {
 protected:
  // A text frame dragged with the creation tool, selected, then the text object tool on it in
  // text mode `mode`.
  CTextShapeTool* StartOnNewFrame(int32_t mode) {
    MakeTextFrame();
    commands_->Answer<int32_t>(64, mode);
    // The text object's own tool, made by the component engine as the control tool makes it.
    IOrvSelection* selection = nullptr;
    IUnknown* item = nullptr;
    void* object = nullptr;
    GUID tool_class{};
    EXPECT_EQ(document_->GetSelection(&selection), S_OK);
    EXPECT_EQ(selection->GetObject(selection->GetFirst(), &item), S_OK);
    EXPECT_EQ(item->QueryInterface(IID_IOrvObject, &object), S_OK);
    EXPECT_EQ(static_cast<IOrvObject*>(object)->GetToolClassID(&tool_class), S_OK);
    static_cast<IOrvObject*>(object)->Release();
    item->Release();
    selection->Release();
    void* made = nullptr;
    EXPECT_EQ(KgiCreateInstance(tool_class, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvTool, &made), S_OK);
    auto* tool = dynamic_cast<CTextShapeTool*>(static_cast<IOrvTool*>(made));
    EXPECT_NE(tool, nullptr);
    // One reference for the host, one for the test.
    tool->AddRef();
    Add(tool);
    Settle();
    return tool;
  }
  void Settle() {
    view_->Synchronize();
    kp::ui::null_host::PumpMessages();
  }
  HRESULT PanelCommand(uint32_t item) {
    tagORVTOOLPROPERTY record{};
    record.manager = manager_;
    record.group = static_cast<int32_t>(group_);
    record.control = static_cast<int32_t>(item);
    return KvdToolSendEvent(host_, nullptr, kToolPropertyChanged, &record);
  }
};

}  // namespace kelvo::test
