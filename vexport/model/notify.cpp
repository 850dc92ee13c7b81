// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/notify.h"

namespace vexport {

// Keeps listeners in a singly linked chain and passes events along it. The chain functions take
// the head and answer the new one, which the caller has to store, since their own copy is all they
// change. Each default event method calls the same method on the next listener, so an event
// travels from the head until an override does not call its base or the chain ends.
CNotify* NotifyChainAdd(CNotify* head, CNotify* notify) {
  if (notify == nullptr) return head;
  // Put in front a second time, a member would close the chain into a loop.
  for (CNotify* member = head; member != nullptr; member = member->next_) {
    if (member == notify) return head;
  }
  notify->AddRef();
  // A listener has one next_ field, so it can be in only one chain at a time.
  notify->next_ = head;
  return notify;
}

CNotify* NotifyChainRemove(CNotify* head, CNotify* notify) {
  // `link` points at the pointer that leads to a member, the head or some next_, so removing the
  // first member needs no case of its own: in A, B, removing A sets head to B.
  for (CNotify** link = &head; *link != nullptr; link = &(*link)->next_) {
    if (*link != notify) continue;
    *link = notify->next_;
    // Cleared before Release, which may delete the object.
    notify->next_ = nullptr;
    notify->Release();
    break;
  }
  return head;
}

CNotify* NotifyChainFree(CNotify* head) {
  while (head != nullptr) {
    // Read first, because the member may be gone after its Release.
    CNotify* next = head->next_;
    head->next_ = nullptr;
    head->Release();
    head = next;
  }
  return nullptr;
}

// Each event passes on to the next listener of the chain.
#define VEXPORT_FORWARD(next, call) \
  if (auto* following = next()) following->call

// The next listener is cast without a check, so a chain may hold listeners of one kind only.
void CSaveLoadNotify::OnNewDocument(IStorage* storage) { VEXPORT_FORWARD(NextSaveLoad, OnNewDocument(storage)); }
void CSaveLoadNotify::OnLoad(IStorage* storage) { VEXPORT_FORWARD(NextSaveLoad, OnLoad(storage)); }
void CSaveLoadNotify::OnLoadCompleted() { VEXPORT_FORWARD(NextSaveLoad, OnLoadCompleted()); }
void CSaveLoadNotify::OnSave(IStorage* storage, BOOL same) { VEXPORT_FORWARD(NextSaveLoad, OnSave(storage, same)); }
void CSaveLoadNotify::OnSaveCompleted(IStorage* storage) { VEXPORT_FORWARD(NextSaveLoad, OnSaveCompleted(storage)); }
void CSaveLoadNotify::OnHandsOff() { VEXPORT_FORWARD(NextSaveLoad, OnHandsOff()); }

// An override that wants later listeners to hear of a layer has to call this base method itself.
void CLayerNotify::OnLayerAdded(const char* name) { VEXPORT_FORWARD(NextLayer, OnLayerAdded(name)); }
void CLayerNotify::OnLayerDeleting(const char* name) { VEXPORT_FORWARD(NextLayer, OnLayerDeleting(name)); }
void CLayerNotify::OnLayerDeleted(const char* name) { VEXPORT_FORWARD(NextLayer, OnLayerDeleted(name)); }
void CLayerNotify::OnActiveLayerChanged(const char* name) { VEXPORT_FORWARD(NextLayer, OnActiveLayerChanged(name)); }
void CLayerNotify::OnActiveLayerChanging(const char* name) { VEXPORT_FORWARD(NextLayer, OnActiveLayerChanging(name)); }
void CLayerNotify::OnLayerRenamed(const char* old_name, const char* new_name) {
  VEXPORT_FORWARD(NextLayer, OnLayerRenamed(old_name, new_name));
}
void CLayerNotify::OnLayerChanged(const char* name, int32_t redraw) {
  VEXPORT_FORWARD(NextLayer, OnLayerChanged(name, redraw));
}

// Page nodes are passed on as they come, with no reference added for the listeners.
void CPageNotify::OnPageAdded(CNode* page) { VEXPORT_FORWARD(NextPage, OnPageAdded(page)); }
void CPageNotify::OnPageDeleting(CNode* page) { VEXPORT_FORWARD(NextPage, OnPageDeleting(page)); }
void CPageNotify::OnPageDeleted(CNode* page) { VEXPORT_FORWARD(NextPage, OnPageDeleted(page)); }
void CPageNotify::OnViewShowsPage(void* view, CNode* page) { VEXPORT_FORWARD(NextPage, OnViewShowsPage(view, page)); }
void CPageNotify::OnViewLeavesPage(void* view, CNode* page) { VEXPORT_FORWARD(NextPage, OnViewLeavesPage(view, page)); }

#undef VEXPORT_FORWARD

}  // namespace vexport
