// tonescan: WAVE recording to score file.
#include <csignal>
#include <cstdio>
#include <string>

#include "score/input_file.h"
#include "score/msg.h"
#include "score/safe_file.h"
#include "tonescan/analysis.h"
#include "tonescan/converter_window.h"
#include "tonescan/frames.h"
#include "tonescan/options.h"
#include "tonescan/score_out.h"
#include "tonescan/settings_file.h"
#include "tonescan/wave_analysis.h"
#include "tonescan/wave_header.h"
#include "toolkit/alert.h"
#include "toolkit/loop.h"
#include "toolkit/xwindows.h"

namespace {

WaveAnalysis wa;

void to_alert(const char* text) { alert("%s", text); }

const char* channel_text(const WaveAnalysis& w) {
  if (!w.stereo) return "mono";
  if (w.ch == 'R') return "stereo, right channel";
  if (w.ch == 'L') return "stereo, left channel";
  return "stereo";
}

}  // namespace

// The event loop hands the play thread's events here; the converter needs
// nothing at exit.
void handle_uev(int tag, int a, int b) { converter_handle_uev(tag, a, b); }
void exit_hook() {}

int main(int argc, char** argv) {
  // Past a file-size limit a write fails and is reported; it does not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string error;
  switch (parse_args(wa, argc, argv, error)) {
    case ArgsResult::help: return 0;
    case ArgsResult::error: err("%s", error.c_str());
    case ArgsResult::run: break;
  }
  // The score file is written in the current directory: never over the input.
  if (same_file(wa.wave_file.c_str(), score_file_name))
    err("input file %s is the score file %s: please rename it", wa.wave_file.c_str(), score_file_name);
  // The header is read before the display opens, so that its errors are
  // seen on the terminal even with the window.
  switch (read_wave_header(wa, wa.wave_file.c_str())) {
    case HeaderResult::not_opened: err("%s not opened", wa.wave_file.c_str());
    case HeaderResult::not_regular: err(not_regular_fmt, wa.wave_file.c_str());
    case HeaderResult::bad: return 1;
    case HeaderResult::ok: break;
  }
  if (wa.gui) {
    if (wa.data_size < (wa.stereo ? 4u : 2u)) err("no samples");
    init_xwindows();
    // With the window, the analysis messages go to the Alert window.
    set_msg_sink(to_alert);
    wa.options_given = argc > 2;
    read_settings(wa);
  }
  if (!wa.win) wa.win = 2048;
  init_window_and_bins(wa);
  if (!set_frame_count(wa)) return 1;

  if (wa.gui) {
    build_converter_window(wa);
    if (!analyse_file(wa)) err("wave file: data size < %u", wa.data_size);
    show_converter_window();
    run_xwindows();
  }

  // Written aside and put in place when complete: a failure keeps an earlier file.
  SafeFile out;
  if (!out.open(score_file_name)) err("Could not open file %s: %s", score_file_name, out.reason());
  int done = 0;
  if (!stream_to_score(wa, out.stream(), &done) || !out.commit()) {
    out.abandon();
    err("%s not written: %s", score_file_name, out.reason());
  }
  std::printf("%d FFT-samples (%s). Score file %s created.\n", done, channel_text(wa), score_file_name);
  return 0;
}
