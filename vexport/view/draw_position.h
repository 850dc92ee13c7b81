// SPDX-License-Identifier: GPL-3.0-or-later
// The progressive painter of one view: it keeps the display list (the objects of the visible
// layers in drawing order), where the current pass stands and the areas to redraw, draws object
// after object into the output device's buffer on the view's worker thread, and copies what it
// drew to the window every half second of drawing and at the end of each pass. The window
// thread talks to the worker through a synchronous command handshake (wake, stop, resume, exit);
// a painter made without a worker keeps the same state and sends nothing.
#pragma once

#include <cstdint>

#include "platform/gdi/region.h"
#include "platform/win/sync.h"
#include "platform/win/types.h"
#include "vexport/objects/bound_rect.h"
#include "vexport/view/object_base.h"
#include "vexport/view/paper_marks.h"
#include "vexport/view/shape_renderer.h"

namespace vexport {
class CKWDoc;
class CKWObject;
class CNode;
class CStdServer;
class CUnionServer;
}  // namespace vexport

namespace vexport::view {

class CDestDevice;
class CViewMarks;

// Told of what the painter does; every call is made under the painter's listener lock, with the
// painter's redraw region unless a call says otherwise.
struct IDrawListener {
  virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual void OnInvalidated(HRGN region) = 0;
  virtual void OnInvalidatedWhileDrawing(HRGN region) = 0;
  virtual void OnStopped() = 0;
  virtual void OnResumed() = 0;
  virtual void OnBeforeUpdate(HRGN region) = 0;
  virtual void OnAfterUpdate(HRGN region) = 0;
  virtual void OnBeforeFlush(HRGN region) = 0;
  virtual void OnAfterFlush(HRGN region) = 0;
  virtual void OnWorkerStopped() = 0;
  virtual void OnWorkerResumed() = 0;
  virtual void OnPassComplete(HRGN region) = 0;

 protected:
  ~IDrawListener() = default;
};

// The painter's commands.
enum DrawCommand : int32_t { kCommandWake = 0, kCommandStop = 1, kCommandResume = 2, kCommandExit = 3 };

// The clock the worker times its copies to the window with, in milliseconds (the window host's
// by default); null puts the default back.
using PainterClock = uint64_t (*)();
void SetPainterClock(PainterClock clock);

class CDrawPosition : public CObjBase {
 public:
  static constexpr uint64_t kCopyInterval = 500;

  explicit CDrawPosition(int32_t no_thread);
  ~CDrawPosition() override;

  // Keeps them (the device and the marks with a reference) and makes the two events; 1 when both
  // exist.
  int32_t Init(CStdServer* page_lock, CDestDevice* device, CViewMarks* marks, CKWDoc* document, CObjBase* view);
  void SetListener(IDrawListener* listener);
  // Copies the record, the text duplicated.
  void SetMarkSettings(const tagMARKSETTINGS* settings);
  // The two objects drawn after every layer at the end of each pass (none by default).
  void SetOverlays(CKWObject* first, CKWObject* second);
  // Moves the redraw region and both areas by the pixels.
  void ScrollBy(int32_t dx, int32_t dy);

  // A new display list of the visible layers of both lists, alternately and starting with the
  // second list's first layer; held read-locked while not stopped. 1 when a list exists.
  int32_t BuildList(CStdServer* layers_a, CStdServer* layers_b);
  // BuildList from the start, and the marks learn the same layers.
  int32_t Rebuild(CStdServer* layers_a, CStdServer* layers_b);
  // Asks for the area (document units; null: the client) within the region to be drawn again,
  // from `from` (null: a new pass from the start; an earlier node moves the pass back). 1 when
  // taken, 0 while stopped or without a display list.
  int32_t Invalidate(CNode* from, const tagBOUNDRECT* area, HRGN region, int32_t visible_only);
  // The paper and marks for the area now, copied to the window, then everything in it drawn
  // again; without a region (and `no_region` 0) one is made of the area's pixels.
  int32_t RedrawAll(const tagBOUNDRECT* area, HRGN region, int32_t visible_only, int32_t no_region);
  // Copies the buffer's area (null: the client) to the window and draws the marks over it; the
  // device's flush answer.
  int32_t UpdateWindow(const tagBOUNDRECT* area, HRGN region, int32_t wait);

  // The handshake: the command given to the worker, waited for until it is taken.
  void SendCommand(int32_t type);
  // Parks the worker and lets go of the display list (dropping it with `drop_list`); stops nest.
  void Stop(int32_t drop_list);
  // The device's quality (its output mode), set while no pass reads it: the next pass draws
  // with it.
  void SetQuality(int32_t quality);
  // One stop less; the display list taken again (built anew when dropped), the worker released.
  void Resume(CStdServer* page_lock, CStdServer* layers_a, CStdServer* layers_b);
  // The worker's loop, until the exit command.
  void Run();

  CUnionServer* DisplayList() const { return list_; }
  CNode* Position() const { return position_; }
  bool IsPassComplete() const { return pass_complete_ != 0; }
  int32_t StopCount() const { return stop_count_; }
  const tagMARKSETTINGS& MarkSettings() const { return settings_; }
  void SetPrintableLayers(int32_t on) { printable_layers_ = on; }

 private:
  // The worker's side of the handshake: the command taken (0 without one or without a worker).
  int32_t WaitCommand(int32_t block);
  // Takes the commands that came; 1 when a resume or exit ended them.
  int32_t ProcessCommands(int32_t block);
  void AppendLayer(CNode* layer_node);
  void DropList();
  // One object into the buffer, within the redraw region; its extent joins the drawn area.
  void DrawObject(CKWObject* object, const ShapeContext* context);
  void DrawOverlays();
  // The drawn area copied to the window.
  void FlushDrawn();
  void EndPass();
  // Calls the listener (when there is one) under the listener lock.
  template <typename Call>
  void Tell(Call call);
  RECT PixelsOf(const tagBOUNDRECT* area) const;

  CStdServer* page_lock_ = nullptr;
  CUnionServer* list_ = nullptr;
  CNode* position_ = nullptr;
  tagBOUNDRECT invalid_;
  tagBOUNDRECT drawn_;
  HRGN region_ = nullptr;
  int32_t pass_complete_ = 1;
  int32_t exit_ = 0;
  int32_t no_thread_;
  int32_t visible_only_ = 0;
  int32_t redraw_requested_ = 0;
  int32_t stop_count_ = 0;
  int32_t printable_layers_ = 0;
  CDestDevice* device_ = nullptr;
  CViewMarks* marks_ = nullptr;
  CKWDoc* document_ = nullptr;
  CObjBase* view_ = nullptr;
  CKWObject* overlays_[2] = {nullptr, nullptr};
  tagMARKSETTINGS settings_{0, 0, 1, 0, nullptr, 0, 0, 0, 0};
  CRITICAL_SECTION state_lock_;
  int32_t command_ = 0;
  HANDLE command_event_ = nullptr;
  HANDLE reply_event_ = nullptr;
  IDrawListener* listener_ = nullptr;
  CRITICAL_SECTION listener_lock_;
};

}  // namespace vexport::view
