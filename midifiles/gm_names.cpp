/*
 * Holds two fixed tables of the MIDI import: instrument names by program number, and the colour
 * that stands for each drum key. The names go into the template map, while the colours decide how
 * a drum note looks and on which line it lands. Nothing here changes at run time, so both can be
 * read at any moment.
 */
#include "midifiles/gm_names.h"

#include "score/section.h"

// The position is the program number, so the order must stay as it is: sixteen families of eight,
// with program 40, the first of the strings, giving "Violin". A name left out would shift the
// later ones and leave a null pointer at the end.
const char* const gm_instr_names[gm_nr_programs] = {
    // pianos
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
    "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavi",
    // chromatic percussion
    "Celesta", "Glockenspiel", "Music Box", "Vibraphone", "Marimba", "Xylophone", "Tubular Bells",
    "Dulcimer",
    // organs
    "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ", "Reed Organ", "Accordion",
    "Harmonica", "Tango Accordion",
    // guitars
    "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)",
    "Electric Guitar (clean)", "Electric Guitar (muted)", "Overdriven Guitar", "Distortion Guitar",
    "Guitar harmonics",
    // basses
    "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass",
    "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2",
    // strings
    "Violin", "Viola", "Cello", "Contrabass", "Tremolo Strings", "Pizzicato Strings",
    "Orchestral Harp", "Timpani",
    // ensembles
    "String Ensemble 1", "String Ensemble 2", "SynthStrings 1", "SynthStrings 2", "Choir Aahs",
    "Voice Oohs", "Synth Voice", "Orchestra Hit",
    // brass
    "Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horn", "Brass Section", "SynthBrass 1",
    "SynthBrass 2",
    // reeds
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon",
    "Clarinet",
    // pipes
    "Piccolo", "Flute", "Recorder", "Pan Flute", "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
    // synth leads
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)",
    "Lead 5 (charang)", "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)",
    // synth pads
    "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)", "Pad 4 (choir)", "Pad 5 (bowed)",
    "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
    // synth effects
    "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)", "FX 5 (brightness)",
    "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)",
    // ethnic
    "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bag pipe", "Fiddle", "Shanai",
    // percussive
    "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum", "Melodic Tom", "Synth Drum",
    "Reverse Cymbal",
    // sound effects
    "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet", "Telephone Ring", "Helicopter",
    "Applause", "Gunshot",
};

int gm_perc_color(int key, bool* out_of_range) {
  using namespace note_colour;
  // Indexed by key minus gm_perc_lo, ten keys to a row: key 36 is index 9, black, and key 87 is
  // index 60, the last. Changing either bound means changing the table with it, since missing
  // entries would silently become 0.
  static const signed char colours[gm_perc_hi - gm_perc_lo + 1] = {
      blue,   blue,   green,  green,  green,  brown,  brown,  brown,  black,  black,  // 27-36
      red,    red,    purple, blue,   black,  green,  purple, brown,  black,  green,  // 37-46
      red,    blue,   green,  green,  green,  blue,   brown,  purple, green,  green,  // 47-56
      green,  green,  blue,   purple, red,    purple, purple, red,    brown,  red,    // 57-66
      brown,  red,    blue,   blue,   brown,  purple, purple, green,  brown,  brown,  // 67-76
      red,    blue,   blue,   purple, purple, green,  purple, blue,   green,  red,    // 77-86
      red,                                                                           // 87
  };
  if (key < gm_perc_lo || key > gm_perc_hi) {
    // The flag is set here but not cleared for a good key, so one flag can gather the result of
    // many calls. A caller that does not care may pass null.
    if (out_of_range) *out_of_range = true;
    return brown;
  }
  return colours[key - gm_perc_lo];
}
