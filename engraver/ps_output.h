// The PostScript file of one export: document header, pages, trailer, and
// the buffer through which all music and text reach it.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engraver/out_buffer.h"
#include "score/safe_file.h"

struct EngraverRun;
struct FontChoice;
struct TuneInfo;
class Messages;

class PsOutput {
 public:
  PsOutput(EngraverRun& run, Messages& msg) : run_(run), msg_(msg) {}
  ~PsOutput();
  PsOutput(const PsOutput&) = delete;
  PsOutput& operator=(const PsOutput&) = delete;

  // name: what the document calls itself (title, $F), path when null.
  bool open(const char* path, const char* name = nullptr);
  // Closes the last page, writes the trailer and puts the file in place;
  // false, with an earlier file kept, when a write failed.
  bool close();
  bool is_open() const { return file_.is_open(); }

  // Commits text to the buffer (a2b): formatted, or as it is.
  void put(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void put_text(std::string_view text);
  void skip(float h);           // h in music units
  void skip_unscaled(float h);  // h in page units
  void mark_line();
  void flush();
  void check_room();
  void reset_buffer() { buf_.reset(); }
  float page_space_left() const { return page_left_ + buf_.y(); }
  void fix_staff_offsets(std::span<const float> staff_y) { buf_.fix_staff_offsets(staff_y); }
  OutBuffer& buffer() { return buf_; }

  // Selects a text font in the buffer; one this file does not define falls back to font 0.
  void set_font(const FontChoice& font);
  bool font_defined(int index) const;

  void new_page();
  void start_page();
  void close_page();

  void set_buffering(bool on) { buffering_ = on; }
  bool buffering() const { return buffering_; }
  void tune_started() { ++tunes_written_; }
  int tunes_written() const { return tunes_written_; }
  int page_count() const { return page_count_; }
  bool header_written() const { return header_written_; }
  void set_text_font_selection(std::string sel) { text_font_sel_ = std::move(sel); }
  void set_tune_info(const TuneInfo* info) { info_ = info; }

 private:
  void emit(std::string_view text);
  void emitf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void write_header(const std::string& title);
  float write_page_text(bool is_header, float width, float height);
  void expand_page_fields(std::string& out, std::string_view text);

  EngraverRun& run_;
  Messages& msg_;
  OutBuffer buf_;
  SafeFile file_;
  bool write_failed_ = false;
  std::string input_name_;
  bool header_written_ = false;
  bool in_page_ = false;
  int page_count_ = 0;
  int tunes_written_ = 0;
  float page_left_ = 0;
  float out_x_ = 0;
  float out_scale_ = 1.0f;
  bool buffering_ = false;
  std::string text_font_sel_;
  std::vector<bool> defined_;  // fonts defined in this file's header
  const TuneInfo* info_ = nullptr;
};
