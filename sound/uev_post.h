// Hands user events (tag, two ints) from the sound engine's threads to the
// GUI thread. The application installs the toolkit's queue; until then the
// events are dropped. A thread marked as the mixing thread posts into the
// lock-free mixer ring instead, which the GUI thread drains into the queue.
#pragma once

using UevPostFn = void (*)(int tag, int a, int b);

void set_uev_post(UevPostFn fn);  // null drops events
void post_uev(int tag, int a, int b);

// The calling thread's posts go to the mixer ring from now on (audio threads
// call it before they render; there is one such thread at a time).
void mark_mixing_thread();
// Called after a post made the ring non-empty (must not block); null: none.
void set_ring_wake(void (*wake)());
// GUI thread: passes the ring's events on to the installed post function;
// an audio message ('smsg') is reported through the message sink instead.
void drain_mixer_ring();

// Messages of the mixing thread, reported by drain_mixer_ring (at once on other threads).
enum AudioMsg : int { amsg_unknown_note = 1, amsg_dump_wave, amsg_wave_closing };
void post_audio_msg(AudioMsg m, int value);
