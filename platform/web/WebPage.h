#pragma once
// The page functions of library_vantor.js.

#include <cstdint>

extern "C" {
// Hands control to the page until its next animation frame.
void vantor_wait_frame();
void vantor_canvas_resize(int width, int height, int fullscreen);
int vantor_canvas_present(const uint8_t* rgba, int width, int height, int sx, int sy, int sw, int sh, int dx,
                          int dy, int dw, int dh);
void vantor_canvas_splash(const char* text);
int vantor_screen_width();
int vantor_screen_height();
void vantor_fullscreen(int on);
// The loop ends with this pass; main returns without waiting again.
void vantor_program_ending(int exitCode);
int vantor_audio_open(void* stream, int16_t* buffer, int frames, int channels);
void vantor_audio_run(int id, int on);
void vantor_audio_close(int id);
}
