// Value types whose JSON form depends on more than their content.
//
// List<T> and Map<V> remember whether they were ever filled: a list or map never filled is written
// as null, one that was filled (even if emptied again) or made with Empty() as [] or {}. Records rely
// on the difference ("errors": [] of a fresh identity record, "items": null of an untouched bill).
// Bytes is a byte payload written as standard base64 text (null when never set). RawJSON holds the
// text of one JSON value that is passed through unchanged (null when empty). EncodedJSON is text the
// codec has already written, spliced in as it is.
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

template <class T>
class List {
 public:
  using value_type = T;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  List() = default;  // null
  List(std::initializer_list<T> items) : items_(items), null_(false) {}
  explicit List(std::vector<T> items) : items_(std::move(items)), null_(false) {}
  // An empty list that is written as [].
  static List Empty() {
    List l;
    l.null_ = false;
    return l;
  }

  bool IsNull() const { return null_; }
  // Back to the never-filled state.
  void SetNull() {
    items_.clear();
    null_ = true;
  }
  void MarkFilled() { null_ = false; }

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  T& operator[](std::size_t i) { return items_[i]; }
  const T& operator[](std::size_t i) const { return items_[i]; }
  T& front() { return items_.front(); }
  T& back() { return items_.back(); }
  const T& front() const { return items_.front(); }
  const T& back() const { return items_.back(); }
  T* data() { return items_.data(); }
  const T* data() const { return items_.data(); }

  void push_back(const T& v) {
    null_ = false;
    items_.push_back(v);
  }
  void push_back(T&& v) {
    null_ = false;
    items_.push_back(std::move(v));
  }
  template <class... A>
  T& emplace_back(A&&... a) {
    null_ = false;
    return items_.emplace_back(std::forward<A>(a)...);
  }
  iterator insert(const_iterator at, const T& v) {
    null_ = false;
    return items_.insert(at, v);
  }
  iterator erase(const_iterator at) { return items_.erase(at); }
  iterator erase(const_iterator first, const_iterator last) { return items_.erase(first, last); }
  // Keeps the list filled: an emptied list is still written as [].
  void clear() { items_.clear(); }
  void reserve(std::size_t n) { items_.reserve(n); }
  void resize(std::size_t n) {
    null_ = false;
    items_.resize(n);
  }
  void pop_back() { items_.pop_back(); }

  const std::vector<T>& Items() const { return items_; }
  std::vector<T>& Items() {
    null_ = false;
    return items_;
  }

  friend bool operator==(const List& a, const List& b) = default;

 private:
  std::vector<T> items_;
  bool null_ = true;
};

template <class V>
class Map {
 public:
  using Items = std::map<std::string, V, std::less<>>;
  using iterator = typename Items::iterator;
  using const_iterator = typename Items::const_iterator;

  Map() = default;  // null
  Map(std::initializer_list<std::pair<const std::string, V>> items) : items_(items), null_(false) {}
  static Map Empty() {
    Map m;
    m.null_ = false;
    return m;
  }

  bool IsNull() const { return null_; }
  void SetNull() {
    items_.clear();
    null_ = true;
  }
  void MarkFilled() { null_ = false; }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  V& operator[](const std::string& key) {
    null_ = false;
    return items_[key];
  }
  const_iterator find(std::string_view key) const { return items_.find(key); }
  iterator find(std::string_view key) { return items_.find(key); }
  bool contains(std::string_view key) const { return items_.find(key) != items_.end(); }
  std::size_t erase(const std::string& key) { return items_.erase(key); }
  void clear() { items_.clear(); }

  friend bool operator==(const Map& a, const Map& b) = default;

 private:
  Items items_;
  bool null_ = true;
};

// A byte payload (base64 in JSON).
struct Bytes {
  std::string data;
  bool null = true;

  Bytes() = default;
  explicit Bytes(std::string d) : data(std::move(d)), null(false) {}
  bool empty() const { return data.empty(); }
  friend bool operator==(const Bytes&, const Bytes&) = default;
};

// The text of one JSON value, written as it is (compacted); empty text is written as null.
struct RawJSON {
  std::string text;

  RawJSON() = default;
  explicit RawJSON(std::string t) : text(std::move(t)) {}
  bool empty() const { return text.empty(); }
  friend bool operator==(const RawJSON&, const RawJSON&) = default;
};

// The text of one JSON value as this codec wrote it. Unlike RawJSON it is not compacted again: an answer
// encoded piece by piece is sent without being read a second time.
struct EncodedJSON {
  std::string text;
};

}  // namespace platform
