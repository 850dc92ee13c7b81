// SPDX-License-Identifier: GPL-3.0-or-later
// The small XML document of the support library: the document is one wide text, and an index
// beside it records where every node lies in that text and how the nodes are linked. Every
// change edits the text and shifts the recorded offsets, so GetDoc returns exactly what Save
// writes. A cursor of three positions (parent, main, child) walks the document. Offsets count
// wide characters of the text. Methods answer 1 for success and 0 for failure; a failed
// operation changes nothing. Parsing never fails: it stops indexing at malformed text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kba/export.h"

struct IStream;

class KBA_API CEDOMW {
 public:
  // Node kinds; single bits, so that a set of kinds is a mask.
  enum : int {
    kDocument = 1,
    kElement = 2,
    kComment = 4,
    kProcessingInstruction = 8,
    kDocumentType = 16,
    kCData = 32,
    kText = 64,
    kWhitespace = 128,
    kAnyNode = 254
  };

  CEDOMW();
  virtual ~CEDOMW();
  CEDOMW(const CEDOMW&) = delete;
  CEDOMW& operator=(const CEDOMW&) = delete;

  int SetDoc(std::wstring text);
  std::wstring GetDoc() const;
  int Load(const wchar_t* path);
  int Load(IStream* stream);
  int Save(const wchar_t* path);
  int Save(IStream* stream);
  uint64_t GetSaveSizeMax() const;
  void DumpDoc() const;

  void ResetPos();
  void ResetMainPos();
  void ResetChildPos();
  int IntoElem();
  int OutOfElem();
  int GetNodeType() const;

  int FindElem(const wchar_t* name);
  int FindElem();
  int FindChildElem(const wchar_t* name);
  int FindChildElem();
  int FindNode(int kinds);
  int FindNode();

  std::wstring GetTagName() const;
  std::wstring GetChildTagName() const;
  std::wstring GetData() const;
  std::wstring GetChildData() const;
  std::wstring FindGetData(const wchar_t* name);
  std::wstring GetAttrib(const wchar_t* name) const;
  std::wstring GetChildAttrib(const wchar_t* name) const;
  std::wstring GetAttribName(int index) const;

  int SetAttrib(const wchar_t* name, const wchar_t* value);
  int SetChildAttrib(const wchar_t* name, const wchar_t* value);
  int AddAttrib(const wchar_t* name, const wchar_t* value);
  int AddChildAttrib(const wchar_t* name, const wchar_t* value);
  int RemoveAttrib(const wchar_t* name);
  int RemoveChildAttrib(const wchar_t* name);

  int SetData(const wchar_t* text, int cdata);
  int SetChildData(const wchar_t* text, int cdata);
  int FindSetData(const wchar_t* name, const wchar_t* text, int cdata);

  int AddElem(const wchar_t* name);
  int AddElem(const wchar_t* name, const wchar_t* data);
  int InsertElem(const wchar_t* name);
  int InsertElem(const wchar_t* name, const wchar_t* data);
  int AddChildElem(const wchar_t* name);
  int AddChildElem(const wchar_t* name, const wchar_t* data);
  int InsertChildElem(const wchar_t* name);
  int InsertChildElem(const wchar_t* name, const wchar_t* data);
  int AddNode(int kind, const wchar_t* text);
  int InsertNode(int kind, const wchar_t* text);
  int AddHeader();

  int RemoveElem();
  int RemoveNode();
  int RemoveChildElem();

  struct Node;

 private:
  Node* NewNode(unsigned kind, Node* parent);
  void Index();
  void Edit(int at, int removed, std::wstring_view inserted, int shift_from);
  void Forget(Node* node);
  void DropChildren(Node* node);
  bool Expand(Node* node);
  void Collapse(Node* node);
  int Create(Node*& position, Node* above, bool after, int kind, const wchar_t* text);
  int Remove(Node*& position, unsigned kinds);
  int WriteData(Node* node, const wchar_t* text, int cdata);
  int WriteAttrib(Node* node, const wchar_t* name, const wchar_t* value);
  int EraseAttrib(Node* node, const wchar_t* name);
  std::wstring ReadAttrib(const Node* node, const wchar_t* name) const;
  std::wstring ReadData(const Node* node) const;
  std::wstring ReadTagName(const Node* node) const;
  int Find(Node*& position, Node* above, const wchar_t* name, unsigned kinds);

  std::wstring text_;
  std::vector<std::unique_ptr<Node>> nodes_;  // creation order; the first is the document node
  Node* parent_ = nullptr;
  Node* main_ = nullptr;
  Node* child_ = nullptr;
};

// The text of an XML file: after the mark FF FE the rest of the file as UTF-16LE units (up to
// the first zero unit), otherwise the whole file as UTF-8 (a UTF-8 mark stays as U+FEFF).
// 0 for a null or empty path, a file that cannot be read whole, or UTF-8 bytes that give no
// character; 1 with the text otherwise.
KBA_API int KbaReadXmlFileText(const wchar_t* path, std::wstring* text);
