// The scope and the chords window in the main window under Xvfb: a trace
// while a tune plays through a dummy JACK server at every scale, and the chords
// window's key, circle, list and recolouring of the active view. Screenshots
// of both go to the build's screenshot folder.
#include <gtest/gtest.h>
// X after gtest: Xlib's None macro clashes with gtest.
#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "app/config.h"
#include "app/look.h"
#include "app/uev_handlers.h"
#include "app/views/score_view.h"
#include "app/views/x_view.h"
#include "app/window/chords_window.h"
#include "app/window/commands.h"
#include "app/window/main_window.h"
#include "app/window/scope.h"
#include "score/msg.h"
#include "score/score.h"
#include "sound/event_ring.h"
#include "sound/jack_out.h"
#include "sound/player.h"
#include "sound/uev_post.h"
#include "sound/wave_listen.h"
#include "tests/support/alert_capture.h"
#include "tests/support/capture.h"
#include "tests/support/jack_server.h"
#include "tests/support/xserver.h"
#include "toolkit/alert.h"
#include "toolkit/bgrwin.h"
#include "toolkit/button.h"
#include "toolkit/rbutton.h"
#include "toolkit/slider.h"
#include "toolkit/subwin.h"
#include "toolkit/topwin.h"
#include "toolkit/uev.h"
#include "toolkit/xwindows.h"

void handle_uev(int tag, int p1, int p2) { dispatch_uev(tag, p1, p2); }
void exit_hook() {}

namespace {
TempDir* dir = nullptr;
JackServer* jack = nullptr;
AlertCapture* alerts = nullptr;
App* the_app = nullptr;

// The "%s" keeps a percent sign in a message from being read as a format.
void to_alert(const char* text) { alert("%s", text); }

// Builds one App, window and JACK server for all tests here, so the tests share their state.
struct Env : testing::Environment {
  void TearDown() override {
    // The order matters: the player lets go of the output first, then the output is deleted, and
    // the server it talks to goes last.
    set_player_jack(nullptr);
    delete the_app->jack_out;
    the_app->jack_out = nullptr;
    delete jack;
  }
  void SetUp() override {
    ASSERT_TRUE(test_xserver().ok());
    alsa_home();  // a fresh HOME
    jack = new JackServer(48000, 256);
    ASSERT_TRUE(jack->ready);
    dir = new TempDir;
    ASSERT_EQ(chdir(dir->path.c_str()), 0);
    std::string notes;
    // Makes six notes at c = 0, 2, 4, 6, 8 and 10. With c % 7 their L numbers are 18, 20, 22, 24,
    // 19 and 21.
    for (int c = 0; c < 12; c += 2) notes += " 2L" + std::to_string(18 + c % 7) + "N" + std::to_string(c) + "d2i0s0c0g0";
    write_file(dir->file("song.sco"), "4m8\n7m0e0g0k0 \"one\"" + notes + "\n");
    init_xwindows();
    init_look();
    alerts = new AlertCapture;
    set_msg_sink(to_alert);
    set_uev_post(send_uev);
    set_uev_feeder(drain_mixer_ring);
    create_top_win("Lirn", Rect(100, 0, main_width, main_height), true, nullptr, col_cream);
    // The port is chosen before the App is built, and the server is already running by then.
    conf.output_port = port_jack;
    the_app = new App(dir->file("song.sco").c_str());
    map_top_win();
    pump_for(200);
  }
};
// Registering during static initialisation puts SetUp ahead of the first test. googletest owns the
// object and deletes it.
const testing::Environment* env = testing::AddGlobalTestEnvironment(new Env);

std::string shots() {
  std::string d = std::string(LIRN_BIN_DIR) + "/../screenshots";
  // The result is ignored because the folder may exist from an earlier run.
  mkdir(d.c_str(), 0755);
  return d;
}

void shoot(Window win, const char* name) {
  // The import program is a separate X client, so pending drawing must have reached the server
  // before it looks. A failed screenshot is only printed and fails no test.
  XSync(dpy, False);
  std::string cmd = "import -display " + std::string(getenv("DISPLAY")) + " -window " + std::to_string(win) + " " +
                    shots() + "/" + name + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) std::printf("screenshot %s not made\n", name);
}

// Pixels of the scope's area that differ from its background.
int trace_pixels() {
  XSync(dpy, False);
  Window w = the_app->scope->graph->win;
  XImage* img = XGetImage(dpy, w, 0, 0, 128, 68, AllPlanes, ZPixmap);
  // -1 can't be mistaken for a pixel count, so both the "no trace" and the "trace" checks fail on
  // it.
  if (!img) return -1;
  int n = 0;
  // The background is sampled in the top right corner, outside the area counted below (x 1 to 126,
  // y 1 to 66).
  const unsigned long bg = pixel_at(dpy, w, 127, 0);
  for (int y = 1; y < 67; ++y)
    for (int x = 1; x < 127; ++x) n += XGetPixel(img, x, y) != bg;
  XDestroyImage(img);
  return n;
}

