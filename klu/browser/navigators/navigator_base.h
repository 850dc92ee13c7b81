// SPDX-License-Identifier: GPL-3.0-or-later
// What the navigator window asks of every navigator it hosts, and what a navigator tells it back:
// a selection made in the navigator (which the browser then shows) and the caption of the path
// the navigator points at. A plain navigator stands for the absence of one.
#pragma once

#include "kba/folder_items.h"
#include "platform/com/unknown.h"

class CKluNavigator;

class CKluNavigatorBase {
 public:
  virtual ~CKluNavigatorBase() = default;

  // Stores the hosting window; TRUE.
  virtual bool SetOwner(CKluNavigator* owner);
  // The navigator fills itself and follows changes while active.
  virtual void Activate();
  virtual void Deactivate();
  // How the browser treats the paths this navigator hands it; 0 for plain navigators.
  virtual int GetBrowseFlags() const;
  // Whether the navigator has a place for the path.
  virtual bool CanShowPath(IKluPath* path);
  // Points the navigator at the path; FALSE when it shows no node of it.
  virtual bool SelectPath(IKluPath* path);
  // The path the navigator shows when it has nothing better; none for plain navigators.
  virtual void GetDefaultPath(kp::ComPtr<IKluPath>* out);
  // A label being edited keeps the host's hot keys away.
  virtual bool IsEditing() const;

  bool IsActive() const { return m_bActive; }
  CKluNavigator* GetOwner() const { return m_pOwner; }

  // The host shows the path's caption (null clears it); nothing without a host.
  void UpdateCaption(IKluPath* path);
  // Tells the host that the path is now the navigator's current one; FALSE for a null path, an
  // inactive navigator or one without a host, else the host's answer.
  bool NotifyPathSelected(IKluPath* path);

 protected:
  // Held while the navigator works on its own (taking the focus, selecting, rebuilding): the
  // host's busy counter is up, so what the navigator selects meanwhile does not move the browser.
  class OwnerGuard {
   public:
    explicit OwnerGuard(CKluNavigator* owner);
    ~OwnerGuard();
    OwnerGuard(const OwnerGuard&) = delete;
    OwnerGuard& operator=(const OwnerGuard&) = delete;

   private:
    CKluNavigator* owner;
  };

  bool m_bActive = false;
  CKluNavigator* m_pOwner = nullptr;
};
