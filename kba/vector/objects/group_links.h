// SPDX-License-Identifier: GPL-3.0-or-later
// The walks of a group in a layer's flat list of nodes: a group is its begin marker, the member
// nodes and its end marker, and groups nest by nesting markers. Each member's holder links to
// the begin marker of its group, and a begin marker's holder to its end marker. Every helper
// takes null and answers null or 0 for it.
#pragma once

#include <cstdint>

class CStdNode;

// The node after the begin node, or null when that is an end marker or there is none.
CStdNode* GroupFirstMember(CStdNode* begin);
// The member after this one at the same depth: for a nested group the node after its end
// marker, else the next node; null when that is an end marker or there is none.
CStdNode* GroupNextMember(CStdNode* member);
// Links every direct member of the group (nested begin markers, not their members) to `link`;
// the end marker is left alone.
void SetGroupLinks(CStdNode* begin, CStdNode* link);
void ClearGroupLinks(CStdNode* begin);
// The begin node of the node's group, and that group's end node.
CStdNode* GetParentGroup(CStdNode* node);
CStdNode* GetParentGroupEnd(CStdNode* node);
// The outermost begin node that holds the node; null at top level.
CStdNode* GetOutermostGroup(CStdNode* node);
// 1 when the node's group is itself at top level.
int IsInTopLevelGroup(CStdNode* node);
// 0 when the filter drops the object: 0x40 a locked object (a group member by its own group's
// lock alone), 0x10 one on a locked layer, 0x20 one on a hidden layer; else 1.
int PassesLayerFilter(uint32_t filter, CStdNode* layer, CStdNode* object);
