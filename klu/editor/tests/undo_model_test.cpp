// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history against a model that keeps every state as a full copy: random runs of
// painting, brush strokes, selecting and metadata edits (committed, aborted, merged or silent), tool
// switches and tool-state steps, the colinearity tool's keystone (a warped picture that may take
// another size) and the Droste tool's effect (a picture that gains an alpha plane), undo and
// redo over several steps, long edits that hold a kind, page switches and trimming. After every
// operation the document's size, pixels, alpha, selection, metadata, tool, flags and history
// must equal the model's.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "kba/image_perspective.h"
#include "kba/kim_droste.h"
#include "kba/kim_fills.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_transparency.h"
#include "klu/editor/paint_brushes.h"
#include "klu/editor/tests/document_fixture.h"

namespace {

using Transaction = CKluImageDocument::EditTransaction;

struct State {
  int width = 0, height = 0;
  Pixels pixels;
  Pixels alpha;  // empty without an alpha plane
  Pixels selection;
  double dpi = 0;
  int tool = 0;
  int geometry = 0;
  int kinds = 0;
  int imageModified = 0;
  int extendedDataModified = 0;
};

struct Page {
  int width;
  int height;
  Pixels pixels;
  Pixels alpha;
};

// The document's alpha plane, top row first; empty when it has none.
Pixels AlphaPlane(CKluImageDocument& document) {
  HIMAGE copied = 0;
  EXPECT_EQ(document.CopyOutBackground(&copied), S_OK);
  const KimImageRef picture(copied);
  const HIMAGE alpha = picture ? KIMGetImageTransparentImageEx(picture.Get()) : 0;
  return alpha ? RowsOfImage(alpha) : Pixels();
}

// The picture as the colinearity tool corrects it: warped onto a keystone of its corners
// (bottom corners in place, top corners moved inward), with its transparency warped alike, into
// the keystone's bounds or, cropped, between its inner corners, on white.
HIMAGE Keystone(HIMAGE source, int inLeft, int inRight, bool crop) {
  const int width = KIMWidth(source), height = KIMHeight(source);
  POINT quad[4] = {{inLeft, 0}, {width - 1 - inRight, 0}, {width - 1, height - 1}, {0, height - 1}};
  const LONG left = crop ? inLeft : 0;
  const int w = std::max(1, crop ? width - 1 - inRight - inLeft : width - 1);
  for (POINT& corner : quad) corner.x -= left;
  KimImageRef result(KimCreateImageEx(w, height, KIMbpp(source), 1, 0));
  KIMFillImageByRGBColor(result.Get(), RGB(255, 255, 255));
  EXPECT_TRUE(IPLWarpPerspectiveQ(source, result.Get(), 0, quad, 1));
  if (const HIMAGE alpha = KIMGetImageTransparentImageEx(source)) {
    KimImageRef mask(KimCreateImageEx(w, height, KIMbpp(alpha), 1, 0));
    KimInitAlphaPalette(mask.Get());
    EXPECT_TRUE(IPLWarpPerspectiveQ(alpha, mask.Get(), 0, quad, 1));
    EXPECT_TRUE(KIMSetImageTransparentEx(result.Get(), mask.Detach()));
  }
  return result.Detach();
}

// The picture as the Droste tool makes it: repeated inward about its middle through an opaque
// mask into a copy that has an alpha plane of its own.
HIMAGE DrosteOf(HIMAGE source, double inner, double outer, double rotation) {
  const int width = KIMWidth(source), height = KIMHeight(source);
  KimImageRef mask(KimCreateImageEx(width, height, 8, 1, 0));
  KimInitAlphaPalette(mask.Get());
  KIMFillImageByRGBColor(mask.Get(), RGB(255, 255, 255));
  HIMAGE result = KIMCreateImageFrom(source, 0);
  if (KIMGetImageTransparentImageEx(result) == 0) {
    const HIMAGE plane = KimCreateImageEx(width, height, 8, 1, 0);
    KimInitAlphaPalette(plane);
    EXPECT_TRUE(KIMSetImageTransparentEx(result, plane));
  }
  const KimDrosteSettings settings{width / 2.0, height / 2.0, width / 2.0, height / 2.0, inner, outer, rotation, 1};
  KimDroste(source, result, mask.Get(), settings, nullptr, nullptr);
  return result;
}

// The history as the document should keep it, and the document's present state.
class Model {
 public:
  std::vector<State> steps;
  int pos = -1;
  int counter = 0;
  int pristine = -1;
  int held = 0;
  State live;
  int imageModified = 0, extendedDataModified = 0, sourceChanged = 0;
  int limitMB = 2048;  // the undo memory limit the open page took

