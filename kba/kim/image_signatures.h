// SPDX-License-Identifier: GPL-3.0-or-later
// The start and stop steps of the image signatures.
#pragma once

// Forgets the chosen signing certificate (at the bitmap core's start).
void KimDSClearCertificateInfo();
// Releases the bound support library module (at the bitmap core's stop).
void KimDSReleaseModule();
