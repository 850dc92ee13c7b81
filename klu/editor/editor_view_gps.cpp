// SPDX-License-Identifier: GPL-3.0-or-later
// The picture's position on maps: the map dialog shows it, the desktop's KML viewer gets it as
// a KML file, and the globe viewer's window writes one into the picture through a media item
// over the document, kept as one undo step once the window closes.
#include <string>

#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "klu/gps/kml_export.h"
#include "klu/gps/show_gps_dialog.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"

namespace {

constexpr unsigned kGlobeStep = 31618;
// The tools that leave the picture where it is while the globe viewer's window is open.
constexpr int kZoomTool = 1, kPanTool = 2;

bool KeepsTool(int tool) { return tool == kZoomTool || tool == kPanTool; }

}  // namespace

void CKluEditorView::OnShowGpsCommand(UINT) {
  if (!document_->IsOpen()) return;
  kp::ComPtr<IKdaItem> item;
  if (FAILED(document_->CreateMediaItem(nullptr, item.Put())) || !item) return;
  CShowGPSDlg dialog(this);
  IKdaItem* items[] = {item.Get()};
  dialog.SetItems(GetAppMediaContext(), items, 1);
  dialog.DoModal();
}

void CKluEditorView::OnGpsListCommand(UINT) {
  if (!document_->IsOpen()) return;
  kp::ComPtr<IKdaItem> item;
  if (FAILED(document_->CreateMediaItem(nullptr, item.Put())) || !item) return;
  const WaitCursor wait;
  const std::wstring path = GpsListTemporaryPath(false);
  if (path.empty()) return;
  IKdaItem* items[] = {item.Get()};
  if (!ExportPositionsToKml(GetAppMediaContext(), items, 1, path.c_str(), L"{T}", L"{D}")) return;
  OpenPositionsFile(m_hWnd, path);
}

void CKluEditorView::DropGlobeWindow() {
  if (globeWindow_ && !::IsWindow(globeWindow_->GetSafeHwnd())) globeWindow_.reset();
}

void CKluEditorView::OnGlobeGpsCommand(UINT) {
  DropGlobeWindow();
  if (globeOpen_ || !document_->IsOpen()) return;
  if (FAILED(document_->BeginEdit(&globeEdit_, KluChange_ExtendedData))) return;
  if (FAILED(document_->CreateMediaItem(globeEdit_, globeItem_.Put())) || !globeItem_) {
    document_->AbortEdit(&globeEdit_);
    return;
  }
  auto window = std::make_unique<CGEImportGPSDlg>();
  window->AddItem(GetAppMediaContext(), globeItem_.Get(), this);
  if (!window->Create(CGEImportGPSDlg::kTemplate, nullptr)) {
    window.reset();
    globeItem_.Reset();
    document_->AbortEdit(&globeEdit_);
    return;
  }
  globeWindow_ = std::move(window);
  globeOpen_ = true;
  globeTool_ = toolId_;
  globeWindow_->ShowWindow(SW_SHOW);
  if (!KeepsTool(globeTool_)) SelectTool(kPanTool, kSelectNormal);
}

void CKluEditorView::CloseGlobeWindow() {
  if (!globeWindow_) return;
  if (::IsWindow(globeWindow_->GetSafeHwnd())) globeWindow_->DestroyWindow();
  globeWindow_.reset();
  OnGlobeWindowClosed(0);
}

// The window has let its item go; the last reference flows the written values into the
// document before the edit is kept or dropped.
void CKluEditorView::OnGlobeWindowClosed(WPARAM success) {
  if (!globeOpen_) return;
  globeOpen_ = false;
  globeItem_.Reset();
  if (globeEdit_ != nullptr) {
    if (success == 0 || FAILED(document_->CommitEdit(&globeEdit_, kGlobeStep))) document_->AbortEdit(&globeEdit_);
  }
  DropGlobeWindow();
  if (globeTool_ != 0 && !KeepsTool(globeTool_)) SelectTool(globeTool_, kSelectNormal);
}
