/*
 * Builds the panels of the note colours and draws their captions. Each constructor registers the
 * panel under its colour, creates the widgets with a tag and usually the colour as Id, then moves
 * them to the default positions of a start struct. Most of these moves fire the widget's command,
 * so the instrument receives the same values as the screen shows. finish_instrument_panel closes
 * each constructor, and the dump methods hand over to write_set_line.
 */
#include "app/panels/instr_panels.h"

#include "app/panels/panel_model.h"
#include "app/panels/panel_tags.h"
#include "app/panels/panels.h"
#include "app/panels/set_line.h"
#include "sound/colour_settings.h"
#include "toolkit/settext.h"
#include "toolkit/xwindows.h"

namespace {
// The second-last argument is the fire flag: 1 runs the slider's command as well as moving it.
// Where several sliders feed one command, the constructors below pass 0 for all but the last.
void fire(HSlider* s, int v) { s->set_hsval(v, 1, false); }
void fire(VSlider* s, int v) { s->set_vsval(v, 1, false); }
void fire(HVSlider* s, int x, int y) { s->set_hvsval(x, y, 1, false); }

// Stores a box's value in the colour's settings (read by the setters and the mixer).
void store_box(bool ColourSettings::*field, int col, bool v) { col2settings(col).*field = v; }
}  // namespace

// The panel is looked up by colour because the callback gets only the Id's integers. Without a
// registered panel nothing is drawn.
void ctrl_expose(int col, int) {
  CtrlBase* c = col2ctrl(col);
  if (!c) return;
  c->draw_eq_mark();
  XftDraw* xft = c->backgr->xft;
  switch (col) {
    // These captions stand under the two-dimensional sliders made in the constructors. The red
    // startup slider, for example, starts at y 14 and is 46 high, so it ends at 60 and the text
    // has its baseline at 70. Moving a slider means moving its caption here.
    case note_colour::red:
      xft_draw_string(xft, xft_black, Point(50, 70), "startup");
      xft_draw_string(xft, xft_black, Point(112, 70), "sustain");
      break;
    case note_colour::green:
      xft_draw_string(xft, xft_black, Point(52, 68), "wave 1");
      xft_draw_string(xft, xft_black, Point(116, 68), "wave 2");
      break;
    case note_colour::purple:
      xft_draw_string(xft, xft_black, Point(45, 70), "startup harm.");
      xft_draw_string(xft, xft_black, Point(120, 70), "sustain harm.");
      break;
    default: break;
  }
}

// One class serves two colours, so the colour is a parameter here and is passed on in the widget
// Ids.
FMCtrl::FMCtrl(Window parent, Rect r, int col) : CtrlBase(parent, r, col, ctrl_expose) {
  // Registered before any widget exists, so that code which finds the panel by colour, as
  // ctrl_expose does, already works while the start positions are being fired. The base destructor
  // takes the entry out again.
  panels().ctrl[col] = this;
  fm_sl = hvslider(Rect(4, 14, 82, 68), 18, Int2(-1, 0), Int2(7, 7), "FM freq/index", Id(tag_fm, col), "-1", "7", "0",
                   "7");
  make_mode_radio(Rect(4, 96, 44, 28), "native", "msynth");
  make_eq_button(Rect(54, 97, 28, 0));
  detune_sl = hslider(Rect(92, 14, 60, 0), 0, 5, "detune", Id(tag_fm_detune, col), "0", "5");
  modmod_sl = hvslider(Rect(86, 54, 70, 50), 20, Int2(0, 0), Int2(5, 3), "MM depth/freq", Id(tag_modmod, col), "0",
                       "5", "0", "3");
  // The lambda captures nothing, as it must to serve as a plain function pointer; the colour
  // reaches it as the second integer of the Id.
  base_freq = own(new CheckBox(win, Rect(86, 108, 0, 0), 0, panel_bg(), "base freq",
                               [](int, int c, bool v) { store_box(&ColourSettings::base_freq, c, v); }, Id(0, col)));
  attack_sl = hslider(Rect(184, 14, 56, 0), 0, 5, "attack", Id(tag_fm_attack, col), "0", "5");
  decay_sl = hslider(Rect(184, 56, 56, 0), 0, 5, "decay", Id(tag_fm_decay, col), "0", "5");
  make_ampl_slider(Rect(178, 98, 64, 0));
  group_radio_place = Rect(156, 82, 18, 42);

  // A default-constructed FMPositions supplies the start values, so a new default belongs in that
  // struct and not in this constructor.
  const FMPositions start;
  fire(fm_sl, start.fm_x, start.fm_y);
  fire(detune_sl, start.detune);
  fire(attack_sl, start.attack);
  fire(decay_sl, start.decay);
  // This slider is moved without firing and its command is then called directly, with release true
  // and the slider's own text pointers. The command thus sees the start position as a finished
  // move and can set both texts.
  modmod_sl->set_hvsval(start.mm_x, start.mm_y, 0, false);
  panel_hvslider_cmd(tag_modmod, col, start.mm_x, start.mm_y, &modmod_sl->x_text, &modmod_sl->y_text, true);
  finish_instrument_panel();
}

