// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/blend_shape_tool.h"

#include <cstring>
#include <new>
#include <vector>

#include "kba/components.h"
#include "kba/orv_selection.h"
#include "kba/vector/engine/matrices.h"
#include "kba/vector/geometry/outline_measures.h"
#include "kba/vector/geometry/outline_output.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/style_records.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/objects/rect_union.h"
#include "kba/vector/objects/style_packs.h"
#include "kba/vector/render/style_lookup.h"
#include "kba/vector/tools/base_create_tool.h"
#include "kba/vector/tools/curve_shape_tool.h"
#include "kba/vector/tools/handle_marks.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/com/com.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace {

// Keeps the three parts of a blend joined while one of them is edited by a nested tool. Attaching
// reads the part handles from the selection and starts the path's tool, and a click passed on by
// another tool may switch to a different part. A change notice leads to FollowChange, which
// compares the path's ends with the centroids of the end objects, transforms whatever has come
// apart and announces it under a flag that stops the notice from starting another round. Style
// commands take a second route, from the command table through a packed record to the edited part.
// Both routes depend on current_, which stays -1 until a part tool has started.
constexpr uint32_t kPropertyPage = 3;
constexpr intptr_t kBlendPage = 8;
// Index of the path in parts_; the start object is at 0 and the end object at 2.
constexpr int kPath = 1;

// Commands 114 to 117: the current fill, pen, shadow and transparency, as the other tools name
// them (kind), in the objects' style slot; 118 and 119: the colour of the current pen and fill.
// Each in a step named by the string id.
struct BlendStyle {
  uint32_t command, kind, slot, caption;
  bool colour;
};
// Each row reads command, kind, slot, caption, colour: command 115 applies kind 12 to slot 2 in a
// step captioned 2368. The colour rows carry slot 0 because StyleRecord does not look at the slot
// when colour is set.
constexpr BlendStyle kBlendStyles[] = {{114, 10, 1, 2367, false}, {115, 12, 2, 2368, false},
                                       {116, 13, 3, 2369, false}, {117, 11, 4, 2370, false},
                                       {118, 12, 0, 2372, true},  {119, 10, 0, 2371, true}};
// These repeat command numbers from the table above and must change with it, since OnUICommand
// uses them to decide when the blend shows its properties again.
constexpr uint32_t kFillCommand = 114, kFillColourCommand = 119;
constexpr uint32_t kStylePen = 12;
// The colour targets of an apply-colour record, and the bit that takes the colour away.
constexpr uint32_t kPenColour = 1, kFillColour = 2, kNoColour = 0x100;

// The apply-styles record of the style in the slot, or the apply-colour record of its colour:
// a pen's, or a solid fill's (none for a missing style or another fill).
std::vector<uint64_t> StyleRecord(IOrvDocument* document, uint32_t id, uint32_t kind, uint32_t slot, bool colour) {
  std::vector<uint64_t> record;
  if (!colour) {
    // The call without a buffer only yields the size. It is rounded up to whole 8-byte words so
    // that the record is aligned: 20 bytes become 3 words, and the second call is told it has 24
    // bytes.
    record.resize((stylePackApplyStyles(nullptr, 0, &id, &slot, 1) + 7) / 8);
    stylePackApplyStyles(record.data(), static_cast<uint32_t>(record.size() * 8), &id, &slot, 1);
    return record;
  }
  IOrvStyleManager* styles = nullptr;
  if (FAILED(document->GetStyleManager(&styles)) || !styles) return record;
  const bool pen = kind == kStylePen;
  // Stays zero when no colour is found; the target then carries kNoColour as well, so a missing
  // pen style gives 0x101 and a fill that is not solid gives 0x102.
  tagCOLORDATALITE colour_data{};
  uint32_t target = pen ? kPenColour : kFillColour;
  if (pen) {
    const auto* data = static_cast<const tagORVPENSTYLEDATA*>(StyleDataOfClass(styles, id, {&CLSID_ObjPenStyle}));
    if (data) colour_data = data->color;
    if (!data) target |= kNoColour;
  } else {
    const auto* data = static_cast<const tagORVFILLSTYLEDATA_RT*>(StyleDataOfClass(styles, id, {&CLSID_ObjFillStyle}));
    if (data && data->kind == static_cast<int32_t>(kFillSolid)) {
      colour_data = data->color;
    } else {
      target |= kNoColour;
    }
  }
  // The colour has been copied into colour_data by now, so the style data is not needed once the
  // manager is released.
  styles->Release();
  record.resize((stylePackApplyColor(nullptr, 0, target, &colour_data) + 7) / 8);
  stylePackApplyColor(record.data(), static_cast<uint32_t>(record.size() * 8), target, &colour_data);
  return record;
}

