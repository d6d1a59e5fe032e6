// Test helper: parses a tune with the music line scanner and writes its
// music symbols in a short form, one word per symbol.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engraver/music_line.h"
#include "tests/engraver/parse/parse_fixture.h"

// Note "N", rest "R": heads as [(][accidental]pitch:length[-][~][)], '-' a tie
// from the head, '~' a tie into it, parentheses slurs on the head; then +flags (hex), t=p:q:r, s=starts/ends,
// b=broken, d=decorations, g=chord text. Bars "B" + hex code + "text", line
// ends "E", multi-measure rests "Z"n, measure repeats "/"n, overlays "&"kind:voice.
inline std::string dump_symbol(const AbcSymbol* s) {
  char buf[64];
  std::string out;
  auto add = [&](const char* fmt, auto... v) {
    std::snprintf(buf, sizeof buf, fmt, v...);
    out += buf;
  };
  switch (s->kind) {
    case SymKind::note:
    case SymKind::rest: {
      const NoteData& n = *std::get<NoteData*>(s->data);
      out += s->kind == SymKind::note ? "N" : "R";
      static const char* acc[] = {"", "^", "=", "_", "^^", "__"};
      for (int h = 0; h <= n.heads; ++h) {
        if (h) out += ",";
        add("%s%s%d:%d%s%s%s", n.slur_start[h] ? "(" : "", acc[n.acc[h] % 6], n.pitch[h],
            n.length[h], n.tie_start[h] ? "-" : "", n.tie_end[h] ? "~" : "",
            n.slur_end[h] ? ")" : "");
      }
      if (n.flags) add("+%02x", n.flags);
      if (n.tuplet_p) add(" t=%d:%d:%d", n.tuplet_p, n.tuplet_q, n.tuplet_r);
      if (n.slurs_start || n.slurs_end) add(" s=%d/%d", n.slurs_start, n.slurs_end);
      if (n.broken) add(" b=%d", n.broken);
      if (n.deco.n) {
        out += " d=";
        for (int i = 0; i < n.deco.n; ++i) add(n.deco.d[i] < 0 ? "%d" : "%c", n.deco.d[i]);
      }
      if (n.gchord) add(" g=%s", n.gchord);
      return out;
    }
    case SymKind::bar: {
      const BarData& b = *std::get<BarData*>(s->data);
      add("B%x", b.code);
      if (b.has_text) add("\"%s\"", s->text);
      if (b.gchord) add(" g=%s", b.gchord);
      return out;
    }
    case SymKind::end_of_line: return "E";
    case SymKind::multi_rest: add("Z%d", std::get<MultiRestData>(s->data).measures); return out;
    case SymKind::measure_repeat: add("/%d", std::get<MeasureRepeatData>(s->data).slashes); return out;
    case SymKind::overlay: {
      const OverlayData& o = std::get<OverlayData>(s->data);
      add("&%d:%d", static_cast<int>(o.kind), o.voice);
      return out;
    }
    default: return "";
  }
}

struct Music {
  explicit Music(std::string text) {
    scanner.attach(parser);
    source = std::move(text);
    first = parser.parse_text(source);
  }
  // The tune's music symbols in the short form, blank separated.
  std::string dump() const {
    std::string out;
    for (const AbcTune* t = first; t; t = t->next)
      for (const AbcSymbol* s = t->first; s; s = s->next) {
        std::string d = dump_symbol(s);
        if (d.empty()) continue;
        if (!out.empty()) out += ' ';
        out += d;
      }
    return out;
  }

  MsgCapture cap;
  Messages msg;
  Arena arena;
  AbcParser parser{arena, msg};
  MusicScanner scanner;
  std::string source;
  AbcTune* first = nullptr;
};

// A tune of unit length 1/8 with body lines body.
inline std::string tune_with(const std::string& body, const std::string& header = "") {
  return "X:1\nT:t\nL:1/8\n" + header + "K:C\n" + body + "\n";
}
