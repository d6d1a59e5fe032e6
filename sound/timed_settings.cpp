/*
 * Executes the setting records attached to a score column. exec_info_col walks the column's list
 * and gives the records to exec_info_cmd, which tries two slider tables before its switch; a
 * record changes panel positions, colour settings or instruments, and with show on it may also
 * post a redraw event. The silent pass reads or renders samples into the records, and the show
 * pass only switches to samples already made, so the silent one has to come first. The state
 * changed here is global, so the later of two records for the same setting wins.
 */
#include "sound/timed_settings.h"

#include "score/info_cmd.h"
#include "score/intfuncs.h"
#include "score/score.h"
#include "sound/colour_settings.h"
#include "sound/instruments.h"
#include "sound/msynth_patch.h"
#include "sound/panel_positions.h"
#include "sound/phm_samples.h"
#include "sound/play_context.h"
#include "sound/uev_post.h"
#include "sound/wave_samples.h"
#include "score/msg.h"

TimedHooks timed_hooks;

namespace {
PanelPositions& pp() { return panel_positions(); }
FMinstr& fm_instr(int col) { return col == note_colour::brown ? instruments().brown : instruments().black; }

// Position pairs into the instruments, as the panels' setters do.
void apply_fm(int col) {
  FMPositions& p = pp().fm[fm_index(col)];
  // Colours other than brown read entry 0, in step with fm_instr, which gives them the black
  // instrument.
  fm_instr(col).set_ratio(p.fm_x, colour_settings[col == note_colour::brown ? col : 0].base_freq);
  fm_instr(col).set_index(p.fm_y);
}
void apply_fm_modmod(int col) {
  FMPositions& p = pp().fm[fm_index(col)];
  fm_instr(col).set_modmod(p.mm_x, p.mm_y);
}
void apply_red_waves() {
  RedPositions& p = pp().red;
  instruments().red.set_start_wave(p.start_x, p.start_y);
  instruments().red.set_sustain_wave(p.sus_x, p.sus_y);
}
void apply_green_waves() {
  GreenPositions& p = pp().green;
  instruments().green.set_wave1(p.w1_x, p.w1_y);
  instruments().green.set_wave2(p.w2_x, p.w2_y);
}
void apply_green_ratio() { instruments().green.set_ratio(pp().green.chorus, pp().green.freq_ratio); }
void apply_purple_harmonics() {
  instruments().purple.set_startup_harm(pp().purple.startup_harm);
  instruments().purple.set_sustain_harm(pp().purple.sustain_harm);
}
int shown_group(int col) { return timed_hooks.shown_group ? timed_hooks.shown_group(col) : 0; }

// The sample a wave-file or physical-model record made when first executed.
struct InfoWave : InfoSample {
  // Its address is handed out through use(), so the record must outlive its use by the colour's
  // notes.
  WaveBuf buf;
};

WaveBuf* record_buf(InfoCmd* rec, bool make) {
  // Made once and then kept in the record. Without make, a record that has not run silently yet
  // gives null, which the show pass has to check.
  if (!rec->buf && make) rec->buf = new InfoWave;
  auto* w = static_cast<InfoWave*>(rec->buf);
  return w ? &w->buf : nullptr;
}

// Keeps the colour usable as an array index: -1 gives 0, and 9 gives 5 with six colours.
int colour_of(const InfoValue& v) { return minmax(0, v.cv.col, nr_colours - 1); }

// Tag of a panel value, its place and how it is applied.
struct SliderRow {
  int tag;
  int* pos;
  int event;
  // Runs after the position is stored. The two green ratio rows depend on that order: they ignore
  // the argument and read both stored positions.
  void (*apply)(int pos);
};

const SliderRow* slider_row(int tag) {
  PanelPositions& p = pp();  // one object for the whole run
  static const SliderRow rows[] = {
      {info_purple_startup, &p.purple.startup, 'dr8', [](int v) { instruments().purple.set_attack(v); }},
      {info_purple_sound, &p.purple.sound, 'dr41', [](int v) { instruments().purple.set_sound(v); }},
      {info_purple_decay, &p.purple.decay, 'dr43', [](int v) { instruments().purple.set_decay(v); }},
      {info_red_startup, &p.red.startup, 'dr3', [](int v) { instruments().red.set_attack(v); }},
      {info_red_decay, &p.red.decay, 'dr5', [](int v) { instruments().red.set_decay(v); }},
      {info_red_start_amp, &p.red.start_amp, 'dr4', [](int v) { instruments().red.set_start_amp(v); }},
      {info_red_dur_limit, &p.red.dur_limit, 'dr22', [](int v) { instruments().red.set_dur_limit(v); }},
      {info_red_tone, &p.red.tone, 'dr55', [](int v) { instruments().red.set_tone(v); }},
      {info_green_attack, &p.green.attack, 'dr24', [](int v) { instruments().green.set_attack(v); }},
      {info_green_decay, &p.green.decay, 'dr25', [](int v) { instruments().green.set_decay(v); }},
      {info_green_freq_ratio, &p.green.freq_ratio, 'dr23', [](int) { apply_green_ratio(); }},
      {info_green_chorus, &p.green.chorus, 'dr26', [](int) { apply_green_ratio(); }},
      {info_black_attack, &p.fm[fm_black].attack, 'dr14', [](int v) { instruments().black.set_attack(v); }},
      {info_black_decay, &p.fm[fm_black].decay, 'dr15', [](int v) { instruments().black.set_decay(v); }},
      {info_black_detune, &p.fm[fm_black].detune, 'dr16', [](int v) { instruments().black.set_detune(v); }},
      {info_blue_attack, &p.blue.attack, 'dr9', [](int v) { instruments().blue.set_attack(v); }},
      {info_blue_decay, &p.blue.decay, 'dr10', [](int v) { instruments().blue.set_decay(v); }},
      {info_blue_dur_limit, &p.blue.dur_limit, 'dr21', [](int v) { instruments().blue.set_dur_limit(v); }},
      {info_blue_lowpass, &p.blue.lowpass, 'dr27', [](int v) { instruments().blue.set_lowpass(v); }},
      {info_brown_attack, &p.fm[fm_brown].attack, 'dr19', [](int v) { instruments().brown.set_attack(v); }},
      {info_brown_decay, &p.fm[fm_brown].decay, 'dr20', [](int v) { instruments().brown.set_decay(v); }},
      {info_brown_detune, &p.fm[fm_brown].detune, 'dr18', [](int v) { instruments().brown.set_detune(v); }},
  };
  for (const SliderRow& r : rows)
    if (r.tag == tag) return &r;
  // Null is no error here: exec_info_cmd goes on to the pair table and then to its switch.
  return nullptr;
}

// Two-dimensional sliders: the tag, its two positions, the event, whether the
// silent pass applies too, and how.
struct PairRow {
  int tag;
  int* x;
  int* y;
  int event;
  bool silent_apply;
  void (*apply)();
};

const PairRow* pair_row(int tag) {
  PanelPositions& p = pp();
  static const PairRow rows[] = {
      {info_red_start_wave, &p.red.start_x, &p.red.start_y, 'dr1', true, apply_red_waves},
      {info_red_sustain_wave, &p.red.sus_x, &p.red.sus_y, 'dr2', true, apply_red_waves},
      {info_green_wave1, &p.green.w1_x, &p.green.w1_y, 'dr64', true, apply_green_waves},
      {info_green_wave2, &p.green.w2_x, &p.green.w2_y, 'dr65', true, apply_green_waves},
      {info_black_fm, &p.fm[fm_black].fm_x, &p.fm[fm_black].fm_y, 'dr13', false, [] { apply_fm(0); }},
      {info_black_modmod, &p.fm[fm_black].mm_x, &p.fm[fm_black].mm_y, 'dr44', false,
       [] { apply_fm_modmod(0); }},
      {info_brown_fm, &p.fm[fm_brown].fm_x, &p.fm[fm_brown].fm_y, 'dr17', false, [] { apply_fm(5); }},
      {info_brown_modmod, &p.fm[fm_brown].mm_x, &p.fm[fm_brown].mm_y, 'dr45', false,
       [] { apply_fm_modmod(5); }},
  };
  for (const PairRow& r : rows)
    if (r.tag == tag) return &r;
  return nullptr;
}

void post(bool show, int tag, int a = 0, int b = 0) {
  if (show) post_uev(tag, a, b);
}

// Gives the colour's groups one common value, whereas info_eq_group changes a single group.
void set_eq(int col, int eq_col, bool show) {
  for (int& e : colour_settings[col].eq) e = eq_col;
  post(show, 'sisa', col);
}

// The colour's wave sample: read now into the record, or used from it.
bool exec_wave_file(InfoCmd* rec, bool show) {
  int c = colour_of(rec->value);
  colour_settings[c].sample_mode = sample_wave_file;
  WaveBuf* buf = record_buf(rec, !show);
  if (show) {
    if (!buf || !buf->data()) return false;  // never read: nothing to switch to
    wave_samples().use(c, buf);
    post_uev('dr46', c, 0);
    return true;
  }
  // buf is not null here, because the silent pass asked for it to be made. Data from an earlier
  // run is used again, so the file is not read twice.
  if (!buf->data()) {
    WaveSamples& ws = wave_samples();
    if (ws.last < 0) sample_dirs().rescan();
    int nr = rec->value.cv.v[0];
    int index = ws.find(nr);
    if (index < 0) {
      report("wave file %d not found", nr);
      return false;
    }
    if (!ws.read(index, buf)) return false;
  }
  // Reached only with a sample in hand, so a file that is not found leaves the chosen number and
  // the current buffer as they were.
  pp().wave_file[c] = rec->value.cv.v[0];
  wave_samples().use(c, buf);
  return true;
}

bool exec_phys_model(InfoCmd* rec, bool show) {
  const InfoValue& v = rec->value;
  int c = colour_of(v);
  ColourSettings& s = colour_settings[c];
  s.sample_mode = sample_phys_model;
  // The settings are stored before render is called, because render takes them from
  // colour_settings and not from the record.
  s.phm_speed = v.cv.v[0];
  s.phm_tension = v.cv.v[1];
  s.phm_decay = v.cv.v[2];
  s.phm_dirty = v.cv.v[3] != 0;
  WaveBuf* buf = record_buf(rec, !show);
  if (show) {
    if (!buf || !buf->data()) return false;
    phm_samples().use(c, buf);
    post_uev('dr58', c, 0);
    return true;
  }
  // The first silent run renders and later ones only point the colour at the finished buffer. This
  // relies on the record's values staying the same once it has data.
  if (buf->data()) {
    phm_samples().use(c, buf);
    return true;
  }
  return phm_samples().render(c, buf);
}
}  // namespace

