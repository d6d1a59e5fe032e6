// Choosing WAVE sample files for the sampled notes of a colour, and
// listening to one. Plain code over the sample lists.
#pragma once

class WaveBuf;

// Reads file index of the sample list as colour col's wave sample: "wave
// ampl" goes back to 3 and the file is read; the colour's notes go on with
// the previous sample when the file cannot be read.
bool choose_wave_file(int col, int index);

// Plays file index on its own ("just listen"): nothing while a play or a
// listening runs. With ALSA a listening thread starts; with JACK the
// listening client plays it when that client exists.
bool listen_wave_file(int index);

// The JACK listening client "Lirn play" for "just listen": made when on
// (dropped when it does not connect), closed when off. Only with JACK output.
void just_listen(bool on);
bool has_listen_client();

// The timed setting "wave file": file number nr for colour col. Outside play
// the file is read now into rec; during play rec (read before) becomes the
// colour's sample and (tag, col, 0) is posted.
bool read_wavef(bool during_play, int col, int nr, WaveBuf* rec, int tag);

// Called after the chosen file of a colour changed (GUI thread; the panel's
// menu shows it). Null: nothing.
extern void (*wave_choice_shown)(int col);
