/*
 * Stands in for a real screen, mixer, mouse and clock with plain in-memory state. The headless
 * functions set the inputs and failures and read back results; the platform functions, which the
 * game calls, act on that same file-wide state. Draw and sound commands are folded into a running
 * hash and, while recording is on, kept as records. A pass runs from PumpEvents, which drops the
 * previous records, to Present, which closes the hash, adds it to the run's checksum and ages the
 * sounds. Reset comes before a run, because it gives both hashes their starting value.
 */
#include "platform/headless/headless.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>

#include "platform/platform.h"

namespace {

struct PictureEntry {
  std::string path;
};

struct SoundEntry {
  std::string path;
  bool playing = false;
  bool looping = false;
  int volume = 255;
  // Presents since the last StartSound, counted only while the sound plays unlooped.
  int playedPresents = 0;
};

std::vector<PictureEntry> pictures;
std::vector<SoundEntry> sounds;
std::vector<int> fontSizes;
std::set<std::string> failingPaths;
// Searched in full at each Present, so if a path is entered twice the shorter positive length ends
// the sound.
std::vector<std::pair<std::string, int>> soundLengths;
std::string registeredFont;
bool fontCreationFails = false;

std::vector<headless::Record> passRecords;
bool recording = true;
bool windowStarted = false;
bool closeRequested = false;
std::string windowStartFailure;
std::string lastError;
std::string lastMessageBox;
std::string notedScene;  // kept apart from the records: noting a pass draws nothing
// Optional, so that an empty command line stays distinct from none at all, which RawCommandLine
// answers with nullptr.
std::optional<std::string> rawCommandLine;

int mouseButtons = 0;
int cursorX = 0;
int cursorY = 0;
uint32_t clockMs = 0;
int presentCost = 0;
int presentCount = 0;

uint64_t passHash = 0;
uint64_t passChecksum = 0;
uint64_t runChecksum = 0;

constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// Xor before multiply makes the result depend on byte order, so the same calls in another sequence
// hash differently. The product wraps in unsigned arithmetic. A size of 0 leaves h as it was.
void HashBytes(uint64_t& h, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    h ^= bytes[i];
    h *= kFnvPrime;
  }
}

void HashInt(uint64_t& h, int64_t v) { HashBytes(h, &v, sizeof v); }

// Every draw and sound call goes into the pass's hash, whether or not records are kept, so a
// replay can be compared pass by pass without storing anything. The text is kept apart from the
// record until it is stored, so a run with recording off allocates nothing.
void Note(headless::Record r, const char* text = nullptr, size_t textSize = 0) {
  // The order and number of these fields are part of every checksum; adding or moving one changes
  // the values that stored checksums are compared with.
  HashInt(passHash, static_cast<int>(r.call));
  HashInt(passHash, r.x);
  HashInt(passHash, r.y);
  HashInt(passHash, r.x2);
  HashInt(passHash, r.y2);
  HashInt(passHash, r.radius);
  HashInt(passHash, r.value);
  HashInt(passHash, r.handle);
  HashInt(passHash, r.color);
  HashInt(passHash, r.flag);
  if (text != nullptr) HashBytes(passHash, text, textSize);
  if (!recording) return;
  if (text != nullptr) r.text.assign(text, textSize);
  passRecords.push_back(std::move(r));
}

headless::Record Make(headless::Call call) {
  headless::Record r;
  r.call = call;
  return r;
}

// Null is tested first because the set lookup would build a std::string from it.
bool Fails(const char* path) { return path == nullptr || failingPaths.count(path) > 0; }

// The pointer goes into the vector, so it must not be held across LoadSound, whose push_back may
// move the entries.
SoundEntry* FindSound(int handle) {
  if (handle < 0 || handle >= static_cast<int>(sounds.size())) return nullptr;
  return &sounds[handle];
}

