// Messages of one export: formatted and passed to the message sink, at most
// max_messages of them so that hostile input cannot flood the Alert window.
#pragma once

class Messages {
 public:
  static constexpr int max_messages = 200;
  void say(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  int count() const { return count_; }

 private:
  int count_ = 0;
};
