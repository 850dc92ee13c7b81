// SPDX-License-Identifier: GPL-3.0-or-later
// The message centre's news as the coordinator keeps them: read from the updater's store.
#include "klu/shell/options/options_record.h"
#include "klu/shell/updater_start.h"

void CKluCoordinator::ReloadMessages() {
  const int product = GetInstalledProduct().product;
  messages.Load(StoredMessagesPath(product).c_str(), product);
}
