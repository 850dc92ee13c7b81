// SPDX-License-Identifier: GPL-3.0-or-later
// A shape turned into a path in place: the new poly-line takes the shape's styles, angle,
// selection and group links and its node in the layer; the shape goes into an undo record that
// gives it back, or is released when the document does not record.
#pragma once

#include <functional>
#include <vector>

#include "vexport/model/undo.h"
#include "vexport/objects/kw_object.h"

namespace vexport {

class CPLine;

// The poly-line that now stands in the location's node, built by `build`; null without a
// document, a node holding the shape, or memory.
CKWObject* ReplaceWithCurve(CKWObject* shape, const UndoLocation* where, const std::function<void(CPLine*)>& build);

// The objects (the references handed over) stand in the location's node, the first there and
// each further one after the one before it in the layer; the shape goes into an undo record or
// is released. False, with the objects still the caller's, without a document, a layer or a
// node holding the shape.
bool ReplaceWithObjects(CKWObject* shape, const UndoLocation* where, const std::vector<CKWObject*>& objects);

// The object a conversion replaced: applying it puts that object back into its node, and the
// object it takes out goes into the inverse record (or is released when nothing records).
class CUndoBreak : public CUndoBase {
 public:
  ~CUndoBreak() override;
  uint32_t GetType() override { return kTypeUndoBreak; }
  void Apply(tagBOUNDRECT* redraw, int32_t* changed) override;
  // Takes the reference.
  void SetPrevious(CObjBase* previous) { previous_ = previous; }
  CObjBase* Previous() const { return previous_; }

 private:
  CObjBase* previous_ = nullptr;
};

}  // namespace vexport
