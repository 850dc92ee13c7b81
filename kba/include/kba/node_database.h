// SPDX-License-Identifier: GPL-3.0-or-later
// The node-database calls through which the vector engine gives back its node servers and
// finds a node by its position. Several calls share the name KDBEGetNode.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/node_server.h"

// Gives back one reference of the server (null: nothing); the last one destroys it with its
// nodes.
KBA_API void KDBEDestroyServer(CStdServer* server);
// The node at the zero-based position (its low 32 bits, unsigned) of a live server, or null
// past the end; adds no reference and takes no lock.
KBA_API CStdNode* KDBEGetNode(CStdServer* server, int64_t position);
