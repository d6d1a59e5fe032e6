// Starting and ending a play: the note lists, then an export, the JACK
// client's rendering or a player thread. GUI thread only.
#pragma once

class JackOut;

enum class PlayStart {
  failed,        // nothing plays (reported); an export's state is the caller's to clean up
  export_ready,  // the note lists are made: the caller runs the MIDI, ABC or PostScript export
  started,       // the JACK client renders, or a player thread runs
};

// Starts the context's task on its score from column start to stop (<= 0:
// to the end). No audio thread is inside the mixer while the lists are made.
PlayStart start_play(int start, int stop);

// The part of start_play before any output: play counters, voices and
// instruments reset, the note lists filled. False when nothing can play.
bool prepare_play(int start, int stop);

// Sets the stop flag and returns once no audio thread renders.
void stop_play();

// After 'done': joins the player thread, closes a WAVE export ("wave file
// closing problem" when it failed), restores the rate. False when the export failed.
bool finish_play();

// The player's JACK client (null when none) and its fill function.
void set_player_jack(JackOut* out);
JackOut* player_jack();
bool fill_jack(float* left, float* right);
