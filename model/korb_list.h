#pragma once

#include <cstdint>
#include <new>

// A singly linked list of fixed-size records, copied in on insertion, with one
// cursor. Interface lists and node lists are handed out in it; whoever
// receives one owns it and deletes it.
template <class T>
class KORB_LLlist {
  public:
    KORB_LLlist() = default;
    KORB_LLlist(const KORB_LLlist&) = delete;
    KORB_LLlist& operator=(const KORB_LLlist&) = delete;
    ~KORB_LLlist() { Clear(); }

    // Puts the cursor on the first record (past the end when empty).
    void Rewind() {
        previous_ = nullptr;
        current_ = head_;
    }
    bool AtEnd() const { return current_ == nullptr; }
    // The record under the cursor, or none past the end.
    T* Current() { return current_ != nullptr ? &current_->value : nullptr; }
    const T* Current() const { return current_ != nullptr ? &current_->value : nullptr; }
    void Next() {
        if (current_ != nullptr) {
            previous_ = current_;
            current_ = current_->next;
        }
    }

    // Inserts a copy after the cursor's record (at the end when the cursor is
    // past the end) and moves the cursor onto the copy, so repeated inserts
    // keep their order. False, with the list unchanged, when out of memory.
    bool InsertAfter(const T& value) {
        Node* node = new (std::nothrow) Node{value, nullptr};
        if (node == nullptr) {
            return false;
        }
        Node* after = current_ != nullptr ? current_ : tail_;
        if (after == nullptr) {
            head_ = node;
        } else {
            node->next = after->next;
            after->next = node;
        }
        if (after == tail_) {
            tail_ = node;
        }
        previous_ = after;
        current_ = node;
        ++count_;
        return true;
    }

    // Inserts a copy at the end and moves the cursor onto it.
    bool Append(const T& value) {
        current_ = nullptr;
        return InsertAfter(value);
    }

    // Removes the cursor's record; the cursor moves to the record after it.
    void RemoveCurrent() {
        if (current_ == nullptr) {
            return;
        }
        Node* doomed = current_;
        current_ = doomed->next;
        if (previous_ == nullptr) {
            head_ = current_;
        } else {
            previous_->next = current_;
        }
        if (tail_ == doomed) {
            tail_ = previous_;
        }
        delete doomed;
        --count_;
    }

    int32_t Count() const { return count_; }

    void Clear() {
        while (head_ != nullptr) {
            Node* next = head_->next;
            delete head_;
            head_ = next;
        }
        tail_ = previous_ = current_ = nullptr;
        count_ = 0;
    }

  private:
    struct Node {
        T value;
        Node* next;
    };
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    Node* previous_ = nullptr;  // the record before the cursor, none at the front
    Node* current_ = nullptr;
    int32_t count_ = 0;
};