  void Advance() {
    counter = static_cast<int>(static_cast<unsigned>(counter) + 1u);
    if (counter == -1) counter = 0;
  }
  void Append(State step) {
    if (pos != -1 && pos < static_cast<int>(steps.size()) - 1) steps.erase(steps.begin() + pos + 1, steps.end());
    steps.push_back(std::move(step));
    pos = static_cast<int>(steps.size()) - 1;
    Advance();
  }
  void Clear() {
    steps.clear();
    pos = -1;
    Advance();
  }
  bool CanCross(int index, int kinds) const { return !(steps[static_cast<size_t>(index)].kinds & kinds & 0xFF); }
  void Record(int kinds, int mergeId, const FakeDocumentOwner& owner) {
    const bool has_start = !steps.empty();
    const State start = has_start ? steps[static_cast<size_t>(pos)] : State{};
    State step;
    const bool image = (kinds & 2) || !has_start;
    step.width = image ? live.width : start.width;
    step.height = image ? live.height : start.height;
    step.pixels = image ? live.pixels : start.pixels;
    step.alpha = image ? live.alpha : start.alpha;
    step.selection = (kinds & 1) || !has_start ? live.selection : start.selection;
    step.dpi = (kinds & 8) || !has_start ? live.dpi : start.dpi;
    if (mergeId != -1 && mergeId == counter && pos >= 1 && CanCross(pos, held & ~kinds)) {
      --pos;
      Advance();
    }
    step.tool = owner.tool;
    step.geometry = owner.geometry;
    if (mergeId == -1 && pristine == counter) {
      if (start.tool != step.tool) Clear();
      pristine = -1;
    }
    if (has_start && start.tool != step.tool) {
      State separator = start;
      separator.kinds = 16;
      separator.tool = step.tool;
      Append(separator);
    }
    step.kinds = kinds;
    step.imageModified = imageModified;
    step.extendedDataModified = extendedDataModified;
    Append(step);
  }
  // A fresh page: the history starts anew with one saved step.
  void Reset(const FakeDocumentOwner& owner) {
    Clear();
    pristine = -1;
    Record(31, -1, owner);
    pristine = counter;
    steps[0].imageModified = steps[0].extendedDataModified = 0;
    imageModified = extendedDataModified = 0;
  }
  // Whether n steps that way may be crossed.
  bool CanStep(bool undo, int n) const {
    const int target = undo ? pos - n : pos + n;
    if (target < 0 || target >= static_cast<int>(steps.size())) return false;
    for (int i = 0; i < n; ++i) {
      if (!CanCross(undo ? pos - i : pos + 1 + i, held)) return false;
    }
    return true;
  }
  void Step(bool undo, int n, FakeDocumentOwner& expectedOwner) {
    pos += undo ? -n : n;
    Advance();
    const State& target = steps[static_cast<size_t>(pos)];
    imageModified = target.imageModified;
    extendedDataModified = target.extendedDataModified;
    if (!(held & 2)) {
      live.width = target.width;
      live.height = target.height;
      live.pixels = target.pixels;
      live.alpha = target.alpha;
    }
    if (!(held & 1)) live.selection = target.selection;
    if (!(held & 8)) live.dpi = target.dpi;
    if (!(held & 16)) {
      live.tool = target.tool;
      live.geometry = target.geometry;
      expectedOwner.tool = target.tool;
      expectedOwner.geometry = target.geometry;
    }
  }
};

class UndoModelTest : public DocumentTest {
 protected:
  void Run(unsigned seed, int operations);

