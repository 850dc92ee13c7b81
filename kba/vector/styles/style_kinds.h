// SPDX-License-Identifier: GPL-3.0-or-later
// The style kinds: arrow heads, fills and transparencies, pens, shadows, paragraphs, texts,
// and the font styles of a document, each made by class identifier.
#pragma once

#include "kba/styles.h"

struct IOrvParStyle : IUnknown {
  virtual uint32_t GetFlags() = 0;
  virtual HRESULT SetFlags(uint32_t flags) = 0;
  virtual float GetLineSpacing() = 0;
  virtual HRESULT SetLineSpacing(float spacing) = 0;
  virtual HRESULT SetFontStyle(uint32_t id) = 0;
  virtual uint32_t GetFontStyle() = 0;
  virtual HRESULT SetBaseStyle(uint32_t id) = 0;
  virtual uint32_t GetBaseStyle() = 0;
  virtual uint32_t GetEffectiveFlags() = 0;
  virtual float GetEffectiveLineSpacing() = 0;
};

struct IOrvBmpStyle : IUnknown {
  virtual uintptr_t GetImage() = 0;
  // Deletes the held image and takes over the new one.
  virtual HRESULT SetImage(uintptr_t image) = 0;
  virtual const char* GetPath() = 0;
  // Replaces the linked path with a copy (null: none).
  virtual HRESULT SetPath(const char* path) = 0;
  // The image of the linked file `file` with at least `wanted` pixels, kept by the style for the
  // drawings that come again (KeptLinkedImage); the caller owns a reference to it.
  virtual uintptr_t ReadKept(const wchar_t* file, SIZE wanted) = 0;
};

struct tagCOLORDATALITE;

// Every font operation of a text acts on the font of each run and of each paragraph style.
struct IOrvTextStyle : IUnknown {
  virtual HRESULT Reserved1() = 0;
  virtual HRESULT SetFaceByIndex(uint32_t index) = 0;
  virtual HRESULT SetFaceName(const char* face) = 0;
  virtual HRESULT SetFontSize(float size) = 0;
  virtual HRESULT SetCharSet(uint32_t charset) = 0;
  virtual HRESULT ScaleFontSize(float factor) = 0;
  virtual HRESULT SetBold(int on) = 0;
  virtual HRESULT SetItalic(int on) = 0;
  virtual HRESULT SetUnderline(int on) = 0;
  virtual HRESULT SetStrikeout(int on) = 0;
  virtual HRESULT Reserved2() = 0;
  // Every paragraph style of the text: the alignment code, or the line spacing (no longer
  // taken from the base style).
  virtual HRESULT SetAlignment(uint32_t code) = 0;
  virtual HRESULT SetLineSpacing(float spacing) = 0;
  // Every font of the text: the fill or outline pen, as a colour (null: none) or a style id.
  virtual HRESULT SetFillColor(const tagCOLORDATALITE* colour) = 0;
  virtual HRESULT SetFillStyle(uint32_t id) = 0;
  virtual HRESULT SetOutlineColor(const tagCOLORDATALITE* colour) = 0;
  virtual HRESULT SetOutlineStyle(uint32_t id) = 0;
  // One empty paragraph (1 when the text holds only blanks already).
  virtual HRESULT SetEmpty() = 0;
  // The text's paragraphs in the first paragraph's style; null or empty: SetEmpty.
  virtual HRESULT SetText(const wchar_t* text) = 0;
};

// Paragraph flags.
constexpr uint32_t kParagraphAlignmentMask = 0xF;
constexpr uint32_t kParagraphInheritsSpacing = 0x4000000;
constexpr uint32_t kParagraphInheritsAlignment = 0x8000000;
constexpr uint32_t kParagraphHasBase = 0x80000000;

// New styles of each kind with no reference, for the table of built-in classes.
IUnknown* KvdConstructArrowStyle(int);
IUnknown* KvdConstructBitmapStyle(int);
IUnknown* KvdConstructFillStyle(int);
IUnknown* KvdConstructTranspStyle(int);
IUnknown* KvdConstructPenStyle(int);
IUnknown* KvdConstructShadowStyle(int);
IUnknown* KvdConstructParStyle(int);
IUnknown* KvdConstructTextStyle(int);
IUnknown* KvdConstructFontStyle(int);
// Makes the kinds' classes and the style manager's known to the component engine (or
// withdraws them).
void KvdRegisterStyleClasses(bool registered);