bool exec_info_cmd(InfoCmd* rec, bool show) {
  InfoValue& v = rec->value;
  if (const SliderRow* r = slider_row(rec->tag)) {
    *r->pos = v.ival;
    r->apply(v.ival);
    post(show, r->event);
    return true;
  }
  if (const PairRow* r = pair_row(rec->tag)) {
    *r->x = v.pair.a;
    *r->y = v.pair.b;
    // A black FM record with the pair 3, 5 sets only fm_x and fm_y in the silent pass; with show
    // it also reaches the instrument. The red and green waves are applied in both passes.
    if (show || r->silent_apply) r->apply();
    post(show, r->event);
    return true;
  }
  // The clamp makes c a valid index even for tags that carry no colour here, so s can be bound
  // before the switch.
  int c = colour_of(v);
  ColourSettings& s = colour_settings[c];
  switch (rec->tag) {
    case info_tune:
      return true;
    case info_tempo:
      // A tempo below 1 is dropped without failing the column; prepare_play would refuse to start
      // with it.
      if (v.ival >= 1) play_ctx().tempo.store(v.ival, std::memory_order_relaxed);
      post(show, 'dr0');
      return true;
    case info_midi_instr:
    case info_midi_perc: {
      MidiMaps& maps = play_ctx().midi;
      int g = minmax(0, v.midi.group, 2);
      for (int i = 0; i < nr_colours; ++i) {
        // Programs count from 1 in the record and from 0 in the map: 25 becomes 24, and 0 becomes
        // -1, unmapped. Percussion keys are copied unchanged, as their unmapped value is 0.
        if (rec->tag == info_midi_instr) maps.program[g][i] = v.midi.nr[i] - 1;
        else maps.perc[g][i] = v.midi.nr[i];
      }
      return true;
    }
    case info_purple_start_harm:
    case info_purple_sustain_harm: {
      bool start = rec->tag == info_purple_start_harm;
      int* pos = start ? pp().purple.startup_harm : pp().purple.sustain_harm;
      for (int i = 0; i < 5; ++i) pos[i] = v.harm[i];
      // The silent pass only stores the positions. With show, both harmonic sets are applied,
      // whichever of them the record changed, and one event per harmonic follows.
      if (show) {
        apply_purple_harmonics();
        for (int i = 0; i < 5; ++i) post_uev(start ? 'dr6' : 'dr7', i, 0);
      }
      return true;
    }
    case info_blue_chorus:
      colour_settings[note_colour::blue].blue_chorus = v.flag;
      post(show, 'dr12');
      return true;
    case info_blue_rich:
      colour_settings[note_colour::blue].blue_rich = v.flag;
      post(show, 'dr11');
      return true;
    case info_reverb:
      // The silent pass leaves the reverb attached where it is and reports success, so that the
      // column goes on.
      if (!show) return true;
      if (timed_hooks.reverb_slider) timed_hooks.reverb_slider(v.cv.v[0], v.cv.v[1], c);
      instruments().reverb.attach(col2instr(c), v.cv.v[0], v.cv.v[1]);
      post_uev('dr40', 0, 0);
      return true;
    case info_loc:
      col2instr(c)->set_location(v.cv.v[0]);
      return true;
    case info_sampled_loc:
      s.sampled_loc = minmax(0, v.cv.v[0], 4);
      return true;
    case info_eq:
      set_eq(c, minmax(0, v.cv.v[0], nr_colours - 1), show);
      return true;
    case info_eq_group: {
      int g = minmax(0, v.cv.v[1], 2);
      s.eq[g] = minmax(0, v.cv.v[0], nr_colours - 1);
      // The value is stored whichever group is on view, but the redraw is posted only for the
      // shown one: with group 1 shown, a record for group 2 changes eq[2] without an event.
      // Without a hook, group 0 counts as shown.
      if (g == shown_group(c)) post(show, 'sisa', c);
      return true;
    }
    case info_ms_eq:
      pp().msynth_shared[c] = minmax(0, v.cv.v[0], nr_colours - 1);
      if (timed_hooks.ms_eq) timed_hooks.ms_eq(c, minmax(0, v.cv.v[0], nr_colours - 1));
      post(show, 'msis', c);
      return true;
    case info_wave_file:
      return exec_wave_file(rec, show);
    case info_phys_model:
      return exec_phys_model(rec, show);
    case info_ampl:
      for (int& a : s.ampl) a = v.cv.v[0];
      post(show, 'dr52', c);
      return true;
    case info_wave_ampl:
      s.wave_ampl = v.cv.v[0];
      post(show, 'dr49', c);
      return true;
    case info_group_ampl: {
      int g = minmax(0, v.cv.v[1], 2);
      s.ampl[g] = v.cv.v[0];
      if (g == shown_group(c)) post(show, 'dr52', c);
      return true;
    }
    case info_ctr_pitch:
      s.ctr_pitch = v.cv.v[0] != 0;
      post(show, 'dr50', c);
      return true;
    case info_msynth: {
      // This record keeps its colour in the patch member, so c does not apply and the clamp is
      // repeated.
      int pc = minmax(0, v.patch.col, nr_colours - 1);
      colour_settings[pc].mode = mode_msynth;
      // The silent pass switches the mode only; the patch values reach the synthesizer through the
      // hook when show is on.
      if (show && timed_hooks.apply_patch) timed_hooks.apply_patch(pc, v.patch.v);
      post(show, 'dr33', pc);
      return true;
    }
    case info_mode: {
      char letter = static_cast<char>(v.cv.v[0]);
      int entry;
      if (letter == 'i' || letter == 'n') {
        s.mode = mode_native;
        entry = 0;
      } else if (letter == 'm') {
        s.mode = mode_msynth;
        entry = 1;
      } else {
        // Another letter changes nothing and still counts as done, so the rest of the column runs.
        return true;
      }
      post(show, 'dr36', c, entry);
      return true;
    }
    case info_base_freq: {
      // Colours other than brown are turned into black: 3 becomes black, for instance. apply_fm
      // therefore never passes fm_index a colour that it would report.
      int fc = c == note_colour::brown ? c : note_colour::black;
      colour_settings[fc].base_freq = v.cv.v[0] != 0;
      if (show) apply_fm(fc);
      post(show, 'dr51', fc);
      return true;
    }
    default:
      // The result false makes exec_info_col stop at this record. Only the silent pass logs it, so
      // the show pass does not repeat the message.
      if (!show) report("exec_info_cmd: unknown tag %u", static_cast<unsigned>(rec->tag));
      return false;
  }
}

