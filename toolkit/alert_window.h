// The Alert window behind alert(): a sub-window with eight text lines.
#pragma once

struct SubWin;
struct TextWin;

struct AlertRecord {
  SubWin* sub;
  TextWin* text;
};
// Null until the first message after the display opened, and after a close.
AlertRecord* alert_record();
// Maps the Alert window when it exists (the loop calls it when it starts).
void map_alert_window();
