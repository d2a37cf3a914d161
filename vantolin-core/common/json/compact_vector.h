// A vector in one pointer: the size, the capacity and the elements in one block, for the
// arrays and objects of the JSON tree, of which a large document holds millions.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace vantolin::core {

// The std::vector interface the JSON tree needs. Elements must move without throwing.
template <class T>
class CompactVector {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  // A new vector owns no block: block_ stays null until something is added or reserved, and
  // size(), capacity() and data() answer for that case.
  CompactVector() noexcept = default;
  // Each delegates to the default constructor first, so that a throw frees what was made.
  CompactVector(std::initializer_list<T> items) : CompactVector() { append_copies(items.begin(), items.end()); }
  explicit CompactVector(size_type n) : CompactVector() { resize(n); }
  CompactVector(size_type n, const T& value) : CompactVector() { resize(n, value); }
  template <class It>
  requires(!std::is_integral_v<It>) CompactVector(It first, It last) : CompactVector() { append_copies(first, last); }
  // The std::vector's buffer has no place for the two counts, so it cannot be adopted: the
  // elements are moved over one by one.
  CompactVector(std::vector<T>&& items) : CompactVector() {
    reserve(items.size());
    for (T& item : items) push_back(std::move(item));
  }
  CompactVector(const CompactVector& other) : CompactVector() { append_copies(other.begin(), other.end()); }
  CompactVector(CompactVector&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  CompactVector& operator=(const CompactVector& other) {
    if (this != &other) {
      // Copied before anything here changes: if copying an element throws, this vector keeps its
      // old contents. The old block is freed when `copy` goes out of scope.
      CompactVector copy(other);
      swap(copy);
    }
    return *this;
  }
  CompactVector& operator=(CompactVector&& other) noexcept {
    if (this != &other) {
      // `other` may lie inside one of this vector's own elements, as when a node takes over its
      // child's list. Its block is held first; the old elements go only when `taken` does, after
      // the swap.
      CompactVector taken(std::move(other));
      swap(taken);
    }
    return *this;
  }
  CompactVector& operator=(std::initializer_list<T> items) { return *this = CompactVector(items); }
  ~CompactVector() { free_block(); }

  void swap(CompactVector& other) noexcept { std::swap(block_, other.block_); }
  friend void swap(CompactVector& a, CompactVector& b) noexcept { a.swap(b); }

  size_type size() const { return block_ ? block_->size : 0; }
  size_type capacity() const { return block_ ? block_->capacity : 0; }
  bool empty() const { return size() == 0; }
  // The counts in Block are 32 bits wide, and grow_to() refuses more than they can hold.
  size_type max_size() const { return std::numeric_limits<std::uint32_t>::max(); }

  T* data() { return block_ ? block_->items() : nullptr; }
  const T* data() const { return block_ ? block_->items() : nullptr; }
  iterator begin() { return data(); }
  iterator end() { return data() + size(); }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size(); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  // Unchecked, unlike at(): i must be below size(), and with no block data() is null.
  T& operator[](size_type i) { return data()[i]; }
  const T& operator[](size_type i) const { return data()[i]; }
  T& at(size_type i) {
    if (i >= size()) throw std::out_of_range("CompactVector::at");
    return data()[i];
  }
  const T& at(size_type i) const { return const_cast<CompactVector*>(this)->at(i); }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[size() - 1]; }
  const T& back() const { return data()[size() - 1]; }