bool exec_info_col(int col, Score* sc, bool show) {
  // Having nothing to execute counts as success, here and for a column outside the score. sc is
  // tested before the next line reads its length.
  if ((timed_hooks.ignore_set_cmds && *timed_hooks.ignore_set_cmds) || !sc || !sc->info) return true;
  if (col < 0 || col >= sc->len) return true;
  // The first record lies in the array itself and the others hang from it by next_rec. A record
  // tagged info_free is passed over and does not end the list, since more may follow it.
  for (InfoCmd* p = &sc->info[col]; p; p = p->next_rec) {
    if (p->tag == info_free) continue;
    // Records before the failing one stay applied, and those after it are not executed.
    if (!exec_info_cmd(p, show)) return false;
  }
  return true;
}

// The order matters: the silent pass makes the samples that the show pass switches to. If the
// first pass fails, the && keeps the second from running.
bool exec_info_col0(Score* sc) { return exec_info_col(0, sc, false) && exec_info_col(0, sc, true); }

bool parse_msynth_values(int colour, const char* text, uint8_t* values) {
  static_assert(info_patch_values == msynth_values, "a record holds a whole patch");
  // Parsing works on a local patch and values is written only after success, so a text that fails
  // to parse leaves the caller's array untouched.
  MSynthPatch patch = default_msynth_patch();
  if (!patch.parse(colour, text)) return false;
  for (int i = 0; i < msynth_values; ++i) values[i] = patch.v[i];
  return true;
}
