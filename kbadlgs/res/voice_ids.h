// SPDX-License-Identifier: GPL-3.0-or-later
// Resource ids of the voice notes, shared by their resource script and their code.
#pragma once

#define IDS_SOUND_FORMAT_REFUSED 1579