  // Grows to exactly n, without the spare room that emplace_back() adds, and never shrinks.
  void reserve(size_type n) {
    if (n > capacity()) grow_to(n);
  }
  void shrink_to_fit() {
    if (size() == capacity()) return;
    if (empty()) {
      free_block();
      return;
    }
    grow_to(size());
  }
  // Keeps the block, so refilling up to the old capacity allocates nothing; shrink_to_fit() on the
  // empty vector gives it back.
  void clear() noexcept {
    if (!block_) return;
    std::destroy(begin(), end());
    block_->size = 0;
  }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size() == capacity()) {
      // The argument may be an element of this vector: made before the block moves.
      T made(std::forward<Args>(args)...);
      grow_to(next_capacity(size() + 1));
      new (end()) T(std::move(made));
    } else {
      // Nothing moves on this path, so an argument that refers to an element here stays valid
      // while the new one is built.
      new (end()) T(std::forward<Args>(args)...);
    }
    // Counted only once the element exists: a constructor that throws leaves the size as it was.
    ++block_->size;
    return back();
  }
  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }
  // The vector must not be empty: there would be no element to destroy, and no count to lower.
  void pop_back() {
    back().~T();
    --block_->size;
  }

  void resize(size_type n) {
    if (n < size()) {
      std::destroy(begin() + n, end());
      block_->size = static_cast<std::uint32_t>(n);
      return;
    }
    reserve(n);
    while (size() < n) emplace_back();
  }
  void resize(size_type n, const T& value) {
    if (n < size()) {
      resize(n);
      return;
    }
    // `value` may be an element of this vector, and reserve() may free the block it lives in.
    const T copy(value);
    reserve(n);
    while (size() < n) push_back(copy);
  }

  template <class... Args>
  iterator emplace(const_iterator pos, Args&&... args) {
    // Kept as an index, because emplace_back() may move the block and leave `pos` dangling.
    const size_type at = static_cast<size_type>(pos - begin());
    emplace_back(std::forward<Args>(args)...);
    // The new element was built at the end and is turned into place: X at index 1 of [a, b, c]
    // goes from [a, b, c, X] to [a, X, b, c].
    std::rotate(begin() + at, end() - 1, end());
    return begin() + at;
  }
  iterator insert(const_iterator pos, const T& value) { return emplace(pos, value); }
  iterator insert(const_iterator pos, T&& value) { return emplace(pos, std::move(value)); }
  template <class It>
  requires(!std::is_integral_v<It>) iterator insert(const_iterator pos, It first, It last) {
    const size_type at = static_cast<size_type>(pos - begin());
    const size_type before = size();
    // Copied aside first: the range may lie in this vector, which may move.
    CompactVector items(first, last);
    reserve(before + items.size());
    for (T& item : items) emplace_back(std::move(item));
    // `before` marks the first new element: x, y at index 1 of [a, b] make [a, b, x, y], then [a,
    // x, y, b].
    std::rotate(begin() + at, begin() + before, end());
    return begin() + at;
  }
  iterator insert(const_iterator pos, std::initializer_list<T> items) {
    return insert(pos, items.begin(), items.end());
  }
  iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
  iterator erase(const_iterator first, const_iterator last) {
    const size_type at = static_cast<size_type>(first - begin());
    const size_type count = static_cast<size_type>(last - first);
    // An empty range must leave here: block_ may be null, and the move below would assign the
    // later elements to themselves.
    if (count == 0) return begin() + at;
    // Closes the gap by assignment, then destroys the places left over: erasing b and c from [a,
    // b, c, d] puts d over b, destroys the last two places and leaves size 2.
    std::move(begin() + at + count, end(), begin() + at);
    std::destroy(end() - count, end());
    block_->size -= static_cast<std::uint32_t>(count);
    return begin() + at;
  }
  template <class It>
  void assign(It first, It last) {
    // Built apart and swapped in, so the range may lie in this vector, and a throw leaves the old
    // contents.
    CompactVector made(first, last);
    swap(made);
  }

  template <class Pred>
  friend size_type erase_if(CompactVector& v, Pred pred) {
    auto kept = std::remove_if(v.begin(), v.end(), pred);
    const auto removed = static_cast<size_type>(v.end() - kept);
    v.erase(kept, v.end());
    return removed;
  }

  friend bool operator==(const CompactVector& a, const CompactVector& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  // Only the head of the allocation: the elements follow it in the same memory but are no part of
  // the type, so they must be destroyed separately before release_raw().
  struct Block {
    std::uint32_t size;
    std::uint32_t capacity;
    // For elements aligned to 8 the offset is (8 + 7) / 8 * 8 = 8; for 16 it is (8 + 15) / 16 * 16
    // = 16.
    T* items() { return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(this) + items_offset()); }
  };
  // The elements start after the two counts, at their own alignment.
  static constexpr std::size_t items_offset() { return (sizeof(Block) + alignof(T) - 1) / alignof(T) * alignof(T); }

  static size_type next_capacity(size_type needed) {
    const size_type doubled = capacity_growth(needed);
    return std::max(needed, doubled);
  }
  // Grows by half of what is needed: the first push makes 4 places, the fifth 5 + 2 = 7, the
  // eighth 8 + 4 = 12.
  static size_type capacity_growth(size_type needed) { return needed < 4 ? 4 : needed + needed / 2; }

  template <class It>
  void append_copies(It first, It last) {
    // Only a forward range can be counted without using it up; a single-pass one grows the block
    // as it goes.
    if constexpr (std::is_base_of_v<std::forward_iterator_tag, typename std::iterator_traits<It>::iterator_category>) {
      reserve(size() + static_cast<size_type>(std::distance(first, last)));
    }
    for (; first != last; ++first) emplace_back(*first);
  }

  // Moves the elements into a block of exactly `n` places.
  void grow_to(size_type n) {
    // Must come before the cast to 32 bits below, which would cut a larger capacity short. `n`
    // must also not be less than size(), since every element is carried over.
    if (n > max_size()) throw std::length_error("CompactVector is too long");
    // Plain operator new promises no more than this alignment.
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    void* raw = ::operator new(items_offset() + n * sizeof(T));
    Block* fresh = new (raw) Block{0, static_cast<std::uint32_t>(n)};
    if (block_) {
      T* from = block_->items();
      T* to = fresh->items();
      for (std::uint32_t i = 0; i < block_->size; ++i) {
        // Each old element is destroyed right after its move. A move that threw halfway would
        // leave the elements split between two blocks, hence the rule that T moves without
        // throwing.
        new (to + i) T(std::move(from[i]));
        from[i].~T();
      }
      fresh->size = block_->size;
      // The old elements are already destroyed, so only the head and the raw memory are left to
      // free.
      release_raw(block_);
    }
    block_ = fresh;
  }
  void free_block() noexcept {
    if (!block_) return;
    std::destroy(begin(), end());
    release_raw(block_);
    block_ = nullptr;
  }
  static void release_raw(Block* b) noexcept {
    b->~Block();
    ::operator delete(b);
  }

  Block* block_ = nullptr;
};

}  // namespace vantolin::core
