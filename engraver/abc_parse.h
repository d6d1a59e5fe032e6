// Reads an ABC document into tunes of symbols: information fields,
// pseudo-comments, voices, clefs and staff lists. Music lines go to the
// music line scanner through a hook.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engraver/abc_symbols.h"

class Arena;
class Messages;
class AbcParser;

// Reads one music line of the tune body; true when the line leaves a guitar
// chord open, to be continued by the next music line.
using MusicLineHook = bool (*)(AbcParser& parser, AbcTune* tune, std::string_view line);

struct ParserVoice {
  char name[voice_name_max + 1] = {};
  int unit_length = 0;
  int transpose = 0;  // steps added to every note
  int main_voice = 0;
};

constexpr int max_deco_names = 128;  // entry 0 is "none"
// Character class of a letter defined by U:.
constexpr uint8_t class_deco_letter = 6;

// Keyword of a "%%" line after an optional "fmt ", and the value after it.
std::string_view pseudo_keyword(std::string_view line, std::string_view* value = nullptr);

class AbcParser {
 public:
  AbcParser(Arena& arena, Messages& msg) : arena_(arena), msg_(msg) {}

  // The whole document; returns the first tune (null for an empty one).
  AbcTune* parse_text(std::string_view text);
  // One line of the open tune; false when the line ends the tune.
  bool parse_line(AbcTune* tune, std::string_view line);
  void parse_info_field(AbcTune* tune, std::string_view line);
  // Reports message at pos (a pointer into the current line, or null).
  void syntax_error(const char* message, const char* pos);
  AbcSymbol* new_symbol(AbcTune* tune, SymKind kind, std::string_view text);

  MusicLineHook music_hook = nullptr;
  void* music_data = nullptr;  // for the hook

  // Music line support: the voice the next symbols belong to, a new overlay
  // voice of main (-1 when all voices are used), and a '[X:..]' field.
  void set_current_voice(int v);
  int add_overlay_voice(int main);
  void parse_inline_field(AbcTune* tune, std::string_view field);

  ParseState state() const { return state_; }
  int line_number() const { return line_no_; }
  // The current line began with a blank (stripped before it is read).
  bool line_began_with_blank() const { return began_blank_; }
  int voice_count() const { return voice_count_; }
  int current_voice() const { return current_voice_; }
  const ParserVoice& voice(int i) const { return voices_.at(static_cast<size_t>(i)); }
  int unit_length() const { return tune_unit_; }
  int document_unit_length() const { return doc_unit_; }
  const char* deco_name(int i) const { return i > 0 && i < max_deco_names ? deco_names_[i] : nullptr; }
  uint8_t char_class(unsigned char c) const { return c < 128 ? char_class_[c] : 0; }
  Arena& arena() { return arena_; }
  Messages& messages() { return msg_; }

  // Index of a decoration name, added when new; 0 when the table is full.
  int decoration_index(std::string_view name);
  // Index of the voice called name, made when new.
  int find_or_add_voice(std::string_view name);

 private:
  bool next_line(std::string_view& line);
  bool pseudo_comment(AbcTune* tune, std::string_view line);
  void history_lines(AbcTune* tune);
  void begin_tune();
  void key_field(AbcTune* tune, AbcSymbol* s, std::string_view value);
  void unit_length_field(AbcSymbol* s, std::string_view value);
  void meter_field(AbcSymbol* s, std::string_view value);
  void tempo_field(AbcSymbol* s, std::string_view value);
  void user_deco_field(AbcSymbol* s, std::string_view value);
  void voice_field(AbcTune* tune, AbcSymbol* s, std::string_view value);
  void staves_list(AbcSymbol* s, std::string_view list);
  void set_unit_length(int length);
  void music_line(AbcTune* tune, std::string_view line);
  void deco_line(std::string_view value);
  void forget_music_line();
  void end_of_tune();

  Arena& arena_;
  Messages& msg_;
  std::string_view text_;
  size_t read_pos_ = 0;
  std::string_view cur_line_;
  int line_no_ = 0;
  bool began_blank_ = false;
  ParseState state_ = ParseState::outside;
  int doc_unit_ = 0;   // 0: not set
  int tune_unit_ = 0;
  bool has_music_ = false;
  bool chord_open_ = false;  // a guitar chord of the last music line
  std::array<ParserVoice, max_voices> voices_{};
  int voice_count_ = 0;
  int current_voice_ = 0;
  AbcTune* first_ = nullptr;
  AbcTune* last_ = nullptr;
  const char* deco_names_[max_deco_names] = {};
  uint8_t char_class_[128] = {};
  // d: lines decorate the notes of the last music line of the tune (its
  // first symbol), or go on where a d: line ending with '\' stopped.
  bool music_line_seen_ = false;
  bool music_line_goes_on_ = false;  // the last music line ended with '\'
  const AbcSymbol* music_line_first_ = nullptr;
  bool deco_goes_on_ = false;
  const AbcSymbol* deco_resume_ = nullptr;

};
