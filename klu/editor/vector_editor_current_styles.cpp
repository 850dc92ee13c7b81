// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/vector_editor_current_styles.h"

#include "kba/orv_tool_host.h"

namespace {

// Answers a document's style queries with a fixed fill or pen. Join gives the caller one reference
// and records the host when AddTool returned S_OK; Leave takes the tool out of the host and then
// drops that reference, so the caller must not use the pointer afterwards.
constexpr uint32_t kStyleQuery = 432;

}  // namespace

CKluVectorEditorCurrentStyles* CKluVectorEditorCurrentStyles::Join(IOrvDocument* document) {
  void* found = nullptr;
  if (document == nullptr || FAILED(document->QueryInterface(IID_IOrvToolHost, &found)) || found == nullptr) {
    return nullptr;
  }
  auto* host = static_cast<IOrvToolHost*>(found);
  auto* styles = new CKluVectorEditorCurrentStyles;
  styles->AddRef();
  // At the end of the list: the engine's own tools see every event first.
  const HRESULT added = host->AddTool(styles, &GUID_NULL, nullptr, nullptr, 0, nullptr);
  if (added == S_OK) styles->host_ = host;
  host->Release();
  if (added != S_OK) {
    styles->Release();
    return nullptr;
  }
  return styles;
}

void CKluVectorEditorCurrentStyles::Leave() {
  if (host_ != nullptr) host_->RemoveTool(this);
  host_ = nullptr;
  Release();
}

HRESULT CKluVectorEditorCurrentStyles::OnEvent(IOrvTool*, uint32_t code, void* data) {
  if (code == kToolStarted) return S_OK;
  if (code != kStyleQuery || data == nullptr) return S_FALSE;
  auto* query = static_cast<tagORVEVENT_STYLEQUERY*>(data);
  // S_FALSE leaves the query's answer as it was; a query for kind 10 gets 1, one for kind 12 gets
  // 2.
  if (query->kind != kFillKind && query->kind != kPenKind) return S_FALSE;
  query->answer = query->kind == kFillKind ? kFill : kPen;
  return S_OK;
}