bool FMCtrl::dump_settings(char* buf, int size) { return write_set_line(colour, false, buf, size); }

RedCtrl::RedCtrl(Window parent, Rect r) : CtrlBase(parent, r, note_colour::red, ctrl_expose) {
  // No colour parameter here: the base constructor has already stored red in the colour member,
  // and the short name keeps the Ids readable.
  const int col = colour;
  panels().ctrl[col] = this;
  make_mode_radio(Rect(4, 18, 44, 28), "native", "msynth");
  make_eq_button(Rect(4, 60, 28, 0));
  // The two wave sliders have the same ranges, x 1 to 5 and y 2 to 4, and are told apart by their
  // tags alone.
  start_wave_sl = hvslider(Rect(50, 14, 64, 46), 16, Int2(1, 2), Int2(5, 4), "diff/nrsin", Id(tag_red_start_wave, col),
                           "1", "5", "2", "4");
  sus_wave_sl = hvslider(Rect(112, 14, 62, 46), 14, Int2(1, 2), Int2(5, 4), "diff/nrsin", Id(tag_red_sus_wave, col),
                         "1", "5", "2", "4");
  start_amp_sl = vslider(Rect(174, 14, 24, 44), 0, 3, "start-amp", Id(tag_red_start_amp, col), "0", "3");
  const char* tones[2] = {"clean", "bright"};
  // The last argument sends clicks to panel_rbutwin_cmd, while the mode radio above uses
  // panel_rbutton_cmd.
  tone = radio(backgr, Rect(202, 32, 38, 28), "tone", Id(tag_red_tone, col), tones, 2, true);
  startup_sl = hslider(Rect(4, 96, 50, 0), 0, 5, "startup", Id(tag_red_startup, col), "0", "5");
  decay_sl = hslider(Rect(56, 96, 50, 0), 0, 5, "decay", Id(tag_red_decay, col), "0", "5");
  dur_limit_sl = hslider(Rect(108, 96, 54, 0), 0, 4, "dur limit", Id(tag_dur_limit, col), "0", "4");
  make_ampl_slider(Rect(184, 96, 60, 0));
  // Only the place is noted; make_group_radio creates the radio there later if it is wanted.
  group_radio_place = Rect(164, 80, 18, 42);

  const RedPositions start;
  fire(start_wave_sl, start.start_x, start.start_y);
  fire(sus_wave_sl, start.sus_x, start.sus_y);
  fire(start_amp_sl, start.start_amp);
  fire(startup_sl, start.startup);
  fire(decay_sl, start.decay);
  fire(dur_limit_sl, start.dur_limit);
  // Fired like the sliders, because radio() has only selected entry 0 without running the command.
  tone->set_rbutnr(start.tone, 1, false);
  finish_instrument_panel();
}

bool RedCtrl::dump_settings(char* buf, int size) { return write_set_line(colour, false, buf, size); }

