// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/notify.h"

namespace vexport {

CNotify* NotifyChainAdd(CNotify* head, CNotify* notify) {
  if (notify == nullptr) return head;
  // Put in front a second time, a member would close the chain into a loop.
  for (CNotify* member = head; member != nullptr; member = member->next_) {
    if (member == notify) return head;
  }
  notify->AddRef();
  notify->next_ = head;
  return notify;
}

CNotify* NotifyChainRemove(CNotify* head, CNotify* notify) {
  for (CNotify** link = &head; *link != nullptr; link = &(*link)->next_) {
    if (*link != notify) continue;
    *link = notify->next_;
    notify->next_ = nullptr;
    notify->Release();
    break;
  }
  return head;
}

CNotify* NotifyChainFree(CNotify* head) {
  while (head != nullptr) {
    CNotify* next = head->next_;
    head->next_ = nullptr;
    head->Release();
    head = next;
  }
  return nullptr;
}

}  // namespace vexport
