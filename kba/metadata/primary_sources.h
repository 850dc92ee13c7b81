// SPDX-License-Identifier: GPL-3.0-or-later
// Which metadata source is read first and which ones are written.
#pragma once

// Sets the source read first: 1, 2 or 4 are accepted (answer 1); other values answer 0 and
// change nothing.
int KimInfoSetPrimarySourceRead(int source);
int KimInfoGetPrimarySourceRead();
// Sets the write target: only 7 is accepted (answer 1); other values answer 0 and change
// nothing.
int KimInfoSetPrimarySourceWrite(int target);
int KimInfoGetPrimarySourceWrite();