GreenCtrl::GreenCtrl(Window parent, Rect r) : CtrlBase(parent, r, note_colour::green, ctrl_expose) {
  const int col = colour;
  panels().ctrl[col] = this;
  make_mode_radio(Rect(4, 14, 44, 28), "native", "msynth");
  make_eq_button(Rect(4, 50, 28, 0));
  // The x range ends at 4 here, not at 5 as on the red panel.
  wave1_sl = hvslider(Rect(54, 14, 50, 44), 12, Int2(1, 2), Int2(4, 4), "diff/nrsin", Id(tag_green_wave1, col), "1",
                      "4", "2", "4");
  wave2_sl = hvslider(Rect(112, 14, 50, 44), 12, Int2(1, 2), Int2(4, 4), "diff/nrsin", Id(tag_green_wave2, col), "1",
                      "4", "2", "4");
  freq_ratio_sl = hslider(Rect(170, 14, 54, 0), 0, 3, "freq ratio", Id(tag_green_ratio, col), "0", "3");
  // Chorus carries the same tag and colour as the frequency ratio, so the command cannot tell from
  // its arguments which of the two was moved.
  chorus_sl = hslider(Rect(170, 52, 54, 0), 0, 3, "chorus", Id(tag_green_ratio, col), "0", "3");
  attack_sl = hslider(Rect(4, 96, 55, 0), 0, 5, "attack", Id(tag_green_attack, col), "0", "5");
  decay_sl = hslider(Rect(63, 96, 55, 0), 0, 5, "decay", Id(tag_green_decay, col), "0", "5");
  make_ampl_slider(Rect(170, 96, 66, 0));
  group_radio_place = Rect(138, 82, 18, 42);

  const GreenPositions start;
  fire(wave1_sl, start.w1_x, start.w1_y);
  fire(wave2_sl, start.w2_x, start.w2_y);
  // Chorus is placed silently first and the ratio then fires the shared command. By that time both
  // sliders hold their start values; in the reverse order the command would run while chorus was
  // still unset.
  chorus_sl->set_hsval(start.chorus, 0, false);
  fire(freq_ratio_sl, start.freq_ratio);
  fire(attack_sl, start.attack);
  fire(decay_sl, start.decay);
  finish_instrument_panel();
}

bool GreenCtrl::dump_settings(char* buf, int size) { return write_set_line(colour, false, buf, size); }

BlueCtrl::BlueCtrl(Window parent, Rect r) : CtrlBase(parent, r, note_colour::blue, ctrl_expose) {
  const int col = colour;
  panels().ctrl[col] = this;
  attack_sl = hslider(Rect(5, 14, 55, 0), 0, 5, "attack", Id(tag_blue_attack, col), "0", "5");
  decay_sl = hslider(Rect(5, 52, 55, 0), 0, 5, "decay", Id(tag_blue_decay, col), "0", "5");
  // Id(0) carries no colour, so the two blue boxes name note_colour::blue in their lambdas and
  // ignore both integers.
  rich_tone = own(new CheckBox(win, Rect(70, 10, 0, 0), 0, panel_bg(), "rich tone",
                               [](int, int, bool v) { store_box(&ColourSettings::blue_rich, note_colour::blue, v); },
                               Id(0)));
  chorus = own(new CheckBox(win, Rect(70, 30, 0, 0), 0, panel_bg(), "chorus",
                            [](int, int, bool v) { store_box(&ColourSettings::blue_chorus, note_colour::blue, v); },
                            Id(0)));
  dur_limit_sl = hslider(Rect(145, 14, 55, 0), 0, 4, "dur limit", Id(tag_dur_limit, col), "0", "4");
  lowpass_sl = hslider(Rect(145, 54, 55, 0), 0, 4, "lowpass", Id(tag_blue_lowpass, col), "0", "4");
  make_ampl_slider(Rect(145, 94, 64, 0));
  // The order of creation differs from the other panels but has no effect on the layout, as each
  // widget has its own rectangle. It does set the order of deletion, which runs backwards.
  make_mode_radio(Rect(70, 70, 44, 28), "native", "msynth");
  make_eq_button(Rect(5, 85, 28, 0));
  group_radio_place = Rect(214, 70, 18, 42);

  // The positions struct is used for the four sliders only; the two boxes keep the false they were
  // created with.
  const BluePositions start;
  fire(attack_sl, start.attack);
  fire(decay_sl, start.decay);
  fire(dur_limit_sl, start.dur_limit);
  fire(lowpass_sl, start.lowpass);
  finish_instrument_panel();
}

