// SPDX-License-Identifier: GPL-3.0-or-later
// The media layer's binding of the component engine and the vector engine, made by KdaInit
// and undone by KdaDone.
#pragma once

void KdaBindVectorEngine();
void KdaUnbindVectorEngine();
// The extensions the vector engine imports, "*.ext;" each; empty while the engine is not
// bound or not there.
const wchar_t* KdaGetVectorExtensions();

struct IUnknown;
// A vector document with one reference: the file at the path opened by the engine's globals
// object, or without a path a new empty document; null when neither can be had.
IUnknown* KdaOpenVectorDocument(const wchar_t* path);
// The media loader's vector document: the file opened as a document or, when no opener takes
// it, imported into a new empty one; null when neither works or the engine is not bound.
IUnknown* KdaLoadVectorDocumentW(const wchar_t* path);

struct IOrvGlobal;
// The file opened as a document by the globals object or, when no opener takes it, imported
// into a new empty one (a file read only with remarks counts as refused); null when neither
// works.
IUnknown* KdaReadVectorFile(IOrvGlobal* global, const wchar_t* path);

struct KdaLoadedImage;
// Copies everything of a loaded vector document (a record of kind 2) to the clipboard, in the
// engine's formats and as a picture at 96 dots per inch: 1 when it was copied.
int KdaCopyVectorDocumentToClipboard(const KdaLoadedImage* record);
