// SPDX-License-Identifier: GPL-3.0-or-later
// The eyedropper: each click either reads the colour of the screen pixel under the pointer or
// takes one style of the drawing object under it, and hands the result to the host application
// as the value of the tool panel's picker item. It stays until the tools are cancelled or
// another picker starts.
#pragma once

#include <cstdint>

#include "kba/vector/tools/temp_mark_tool.h"

class CSuckTool final : public CTempMarkTool {
 public:
  // Mode 0 picks the screen colour, modes 1 to 4 the object's style of that kind.
  explicit CSuckTool(int32_t mode);

 protected:
  ~CSuckTool() override = default;

  HRESULT OnSetCursor(IOrvView* view) override;
  HRESULT OnOtherEvent(IOrvTool* sender, uint32_t code, void* record) override;
  void OnFinalRelease() override;
  HRESULT Finish(IOrvMapper* mapper, POINT start, POINT end) override;

 private:
  void PickScreenColour(IOrvMapper* mapper, POINT end);
  void PickStyle(IOrvMapper* mapper, POINT start);
  void Hand(int32_t value);

  const int32_t mode_;
  HCURSOR cursor_ = nullptr;
};

// The tool manager's notice to a running picker that another one starts.
constexpr uint32_t kPickerStarts = 305;
