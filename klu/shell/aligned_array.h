// SPDX-License-Identifier: GPL-3.0-or-later
// The growable array of the shell's record lists: plain-data elements in 64-byte aligned
// storage, moved with a memory copy and never constructed or destroyed by the array.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

template <typename T>
class CAlignedArray {
  static_assert(std::is_trivially_copyable_v<T>, "elements are moved with a memory copy");

 public:
  CAlignedArray() = default;
  CAlignedArray(const CAlignedArray&) = delete;
  CAlignedArray& operator=(const CAlignedArray&) = delete;
  ~CAlignedArray() { AlignedFreeAndClear(); }

  int GetSize() const { return m_nSize; }
  int GetCapacity() const { return m_nMaxSize; }
  T* GetData() { return m_pData; }
  const T* GetData() const { return m_pData; }
  T& operator[](int index) { return m_pData[index]; }
  const T& operator[](int index) const { return m_pData[index]; }

  // Sets the count to n (a step other than -1 becomes the growth step; 0 grows by an eighth of
  // the count, at least 4 and at most 1024). n = 0 frees the storage; shrinking keeps it.
  // Throws std::bad_alloc when memory runs out.
  void SetSize(int n, int step = -1) {
    if (step != -1) m_nGrowBy = step;
    if (n <= 0) {
      AlignedFreeAndClear();
      return;
    }
    if (!m_pData) {
      const int capacity = m_nGrowBy > n ? m_nGrowBy : n;
      m_pData = Allocate(capacity);
      m_nMaxSize = capacity;
    } else if (n > m_nMaxSize) {
      const int increment = m_nGrowBy != 0 ? m_nGrowBy : std::clamp(m_nSize / 8, 4, 1024);
      const int capacity = std::max(n, m_nMaxSize + increment);
      T* grown = Allocate(capacity);
      std::memcpy(static_cast<void*>(grown), m_pData, sizeof(T) * static_cast<size_t>(m_nSize));
      std::free(m_pData);
      m_pData = grown;
      m_nMaxSize = capacity;
    }
    m_nSize = n;
  }

  // Stores the element at index, growing the array to index + 1 when needed; the element may
  // live inside the array.
  void SetAtGrow(int index, const T& element) {
    const T copy = element;
    if (index >= m_nSize) SetSize(index + 1);
    m_pData[index] = copy;
  }

  // Appends the other array's elements; the index of the first of them.
  int Append(const CAlignedArray& other) {
    const int first = m_nSize;
    const int count = other.m_nSize;
    if (count == 0) return first;
    SetSize(first + count);
    std::memmove(static_cast<void*>(m_pData + first), other.m_pData, sizeof(T) * static_cast<size_t>(count));
    return first;
  }

  void AlignedFreeAndClear() {
    std::free(m_pData);
    m_pData = nullptr;
    m_nSize = 0;
    m_nMaxSize = 0;
  }

 private:
  static T* Allocate(int count) {
    const size_t bytes = (sizeof(T) * static_cast<size_t>(count) + 63) / 64 * 64;
    void* storage = std::aligned_alloc(64, bytes);
    if (!storage) throw std::bad_alloc();
    return static_cast<T*>(storage);
  }

  T* m_pData = nullptr;
  int m_nSize = 0;
  int m_nMaxSize = 0;
  int m_nGrowBy = 0;
};
