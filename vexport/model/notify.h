// SPDX-License-Identifier: GPL-3.0-or-later
// Notifications kept in singly linked chains, each member holding a reference of its chain.
#pragma once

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

// Puts `notify` in front (adding a reference) and answers the new head; a member already in the
// chain stays where it is, and the chain unchanged.
CNotify* NotifyChainAdd(CNotify* head, CNotify* notify);
// Unlinks and releases `notify`; the head is unchanged when it is not in the chain.
CNotify* NotifyChainRemove(CNotify* head, CNotify* notify);
// Releases every member; answers null.
CNotify* NotifyChainFree(CNotify* head);

}  // namespace vexport
