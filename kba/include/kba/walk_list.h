// SPDX-License-Identifier: GPL-3.0-or-later
// The walk-safe list of the media layer: a doubly linked list whose entries can be removed
// while it is walked. A walker raises the walk depth; a removal during a walk only marks the
// node, and the walk that brings the depth back to zero unlinks the marked nodes. A list
// belongs to one thread at a time (or is guarded by its owner's lock).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

template <typename T>
class KdaWalkList {
 public:
  struct Node {
    T value;
    Node* previous = nullptr;
    Node* next = nullptr;
    uint32_t flags = 0;  // bit 0: removed
    bool Removed() const { return (flags & 1) != 0; }
  };

  KdaWalkList() = default;
  // A list that takes its nodes from blocks of its own, each twice the one before up to
  // `largestBlock` nodes, and keeps them until it goes: a list that grows to many entries
  // allocates once a block instead of once an entry, and a removed entry's node serves the next.
  explicit KdaWalkList(size_t largestBlock) : largestBlock_(std::max(largestBlock, kSmallestBlock)) {}
  ~KdaWalkList() {
    Clear();
    while (block_) ::operator delete(std::exchange(block_, block_->next));
  }
  KdaWalkList(const KdaWalkList&) = delete;
  KdaWalkList& operator=(const KdaWalkList&) = delete;

  // Appends at the end; null when memory runs out.
  Node* Append(T value) { return InsertBefore(nullptr, std::move(value)); }
  // Inserts before the node (at the end for null); null when memory runs out.
  Node* InsertBefore(Node* before, T value) {
    void* room = largestBlock_ ? TakeRoom() : ::operator new(sizeof(Node), std::nothrow);
    if (!room) return nullptr;
    Node* node = new (room) Node{std::move(value)};
    node->next = before;
    node->previous = before ? before->previous : last_;
    (node->previous ? node->previous->next : first_) = node;
    (before ? before->previous : last_) = node;
    return node;
  }
  // Unlinks and frees the node, or only marks it while the list is walked.
  void Remove(Node* node) {
    if (!node || node->Removed()) return;
    node->flags |= 1;
    if (walkDepth_ > 0) {
      purgePending_ = true;
      return;
    }
    Unlink(node);
  }
  void BeginWalk() { ++walkDepth_; }
  void EndWalk() {
    if (--walkDepth_ > 0 || !purgePending_) return;
    purgePending_ = false;
    for (Node* node = first_; node;) {
      Node* next = node->next;
      if (node->Removed()) Unlink(node);
      node = next;
    }
  }
  // The first and the following nodes that are not marked removed.
  Node* First() const { return Active(first_); }
  Node* Next(const Node* node) const { return node ? Active(node->next) : nullptr; }
  // The same walking backwards from the end.
  Node* Last() const { return ActiveBackwards(last_); }
  Node* Previous(const Node* node) const { return node ? ActiveBackwards(node->previous) : nullptr; }
  bool Empty() const { return First() == nullptr; }
  // Orders the nodes by `less` on their values, keeping the order of equal ones; the nodes
  // themselves stay, so pointers to them remain valid. Not while the list is walked.
  template <typename Less>
  void StableSort(Less less) {
    if (Sorted(less)) return;
    std::vector<Node*> nodes;
    for (Node* node = first_; node; node = node->next) nodes.push_back(node);
    std::stable_sort(nodes.begin(), nodes.end(), [&less](const Node* a, const Node* b) { return less(a->value, b->value); });
    Node* previous = nullptr;
    for (Node* node : nodes) {
      node->previous = previous;
      (previous ? previous->next : first_) = node;
      previous = node;
    }
    if (previous) previous->next = nullptr;
    last_ = previous;
  }
  // Whether no node stands before one that it must follow.
  template <typename Less>
  bool Sorted(Less less) const {
    for (const Node* node = first_; node && node->next; node = node->next) {
      if (less(node->next->value, node->value)) return false;
    }
    return true;
  }
  // Frees every node.
  void Clear() {
    for (Node* node = first_; node;) Free(std::exchange(node, node->next));
    first_ = last_ = nullptr;
    purgePending_ = false;
  }

 private:
  static Node* Active(Node* node) {
    while (node && node->Removed()) node = node->next;
    return node;
  }
  static Node* ActiveBackwards(Node* node) {
    while (node && node->Removed()) node = node->previous;
    return node;
  }
  void Unlink(Node* node) {
    (node->previous ? node->previous->next : first_) = node->next;
    (node->next ? node->next->previous : last_) = node->previous;
    Free(node);
  }

  // A node's room: free, it links to the next free room; the first room of a block links to
  // the block before.
  struct Room {
    Room* next;
  };
  static_assert(sizeof(Node) >= sizeof(Room) && alignof(Node) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  static constexpr size_t kSmallestBlock = 16;

  // A room for a node of a list with blocks: a freed one, or the next of the last block, or
  // the first of a new block; null when memory runs out.
  void* TakeRoom() {
    if (Room* room = freeRooms_) {
      freeRooms_ = room->next;
      return room;
    }
    if (blockUsed_ == blockRooms_) {
      const size_t rooms = std::clamp(blockRooms_ * 2, kSmallestBlock, largestBlock_);
      void* made = ::operator new((rooms + 1) * sizeof(Node), std::nothrow);
      if (!made) return nullptr;
      block_ = new (made) Room{block_};
      blockRooms_ = rooms;
      blockUsed_ = 0;
    }
    return reinterpret_cast<std::byte*>(block_) + ++blockUsed_ * sizeof(Node);
  }
  void Free(Node* node) {
    node->~Node();
    if (largestBlock_) {
      freeRooms_ = new (static_cast<void*>(node)) Room{freeRooms_};
    } else {
      ::operator delete(node);
    }
  }

  Node* first_ = nullptr;
  Node* last_ = nullptr;
  int32_t walkDepth_ = 0;
  bool purgePending_ = false;
  size_t largestBlock_ = 0;  // 0: each node allocated by itself
  Room* block_ = nullptr;    // the last block
  size_t blockRooms_ = 0;    // of the last block for nodes, its first room left out
  size_t blockUsed_ = 0;
  Room* freeRooms_ = nullptr;
};
