// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's hidden window in the clipboard viewer chain, which tells the open documents
// when the clipboard changes.
#pragma once

// Makes the window and puts it into the chain: false when it cannot be made.
bool KvdJoinClipboardChain();
// Takes it out of the chain and destroys it.
void KvdLeaveClipboardChain();