  void Verify(const Model& model, const char* what, int operation) {
    SCOPED_TRACE(testing::Message() << what << " at operation " << operation);
    const CKluUndoHistory& history = document.History();
    ASSERT_EQ(history.Count(), static_cast<int>(model.steps.size()));
    ASSERT_EQ(history.Position(), model.pos);
    ASSERT_EQ(history.ChangeCounter(), model.counter);
    ASSERT_NE(history.ChangeCounter(), -1);
    ASSERT_EQ(document.HeldKinds(), model.held);
    SIZE size{};
    ASSERT_EQ(document.GetSize(size), S_OK);
    ASSERT_EQ(size.cx, model.live.width);
    ASSERT_EQ(size.cy, model.live.height);
    ASSERT_EQ(Background(document), model.live.pixels);
    ASSERT_EQ(AlphaPlane(document), model.live.alpha);
    ASSERT_EQ(SelectionMask(document), model.live.selection);
    ASSERT_EQ(Resolution(document.ExtendedDataImage()), model.live.dpi);
    ASSERT_EQ(document.ImageModified(), model.imageModified);
    ASSERT_EQ(document.ExtendedDataModified(), model.extendedDataModified);
    ASSERT_EQ(document.SourceChanged(), model.sourceChanged);
    for (int i = 0; i < history.Count(); ++i) {
      ASSERT_EQ(history.Step(i).kinds, model.steps[static_cast<size_t>(i)].kinds) << "step " << i;
      ASSERT_EQ(history.Step(i).toolState.toolId, model.steps[static_cast<size_t>(i)].tool) << "step " << i;
      ASSERT_EQ(history.Step(i).imageModified, model.steps[static_cast<size_t>(i)].imageModified) << "step " << i;
    }
  }

