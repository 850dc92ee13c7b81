// SPDX-License-Identifier: GPL-3.0-or-later
// The commands each pending state of the editor allows: its own, the common ones (not while the
// map dialog or a print job runs), nothing else; and the mask display's commands.
#include "klu/editor/pending_states.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using S = EKluPendingState;

constexpr UINT kUndo = 10342, kZoomIn = 10352, kFullScreen = 10189, kHistogram = 10441, kCropTool = 10449,
               kLayerRotate = 10251, kOriginalSize = 10244, kGradualTool = 10453, kTransition = 10195,
               kDrosteTool = 10325, kLayerApply = 10209, kSelectAll = 10275, kSave = 10273, kTextTool = 10457,
               kSymbolTool = 10456, kImageTool = 10455, kAddPreset = 10190, kFeather = 10241;

struct Row {
  UINT id;
  // Allowed in: none, filter dialog, viewing only, gradual, image, text, symbol, Droste.
  std::vector<int> allowed;
};

TEST(PendingStates, EachStateAllowsItsOwnAndTheCommonCommands) {
  const S states[] = {S::kNone,       S::kFilterDialog, S::kViewingOnly, S::kGradualFilter,
                      S::kPasteImage, S::kPasteText,    S::kPasteSymbol, S::kDroste};
  const Row rows[] = {
      {kUndo, {1, 1, 0, 1, 1, 1, 1, 1}},          {kZoomIn, {1, 1, 1, 1, 1, 1, 1, 1}},
      {kFullScreen, {1, 1, 1, 1, 1, 1, 1, 1}},    {kHistogram, {1, 1, 0, 1, 1, 1, 1, 1}},
      {kCropTool, {1, 0, 0, 0, 0, 0, 0, 0}},      {kSave, {1, 0, 0, 0, 0, 0, 0, 0}},
      {kLayerRotate, {1, 0, 0, 0, 1, 1, 1, 0}},   {kFeather, {1, 0, 0, 0, 1, 1, 1, 0}},
      {kOriginalSize, {1, 0, 0, 0, 1, 0, 0, 0}},  {kImageTool, {1, 0, 0, 0, 1, 0, 0, 0}},
      {kTextTool, {1, 0, 0, 0, 0, 1, 0, 0}},      {kSymbolTool, {1, 0, 0, 0, 0, 0, 1, 0}},
      {kGradualTool, {1, 0, 0, 1, 0, 0, 0, 0}},   {kTransition, {1, 0, 0, 1, 0, 0, 0, 0}},
      {kAddPreset, {1, 0, 0, 1, 0, 0, 0, 0}},     {kDrosteTool, {1, 0, 0, 0, 0, 0, 0, 1}},
      {kLayerApply, {1, 1, 0, 1, 1, 1, 1, 1}},    {kSelectAll, {1, 1, 0, 1, 1, 1, 1, 1}},
  };
  for (const Row& row : rows) {
    for (size_t state = 0; state < std::size(states); ++state) {
      EXPECT_EQ(IsCommandAllowedIn(states[state], row.id), row.allowed[state] != 0)
          << "command " << row.id << " in state " << state;
    }
  }
}

TEST(PendingStates, TheMaskCommandsChooseTheirModes) {
  EXPECT_EQ(MaskModeOfCommand(10227), 0);
  EXPECT_EQ(MaskModeOfCommand(10228), 1);
  EXPECT_EQ(MaskModeOfCommand(10225), 2);
  EXPECT_EQ(MaskModeOfCommand(10226), 3);
  EXPECT_EQ(MaskModeOfCommand(10224), -1);
}

}  // namespace
