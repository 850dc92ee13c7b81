// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/star_shape_tool.h"

#include <cstring>
#include <new>

#include "kba/vector/geometry/star_outlines.h"
#include "kba/vector/transport/transport_records.h"

namespace {

// The star record: arms, profile point count, the offsets of the points and of their kinds.
constexpr size_t kArmsAt = 76, kCountAt = 80, kPointsOffsetAt = 84, kKindsOffsetAt = 92, kProfileAt = 100;
// Tool-panel commands: the number of arms, the sharpness and the node mode.
constexpr uint32_t kArmsControl = 24, kSharpnessControl = 25, kNodeModeControl = 94;
constexpr uint32_t kStarCaption = 2378, kPropertyCaption = 2289;
// All bits set; RebuildRecord writes it at offset 32 of a new record.
constexpr uint32_t kNoObjectId = 0xFFFFFFFF;

// Allocates a zeroed profile, or gives null when memory runs out. The count must be positive,
// since a negative one would turn into a huge array size in the casts; ReadProfile checks it
// first.
tagFMEGAPLINE_RT* NewProfile(int32_t count) {
  auto* line = new (std::nothrow) tagFMEGAPLINE_RT{nullptr, nullptr, count, 0};
  if (!line) return nullptr;
  line->points = new (std::nothrow) tagFPOINT[static_cast<size_t>(count)]();
  line->kinds = new (std::nothrow) int32_t[static_cast<size_t>(count)]();
  // One test covers a failure of either array, so a half-built profile never reaches the caller.
  if (!line->points || !line->kinds) {
    Delete(line);
    return nullptr;
  }
  return line;
}

}  // namespace

CStarShapeTool::CStarShapeTool() : CNodeShapeTool(kRecordStar, 6, kStarCaption) { editor_.SetStarArm(true); }

HRESULT CStarShapeTool::OnAttach(HWND mainframe) {
  const HRESULT result = CNodeShapeTool::OnAttach(mainframe);
  // Takes the mode from the panel as the tool starts; later changes arrive through OnUICommand.
  node_mode_ = ToolPanel().Query<int32_t>(kNodeModeControl) != 0;
  return result;
}

// Read from the record at each call, with no copy kept, so a value written at kArmsAt counts at
// once.
uint32_t CStarShapeTool::Arms() const { return RecordValue<uint32_t>(record_, kArmsAt); }

// Leaves profile_ empty when the record's counts or offsets don't fit or memory runs out; the
// other methods test profile_ for this.
void CStarShapeTool::ReadProfile() {
  profile_.reset();
  const auto count = RecordValue<int32_t>(record_, kCountAt);
  const auto points_at = RecordValue<uint64_t>(record_, kPointsOffsetAt);
  const auto kinds_at = RecordValue<uint64_t>(record_, kKindsOffsetAt);
  // Offsets are compared with the size before the subtractions, which would otherwise wrap round.
  // With 3 points in a 136-byte record, points at 100 leave 36 bytes for the 24 needed, and kinds
  // at 124 leave exactly the 12 needed.
  if (count <= 0 || points_at > record_.size() || kinds_at > record_.size() ||
      record_.size() - points_at < 8 * uint64_t(count) || record_.size() - kinds_at < 4 * uint64_t(count)) {
    return;
  }
  profile_.reset(NewProfile(count));
  if (!profile_) return;
  std::memcpy(profile_->points, record_.data() + points_at, 8 * size_t(count));
  std::memcpy(profile_->kinds, record_.data() + kinds_at, 4 * size_t(count));
}

void CStarShapeTool::LoadEditor() {
  ReadProfile();
  // Cleared before the first early return, so a record without a profile leaves no nodes of an
  // earlier star behind.
  editor_.Clear();
  if (!profile_) return;
  POINT c[4];
  RecordCorners(c);
  // Works on the local corners and on profile_, which is a copy; the bytes of record_ stay as they
  // are.
  NormalizeStar(&c[0], &c[1], &c[2], &c[3], profile_.get());
  tagMEGAPPLINE_RT* arm = Get1SegmentFromStar(&c[0], &c[1], &c[2], &c[3], profile_.get(), Arms());
  if (!arm) return;
  editor_.LoadPath(*arm);
  Delete(arm);
}

