// SPDX-License-Identifier: GPL-3.0-or-later
// The object factory: a stored type code back to a new object of its class. Classes arrive
// with the folders that hold them; a code whose class is not built answers null, as an
// unassigned one does.
#include <map>
#include <new>

#include "vexport/model/color.h"
#include "vexport/model/document.h"
#include "vexport/model/guide_line.h"
#include "vexport/model/layer.h"
#include "vexport/model/link_obj.h"
#include "vexport/model/multi_color.h"
#include "vexport/model/node.h"
#include "vexport/model/obj_base.h"
#include "vexport/model/page.h"
#include "vexport/model/palette.h"
#include "vexport/model/server.h"
#include "vexport/model/styles.h"
#include "vexport/model/text_style.h"
#include "vexport/model/undo.h"

namespace vexport {
namespace {

// The classes registered from outside the model, by code; filled while the module starts.
std::map<uint32_t, ObjectClassMaker>& RegisteredClasses() {
  // A function-local static is built on the first call, so a class can register from a static
  // initialiser of another source file, whatever order those run in; a map at namespace scope
  // might not be constructed yet.
  static std::map<uint32_t, ObjectClassMaker> classes;
  return classes;
}

// Searches with find because operator[] would add an empty maker for an unknown code.
CObjBase* NewRegisteredObject(uint32_t type) {
  const auto found = RegisteredClasses().find(type);
  return found != RegisteredClasses().end() ? found->second() : nullptr;
}

// Built-in codes win: a maker registered under one of them is not called. With nothrow a failed
// allocation gives null, so the caller sees the same answer as for an unknown code.
CObjBase* NewObjectOfType(uint32_t type) {
  switch (type) {
    case kTypeDocument: return new (std::nothrow) CKWDoc();
    case kTypePage: return new (std::nothrow) CKWPage();
    case kTypeLayer: return new (std::nothrow) CKWLayer();
    case kTypeGuideLine: return new (std::nothrow) CGuideLine();
    case kTypeGLine: return new (std::nothrow) CGLine();
    case kTypeObjBase: return new (std::nothrow) CObjBase();
    case kTypeColor: return new (std::nothrow) CColor();
    case kTypeFillStyle: return new (std::nothrow) CFillStyle();
    case kTypePenStyle: return new (std::nothrow) CPenStyle();
    case kTypeShadowStyle: return new (std::nothrow) CShadowStyle();
    case kTypeMultiColorData: return new (std::nothrow) CMultiColorData();
    case kTypePalette: return new (std::nothrow) CKWPalette();
    case kTypeLinkObj: return new (std::nothrow) CLinkObj();
    case kTypeLinkBmp: return new (std::nothrow) CLinkBmp();
    case kTypeTextStyleLink: return new (std::nothrow) CTextStyleLink();
    case kTypeTextStyle: return new (std::nothrow) CTextStyle();
    case kTypeStdNode: return new (std::nothrow) CStdNode();
    case kTypeLinkNode: return new (std::nothrow) CLinkNode();
    case kTypeObjBaseNode: return new (std::nothrow) CObjBaseNode();
    case kTypeMemNode: return new (std::nothrow) CMemNode();
    case kTypeUnionNode: return new (std::nothrow) CUnionNode();
    case kTypeNoRefNode: return new (std::nothrow) CNoRefNode();
    case kTypeStdServer: return new (std::nothrow) CStdServer();
    case kTypeUnionServer: return new (std::nothrow) CUnionServer();
    case kTypeUndoBase: return new (std::nothrow) CUndoBase();
    case kTypeUndoParameters: return new (std::nothrow) CUndoParameters();
    case kTypeUndoDelete: return new (std::nothrow) CUndoDelete();
    case kTypeUndoAdd: return new (std::nothrow) CUndoAdd();
    case kTypeUndoMoveZ: return new (std::nothrow) CUndoMoveZ();
    default: return NewRegisteredObject(type);
  }
}

}  // namespace

// Keeps the low 16 bits, as CreateObjectByType does on lookup: 0x20051 is stored and found as
// 0x51. Registering a code again replaces its maker. The result is always true, so a call can
// initialise a static variable. The map has no lock, so registering must not overlap a lookup on
// another thread.
bool RegisterObjectClass(uint32_t code, ObjectClassMaker maker) {
  RegisteredClasses()[code & 0xFFFFu] = maker;
  return true;
}

// The caller gets the object with its reference and must release it if it drops it, as the block
// loader does when Load fails. The parent is already set when Load runs.
CObjBase* CreateObjectByType(CObjBase* parent, uint32_t code) {
  CObjBase* object = NewObjectOfType(code & 0xFFFFu);
  if (object != nullptr) object->SetParent(parent);
  return object;
}

}  // namespace vexport
