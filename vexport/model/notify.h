// SPDX-License-Identifier: GPL-3.0-or-later
// Notifications kept in singly linked chains, each member holding a reference of its chain, and
// the three kinds a document tells of its storage, its layers and its pages. Only a chain's head
// is called; every event a listener does not handle passes on to the next one.
#pragma once

#include "platform/com/storage.h"
#include "vexport/model/obj_base.h"

namespace vexport {

class CNotify : public CObjBase {
 public:
  CNotify* Next() const { return next_; }

 private:
  friend CNotify* NotifyChainAdd(CNotify* head, CNotify* notify);
  friend CNotify* NotifyChainRemove(CNotify* head, CNotify* notify);
  friend CNotify* NotifyChainFree(CNotify* head);
  CNotify* next_ = nullptr;
};

// Told of the storage face's work on the document.
class CSaveLoadNotify : public CNotify {
 public:
  virtual void OnNewDocument(IStorage* storage);
  virtual void OnLoad(IStorage* storage);
  virtual void OnLoadCompleted();
  virtual void OnSave(IStorage* storage, BOOL same_as_load);
  virtual void OnSaveCompleted(IStorage* storage);
  virtual void OnHandsOff();

 protected:
  CSaveLoadNotify* NextSaveLoad() const { return static_cast<CSaveLoadNotify*>(Next()); }
};

// Told of the layers every page shares, by name.
class CLayerNotify : public CNotify {
 public:
  virtual void OnLayerAdded(const char* name);
  virtual void OnLayerDeleting(const char* name);
  virtual void OnLayerDeleted(const char* name);
  virtual void OnActiveLayerChanged(const char* name);
  virtual void OnActiveLayerChanging(const char* name);
  virtual void OnLayerRenamed(const char* old_name, const char* new_name);
  virtual void OnLayerChanged(const char* name, int32_t redraw);

 protected:
  CLayerNotify* NextLayer() const { return static_cast<CLayerNotify*>(Next()); }
};

class CNode;

// Told of the document's pages, and of the page a view shows.
class CPageNotify : public CNotify {
 public:
  virtual void OnPageAdded(CNode* page);
  virtual void OnPageDeleting(CNode* page);
  virtual void OnPageDeleted(CNode* page);
  virtual void OnViewShowsPage(void* view, CNode* page);
  virtual void OnViewLeavesPage(void* view, CNode* page);

 protected:
  CPageNotify* NextPage() const { return static_cast<CPageNotify*>(Next()); }
};

// Puts `notify` in front (adding a reference) and answers the new head; a member already in the
// chain stays where it is, and the chain unchanged.
CNotify* NotifyChainAdd(CNotify* head, CNotify* notify);
// Unlinks and releases `notify`; the head is unchanged when it is not in the chain.
CNotify* NotifyChainRemove(CNotify* head, CNotify* notify);
// Releases every member; answers null.
CNotify* NotifyChainFree(CNotify* head);

}  // namespace vexport
