/*
 * Runs one background thread that turns key presses from a raw MIDI device or an ALSA sequencer
 * port into note_on and note_off calls on the live voices. The raw reader feeds bytes through a
 * parser, the sequencer reader decodes whole events, and both end up in act. The run flag in
 * live_voices is the shared switch: the readers loop while it is set, stop_midi_keyboard clears
 * it, and thread_end uses its old value to tell which side ended the input.
 */
#include "sound/midi_keyboard.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <thread>
#include <vector>

#include "score/msg.h"
#include "sound/live_voices.h"
#include "sound/midi_parser.h"
#include "sound/uev_post.h"

namespace {
constexpr int dev_poll_ms = 100;
constexpr int seq_poll_ms = 1000;

std::atomic<bool> alive{false};
std::atomic<int> generation{0};
std::thread* keyb_thread = new std::thread;  // never destroyed: it may outlive main

void act(const MidiAction& a) {
  LiveVoices& lv = live_voices();
  if (a.kind == MidiAction::note_on) lv.note_on(a.key);
  else if (a.kind == MidiAction::note_off) lv.note_off(a.key);
}

// A thread that ends by itself tells the GUI (which unchecks the box unless
// how says otherwise); one that the GUI stopped (the box already off, or the
// program ending) posts nothing.
void thread_end(KeybEnd how = keyb_end_uncheck) {
  // exchange hands the old value to one side only: true here means that nobody had asked for a
  // stop, so the event is posted. generation cannot have moved on, because start_midi_keyboard
  // refuses while alive is still set.
  if (live_voices().run.exchange(false)) post_uev(uev_uncheck_midi, generation.load(), how);
  alive.store(false);
}

void midi_dev_thread(KeybOptions opt) {
  int fd = open(opt.device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    report("open %s failed", opt.device.c_str());
    report("If midi keyboard connected correctly,");
    report("   then check 'midi_input' in .lirnrc file");
  } else {
    read_midi_dev(fd, opt.print);
    close(fd);
  }
  thread_end();
}

void read_seq_events(snd_seq_t* seq, snd_midi_event_t* dec, bool print) {
  // The sequencer is open in blocking mode, so an input call is made only after poll reported data
  // or while events are left in the library's own buffer. poll does not see that buffer, so the
  // loop empties it before going back.
  do {
    snd_seq_event_t* ev = nullptr;
    if (snd_seq_event_input(seq, &ev) < 0 || !ev) return;
    uint8_t buf[16];
    long n = snd_midi_event_decode(dec, buf, sizeof buf, ev);
    if (n > 0 && n < 16) seq_message(buf, static_cast<int>(n), print);
  } while (snd_seq_event_input_pending(seq, 0) > 0);
}

void midi_seq_thread(KeybOptions opt) {
  snd_seq_t* seq = nullptr;
  snd_midi_event_t* dec = nullptr;
  int npfd = 0;
  std::vector<pollfd> pfd;
  if (snd_seq_open(&seq, "hw", SND_SEQ_OPEN_INPUT, 0) < 0) {
    report("Error opening ALSA sequencer");
    thread_end(keyb_end_keep_box);
    return;
  }
  snd_seq_set_client_name(seq, "Lirn midi keyboard");
  KeybEnd how = keyb_end_keep_box;  // the set-up errors leave the box alone
  if (snd_seq_create_simple_port(seq, "midi_in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                 SND_SEQ_PORT_TYPE_APPLICATION) < 0) {
    report("Error creating sequencer port");
  } else if ((npfd = snd_seq_poll_descriptors_count(seq, POLLIN)) <= 0) {
    report("Error creating sequencer port");
  } else if (snd_midi_event_new(16, &dec) < 0) {
    report("Error initializing ALSA MIDI decoder");
  } else {
    pfd.resize(static_cast<size_t>(npfd));
    snd_seq_poll_descriptors(seq, pfd.data(), static_cast<unsigned>(npfd), POLLIN);
    snd_midi_event_init(dec);
    // Without running status every decoded message starts with its status byte, which seq_message
    // switches on.
    snd_midi_event_no_status(dec, 1);
    how = keyb_end_uncheck;
    if (opt.print) {
      std::printf("start polling\n");
      std::fflush(stdout);
    }
    while (live_voices().run.load())
      if (poll(pfd.data(), static_cast<nfds_t>(npfd), seq_poll_ms) > 0) read_seq_events(seq, dec, opt.print);
    snd_midi_event_free(dec);
  }
  snd_seq_close(seq);
  thread_end(how);
}
}  // namespace

void read_midi_dev(int fd, bool print) {
  MidiByteParser parser(print ? stdout : nullptr);
  LiveVoices& lv = live_voices();
  uint8_t buf[1024];
  while (lv.run.load()) {
    pollfd pf{fd, POLLIN, 0};
    int r = poll(&pf, 1, dev_poll_ms);
    if (r < 0 && errno != EINTR) {
      report("read midi_fd failed");
      return;
    }
    if (r <= 0) continue;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      report("read midi_fd failed");
      return;
    }
    if (n == 0) {  // no writer now: wait instead of spinning
      poll(nullptr, 0, dev_poll_ms);
      continue;
    }
    // The flag is tested per byte, so a stop takes effect within a buffer of up to 1024 bytes
    // instead of after it.
    for (ssize_t i = 0; i < n && lv.run.load(std::memory_order_relaxed); ++i) act(parser.feed(buf[i]));
    if (print) std::fflush(stdout);
  }
}

