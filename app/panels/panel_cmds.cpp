// The dispatchers of the panels' widgets: each stores the widget's position
// in the panel positions and runs the setter that turns it into instrument
// values, then fills the value text.
#include "app/panels/instr_panels.h"
#include "app/panels/msynth_editor.h"
#include "app/panels/panel_model.h"
#include "app/panels/panel_tags.h"
#include "app/panels/panels.h"
#include "app/panels/phm_ctrl.h"
#include "score/intfuncs.h"
#include "sound/colour_settings.h"
#include "sound/phm_samples.h"
#include "sound/wave_samples.h"
#include "toolkit/alert.h"
#include "toolkit/relaxed.h"
#include "toolkit/settext.h"

namespace {
PanelPositions& pos() { return panel_positions(); }

int hval(HSlider* s) { return relaxed_load(s->value->value); }

void render_phm(int col) { phm_samples().render(col); }

// The cast is not checked at run time: P must be the panel class that belongs to col, as with
// GreenCtrl and green below.
template <class P>
P* panel_of(int col) {
  return static_cast<P*>(col2ctrl(col));
}
}  // namespace

// Most cases store the raw position and call the apply function of that sound, which must come
// second to work with the new value. text is the moved slider's value text; release is true when
// the slider is let go.
void panel_slider_cmd(int tag, int col, int v, int, char** text, bool release) {
  switch (tag) {
    case tag_fm_attack: pos().fm[fm_index(col)].attack = v; apply_fm(col); break;
    case tag_fm_decay: pos().fm[fm_index(col)].decay = v; apply_fm(col); break;
    case tag_fm_detune: pos().fm[fm_index(col)].detune = v; apply_fm(col); break;
    case tag_red_startup: pos().red.startup = v; apply_red(); break;
    case tag_red_decay: pos().red.decay = v; apply_red(); break;
    case tag_red_start_amp: pos().red.start_amp = v; apply_red(); break;
    case tag_green_attack: pos().green.attack = v; apply_green(); break;
    case tag_green_decay: pos().green.decay = v; apply_green(); break;
    case tag_green_ratio: {
      // Either slider recomputes the ratio from both.
      auto* g = panel_of<GreenCtrl>(note_colour::green);
      // Both sliders send this tag, so v alone doesn't tell which one moved; the positions are
      // read from the widgets.
      pos().green.freq_ratio = hval(g->freq_ratio_sl);
      pos().green.chorus = hval(g->chorus_sl);
      apply_green();
      set_text(&g->freq_ratio_sl->text, green_ratio_text(pos().green.chorus, pos().green.freq_ratio).c_str());
      // The ratio text belongs to the ratio slider. If the chorus slider was moved, text points
      // elsewhere and the ratio slider has to be redrawn explicitly.
      if (text != &g->freq_ratio_sl->text) g->freq_ratio_sl->draw();
      break;
    }
    case tag_blue_attack: pos().blue.attack = v; apply_blue(); break;
    case tag_blue_decay: pos().blue.decay = v; apply_blue(); break;
    case tag_blue_lowpass: pos().blue.lowpass = v; apply_blue(); break;
    case tag_purple_startup: pos().purple.startup = v; apply_purple(); break;
    case tag_purple_decay: pos().purple.decay = v; apply_purple(); break;
    case tag_purple_start_harm:
    case tag_purple_sus_harm: {
      auto* p = panel_of<PurpleCtrl>(note_colour::purple);
      bool start = tag == tag_purple_start_harm;
      // The tag names the group of five sliders but not the one that moved, so all five are
      // copied.
      for (int i = 0; i < 5; ++i) {
        VSlider* s = start ? p->startup_harm[i] : p->sustain_harm[i];
        (start ? pos().purple.startup_harm : pos().purple.sustain_harm)[i] = relaxed_load(s->value);
      }
      apply_purple();
      break;
    }
    case tag_dur_limit:
      // Only red and blue store a limit; for another colour just the text changes.
      if (col == note_colour::red) {
        pos().red.dur_limit = v;
        apply_red();
      } else if (col == note_colour::blue) {
        pos().blue.dur_limit = v;
        apply_blue();
      }
      set_text(text, dur_limit_text(v).c_str());
      break;
    case tag_phm_decay:
      // Rendering waits for the release, so that a drag causes one render instead of one per step.
      // The value is limited to 1..5, so 7 is stored as 5.
      if (release) {
        col2settings(col).phm_decay = minmax(1, v, 5);
        render_phm(col);
      }
      break;
    case tag_ampl: {
      CtrlBase* c = col2ctrl(col);
      // Amplitude is kept per group, and the slider acts on the group now shown. The stored level
      // is limited to 0..9, while the text is made from v itself.
      relaxed_store(col2settings(col).ampl[c->shown_group()], minmax(0, v, 9));
      set_text(text, gain_text(v).c_str());
      break;
    }
    case tag_wave_ampl:
      relaxed_store(col2settings(col).wave_ampl, minmax(0, v, 7));
      set_text(text, gain_text(v).c_str());
      break;
    default: alert("slider_cmd: unk cmd %s", tag2str(tag));
  }
}