bool BlueCtrl::dump_settings(char* buf, int size) { return write_set_line(colour, false, buf, size); }

PurpleCtrl::PurpleCtrl(Window parent, Rect r) : CtrlBase(parent, r, note_colour::purple, ctrl_expose) {
  const int col = colour;
  panels().ctrl[col] = this;
  make_mode_radio(Rect(4, 17, 36, 28), "nat", "msyn");
  make_eq_button(Rect(4, 50, 28, 0));
  static const char* const titles[5] = {"1", "2", "3", "6", "9"};
  // Sliders start 13 pixels apart but are 14 wide, so neighbours overlap by one pixel: the first
  // covers 43 to 56 and the second begins at 56.
  static const int start_x[5] = {43, 56, 69, 82, 95}, sus_x[5] = {118, 131, 144, 157, 170};
  for (int i = 0; i < 5; ++i) {
    // Only the last slider of a row shows the scale ends "0" and "3", and it gets 6 more pixels of
    // width for them. The others pass null for both texts.
    int w = i == 4 ? 20 : 14;
    const char* lo = i == 4 ? "0" : nullptr;
    const char* hi = i == 4 ? "3" : nullptr;
    // The second integer of these Ids is the slider's index, 0 to 4, and not the colour. A command
    // that handles the two harmonics tags must therefore not use its col argument as a colour.
    startup_harm[i] = vslider(Rect(start_x[i], 14, w, 44), 0, 3, titles[i], Id(tag_purple_start_harm, i), lo, hi);
    sustain_harm[i] = vslider(Rect(sus_x[i], 14, w, 44), 0, 3, titles[i], Id(tag_purple_sus_harm, i), lo, hi);
  }
  startup_sl = hslider(Rect(4, 96, 50, 0), 0, 5, "startup", Id(tag_purple_startup, col), "0", "5");
  decay_sl = hslider(Rect(58, 96, 50, 0), 0, 5, "decay", Id(tag_purple_decay, col), "0", "5");
  const char* sounds[4] = {"clean", "chorus", "dist'ed", "dist'ed~"};
  // Entry numbers follow the order of the labels, so "clean" is 0 and "dist'ed~" is 3; start.sound
  // below is such a number.
  sound = radio(backgr, Rect(193, 14, 48, 56), "sound", Id(tag_purple_sound, col), sounds, 4, true);
  make_ampl_slider(Rect(172, 100, 72, 0));
  group_radio_place = Rect(140, 82, 18, 42);

  const PurplePositions start;
  for (int i = 0; i < 5; ++i) {
    // All ten harmonics are moved silently first.
    startup_harm[i]->set_vsval(start.startup_harm[i], 0, false);
    sustain_harm[i]->set_vsval(start.sustain_harm[i], 0, false);
  }
  // One fired slider per row is enough to pass the row on, provided the other four already hold
  // their values. Firing before the loop has finished would send a mixture of old and new
  // positions.
  fire(startup_harm[0], start.startup_harm[0]);
  fire(sustain_harm[0], start.sustain_harm[0]);
  fire(startup_sl, start.startup);
  fire(decay_sl, start.decay);
  sound->set_rbutnr(start.sound, 1, false);
  // Comes last so that the amplitude slider exists and every widget already has its start position
  // when the panel is applied.
  finish_instrument_panel();
}

bool PurpleCtrl::dump_settings(char* buf, int size) { return write_set_line(colour, false, buf, size); }