// Without selection info the result is an empty rectangle and *page keeps the caller's value, so
// callers set it beforehand.
RECT SelectionBounds(IOrvSelection* selection, int32_t* page) {
  const tagSELECTIONINFO* info = nullptr;
  if (selection->GetInfo(&info) != S_OK || !info) return RECT{};
  if (page) *page = info->page;
  return info->drawn_bounds;
}

// Event 425 in the form the objects send and the selection reads: the count of changed objects
// after the size, then their places.
struct ObjectsChanged {
  uint32_t size;
  uint32_t count;
  // Borrowed from the sender: the array has to stay alive until the event has been delivered.
  const tagOBJECTDATA* objects;
};

// Set while a blend tool's own change notice goes round, for all blend tools.
bool g_sending_changes = false;

bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

// The object's outline, its curve record's pack held aligned; empty when it has none.
class Outline {
 public:
  // Every early return leaves block_ empty, which Valid reports, so callers may pass a null object
  // and test once afterwards.
  explicit Outline(IOrvObject* object) {
    uint32_t size = 0;
    if (!object || FAILED(object->GetRecordSize(kRecordCurve, &size, 1)) || size < PackedOutlineOffset(kRecordCurve)) {
      return;
    }
    std::vector<uint64_t> record((size + 7) / 8);
    auto* header = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data());
    if (FAILED(object->PackRecord(kRecordCurve, size, header, 1))) return;
    const uint32_t at = PackedOutlineOffset(kRecordCurve);
    uint32_t pack = 0;
    std::memcpy(&pack, reinterpret_cast<uint8_t*>(record.data()) + at, 4);
    // The pack starts with its own length in four bytes. A length of zero, or one reaching past
    // the end of the record, is refused before anything is copied by it.
    if (pack == 0 || pack > size - at) return;
    // The pack gets a block of its own because its offset within the record need not be a multiple
    // of eight, while a vector of 64-bit words starts aligned.
    block_.resize((pack + 7) / 8);
    std::memcpy(block_.data(), reinterpret_cast<uint8_t*>(record.data()) + at, pack);
    auto* bytes = reinterpret_cast<uint8_t*>(block_.data());
    if (!mpplMegaPackCheck(bytes, pack)) {
      block_.clear();
      return;
    }
    outline_ = mpplMegaPackRecord(bytes);
  }
  // First, Last and Centroid read the first line without checking, so this must be true before
  // they are called.
  bool Valid() const { return !block_.empty() && outline_.count > 0 && outline_.lines[0].count > 0; }
  tagMEGAPPLINE_RT* Get() { return &outline_; }
  POINT First() const { return outline_.lines[0].points[0]; }
  // For a line with a single point this is the same point as First.
  POINT Last() const { return outline_.lines[0].points[outline_.lines[0].count - 1]; }
  POINT Centroid() const {
    POINT centre{};
    GetCentroid(&outline_, &centre, 0);
    return centre;
  }

 private:
  // The bytes outline_ is made from, kept as a member so that they live as long as the outline
  // does.
  std::vector<uint64_t> block_;
  tagMEGAPPLINE_RT outline_{};
};

