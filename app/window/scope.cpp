/*
 * Shows the sound as a moving line in the main window. Samples from play and from the listening
 * threads go into the ring, and a 'scop' event turns the new ones into points and draws them on
 * the GUI side. An expose draws the whole ring again. The callbacks reach the scope through app,
 * so they do nothing until make_scope has stored it there.
 */
#include "app/window/scope.h"

#include "app/app.h"
#include "app/look.h"
#include "app/uev_handlers.h"
#include "sound/mixer.h"
#include "sound/play_context.h"
#include "sound/rate.h"
#include "sound/wave_listen.h"
#include "toolkit/bgrwin.h"
#include "toolkit/relaxed.h"
#include "toolkit/slider.h"
#include "toolkit/topwin.h"
#include "toolkit/xwindows.h"

namespace {
void scope_display(int, int) {
  if (app && app->scope) app->scope->redraw();
}
void scope_sample(int v) {
  if (Scope* s = app ? app->scope : nullptr) s->add_sample(v);
}
void scope_reset() {
  if (app && app->scope) app->scope->reset();
}
void on_scop(int, int, int) {
  if (app && app->scope) app->scope->draw();
  scope_drawn();
}
}  // namespace

Scope::Scope(Rect r) : ring(r.height, period_size) {
  Window top = top_win->win;
  graph = new BgrWin(top, r, 1, scope_display, nullptr, nullptr, nullptr, col_scope_bg, 'scop');
  backgr = new BgrWin(top, Rect(r.x + r.width + 1, r.y, 38, r.height), 1, nullptr, col_bg, 1, 'scpb');
  scale = new VSlider(backgr, Rect(2, 14, 32, 52), 0, 0, ScopeRing::max_scale, "scale", "1", "64", nullptr,
                      col_bg, 'scsl');
  // The slider gets its start value before set_scale, which reads it back and passes it to the
  // ring.
  scale->set_vsval(1, 0, false);
  set_scale();
}

void Scope::set_scale() {
  int s = relaxed_load(scale->value);
  // This copy lets draw() notice a moved slider: the slider has no command, so the comparison
  // there is what applies a new scale.
  if (app) app->scope_scale = s;
  ring.set_scale(s);
}

void Scope::reset() {
  ring.set_period(period_size);
  ring.reset();
  graph->clear();
}

void Scope::lines(const ScopeRing::Draw& d) {
  if (d.count <= 0) return;
  XSetForeground(dpy, gc, col_green);
  XSetLineAttributes(dpy, gc, 1, LineSolid, CapButt, JoinMiter);
  const ScopePoint* p = ring.points() + d.first;
  for (int i = 0; i < d.count; ++i) xpts[i] = {p[i].x, p[i].y};
  // A single point forms no line segment, so it is drawn as a point.
  if (d.count == 1) XDrawPoint(dpy, graph->win, gc, xpts[0].x, xpts[0].y);
  else XDrawLines(dpy, graph->win, gc, xpts, d.count, CoordModeOrigin);
}

void Scope::draw() {
  if (app && app->scope_scale != relaxed_load(scale->value)) set_scale();
  ScopeRing::Draw d = ring.draw();
  // The old picture moves left first, which makes room for the new piece; drawn before the shift,
  // that piece would move along with it.
  if (d.shift > 0) graph->shift_x(-d.shift);
  lines(d);
}

void Scope::redraw() { lines(ring.redraw()); }

void make_scope() {
  app->scope = new Scope(Rect(403, 385, 128, 68));
  // Play and listening share one sample callback and so feed the same ring.
  play_ctx().scope_sample = scope_sample;
  listen_config().scope = scope_sample;
  listen_config().scope_reset = scope_reset;
  app->hooks.scope_reset = scope_reset;
  set_uev_handler('scop', on_scop);
}
