// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/node_database.h"

KBA_API void KDBEDestroyServer(CStdServer* server) {
  if (server) server->Release();
}

KBA_API CStdNode* KDBEGetNode(CStdServer* server, int64_t position) {
  return server->GetNode(static_cast<uint32_t>(position));
}
