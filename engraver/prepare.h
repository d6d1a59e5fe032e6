// Preparation of a tune's layout lists before its lines are set: beam words,
// the time-ordered list of all voices, vertical anchors, voice sides, stems,
// beam sub-groups and head and accidental offsets.
#pragma once

#include "engraver/format.h"
#include "engraver/voices.h"

class Messages;

// Runs every step once; returns the first symbol of the time list.
LayoutSymbol* prepare_symbols(VoiceLayout& layout, Messages& msg);

// The music of one tune into layout's voices, prepared with the options of
// format: what tune processing calls once per tune before its lines are set.
LayoutSymbol* lay_out_tune_music(VoiceLayout& layout, const AbcTune* tune, const FormatParams& format,
                                 Messages& msg);

// Steps that the tests run alone.
void beam_words(VoiceState& v);
LayoutSymbol* time_order(VoiceLayout& layout, Messages& msg);
void two_staff_voices(VoiceLayout& layout);
LayoutSymbol* automatic_clefs(VoiceLayout& layout, LayoutSymbol* time_first);
void vertical_anchors(VoiceLayout& layout, LayoutSymbol* time_first);
void voice_sides(VoiceLayout& layout, LayoutSymbol* time_first);
void stem_directions(VoiceState& v);
void beam_subgroups(VoiceState& v);
void note_head_offsets(LayoutSymbol& s);
void stem_lengths(LayoutSymbol& s);
void voice_pairs(LayoutSymbol* time_first);