  // After a commit the document trims; the model drops as many of its oldest steps, as long
  // as the trim was allowed and kept the steps it must keep.
  void FollowTrim(Model& model) {
    const int dropped = static_cast<int>(model.steps.size()) - document.History().Count();
    const int keep = std::max(owner.options.undoMinSteps + 1, 2);
    const int count = static_cast<int>(model.steps.size());
    const bool may = model.held == 0 && count > keep && !(model.pos != -1 && model.pos < keep) &&
                     model.limitMB == 0;
    ASSERT_TRUE(dropped == 0 || may) << "dropped " << dropped;
    if (dropped == 0) return;
    ASSERT_GE(document.History().Count(), keep);
    model.steps.erase(model.steps.begin(), model.steps.begin() + dropped);
    model.pos -= dropped;
    model.Advance();
  }
};

void UndoModelTest::Run(unsigned seed, int operations) {
  std::mt19937 random(seed);
  std::vector<Page> pages = {{0, 0, {}}, {96, 80, {}}, {70, 50, {}}};
  for (size_t i = 1; i < pages.size(); ++i) {
    pages[i].pixels = RandomRows(random, static_cast<size_t>(pages[i].width) * pages[i].height * 3);
  }
  const HIMAGE source = ImageFromRows(pages[1].pixels, pages[1].width, pages[1].height, 24);
  KimAddPage(source, ImageFromRows(pages[2].pixels, pages[2].width, pages[2].height, 24), 1);
  KimSetImageResolution(source, 72, 72, 1);
  ASSERT_EQ(document.AttachImage(source), S_OK);

  Model model;
  int page = 1;
  model.live.width = pages[1].width;
  model.live.height = pages[1].height;
  model.live.pixels = pages[1].pixels;
  model.live.selection = Pixels(static_cast<size_t>(pages[1].width) * pages[1].height, 0);
  model.live.dpi = 72;
  model.live.tool = owner.tool;
  model.counter = document.History().ChangeCounter() - 1;
  model.Reset(owner);
  model.counter = document.History().ChangeCounter();
  model.pristine = model.counter;
  Verify(model, "attach", 0);

  int merge_counter = -1;
  Transaction* long_edit = nullptr;
  for (int op = 1; op <= operations && !HasFatalFailure(); ++op) {
    const int width = model.live.width, height = model.live.height;
    const int choice = static_cast<int>(random() % 120);
    const bool commit = random() % 4 != 0;
    Transaction* edit = nullptr;
    if (choice < 25) {  // paint a rectangle, sometimes as a merging edit
      const bool merging = random() % 3 == 0;
      const HRESULT begun = document.BeginEdit(&edit, KluChange_Image);
      if (model.held & KluChange_Image) {
        ASSERT_EQ(begun, E_ACCESSDENIED);
        continue;
      }
      ASSERT_EQ(begun, S_OK);
      if (merging) document.SetMergeValue(edit, merge_counter);
      const int left = static_cast<int>(random() % width), top = static_cast<int>(random() % height);
      const int w = 1 + static_cast<int>(random() % (width - left)), h = 1 + static_cast<int>(random() % (height - top));
      const uint8_t colour = static_cast<uint8_t>(random());
      Pixels patch(static_cast<size_t>(w) * h * 3, colour);
      STIEImageDataBufferEx buffer = RowsBuffer(patch.data(), w, h, TIEImageBufferType_BGR8, {left, top});
      ASSERT_EQ(document.BackgroundImage_Update(edit, &buffer), S_OK);
      for (int y = top; y < top + h; ++y) {
        std::fill_n(model.live.pixels.begin() + (static_cast<ptrdiff_t>(y) * width + left) * 3, w * 3, colour);
      }
      if (commit) {
        ASSERT_EQ(document.CommitEdit(&edit, L"Paint"), S_OK);
        model.imageModified = 1;
        model.Record(KluChange_Image, merging ? merge_counter : -1, owner);
        FollowTrim(model);
        if (merging) merge_counter = model.counter;
      } else {
        ASSERT_EQ(document.AbortEdit(&edit), S_OK);
        model.live.pixels = model.steps[static_cast<size_t>(model.pos)].pixels;
      }
    } else if (choice < 40) {  // select all, none, a rectangle, or add a rectangle
      const HRESULT begun = document.BeginEdit(&edit, KluChange_Selection);
      if (model.held & KluChange_Selection) {
        ASSERT_EQ(begun, E_ACCESSDENIED);
        continue;
      }
      ASSERT_EQ(begun, S_OK);
      const int how = static_cast<int>(random() % 4);
      if (how == 0) {
        ASSERT_EQ(document.SelectAll(edit), S_OK);
        std::fill(model.live.selection.begin(), model.live.selection.end(), 255);
      } else if (how == 1) {
        ASSERT_EQ(document.SelectNone(edit), S_OK);
        std::fill(model.live.selection.begin(), model.live.selection.end(), 0);
      } else {
        Pixels mask(static_cast<size_t>(width) * height, 0);
        const int left = static_cast<int>(random() % width), top = static_cast<int>(random() % height);
        const int right = left + static_cast<int>(random() % (width - left));
        const int bottom = top + static_cast<int>(random() % (height - top));
        for (int y = top; y <= bottom; ++y) std::fill_n(mask.begin() + y * width + left, right - left + 1, 255);
        const HIMAGE image = ImageFromRows(mask, width, height, 8);
        ASSERT_EQ(document.CombineSelectionWithMask(edit, how == 2 ? 0 : 1, image, {0, 0}), S_OK);
        KIMDeleteImage(image);
        for (size_t i = 0; i < mask.size(); ++i) {
          model.live.selection[i] = how == 2 ? mask[i] : std::max(mask[i], model.live.selection[i]);
        }
      }
      if (commit) {
        ASSERT_EQ(document.CommitEdit(&edit, L"Select"), S_OK);
        model.Record(KluChange_Selection, -1, owner);
        FollowTrim(model);
      } else {
        ASSERT_EQ(document.AbortEdit(&edit), S_OK);
        model.live.selection = model.steps[static_cast<size_t>(model.pos)].selection;
      }
    } else if (choice < 50) {  // a metadata edit, sometimes silent
      const bool silent = random() % 3 == 0;
      const HRESULT begun = document.BeginEdit(&edit, silent ? kKluSilentEdit | KluChange_ExtendedData
                                                              : KluChange_ExtendedData);
      if (model.held & KluChange_ExtendedData) {
        ASSERT_EQ(begun, E_ACCESSDENIED);
        continue;
      }
      ASSERT_EQ(begun, S_OK);
      const double dpi = 50 + static_cast<int>(random() % 500);
      const HIMAGE data = DataWithResolution(dpi);
      ASSERT_EQ(document.CopyExtendedDataFrom(edit, data), S_OK);
      KIMDeleteImage(data);
      model.live.dpi = dpi;
      if (commit || silent) {
        ASSERT_EQ(document.CommitEdit(&edit, L"Metadata"), S_OK);
        if (!silent) {
          model.extendedDataModified = 1;
          model.Record(KluChange_ExtendedData, -1, owner);
        }
        FollowTrim(model);
      } else {
        ASSERT_EQ(document.AbortEdit(&edit), S_OK);
        model.live.dpi = model.steps[static_cast<size_t>(model.pos)].dpi;
      }
    } else if (choice < 58) {  // another tool, its geometry, maybe a tool-state step
      owner.tool = 1 + static_cast<int>(random() % 3);
      owner.geometry = static_cast<int>(random() % 1000);
      if (random() % 2) {
        const HRESULT recorded = document.RecordToolStep(0, -1);
        if (model.held & KluChange_ToolState) {
          ASSERT_EQ(recorded, E_ACCESSDENIED);
        } else {
          ASSERT_EQ(recorded, S_OK);
          model.Record(KluChange_ToolState, -1, owner);
        }
      }
    } else if (choice < 85) {  // undo or redo over one to three steps
      const bool undo = random() % 2 == 0;
      const int n = 1 + static_cast<int>(random() % 3);
      const HRESULT stepped = undo ? document.UndoSteps(n) : document.RedoSteps(n);
      if (!model.CanStep(undo, n)) {
        ASSERT_EQ(stepped, E_FAIL) << (undo ? "undo " : "redo ") << n;
        continue;
      }
      ASSERT_EQ(stepped, S_OK) << (undo ? "undo " : "redo ") << n;
      FakeDocumentOwner expected;
      expected.tool = owner.tool;
      expected.geometry = owner.geometry;
      model.Step(undo, n, expected);
      ASSERT_EQ(owner.tool, expected.tool);
      ASSERT_EQ(owner.geometry, expected.geometry);
    } else if (choice < 93) {  // open or end a long edit that holds one kind
      if (long_edit) {
        ASSERT_EQ(document.AbortEdit(&long_edit), S_OK);
        model.held = 0;
      } else {
        const int kinds[] = {KluChange_Selection, KluChange_Image, KluChange_ExtendedData, KluChange_ToolState,
                             KluChange_TemporaryLayer};
        const int kind = kinds[random() % 5];
        ASSERT_EQ(document.BeginEdit(&long_edit, kind), S_OK);
        model.held = kind;
      }
    } else if (choice < 100) {  // switch pages; refused while an edit holds a kind
      const int other = 3 - page;
      // Each page trims differently: one keeps every step, the other as few as it may.
      owner.options.undoMemoryLimitMB = other == 2 ? 0 : 2048;
      const HRESULT opened = document.OpenPage(other);
      if (model.held) {
        ASSERT_EQ(opened, E_UNEXPECTED);
        continue;
      }
      ASSERT_EQ(opened, S_OK);
      if (model.imageModified) {
        pages[static_cast<size_t>(page)] = {model.live.width, model.live.height, model.live.pixels, model.live.alpha};
        model.sourceChanged = 1;
      }
      model.Clear();
      page = other;
      model.limitMB = owner.options.undoMemoryLimitMB;
      const Page& shown = pages[static_cast<size_t>(page)];
      model.live.width = shown.width;
      model.live.height = shown.height;
      model.live.pixels = shown.pixels;
      model.live.alpha = shown.alpha;
      model.live.selection = Pixels(static_cast<size_t>(shown.width) * shown.height, 0);
      model.Reset(owner);
    } else if (choice < 110) {  // a brush stroke, committed as one step or cancelled
      CSolidBrush brush;
      brush.SetDocument(&document);
      brush.colour = static_cast<COLORREF>(random() & 0xFFFFFF);
      const HRESULT begun = brush.Begin();
      if (model.held & (KluChange_Image | KluChange_TemporaryLayer)) {
        ASSERT_EQ(begun, E_ACCESSDENIED);
        continue;
      }
      ASSERT_EQ(begun, S_OK);
      const SKluBrushSettings settings{1 + static_cast<int>(random() % 30), 100, 1 + static_cast<int>(random() % 100),
                                       static_cast<int>(random() % 50), 1 + static_cast<int>(random() % 60)};
      const int flags[kPressureFlagCount] = {};
      const POINT from{static_cast<int>(random() % width), static_cast<int>(random() % height)};
      const POINT to{static_cast<int>(random() % width), static_cast<int>(random() % height)};
      float carry = 0;
      CKluDabArray dabs;
      PlaceStrokeDabs(settings, flags, from, from, -1, 0, true, carry, dabs);
      PlaceStrokeDabs(settings, flags, from, to, -1, 0, false, carry, dabs);
      ASSERT_EQ(brush.DrawDabs(TIEBrushShape_Disc, dabs.GetData(), dabs.GetSize(), 0), S_OK);
      if (commit) {
        ASSERT_EQ(brush.Commit(), S_OK);
        // The stroke's pixels are the engine's, checked on their own; the model keeps them so
        // that every later undo and redo must bring them back.
        model.live.pixels = Background(document);
        model.live.alpha = AlphaPlane(document);
        model.imageModified = 1;
        model.Record(KluChange_Image | KluChange_TemporaryLayer, -1, owner);
        FollowTrim(model);
      } else {
        ASSERT_EQ(brush.Cancel(), S_OK);
      }
      ASSERT_FALSE(brush.IsActive());
    } else {  // the keystone or the Droste effect as the tools apply them, committed or put back
      const bool keystone = choice < 115;
      const int kinds = keystone ? KluChange_All : KluChange_Image | KluChange_ToolState;
      const HRESULT begun = document.BeginEdit(&edit, kinds);
      if (model.held & kinds) {
        ASSERT_EQ(begun, E_ACCESSDENIED);
        continue;
      }
      ASSERT_EQ(begun, S_OK);
      HIMAGE copied = 0;
      ASSERT_EQ(document.CopyOutBackground(&copied), S_OK);
      const KimImageRef picture(copied);
      // A keystone takes a column off at least, so pictures that became narrow are only
      // repeated inward.
      KimImageRef result(keystone && width > 24
                             ? Keystone(picture.Get(), static_cast<int>(random() % (width / 6)),
                                        static_cast<int>(random() % (width / 6)), random() % 2 == 0)
                             : DrosteOf(picture.Get(), 4 + static_cast<int>(random() % 8),
                                        16 + static_cast<int>(random() % 16), static_cast<int>(random() % 90)));
      ASSERT_TRUE(result);
      ASSERT_EQ(document.ReplaceImage(edit, result.Get(), keystone), S_OK);
      if (commit) {
        ASSERT_EQ(document.CommitEdit(&edit, keystone ? 31568u : 31577u), S_OK);
        // The engine's warp and spiral are checked on their own; the model keeps what they
        // made, the selection of a picture that changed its size included.
        model.live.width = KIMWidth(result.Get());
        model.live.height = KIMHeight(result.Get());
        model.live.pixels = Background(document);
        model.live.alpha = AlphaPlane(document);
        model.live.selection = SelectionMask(document);
        model.imageModified = 1;
        model.Record(kinds, -1, owner);
        FollowTrim(model);
      } else {
        ASSERT_EQ(document.AbortEdit(&edit), S_OK);
      }
    }
    Verify(model, "operation", op);
  }
  if (long_edit) document.AbortEdit(&long_edit);
}

TEST_F(UndoModelTest, RandomEditsUndoAndRedoMatchAModelOfFullCopies) {
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Run(seed, 300);
    if (HasFatalFailure()) return;
    ASSERT_EQ(document.Close(), S_OK);
    owner = FakeDocumentOwner();
    SetUp();
  }
}

}  // namespace
