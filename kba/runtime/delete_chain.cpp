// SPDX-License-Identifier: GPL-3.0-or-later
// Freeing chains of malloc'ed blocks linked through their second pointer-sized word.
#include <cstdlib>
#include <cstring>

#include "kba/strings.h"

void KbaDeleteChain(void** head) {
  if (!head) return;
  while (void* block = *head) {
    // Read the link by bytes: the block's own type is the caller's.
    std::memcpy(head, static_cast<const char*>(block) + sizeof(void*), sizeof(void*));
    std::free(block);
  }
}