void seq_message(const uint8_t* b, int n, bool print) {
  if (n < 1) return;
  if (print)
    std::printf("nbytes=%d buffer=[%x,%x,%x], code=%x\n", n, b[0], n > 1 ? b[1] : 0, n > 2 ? b[2] : 0,
                b[0] >> 4);
  LiveVoices& lv = live_voices();
  const bool on = lv.run.load(std::memory_order_relaxed);
  switch (b[0] >> 4) {
    case 0x9:
      // The upper four bits give the message type, whatever the channel. A note on with velocity 0
      // counts as a note off: 90 3C 40 starts key 60, 90 3C 00 ends it.
      if (on && n >= 3) act({b[2] > 0 ? MidiAction::note_on : MidiAction::note_off, b[1]});
      break;
    case 0x8:
      if (on && n >= 2) act({MidiAction::note_off, b[1]});
      break;
    case 0xB:
      if (print && n >= 3) std::printf(b[1] == 7 ? "  volume: %d\n" : "  modulation: %d\n", b[2]);
      break;
    case 0xC:
      if (print && n >= 2) std::printf("  instr: %d\n", b[1] + 1);
      break;
    default:
      if (print) std::printf("\n");
  }
  if (print) std::fflush(stdout);
}

bool start_midi_keyboard(const KeybOptions& opt) {
  if (alive.load()) {
    report("midi keyboard: the previous input is still ending");
    return false;
  }
  // alive is false here, but a thread that has ended stays joinable until it is joined, and
  // assigning over a joinable std::thread terminates the program.
  if (keyb_thread->joinable()) keyb_thread->join();
  live_voices().recording.reset();
  // The run flag and the generation are set before the thread exists: its loop would otherwise
  // leave at once, and its closing event would carry the old number.
  live_voices().run.store(true);
  alive.store(true);
  generation.fetch_add(1);
  *keyb_thread = std::thread(opt.sequencer ? midi_seq_thread : midi_dev_thread, opt);
  return true;
}

void stop_midi_keyboard() { live_voices().run.store(false); }

int midi_keyboard_generation() { return generation.load(); }

bool midi_keyboard_alive() { return alive.load(); }

void join_midi_keyboard() {
  stop_midi_keyboard();
  if (keyb_thread->joinable()) keyb_thread->join();
}