int CodePoints(const char* text, int byteLength) {
  int count = 0;
  for (int i = 0; i < byteLength && text[i] != '\0'; ++i) {
    // UTF-8 continuation bytes have 10 as their top bits and are skipped: for the bytes C3 A9, C3
    // counts and A9 does not, giving one code point.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

namespace headless {

void Reset(int clockStart) {
  pictures.clear();
  sounds.clear();
  fontSizes.clear();
  failingPaths.clear();
  soundLengths.clear();
  registeredFont.clear();
  fontCreationFails = false;
  passRecords.clear();
  recording = true;
  windowStarted = false;
  closeRequested = false;
  windowStartFailure.clear();
  lastError.clear();
  lastMessageBox.clear();
  notedScene.clear();
  rawCommandLine.reset();
  mouseButtons = 0;
  cursorX = 0;
  cursorY = 0;
  clockMs = static_cast<uint32_t>(clockStart);
  presentCost = 0;
  presentCount = 0;
  // The same start that Present gives each later pass, so an identical first pass gets an
  // identical checksum.
  passHash = kFnvOffset;
  passChecksum = 0;
  runChecksum = kFnvOffset;
}

// A reference to the live list: the next PumpEvents empties it, so copy whatever must outlast the
// pass.
const std::vector<Record>& PassRecords() { return passRecords; }
void SetRecording(bool on) { recording = on; }
uint64_t PassChecksum() { return passChecksum; }
uint64_t RunChecksum() { return runChecksum; }
int PresentCount() { return presentCount; }

// The state holds until the next call. UpdateMouse sees a click only on the change from 0, so a
// second click needs a pass with no button in between.
void SetMouse(int buttons, int x, int y) {
  mouseButtons = buttons;
  cursorX = x;
  cursorY = y;
}
void RequestClose() { closeRequested = true; }
void FailWindowStart(const char* reason) { windowStartFailure = reason; }
void SetRawCommandLine(const char* raw) {
  rawCommandLine = raw ? std::optional<std::string>(raw) : std::nullopt;
}
void FailLoad(const std::string& path) { failingPaths.insert(path); }
void FailFontCreation() { fontCreationFails = true; }

void SetSoundLength(const std::string& path, int presents) {
  soundLengths.emplace_back(path, presents);
}

// Unlike StopSound this leaves no record and does not touch the hash, so a track can run out
// without changing the checksum by itself.
void EndSound(int sound) {
  if (SoundEntry* s = FindSound(sound)) s->playing = false;
}

int SoundVolume(int sound) {
  const SoundEntry* s = FindSound(sound);
  return s ? s->volume : -1;
}

bool SoundLooping(int sound) {
  const SoundEntry* s = FindSound(sound);
  return s && s->looping;
}

int SoundHandle(const std::string& path) {
  for (size_t i = 0; i < sounds.size(); ++i) {
    if (sounds[i].path == path) return static_cast<int>(i);
  }
  return -1;
}

void SetClock(int ms) { clockMs = static_cast<uint32_t>(ms); }
void AdvanceClock(int ms) { clockMs += static_cast<uint32_t>(ms); }
// Dropping the top bit keeps the answer from going negative: a count of 0x80000005 reads as 5.
int Clock() { return static_cast<int>(clockMs & 0x7FFFFFFFu); }
void SetPresentCost(int ms) { presentCost = ms; }

int TextWidthFor(const std::string& text, int fontSize) {
  // Half the size is rounded down before multiplying: three characters at size 15 give 3 * 7 = 21.
  // FontTextWidth uses the same formula, and the two must stay in step.
  return CodePoints(text.c_str(), static_cast<int>(text.size())) * (fontSize / 2);
}

int FontSize(int font) {
  if (font < 0 || font >= static_cast<int>(fontSizes.size())) return -1;
  return fontSizes[font];
}

std::string LastMessageBox() { return lastMessageBox; }
std::string NotedScene() { return notedScene; }
bool WindowOpen() { return windowStarted; }

}  // namespace headless

namespace platform {

bool StartWindow(bool fullScreen, const char* title) {
  headless::Record r = Make(headless::Call::StartWindow);
  r.flag = fullScreen;
  Note(std::move(r), title, std::strlen(title));
  if (!windowStartFailure.empty()) {
    lastError = windowStartFailure;
    return false;
  }
  windowStarted = true;
  return true;
}

const char* LastError() { return lastError.c_str(); }
void ShutDown() { windowStarted = false; }

bool PumpEvents() {
  // Only the records go. Calls noted since the last Present stay in passHash and count toward the
  // next checksum.
  passRecords.clear();
  return !closeRequested;
}

// The obvious loop: the manual clock moves only through the sleeps and presents inside the pass.
void RunLoop(bool (*pass)()) {
  while (pass()) {
  }
}

void NotePass(const char* scene, int) { notedScene = scene ? scene : ""; }

void SetDrawTargetBackBuffer() { Note(Make(headless::Call::DrawTarget)); }
void ClearDrawTarget() { Note(Make(headless::Call::Clear)); }

void Present() {
  Note(Make(headless::Call::Present));
  // Taken after the Present call itself was noted. Each Present closes one checksum, so draws made
  // after the last one never reach runChecksum.
  passChecksum = passHash;
  HashInt(runChecksum, static_cast<int64_t>(passChecksum));
  passHash = kFnvOffset;
  ++presentCount;
  clockMs += static_cast<uint32_t>(presentCost);
  for (SoundEntry& s : sounds) {
    if (!s.playing || s.looping) continue;
    ++s.playedPresents;
    for (const auto& [path, length] : soundLengths) {
      // With a length of 3 the sound still plays after two presents and stops during the third.
      // Without a positive length it plays until something stops it.
      if (path == s.path && length > 0 && s.playedPresents >= length) s.playing = false;
    }
  }
}

void SetBlendMode(BlendMode mode, int factor) {
  headless::Record r = Make(headless::Call::Blend);
  r.flag = mode == BlendMode::Alpha;
  // Clamped before hashing, so factors 255 and 300 leave the same trace.
  r.value = std::clamp(factor, 0, 255);
  Note(std::move(r));
}

int LoadPicture(const char* path) {
  if (Fails(path)) return -1;
  pictures.push_back({path});
  // The handle is the index. A failed load adds no entry, so it does not use up a number.
  return static_cast<int>(pictures.size()) - 1;
}

void DrawPicture(int x, int y, int picture, bool transparent) {
  headless::Record r = Make(headless::Call::Picture);
  r.x = x;
  r.y = y;
  r.handle = picture;
  r.flag = transparent;
  Note(std::move(r));
}

void DrawCircle(int cx, int cy, int radius, uint32_t color, bool filled) {
  headless::Record r = Make(headless::Call::Circle);
  r.x = cx;
  r.y = cy;
  r.radius = radius;
  r.color = color;
  r.flag = filled;
  Note(std::move(r));
}

void DrawBox(int x1, int y1, int x2, int y2, uint32_t color, bool filled) {
  headless::Record r = Make(headless::Call::Box);
  r.x = x1;
  r.y = y1;
  r.x2 = x2;
  r.y2 = y2;
  r.color = color;
  r.flag = filled;
  Note(std::move(r));
}

void DrawPlainText(int x, int y, const char* text, uint32_t color) {
  headless::Record r = Make(headless::Call::PlainText);
  r.x = x;
  r.y = y;
  r.color = color;
  Note(std::move(r), text, std::strlen(text));
}

int RegisterFontFile(const char* path) {
  if (Fails(path)) return 0;
  registeredFont = path;
  return 1;
}

int CreateFontFace(int size) {
  // A font file must have been registered first, otherwise there is no face to create.
  if (registeredFont.empty() || fontCreationFails || size <= 0) return -1;
  fontSizes.push_back(size);
  return static_cast<int>(fontSizes.size()) - 1;
}

void DrawFontText(int x, int y, const char* text, uint32_t color, int font) {
  headless::Record r = Make(headless::Call::FontText);
  r.x = x;
  r.y = y;
  r.color = color;
  r.handle = font;
  Note(std::move(r), text, std::strlen(text));
}

int FontTextWidth(const char* text, int byteLength, int font) {
  headless::Record r = Make(headless::Call::TextWidth);
  r.value = byteLength;
  r.handle = font;
  // A negative length would turn into a huge size_t, so it is hashed as 0 bytes. Measuring counts
  // toward the checksum just as drawing does.
  Note(std::move(r), text, static_cast<size_t>(std::max(byteLength, 0)));
  const int size = headless::FontSize(font);
  if (size < 0) return -1;
  return CodePoints(text, byteLength) * (size / 2);
}

int LoadSound(const char* path) {
  if (Fails(path)) return -1;
  SoundEntry s;
  s.path = path;
  sounds.push_back(s);
  return static_cast<int>(sounds.size()) - 1;
}

int StartSound(int sound, PlayType type) {
  headless::Record r = Make(headless::Call::StartSound);
  r.handle = sound;
  r.value = type == PlayType::Loop;
  Note(std::move(r));
  SoundEntry* s = FindSound(sound);
  // An unknown handle returns before the loop below, so the sound already playing goes on.
  if (!s) return -1;
  // One stream, as on the real mixer: starting a sound ends whatever played before.
  for (SoundEntry& other : sounds) other.playing = false;
  s->playing = true;
  s->looping = type == PlayType::Loop;
  s->playedPresents = 0;
  return 0;
}

int StopSound(int sound) {
  headless::Record r = Make(headless::Call::StopSound);
  r.handle = sound;
  Note(std::move(r));
  SoundEntry* s = FindSound(sound);
  if (!s) return -1;
  s->playing = false;
  return 0;
}

int IsSoundPlaying(int sound) {
  const SoundEntry* s = FindSound(sound);
  if (!s) return -1;
  return s->playing ? 1 : 0;
}

void SetSoundVolume(int sound, int volume) {
  headless::Record r = Make(headless::Call::SoundVolume);
  r.handle = sound;
  r.value = volume;
  Note(std::move(r));
  // The hash keeps the volume as asked, the entry keeps it clamped: the last fade frame in
  // RunMission asks for 5 * -1 = -5, and 0 is stored.
  if (SoundEntry* s = FindSound(sound)) s->volume = std::clamp(volume, 0, 255);
}

int ReadMouseButtons() { return mouseButtons; }

void GetCursorPosition(int* x, int* y) {
  *x = cursorX;
  *y = cursorY;
}

int GetMilliseconds() { return headless::Clock(); }

void SleepMilliseconds(int ms) {
  headless::Record r = Make(headless::Call::Sleep);
  r.value = ms;
  if (recording) passRecords.push_back(std::move(r));  // time is not part of the picture
  // A negative sleep would move the unsigned clock backwards, so it is ignored.
  if (ms > 0) clockMs += static_cast<uint32_t>(ms);
}

bool ShowMessageBox(const char* title, const char* text) {
  headless::Record r = Make(headless::Call::MessageBox);
  r.text = std::string(title) + "\n" + text;
  // Stored without Note, so a message box leaves the checksum alone; its text is kept below even
  // with recording off.
  if (recording) passRecords.push_back(std::move(r));
  lastMessageBox = text;
  return true;
}

// Throwing keeps the code after the call from running, as a real exit would, yet lets the caller
// catch the status. Destructors on the way out do run.
void EndProcess(int status) { throw headless::ProcessEnded{status}; }

const char* RawCommandLine() { return rawCommandLine ? rawCommandLine->c_str() : nullptr; }

}  // namespace platform
