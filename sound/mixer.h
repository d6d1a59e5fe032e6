// The mixer: one period at a time from the note lists, the samples and the
// mono synthesizers, into JACK's port buffers or 16-bit frames for the ALSA
// device and the WAVE export.
#pragma once

#include <cstdint>

// Per-colour buffers, sized for max_period_size; made once.
void alloc_sound_bufs();

// Renders one period of period_size frames. With two buffers (JACK's
// "out-left", "out-right") it writes floats; with (null, null) it writes
// 16-bit frames to the WAVE export (task 11) or the current ALSA device. Both
// have the same level (a float is the frame's value / 32768) and clip at the
// same sum. True while the play goes on.
bool mix_period(float* left, float* right);

// Between plays on JACK: one period of the live keyboard voices alone, the
// same on both sides (silence while the keyboard is off).
bool mix_live_period(float* left, float* right);

// Renders one period into frames (period_size x 2 shorts: left, right).
// True while the play goes on; the frames are written in any case.
bool mix_period_frames(int16_t* frames);

// Body of the thread that plays through ALSA or writes the WAVE export.
void player_thread();

// The GUI drew the scope's new samples ('scop'): a WAVE export, which posts
// 'scop' only after the last one was drawn (and at most 40 times a second),
// may post again. Play posts it every period.
void scope_drawn();
// At a play start (no audio thread renders): the first period posts 'scop'.
void reset_scope_posts();

class AlsaOut;
// The device mix_period(null, null) writes to outside a WAVE export.
void set_mixer_alsa(AlsaOut* out);
// No colour's mono synthesizer sounds (before a play that is not a repeat).
void clear_sounding_synths();