// The change of the path that keeps its end `fixed` and carries its other end `moving` onto
// `target`: the scale about `fixed` on both axes; where the ends share a coordinate, which no
// scale can move off, the turn and scale about `fixed` instead.
tagTRANSFORMMATRIX2D FollowMatrix(POINT fixed, POINT moving, POINT target) {
  tagTRANSFORMMATRIX2D matrix{};
  // Example: with fixed (0,0), moving (100,50) and target (200,150) the factors are 2 and 3. Both
  // divisors are nonzero here because this branch requires the ends to differ on both axes.
  if (moving.x != fixed.x && moving.y != fixed.y) {
    mtMakeScaleMatrix(&matrix, nullptr, fixed.x, fixed.y, double(target.x - fixed.x) / double(moving.x - fixed.x),
                      double(target.y - fixed.y) / double(moving.y - fixed.y));
    return matrix;
  }
  const double ux = moving.x - fixed.x, uy = moving.y - fixed.y, vx = target.x - fixed.x, vy = target.y - fixed.y;
  const double length = ux * ux + uy * uy;
  // Both ends coincide, so no direction or length can be derived; an offset of zero leaves the
  // path as it is.
  if (length == 0) {
    mtMakeOffsetMatrix(&matrix, nullptr, 0, 0);
    return matrix;
  }
  // a and b are the scaled cosine and sine of the turn from u to v. With fixed (0,0), moving
  // (100,0) and target (0,100), a is 0 and b is 1, a quarter turn that carries (100,0) to (0,100).
  // The last two matrix terms cancel the movement of `fixed`, so it maps to itself.
  const double a = (vx * ux + vy * uy) / length, b = (vy * ux - vx * uy) / length;
  matrix = {a, b, -b, a, fixed.x - a * fixed.x + b * fixed.y, fixed.y - b * fixed.x - a * fixed.y};
  return matrix;
}

}  // namespace

// Looks the object up from its stored handle on each call; the caller releases the result and must
// expect null.
IOrvObject* CBlendShapeTool::PartObject(int part) const {
  void* found = nullptr;
  if (!document_ || FAILED(document_->GetObjectInterface(&parts_[part], &found)) || !found) return nullptr;
  return static_cast<IOrvObject*>(found);
}

bool CBlendShapeTool::ReadParts() {
  IOrvSelection* selection = nullptr;
  if (FAILED(document_->GetSelection(&selection)) || !selection) return false;
  // The first position is the blend itself. GetNext runs before each read, so the blend is skipped
  // and the three entries after it fill parts_.
  SelectionPosition position = selection->GetFirst();
  bool read = position != nullptr;
  for (tagOBJECTDATA& part : parts_) {
    position = read ? selection->GetNext(position, 0) : nullptr;
    // Once a step fails, `read` stays false and the remaining passes do nothing. With only two
    // entries after the blend the result is false, although parts_[0] and parts_[1] have already
    // been overwritten.
    read = position && SUCCEEDED(selection->GetObjectData(position, &part));
  }
  selection->Release();
  return read;
}

HRESULT CBlendShapeTool::OnAttach(HWND mainframe) {
  HRESULT result = CShapeTool::OnAttach(mainframe);
  if (FAILED(result)) return result;
  result = RefreshFromObject(false);
  if (FAILED(result)) return result;
  // Attaching succeeds even when the parts cannot be read or the path's tool does not start.
  // current_ then remains -1, which keeps OnRangeEvent and OnUICommand from acting on a part.
  if (ReadParts()) SelectPart(kPath, false);
  return S_OK;
}

void CBlendShapeTool::OnFinalRelease() {
  // Goes before the base class's release because taking the part tool out needs host_.
  RemovePartTool();
  CShapeTool::OnFinalRelease();
}

HRESULT CBlendShapeTool::RefreshFromObject(bool redraw) {
  if (redraw) {
    // The marks are drawn in an inverting mode, so they are taken off before being drawn again; a
    // second drawing alone would wipe them out.
    if (host_) host_->EraseFeedback(nullptr, this);
    if (host_) host_->DrawFeedback(nullptr, this);
  }
  return S_OK;
}

