// Test helper: parses a document and finds its symbols.
#pragma once

#include <string>
#include <vector>

#include "engraver/abc_parse.h"
#include "engraver/arena.h"
#include "engraver/messages.h"
#include "tests/engraver/msg_capture.h"

struct Parsed {
  explicit Parsed(std::string text) : source(std::move(text)) { first = parser.parse_text(source); }

  std::vector<const AbcSymbol*> symbols() const {
    std::vector<const AbcSymbol*> v;
    for (const AbcTune* t = first; t; t = t->next)
      for (const AbcSymbol* s = t->first; s; s = s->next) v.push_back(s);
    return v;
  }
  // nth counts matching fields, since && reaches nth-- only after kind and letter agree:
  // field('V', 1) passes the first V field and returns the second, or null if there is just one.
  const AbcSymbol* field(char letter, int nth = 0) const {
    for (const AbcSymbol* s : symbols())
      if (s->kind == SymKind::info && s->text[0] == letter && nth-- == 0) return s;
    return nullptr;
  }
  const AbcSymbol* kind(SymKind k, int nth = 0) const {
    for (const AbcSymbol* s : symbols())
      if (s->kind == k && nth-- == 0) return s;
    return nullptr;
  }
  int tunes() const {
    int n = 0;
    for (const AbcTune* t = first; t; t = t->next) ++n;
    return n;
  }
  // Null means either that no such field exists or that its data holds another type than T.
  template <class T>
  const T* data(char letter, int nth = 0) const {
    const AbcSymbol* s = field(letter, nth);
    return s ? std::get_if<T>(&s->data) : nullptr;
  }

  MsgCapture cap;
  Messages msg;
  Arena arena;
  // Takes arena and msg by name, so both must stay declared above it: members are initialised in
  // declaration order.
  AbcParser parser{arena, msg};
  std::string source;
  AbcTune* first = nullptr;
};
