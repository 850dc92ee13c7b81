// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/navigators/navigator_base.h"

#include "klu/browser/navigator_window.h"

// Gives the neutral answers of a plain navigator and carries selections and captions to the host,
// which may be null throughout.
bool CKluNavigatorBase::SetOwner(CKluNavigator* owner) {
  m_pOwner = owner;
  return true;
}

void CKluNavigatorBase::Activate() { m_bActive = true; }

void CKluNavigatorBase::Deactivate() { m_bActive = false; }

int CKluNavigatorBase::GetBrowseFlags() const { return 0; }

bool CKluNavigatorBase::CanShowPath(IKluPath* /*path*/) { return false; }

bool CKluNavigatorBase::SelectPath(IKluPath* /*path*/) { return false; }

void CKluNavigatorBase::GetDefaultPath(kp::ComPtr<IKluPath>* out) {
  if (out) out->Reset();
}

bool CKluNavigatorBase::IsEditing() const { return false; }

void CKluNavigatorBase::UpdateCaption(IKluPath* path) {
  if (m_pOwner) m_pOwner->ShowPathCaption(path);
}

bool CKluNavigatorBase::NotifyPathSelected(IKluPath* path) {
  // An inactive navigator stays silent, so selections made while it fills or empties itself do not
  // reach the host.
  if (!path || !m_bActive || !m_pOwner) return false;
  return m_pOwner->OnNavigatorPathSelected(path) != FALSE;
}

CKluNavigatorBase::OwnerGuard::OwnerGuard(CKluNavigator* owner) : owner(owner) {
  // Guards may be nested: each one raises the busy counter once and lowers it once.
  if (owner) owner->EnterBusy();
}

CKluNavigatorBase::OwnerGuard::~OwnerGuard() {
  if (owner) owner->LeaveBusy();
}
