// SPDX-License-Identifier: GPL-3.0-or-later
// The star tool: in frame mode the frame family's editing of a star's frame; in node mode one
// arm of the star, in document units, edited node by node, every edit turned back into the
// star's profile so that all arms change alike. The property page sets the number of arms and
// the sharpness.
#pragma once

#include <memory>

#include "kba/vector/tools/node_shape_tool.h"

class CStarShapeTool final : public CNodeShapeTool {
 public:
  CStarShapeTool();

  bool InNodeMode() const { return node_mode_; }
  const tagFMEGAPLINE_RT* Profile() const { return profile_.get(); }

 private:
  ~CStarShapeTool() override = default;

  struct ProfileFree {
    void operator()(tagFMEGAPLINE_RT* line) const { Delete(line); }
  };
  using OwnedProfile = std::unique_ptr<tagFMEGAPLINE_RT, ProfileFree>;

  HRESULT OnAttach(HWND mainframe) override;
  HRESULT OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                      uint32_t command) override;
  bool NodeMode() const override { return node_mode_; }
  void LoadEditor() override;
  void ApplyEdit() override;
  void DrawOwnMarks(HDC dc, IOrvMapper* mapper) override;
  tagMEGAPPLINE_RT* DragOutline(const POINT view_corners[4]) override;
  void AfterDragCommit() override { LoadEditor(); }

  uint32_t Arms() const;
  // The profile as the record holds it.
  void ReadProfile();
  // The record of the frame corners, the record's size, arms and this profile.
  void RebuildRecord(const POINT corners[4], const tagFMEGAPLINE_RT& profile);
  HRESULT CommitProperty();

  OwnedProfile profile_;
  bool node_mode_ = false;
};