// Plays view 0 and handles events until the player stops. The loop is bounded, so a stuck player
// gives false instead of hanging the test. The extra pumping afterwards lets late events and
// drawing arrive before pixels are read.
bool play_to_end() {
  PlayContext& pc = the_app->play;
  if (!the_app->play_view(0)) return false;
  for (int i = 0; i < 1000 && pc.is_playing.load(); ++i) pump_for(10);
  pump_for(100);
  pump_for(50);
  return !pc.is_playing.load();
}
}  // namespace

TEST(ScopeX, TraceAtEveryScale) {
  Scope* s = the_app->scope;
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(trace_pixels(), 0);
  for (int scale = 0; scale <= ScopeRing::max_scale; ++scale) {
    s->scale->set_vsval(scale, 0, true);
    ASSERT_TRUE(play_to_end()) << scale;
    EXPECT_EQ(the_app->scope_scale, scale);
    // Each scale step doubles the ring: 128 entries at scale 0, 512 at scale 2.
    EXPECT_EQ(s->ring.ring_len(), 128 << scale);
    EXPECT_GT(trace_pixels(), 40) << "scale " << scale;
    if (scale == 1) shoot(top_win->win, "main-window-scope.png");
  }
  // The last tune's trace is still on show, so the zero count below proves that reset also clears
  // the picture.
  s->reset();
  pump();
  EXPECT_EQ(trace_pixels(), 0);
}

TEST(ChordsX, KeyListAndRecolouring) {
  // Env made this directory the working directory. The file is put there before the read command
  // is used below.
  write_file(dir->file("chords-and-scales"), read_file(LIRN_SOURCE_DIR "/data/chords-and-scales"));
  chords_cmd(0, 0);
  ChordsWindow* c = the_app->chordsw;
  ASSERT_NE(c, nullptr);
  pump_for(100);
  // Key D: degree 1 in its row, its circle marker red.
  c->keys->set_rbutnr(10, 1, true);
  pump();
  // Rows count down from B at the top to C in row 12, so row 10 is key 12 - 10 = 2.
  EXPECT_EQ(c->st.chosen_key, 2);
  CirclePoint m = circle_marker(key_circle_pos(2)), other = circle_marker(0);
  EXPECT_EQ(pixel_at(dpy, c->circle->win, m.x, m.y), 0xFF0000u);
  EXPECT_NE(pixel_at(dpy, c->circle->win, other.x, other.y), 0xFF0000u);

  c->read_scales_cmd();
  ASSERT_GE(c->st.entries.size(), 20u);
  // Entries are found by name, so the test doesn't depend on their order in the file. -1 means not
  // found.
  int major = -1, maj7 = -1;
  for (size_t i = 0; i < c->st.entries.size(); ++i) {
    if (c->st.entries[i].name == "major") major = static_cast<int>(i);
    if (c->st.entries[i].name == "Cmaj7") maj7 = static_cast<int>(i);
  }
  ASSERT_GE(major, 0);
  ASSERT_GE(maj7, 0);

  // Choosing a chord recolours the active view, so a view has to be active first.
  active_view_cmd(0, 0, true);
  ScoreView* v = &main_window->views[0]->view;
  main_window->views[0]->display->set_rbutnr(3, 1, true);  // white keys
  pump();
  ASSERT_EQ(v->mode, mode_keys);
  c->scales->set_rbutnr(maj7, 1, true);
  pump();
  // Choosing a chord switches the local box on, so the view takes the window's key D and Cmaj7 is
  // shown as Dmaj7.
  EXPECT_EQ(v->key_source, key_source_window);
  EXPECT_TRUE(c->local->value);
  EXPECT_EQ(v->chord_name, "chord: Dmaj7");
  EXPECT_EQ(v->row_colours[23], 0x0000FFu);  // the root
  // Row 23 is the key itself and rows go up by semitones: 23 - 4 is the major third. One semitone
  // above the root is no chord note and has no colour.
  EXPECT_EQ(v->row_colours[23 - 4], 0xC0C0C0u);
  EXPECT_EQ(v->row_colours[23 - 1], no_row);
  EXPECT_EQ(the_app->chords_key, 2);
  shoot(c->subw->win, "chords-window.png");
  shoot(top_win->win, "main-window-chords.png");

  c->scales->set_rbutnr(major, 1, true);
  pump();
  // A scale switches the box off again. The name then follows the tune's key C, although D is
  // still chosen in the window.
  EXPECT_FALSE(c->local->value);
  EXPECT_EQ(v->key_source, key_source_score);
  EXPECT_EQ(v->chord_name, "scale: C major");

  // "force key" in the white-keys display does nothing and keeps the view active.
  c->force_key_cmd();
  EXPECT_EQ(the_app->active_view, 0);
  // "set key" gives the tune the chosen key.
  c->set_key_cmd();
  EXPECT_EQ(v->score->key, 2);
  // Unlike the force command above, setting the key ends the view's active state.
  EXPECT_NE(the_app->active_view, 0);

  // Closing only unmaps; the button maps it again.
  send_wm_close(c->subw->win);
  // The close request travels through the X server, so events must be handled before the state is
  // checked.
  pump_for(100);
  EXPECT_TRUE(c->subw->is_hidden());
  chords_cmd(0, 0);
  pump_for(100);
  EXPECT_FALSE(c->subw->is_hidden());
  // The same object is shown again, not a second window.
  EXPECT_EQ(the_app->chordsw, c);
}
