// Starting and stopping a play: the note lists, then an export, the JACK
// client's rendering or a player thread.
#pragma once

class JackOut;

// Starts the context's task on its score from column start to stop (<= 0:
// to the end). False when nothing was started.
bool start_play(int start, int stop);

// Ends a play: sets the stop flag, clears is_playing, waits until no audio
// thread renders and joins the player thread (GUI thread).
void stop_play();

// After 'done': joins an ended player thread (GUI thread).
void play_ended();

// The player's JACK client, null when it is not open. fill_jack is its fill function.
void set_player_jack(JackOut* out);
JackOut* player_jack();
bool fill_jack(float* left, float* right);

// True when a WAVE export failed during the play ("dump wave problem").
bool wave_export_failed();
