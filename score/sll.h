// Singly linked list. The list is the pointer to its first node; deletion
// is iterative so long chains cannot exhaust the stack.
#pragma once

#include <cstdio>
#include <utility>

template <typename T>
struct SLL {
  struct Node {
    T d;
    Node* nxt = nullptr;
    explicit Node(T v) : d(std::move(v)) {}
  };

  Node* lis = nullptr;

  SLL() = default;
  SLL(const SLL&) = delete;
  SLL& operator=(const SLL&) = delete;
  ~SLL() { reset(); }

  bool empty() const { return lis == nullptr; }

  // Deletes node and everything behind it.
  static void del_chain(Node* node) {
    while (node) {
      Node* next = node->nxt;
      delete node;
      node = next;
    }
  }

  Node* prepend(T v) {
    Node* n = new Node(std::move(v));
    n->nxt = lis;
    lis = n;
    return n;
  }

  // Inserts in the order of T's operator<, before the first element that sorts
  // after it; nothing when an equal element is present. Returns the node, or
  // null when an equal element was there.
  Node* insert(T v) {
    Node** link = &lis;
    while (*link && (*link)->d < v) link = &(*link)->nxt;
    if (*link && (*link)->d == v) return nullptr;
    Node* n = new Node(std::move(v));
    n->nxt = *link;
    *link = n;
    return n;
  }

  // Unlinks and deletes node; returns the node that followed it.
  Node* remove(Node* node) {
    if (!lis) {
      std::puts("SLL: lis=0");
      return nullptr;
    }
    for (Node** link = &lis; *link; link = &(*link)->nxt) {
      if (*link == node) {
        Node* next = node->nxt;
        *link = next;
        delete node;
        return next;
      }
    }
    std::puts("SLL: remove: ptr not found");
    return nullptr;
  }

  // Unlinks and deletes the first node whose element equals v.
  bool remove(const T& v) {
    for (Node** link = &lis; *link; link = &(*link)->nxt) {
      if ((*link)->d == v) {
        Node* n = *link;
        *link = n->nxt;
        delete n;
        return true;
      }
    }
    std::puts("SLL: remove: elm not found");
    return false;
  }

  void reset() {
    del_chain(lis);
    lis = nullptr;
  }
};
