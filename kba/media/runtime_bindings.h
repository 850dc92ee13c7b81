// SPDX-License-Identifier: GPL-3.0-or-later
// The media layer's binding of the component engine and the vector engine, made by KdaInit
// and undone by KdaDone.
#pragma once

void KdaBindVectorEngine();
void KdaUnbindVectorEngine();
// The extensions the vector engine imports, "*.ext;" each; empty while the engine is not
// bound or not there.
const wchar_t* KdaGetVectorExtensions();

struct KdaLoadedImage;
// Copies everything of a loaded vector document (a record of kind 2) to the clipboard, in the
// engine's formats and as a picture at 96 dots per inch: 1 when it was copied.
int KdaCopyVectorDocumentToClipboard(const KdaLoadedImage* record);
