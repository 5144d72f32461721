// The command-line table (tests/data/command_lines.txt) through the Windows build, for
// tests/windows/command_line.sh under Wine.
//
//   pulsewake-cmdline-check TABLE
//
// starts itself once per case with CreateProcessW and that case's raw line taken literally (a
// shell, Wine's included, would rebuild a command line from words and lose trailing blanks, tabs
// and quotes). The child reads its line through the game's own Windows platform call and the
// game's rule, and answers with its exit status: 2 full screen, 3 window, 4 the line it got is not
// the one sent, 5 the command-line text differs from the table's. Prints one line per case; exits
// with 0 when every case held.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/platform.h"

namespace {

constexpr const wchar_t* kRawVariable = L"PULSEWAKE_CHECK_RAW";
constexpr const wchar_t* kTextVariable = L"PULSEWAKE_CHECK_TEXT";

std::wstring Wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &out[0], n);
  out.resize(static_cast<size_t>(n) - 1);
  return out;
}

std::string Utf8(const std::wstring& wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &out[0], n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n) - 1);
  return out;
}

bool Variable(const wchar_t* name, std::string* value) {
  wchar_t buffer[4096];
  const DWORD n = GetEnvironmentVariableW(name, buffer, 4096);
  if (n == 0 || n >= 4096) return false;
  *value = Utf8(std::wstring(buffer, n));
  return true;
}

std::string Unescape(std::string s) {
  for (size_t at; (at = s.find("<TAB>")) != std::string::npos;) s.replace(at, 5, "\t");
  return s;
}

std::string Shown(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '\t' ? std::string("<TAB>") : std::string(1, c);
  return "[" + out + "]";
}

int Child(int argc, char** argv, const std::string& sentRaw) {
  std::string sentText;
  Variable(kTextVariable, &sentText);
  const char* raw = platform::RawCommandLine();
  if (raw == nullptr || sentRaw != raw) return 4;
  if (sentText != CommandLineText(raw)) return 5;
  return WantsFullScreen(raw, argc, argv) ? 2 : 3;
}

struct Case {
  std::string expected;
  std::string raw;
  std::string text;
};

int Parent(const char* table) {
  std::ifstream in(table);
  if (!in) {
    std::printf("cannot read %s\n", table);
    return 1;
  }
  std::vector<Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t open1 = line.find('[');
    const size_t open2 = line.rfind('[');
    const size_t close2 = line.rfind(']');
    const size_t close1 = line.rfind(']', open2);
    if (open1 == std::string::npos || open2 <= open1 || close1 == std::string::npos ||
        close1 < open1) {
      std::printf("unreadable case: %s\n", line.c_str());
      return 1;
    }
    cases.push_back({line.substr(0, line.find(' ')),
                     Unescape(line.substr(open1 + 1, close1 - open1 - 1)),
                     Unescape(line.substr(open2 + 1, close2 - open2 - 1))});
  }

  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  int failures = 0;
  for (const Case& c : cases) {
    SetEnvironmentVariableW(kRawVariable, Wide(c.raw).c_str());
    SetEnvironmentVariableW(kTextVariable, Wide(c.text).c_str());
    std::wstring commandLine = Wide(c.raw);  // CreateProcessW may write into it
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
      std::printf("FAIL cannot start a child for %s (error %lu)\n", Shown(c.raw).c_str(),
                  GetLastError());
      ++failures;
      continue;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const char* got = status == 2   ? "full"
                      : status == 3 ? "window"
                      : status == 4 ? "(the child got another command line)"
                      : status == 5 ? "(another command-line text)"
                                    : "(unexpected status)";
    const bool ok = c.expected == got;
    failures += !ok;
    std::printf("%s %-6s %s -> %s\n", ok ? "ok  " : "FAIL", got, Shown(c.raw).c_str(),
                Shown(c.text).c_str());
  }
  SetEnvironmentVariableW(kRawVariable, nullptr);
  std::printf("%zu cases, %d failed\n", cases.size(), failures);
  std::fflush(stdout);
  return failures == 0 && !cases.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string sentRaw;
  if (Variable(kRawVariable, &sentRaw)) return Child(argc, argv, sentRaw);
  if (argc != 2) {
    std::printf("usage: pulsewake-cmdline-check TABLE\n");
    return 1;
  }
  return Parent(argv[1]);
}
