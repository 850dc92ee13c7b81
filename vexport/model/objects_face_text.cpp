// SPDX-License-Identifier: GPL-3.0-or-later
// The objects face's text operations: a paragraph-text frame given its text, laid out, asked for
// the format of its text and coloured; and the operations on artistic text.
#include "vexport/model/document.h"
#include "vexport/model/document_face.h"
#include "vexport/model/objects_face.h"
#include "vexport/model/objects_face_parts.h"
#include "vexport/objects/art_text.h"
#include "vexport/text/par_text.h"
#include "vexport/view/mapper.h"

namespace vexport {
namespace {

// The paragraph text of a handle's object, or null.
CParText* FrameOf(CKWObject* object) { return dynamic_cast<CParText*>(object); }
// The artistic text of a handle's object, or null.
CArtText* ArtTextOf(CKWObject* object) { return dynamic_cast<CArtText*>(object); }

}  // namespace

bool SetFrameTextColor(CKWObject* object, COLORREF rgb) {
  CParText* frame = FrameOf(object);
  if (frame == nullptr) return false;
  frame->SetColorAll(new CColor(rgb));
  return true;
}

HRESULT CDoc_IOrvaneObjects::SetFrameText(const tagORVPOSITION* object, view::CScrMapper* mapper, const char* text,
                                          const TextFormat* format, int32_t) {
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  CParText* frame = FrameOf(ObjectOf(object));
  if (mapper == nullptr || frame == nullptr || text == nullptr) return E_INVALIDARG;
  frame->ClearText(mapper);
  const HRESULT result = frame->InsertText(mapper, text, format, 0);
  frame->RecalcFrame();
  // The mapper is the caller's: the frame keeps no pointer to it.
  frame->SetMapper(nullptr);
  return result;
}

HRESULT CDoc_IOrvaneObjects::FitFrameText(const tagORVPOSITION* object) {
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  CParText* frame = FrameOf(ObjectOf(object));
  if (frame == nullptr) return E_INVALIDARG;
  IOrvaneDocument* document = nullptr;
  HRESULT result = link_.QueryInterface(IID_IOrvaneDocument, reinterpret_cast<void**>(&document));
  if (result != S_OK) return result;
  view::CScrMapper* mapper = nullptr;
  result = document->CreateMapper(&mapper, 0);
  if (result == S_OK) {
    frame->SetMapper(mapper);
    frame->RecalcFrame();
    frame->SetMapper(nullptr);
    document->FreeMapper(mapper);
  }
  document->Release();
  return result;
}

HRESULT CDoc_IOrvaneObjects::GetFrameTextInfo(const tagORVPOSITION* object, view::CScrMapper* mapper, int32_t what,
                                              TextFormat* info) {
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  CParText* frame = FrameOf(ObjectOf(object));
  if (mapper == nullptr || frame == nullptr || info == nullptr) return E_INVALIDARG;
  return frame->GetTextFormat(mapper, what, info);
}

HRESULT CDoc_IOrvaneObjects::SetArtText(const tagORVPOSITION* object, view::CScrMapper* mapper, const char* text,
                                        const TextFormat* font, int32_t wrap) {
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  CArtText* art = ArtTextOf(ObjectOf(object));
  if (art == nullptr) return E_INVALIDARG;
  const HRESULT result = art->SetText(text, mapper, font, nullptr);
  if (result != S_OK || wrap == 0) return result;
  // Wrapping follows the path, which only an object placed in a layer is sure to have.
  if (!IsPlaced(object)) return S_FALSE;
  art->WrapToPath();
  return S_OK;
}

HRESULT CDoc_IOrvaneObjects::RefreshArtTextStyles(const tagORVPOSITION* object) {
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  CArtText* art = ArtTextOf(ObjectOf(object));
  if (art == nullptr) return E_INVALIDARG;
  art->SetTextPenStyle(art->GetPenStyle(), nullptr);
  art->SetTextFillStyle(art->GetFillStyle(), nullptr);
  return S_OK;
}

}  // namespace vexport
