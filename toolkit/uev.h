// User events: three ints posted from any thread, delivered on the GUI thread.
#pragma once

struct Uev {
  int tag, param1, param2;
};

// A ring that doubles when full; not locked by itself.
class UevQueue {
 public:
  explicit UevQueue(int length = 50);
  ~UevQueue();
  UevQueue(const UevQueue&) = delete;
  UevQueue& operator=(const UevQueue&) = delete;

  void put(Uev e);      // doubles first when full; never drops
  bool get(Uev* e);     // false when empty
  bool empty() const { return read_ == write_; }
  int length() const { return length_; }
  int read_index() const { return read_; }
  int write_index() const { return write_; }

 private:
  void grow();
  Uev* buf_;
  int length_;
  int read_ = 0, write_ = 0;
};

// Posts an event; callable from any thread, O(1) apart from a doubling.
void send_uev(int tag, int param1, int param2);
// Takes the oldest posted event (GUI thread); false when none. The feeder,
// when set, runs first on the GUI thread to post events that other threads
// left elsewhere (the sound engine's lock-free ring).
bool take_uev(Uev* e);
void set_uev_feeder(void (*feed)());
bool uev_pending();
// Prints "uev_queue: queue_len = %d" with the ring's length.
void report_uev_queue();

// Supplied by each program that uses the toolkit.
void handle_uev(int tag, int param1, int param2);
void exit_hook();
