// Everything the page and the game call on each other, in one place.
//
// The page (through web/page/game.js, its one door to the game) and the proof worker
// (web/prove-worker.js) call the functions declared below, and the browser build exports exactly
// these: cmake/Web.cmake reads each module's list from here, the declarations after an
// "// exports:" line that names the module (a CMake target), up to the next such line. A function
// is exported by being declared here; one declared and defined nowhere fails that module's link.
// Texts cross as UTF-8 in the module's memory; a returned one stays valid until the next call into
// the module, so the page copies it at once (as ccall with 'string' does).
//
// Beside these the page starts the game through emscripten's runtime: Module.callMain(arguments)
// runs main() once, on the player's first click (the module is built not to run it at load);
// Module.ENV carries SDL's settings; Module.ccall makes the calls that take or give texts.
//
// The game calls the page through these properties of Module, each set by the page and skipped
// while it is not (but for the message box, which falls back on alert()):
//   Module.pulsewakePass(start, cost, scene, place, shown)  after each pass: its start and cost (ms
//     of the page's clock), the name of the scene it ran ("logo", "title", "select", "mission",
//     "result"; "floor" on the benchmark's bare page), its place in its span of 30 passes, and the
//     ms the latest picture's copy onto the canvas took
//   Module.pulsewakeScene(scene)  a pass ran another scene than the pass before: the new one's name
//   Module.pulsewakeMessageBox(title, text)  the game's message box, for the page to show; the game
//     goes on at once
//   Module.pulsewakeEnded(status)  the game has ended for good with this status; its last picture
//     stays on the canvas
// and it keeps these on Module for itself:
//   Module.canvas  the page's canvas, the game's window (set by the page before the module loads)
//   Module.pulsewakeShown  the game's own canvases and picture behind the 2D canvas (present.cpp)
#pragma once

extern "C" {

// exports: pulsewake pulsewake-web-bare

// The page's play area (CSS pixels) and its device pixel ratio, on load, on resize and when the
// ratio changes: the canvas is fitted to it. The fit's factor; 0 for an area with nothing to show.
int pulsewake_layout(double cssWidth, double cssHeight, double pixelRatio);

// exports: pulsewake

// The longest link's text worth handing over: the page cuts a longer one to this plus one
// character, so the refusal names the limit without the whole of it crossing over.
int pulsewake_run_limit();
// Reads a link's text (after "#run="): the difficulty (0..4) of a sound one, kept for
// pulsewake_run_watch; -1 for a damaged one, -2 for one from a newer version.
int pulsewake_run_open(const char* text);
// Why the link just opened was refused, or why the mission just ended has no link to offer, in a
// player's words; "" when neither.
const char* pulsewake_run_error();
// The refusal of the link just opened as a short code, the same for every wording of it
// ("CutShort", "CrcMismatch", "NewerVersion": share/run_link.h's RunLinkRefusal); "" when it was
// sound, before any was opened, and once pulsewake_run_link has answered.
const char* pulsewake_run_refusal();
// The difficulty's name as the game shows it ("Easy").
const char* pulsewake_difficulty_label(int difficulty);
// Starts the opened run's mission from the next pass: 1; 0 when none was opened.
int pulsewake_run_watch();
// The viewer stops watching: the title from the next pass, the player's own game from there.
void pulsewake_run_stop();
// The link's text of the mission just ended; "" while there is none, and when it is too long to
// share (pulsewake_run_error then says so).
const char* pulsewake_run_link();
// The ended mission in words: "Easy, cleared: score 893, rank A"; "" while there is none.
const char* pulsewake_run_summary();
// The day the link just opened names, "2026-12-17", when it is a run of that day's mission; ""
// for any other link and before one is opened.
const char* pulsewake_run_day();

// The mission of the day for a date of the player's own calendar (share/daily.h): its difficulty,
// 0..3; -1 for a date the rule has not.
int pulsewake_day_mission(int year, int month, int day);
// Starts that mission from the next pass with its countdown, ending any run being watched: 1; 0,
// with nothing changed, for a date the rule has not.
int pulsewake_day_start(int year, int month, int day);

// exports: pulsewake-prove

// The longest text worth handing over, as the page's own reader takes it.
int pulsewake_prove_limit();
// The run's difficulty (0..4) when its mission plays as its link says and shows its result; -1
// when it does not or the link is damaged, -2 when it is from a newer version.
int pulsewake_prove(const char* text);
// Why the latest text was refused; "" when it was proved.
const char* pulsewake_prove_error();

}  // extern "C"