// Two-dimensional counterpart of panel_slider_cmd(), with a value text for each axis.
void panel_hvslider_cmd(int tag, int col, int x, int y, char** x_text, char** y_text, bool release) {
  switch (tag) {
    case tag_fm: {
      FMPositions& f = pos().fm[fm_index(col)];
      f.fm_x = x;
      f.fm_y = y;
      // Brown has a base frequency of its own; every other colour writes to the settings of colour
      // 0.
      col2settings(col == note_colour::brown ? col : 0).base_freq = relaxed_load(col2FMctrl(col)->base_freq->value);
      apply_fm(col);
      set_text(x_text, fm_ratio_text(x).c_str());
      set_text(y_text, fm_index_text(y).c_str());
      break;
    }
    case tag_modmod:
      // Nothing is stored, applied or shown until the release, unlike tag_fm, which follows the
      // drag.
      if (release) {
        FMPositions& f = pos().fm[fm_index(col)];
        f.mm_x = x;
        f.mm_y = y;
        apply_fm(col);
        set_text(x_text, mm_depth_text(x).c_str());
        set_text(y_text, mm_freq_text(y).c_str());
      }
      break;
    case tag_red_start_wave: pos().red.start_x = x, pos().red.start_y = y; apply_red(); break;
    case tag_red_sus_wave: pos().red.sus_x = x, pos().red.sus_y = y; apply_red(); break;
    case tag_green_wave1: pos().green.w1_x = x, pos().green.w1_y = y; apply_green(); break;
    case tag_green_wave2: pos().green.w2_x = x, pos().green.w2_y = y; apply_green(); break;
    case tag_speed_tension:
      // Speed and tension are both set before the single render, each limited to 1..5.
      if (release) {
        ColourSettings& s = col2settings(col);
        s.phm_speed = minmax(1, x, 5);
        s.phm_tension = minmax(1, y, 5);
        render_phm(col);
      }
      break;
    case tag_reverb:
      set_reverb(col, x, y);
      // Only the x axis has a text here; y goes to set_reverb() alone.
      set_text(x_text, reverb_text(x).c_str());
      break;
    default: alert("hvslider_cmd: unk cmd %d", tag);
  }
}

void panel_rbutton_cmd(int tag, int col, int nr, int) {
  switch (tag) {
    case tag_mode: {
      CtrlBase* c = col2ctrl(col);
      // The mode is stored before the editor test, so it also changes for a panel without an
      // editor. Button 1 is the mono synth, any other the native sound.
      relaxed_store(c->settings().mode, nr == 1 ? int(mode_msynth) : int(mode_native));
      if (!c->editor) break;
      if (nr == 1) {
        c->editor->show(true);
        c->backgr->map();
      } else {
        c->editor->show(false);
      }
      break;
    }
    case tag_sample_mode: {
      PhmCtrl* p = col2phm_ctrl(col);
      relaxed_store(p->settings().sample_mode, nr == 1 ? int(sample_wave_file) : int(sample_phys_model));
      // Runs after the store because it is given the mode read back from the settings.
      p->show_mode(p->settings().sample_mode);
      break;
    }
    default: alert("rbutton_cmd: unk cmd %d", tag);
  }
}

void panel_rbutwin_cmd(int tag, int col, int nr, int) {
  switch (tag) {
    case tag_group: {
      CtrlBase* c = col2ctrl(col);
      // The buttons choose which group the amplitude slider shows; nr is limited to 0..2 to stay
      // within the groups.
      int level = c->settings().ampl[minmax(0, nr, 2)];
      if (c->ampl_slider) {
        // Set without drawing, so that the slider is drawn once, after show_ampl() has run.
        c->ampl_slider->set_hsval(level, 0, false);
        c->show_ampl(level);
        c->ampl_slider->draw();
      }
      // The eq setting is also kept per group, so its mark changes with the group.
      c->draw_eq_mark();
      break;
    }
    case tag_purple_sound: pos().purple.sound = nr; apply_purple(); break;
    case tag_red_tone: pos().red.tone = nr; apply_red(); break;
    default: alert("rbutwin_cmd: unk cmd %d", tag);
  }
}

void panel_checkbox_cmd(int tag, int col, bool value) {
  switch (tag) {
    case tag_dirty:
      col2settings(col).phm_dirty = value;
      // The new value has to be stored first for the render to use it.
      render_phm(col);
      break;
    default: alert("checkbox_cmd: unk cmd %d", tag);
  }
}

void panel_button_cmd(int tag, int col) {
  switch (tag) {
    case tag_eq: {
      CtrlBase* c = col2ctrl(col);
      // Steps the shown group's eq to the next colour, from the last back to 0; the mark is
      // redrawn after the change.
      c->set_eq((c->settings().eq[c->shown_group()] + 1) % nr_colours);
      c->draw_eq_mark();
      break;
    }
    // Concerns the sample directories as a whole, so col is not used.
    case tag_rescan: sample_dirs().rescan(); break;
    default: alert("button_cmd: unk cmd %d", tag);
  }
}