// Clears both pointers together: part_tool_ holds no reference, so it must not outlast the host's
// entry.
void CBlendShapeTool::RemovePartTool() {
  if (part_entry_ && host_) host_->RemoveToolAt(part_entry_);
  part_entry_ = nullptr;
  part_tool_ = nullptr;
}

HRESULT CBlendShapeTool::StartPartTool(int part, IOrvObject* object) {
  IOrvTool* tool = nullptr;
  if (part == kPath) {
    tool = new (std::nothrow) CCurveShapeTool(part);
    if (!tool) return E_OUTOFMEMORY;
    // Gives this route the same single local reference that KgiCreateInstance gives the other, so
    // that one Release below serves both.
    tool->AddRef();
  } else {
    GUID tool_class{};
    if (object->GetToolClassID(&tool_class) != S_OK) return E_FAIL;
    void* made = nullptr;
    const HRESULT created = KgiCreateInstance(tool_class, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvTool, &made);
    if (FAILED(created) || !made) return FAILED(created) ? created : E_FAIL;
    tool = static_cast<IOrvTool*>(made);
  }
  // The part tool edits this part, not the selection's first object.
  ShapeToolObject named{sizeof named, 1, document_, parts_[part]};
  // The tool learns which object it edits before the host takes it in. If it refuses, it is not
  // added, and the Release below drops the local reference.
  HRESULT result = tool->OnEvent(this, kToolEditObject, &named);
  if (SUCCEEDED(result)) result = host_->AddTool(tool, nullptr, nullptr, nullptr, 1, &part_entry_);
  if (SUCCEEDED(result)) part_tool_ = tool;
  tool->Release();
  return FAILED(result) ? result : S_OK;
}

HRESULT CBlendShapeTool::SelectPart(int part, bool redraw) {
  if (part_entry_) {
    // Choosing the running part again changes nothing. Without a running tool the check is
    // skipped, so a part whose tool failed to start can be tried again under the same number.
    if (part == current_) return S_OK;
    RemovePartTool();
  }
  IOrvObject* object = PartObject(part);
  if (!object) return E_FAIL;
  IOrvSelection* selection = nullptr;
  if (SUCCEEDED(document_->GetSelection(&selection)) && selection) {
    object->InitProperties(selection, 1);
    selection->Release();
  }
  const HRESULT started = StartPartTool(part, object);
  object->Release();
  if (FAILED(started)) return started;
  // OnPaintMarks draws the path's outline only while current_ is kPath, so the erase must run with
  // the old part and the drawing with the new one. Going from 1 to 0, the erase inverts the
  // outline away and the drawing adds none; assigning current_ first would leave the outline on
  // screen.
  if (redraw && host_) host_->EraseFeedback(nullptr, this);
  current_ = part;
  if (redraw && host_) host_->DrawFeedback(nullptr, this);
  if (current_ == kPath) ToolPanel().Pass(kPropertyPage, kBlendPage);
  return S_OK;
}

void CBlendShapeTool::OnPaintMarks(IOrvView* view, IOrvMapper* mapper, HDC dc) {
  if (current_ != kPath || !mapper || !dc || !ShowsObjectPage(view)) return;
  IOrvObject* path = PartObject(kPath);
  Outline outline(path);
  // The outline holds its own copy of the pack, so the object can go before the drawing starts.
  if (path) path->Release();
  if (!outline.Valid()) return;
  // In this mode drawing the same outline twice restores the pixels, which is how the marks are
  // erased. The old brush, pen and mode are put back afterwards because the DC belongs to the
  // caller.
  const int mode = SetROP2(dc, R2_NOTXORPEN);
  HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  DrawPathInView(dc, mapper, outline.Get());
  SelectObject(dc, brush);
  SelectObject(dc, pen);
  SetROP2(dc, mode);
}

