// SPDX-License-Identifier: GPL-3.0-or-later
// The record that the XML document keeps for every node of its text.
#pragma once

#include "kba/xml_document.h"

struct CEDOMW::Node {
  unsigned kind = 0;
  int start_complete = 1;  // the node's first token was read whole
  int start = 0;           // offset of the first character
  int start_end = 0;       // one past the first token (for an element: one past its start tag)
  int end_complete = 1;    // for a parsed element: whether the token that closed it was whole
  int end_start = 0;       // offset of the end tag's '<'; start_end without an end tag
  int end = 0;             // one past the last character
  Node* parent = nullptr;
  Node* first_child = nullptr;
  Node* next_sibling = nullptr;

  bool IsElement() const { return kind == CEDOMW::kElement; }
  // An element written as one tag ends where its start tag ends.
  bool IsOneTag() const { return end_start == end; }
  bool TakesAttributes() const { return kind == CEDOMW::kElement || kind == CEDOMW::kProcessingInstruction; }
  bool CanHoldChildren() const { return kind == CEDOMW::kElement || kind == CEDOMW::kDocument; }
};
