// The full-screen switch, read from the command line as one text.
//
// Where the system keeps the command line as a single text (Windows), the switch is read from
// that text exactly; elsewhere only the words the program was given exist, and the switch is the
// one word "full".
#pragma once

// The text after the program name in a raw command line: the name ends at its closing double
// quote when it begins with one (the quote is skipped too), otherwise at the first blank or tab;
// the blanks and tabs after it are skipped, and everything that follows, trailing blanks
// included, is the text. Points into `raw`; an empty text when nothing follows.
const char* CommandLineText(const char* raw);

// Full screen exactly when the command-line text is byte for byte "full".
bool IsFullScreenText(const char* text);

// The decision for this process: from the raw command line when the system has one, otherwise
// from the words (one word, byte for byte "full").
bool WantsFullScreen(const char* rawCommandLine, int argc, const char* const* argv);