HRESULT CBlendShapeTool::OnOtherEvent(IOrvTool* sender, uint32_t code, void* record) {
  if (code != kToolClickPassedOn) return S_FALSE;
  const auto* click = static_cast<const GuideLineQuery*>(record);
  IOrvMapper* mapper = nullptr;
  if (!click || !click->view || FAILED(click->view->GetDefaultMapper(&mapper)) || !mapper) return S_FALSE;
  POINT point = click->at;
  mapper->TransformPoints(&click->at, &point, 1, nullptr, nullptr, kMapToDocument);
  int pixels = 4, tolerance = 4;
  // Turns a reach of 4 pixels into document units, so that it looks the same at any zoom. The hit
  // tests take its absolute value, as a mapping with a flipped axis can give a negative length.
  mapper->ConvertCoords(&pixels, &tolerance, 1, kMapToDocument | kMapLengths);
  mapper->Release();
  // The start object, the end object, then the blend itself, which stands for its path.
  static constexpr int kOrder[] = {0, 2};
  for (int part : kOrder) {
    IOrvObject* object = PartObject(part);
    int hit_code = 0;
    const bool hit = object && object->HitTest(&point, std::abs(tolerance), 0, &hit_code) == S_OK;
    if (object) object->Release();
    // The first part hit settles the click: if its tool cannot be started, the answer is S_FALSE
    // and the parts behind it are not tried.
    if (hit) return SUCCEEDED(SelectPart(part, true)) ? S_OK : S_FALSE;
  }
  int hit_code = 0;
  // object_ is the blend as a whole, tested last so that an end object wins where the two overlap.
  if (object_ && object_->HitTest(&point, std::abs(tolerance), 0, &hit_code) == S_OK) {
    return SUCCEEDED(SelectPart(kPath, true)) ? S_OK : S_FALSE;
  }
  return S_FALSE;
}

void CBlendShapeTool::OnRangeEvent(IOrvTool* sender, uint32_t code, void* record) {
  CShapeTool::OnRangeEvent(sender, code, record);
  // The flag drops the notices SendChanged sends itself; without it, each correction would be
  // taken for a new change and FollowChange would call itself again through the event.
  if (code == kEventObjectChanged && !g_sending_changes && current_ >= 0) FollowChange();
}

void CBlendShapeTool::SendChanged(const tagOBJECTDATA* parts, uint32_t count) {
  ObjectsChanged changed{sizeof changed, count, parts};
  // The flag covers only what is delivered before KvdToolSendEvent returns, which is also how long
  // `changed`, a local, can be pointed to.
  g_sending_changes = true;
  KvdToolSendEvent(host_, this, kEventObjectChanged, &changed);
  g_sending_changes = false;
}

void CBlendShapeTool::FollowChange() {
  if (!ReadParts()) return;
  IOrvObject* objects[3] = {PartObject(0), PartObject(1), PartObject(2)};
  // The outlines are copies taken before anything moves, so all the points below describe the same
  // moment.
  Outline start(objects[0]), path(objects[1]), end(objects[2]);
  IOrvViewServer* views = nullptr;
  const bool bracket = SUCCEEDED(document_->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&views))) && views;
  // The views' drawing stays off the parts while they move.
  if (bracket) views->CommandAll(nullptr, kViewHandsOff, nullptr);
  if (start.Valid() && path.Valid() && end.Valid()) {
    const POINT f = path.First(), l = path.Last(), c0 = start.Centroid(), c2 = end.Centroid();
    tagTRANSFORMMATRIX2D matrix{};
    if (current_ != kPath) {
      // An end object moved: the path stretches about its other end to reach the centroid.
      const bool first = current_ == 0;
      // Example: the start object's centroid is now (30,40) and the path runs from (10,20) to
      // (110,220). Then moving is (10,20), fixed is (110,220), and the scale is 80/100 = 0.8
      // across and 180/200 = 0.9 down.
      const POINT target = first ? c0 : c2, moving = first ? f : l, fixed = first ? l : f;
      // When the end already lies on the centroid, nothing is transformed and no notice goes out.
      if (!Same(target, moving)) {
        matrix = FollowMatrix(fixed, moving, target);
        objects[1]->Transform(&matrix);
        SendChanged(&parts_[1], 1);
      }
    } else {
      // The path changed: the end objects move onto its ends.
      if (!Same(c0, f)) {
        // A plain shift by the difference: a centroid at (10,10) and a path start at (15,8) give
        // the offset (5,-2).
        mtMakeOffsetMatrix(&matrix, nullptr, f.x - c0.x, f.y - c0.y);
        objects[0]->Transform(&matrix);
      }
      if (!Same(c2, l)) {
        mtMakeOffsetMatrix(&matrix, nullptr, l.x - c2.x, l.y - c2.y);
        objects[2]->Transform(&matrix);
      }
      const tagOBJECTDATA ends[2] = {parts_[0], parts_[2]};
      // Both end objects are announced together, after both moves, even if one or neither had to
      // move.
      SendChanged(ends, 2);
    }
  }
  if (bracket) {
    // Runs also when an outline was invalid, since the views were told to keep off before that was
    // checked.
    views->CommandAll(nullptr, kViewRestore, nullptr);
    views->Release();
  }
  if (active_view_) active_view_->DrawDocument(nullptr);
  for (IOrvObject* object : objects) {
    if (object) object->Release();
  }
}

