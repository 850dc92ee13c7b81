// SPDX-License-Identifier: GPL-3.0-or-later
// The scan placement tool: it is handed an image (from an acquisition) and places it with one
// drag that keeps the image's proportions, as a bitmap object of the dragged rectangle; a click
// places it half as wide as the view. A one-shot tool.
#pragma once

#include "kba/kim.h"
#include "kba/vector/tools/proportional_create_tool.h"

class CScanCreateTool : public CProportionalCreateTool {
 public:
  // Takes over the image, which the tool deletes once its object is made or when it goes.
  explicit CScanCreateTool(HIMAGE image);

 protected:
  ~CScanCreateTool() override;

  HRESULT Finish(IOrvMapper* mapper, POINT start, POINT end) override;

 private:
  HIMAGE image_ = 0;
};