void CStarShapeTool::RebuildRecord(const POINT corners[4], const tagFMEGAPLINE_RT& profile) {
  const auto m = static_cast<uint32_t>(profile.count);
  // A separate buffer is filled because the old record is still read below for offsets 36 and 40
  // and for the arms. Seven points give 100 + 12 * 7 = 184 bytes, with the kinds starting at 156.
  std::vector<uint8_t> made(kProfileAt + 12 * size_t(m), 0);
  PutRecordValue<uint32_t>(made, 0, static_cast<uint32_t>(made.size()));
  PutRecordValue<uint32_t>(made, 4, kRecordStar);
  PutRecordValue<uint32_t>(made, 32, kNoObjectId);
  PutRecordValue(made, 36, RecordValue<int32_t>(record_, 36));
  PutRecordValue(made, 40, RecordValue<int32_t>(record_, 40));
  WriteFrameCorners(made, corners);
  PutRecordValue(made, kArmsAt, Arms());
  PutRecordValue(made, kCountAt, m);
  PutRecordValue<uint64_t>(made, kPointsOffsetAt, kProfileAt);
  PutRecordValue<uint64_t>(made, kKindsOffsetAt, kProfileAt + 8 * uint64_t(m));
  std::memcpy(made.data() + kProfileAt, profile.points, 8 * size_t(m));
  std::memcpy(made.data() + kProfileAt + 8 * size_t(m), profile.kinds, 4 * size_t(m));
  // Must come last: from here on Arms and the corners are read from the new record.
  record_ = std::move(made);
}

// Turns the edited arm back into a profile, rebuilds the record from it, brings the editor and
// handles in line, commits, and then reports the new sharpness to the panel.
void CStarShapeTool::ApplyEdit() {
  if (!profile_) return;
  tagMEGAPPLINE_RT arm{};
  editor_.StorePath(&arm);
  POINT c[4];
  RecordCorners(c);
  int rotated = 0;
  tagFMEGAPLINE_RT* relative =
      arm.count > 0 ? CreateRelativeSegmentUsingModifiedAbsoluteOne(&c[0], &c[1], &c[2], &c[3], &arm.lines[0], Arms(),
                                                                   profile_.get(), rotated)
                    : nullptr;
  Delete(arm);
  if (!relative) {
    // The arm gives no profile: the edit is dropped and the editor shows the record again.
    LoadEditor();
    DrawAllMarks();
    return;
  }
  // The corners are those of the old record, so editing nodes changes the profile but not the
  // frame.
  RebuildRecord(c, *relative);
  Delete(relative);
  // The editor and the handles stand as the commit's redraw of the marks' area will show them.
  if (rotated) {
    // A turned profile no longer matches the nodes in the editor, so the arm is built afresh;
    // otherwise the editor keeps its path and only profile_ is read again.
    LoadEditor();
  } else {
    ReadProfile();
  }
  PlaceHandles();
  CommitRecord(kStarCaption);
  if (profile_) {
    const float sharpness = GetStarSharpness(profile_.get());
    uint32_t bits = 0;
    // The panel takes an integer, so the float travels as its bit pattern: 0.5 goes as 0x3F000000.
    std::memcpy(&bits, &sharpness, sizeof bits);
    ToolPanel().Pass(kSharpnessControl, static_cast<intptr_t>(bits));
  }
}

void CStarShapeTool::DrawOwnMarks(HDC dc, IOrvMapper* mapper) {
  POINT corners[4];
  RecordCorners(corners);
  DrawGreyFrame(dc, mapper, corners);
}

tagMEGAPPLINE_RT* CStarShapeTool::DragOutline(const POINT c[4]) {
  return profile_ ? CreateMegaPPLineAsStar(&c[0], &c[1], &c[2], &c[3], profile_.get(), Arms()) : nullptr;
}

// The shared end of the arms and sharpness commands. The record must already hold the new value,
// as LoadEditor rebuilds the profile and the arm from it.
HRESULT CStarShapeTool::CommitProperty() {
  PlaceHandles();
  LoadEditor();
  CommitRecord(kPropertyCaption);
  return S_OK;
}

HRESULT CStarShapeTool::OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                                    uint32_t command) {
  const CommandGroup panel = ToolPanel();
  if (!record_.empty() && panel.Is(manager, group)) {
    switch (command) {
      case kArmsControl:
        EraseMarks();
        // The number of arms doesn't affect the record's size, so it is written in place.
        PutRecordValue(record_, kArmsAt, panel.Query<int32_t>(kArmsControl));
        return CommitProperty();
      case kSharpnessControl: {
        EraseMarks();
        if (profile_) {
          SetStarSharpness(profile_.get(), panel.Query<float>(kSharpnessControl));
          POINT corners[4];
          RecordCorners(corners);
          // SetStarSharpness changed only the profile's copy; the record has to be rebuilt before
          // CommitProperty reads the profile from it again.
          RebuildRecord(corners, *profile_);
        }
        return CommitProperty();
      }
      case kNodeModeControl: {
        const bool node = panel.Query<int32_t>(kNodeModeControl) == 1;
        // The marks are erased under the old mode and drawn under the new one; a repeated command
        // for the same mode touches nothing.
        if (node != node_mode_) {
          EraseMarks();
          node_mode_ = node;
          DrawAllMarks();
        }
        return S_OK;
      }
      default: break;
    }
  }
  return CNodeShapeTool::OnUICommand(context, view, manager, group, command);
}