HRESULT CBlendShapeTool::ApplyStyle(uint32_t kind, uint32_t slot, bool colour, int part, bool redraw) {
  if (part == kPath) {
    // The path takes no style: both end objects do, in the command's one step.
    const HRESULT start = ApplyStyle(kind, slot, colour, 0, false), end = ApplyStyle(kind, slot, colour, 2, true);
    return start == S_OK && end == S_OK ? S_OK : S_FALSE;
  }
  IOrvSelection* selection = nullptr;
  if (FAILED(document_->GetSelection(&selection)) || !selection) return E_UNEXPECTED;
  int32_t page = 0;
  // The drawn area before the change. It is later joined with the area after it, so that a style
  // that shrinks the drawing, say from 120 to 100 wide, still has the old margin repainted.
  RECT area = SelectionBounds(selection, &page);
  if (selection->GetInfo(nullptr) != S_OK) {
    selection->Release();
    return S_FALSE;
  }
  IOrvObject* object = PartObject(part);
  HRESULT result = object ? S_OK : E_FAIL;
  const DocumentChannel session(document_);
  if (SUCCEEDED(result)) result = session.Result();
  if (SUCCEEDED(result)) {
    std::vector<uint64_t> record =
        StyleRecord(document_, AskCurrentStyle(session.Core(), session.Channel(), kind), kind, slot, colour);
    IOrvViewServer* views = nullptr;
    // StyleRecord returns nothing when the style manager cannot be had, and that case ends here
    // too.
    if (record.empty()) {
      result = E_OUTOFMEMORY;
    } else if (SUCCEEDED(document_->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&views))) && views) {
      views->CommandAll(nullptr, kViewHandsOff, nullptr);
      {
        const UndoStepScope step(document_, 0);
        result = object->ApplyRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()));
      }
      views->CommandAll(nullptr, kViewRestore, nullptr);
      if (redraw) {
        JoinRect(&area, SelectionBounds(selection, nullptr));
        views->InvalidatePage(page, &area);
      }
      views->Release();
    }
  }
  if (object) object->Release();
  selection->Release();
  return result;
}

HRESULT CBlendShapeTool::OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                                     uint32_t command) {
  if (current_ >= 0 && ToolPanel().Is(manager, group)) {
    for (const BlendStyle& style : kBlendStyles) {
      if (style.command != command) continue;
      HRESULT applied = S_OK;
      {
        const UndoStepScope step(document_, style.caption);
        applied = ApplyStyle(style.kind, style.slot, style.colour, current_, true);
      }
      // Any result but S_OK leaves the loop, and the base class then gets the command as if it
      // were not in the table.
      if (applied != S_OK) break;
      if ((command == kFillCommand || command == kFillColourCommand) && object_) {
        // The blend shows its properties again, with the new fill.
        IOrvSelection* selection = nullptr;
        if (SUCCEEDED(document_->GetSelection(&selection)) && selection) {
          object_->InitProperties(selection, 1);
          selection->Release();
        }
      }
      return S_OK;
    }
  }
  return CShapeTool::OnUICommand(context, view, manager, group, command);
}
