// SPDX-License-Identifier: GPL-3.0-or-later
// The in-process file-sync lock: a reader/writer lock that the media loader takes for reading
// and the bitmap core takes around its file reads and writes, through the three hooks the
// media layer gives it. A thread that holds it already only counts further takes.
#pragma once

void KdaFileSyncReadStart();
void KdaFileSyncWriteStart();
void KdaFileSyncEnd();
