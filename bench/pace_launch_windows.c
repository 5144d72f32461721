/* Starts a Windows program with pace_shim_windows.dll loaded into it, for bench/pacing.py:
 *   pace_launch_windows.exe SHIM.dll PROGRAM.exe [ARGS...]
 * The program starts under the debug interface with a breakpoint on its entry point: there the
 * system's loader has finished, and the program's own code has not begun. Its main thread is held
 * while a thread of the program's own loads the shim (which redirects the imports in its DllMain),
 * then released, and the launcher lets go of the program and waits for it to end. Its exit status
 * is the program's. */
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

static void Append(wchar_t* line, size_t size, const wchar_t* word) {
  wcsncat(line, L"\"", size - wcslen(line) - 1);
  wcsncat(line, word, size - wcslen(line) - 1);
  wcsncat(line, L"\" ", size - wcslen(line) - 1);
}

/* Writes one byte of the program's code, keeping the one it replaces. */
static int Poke(HANDLE process, BYTE* at, BYTE value, BYTE* old) {
  DWORD protection;
  if (!VirtualProtectEx(process, at, 1, PAGE_EXECUTE_READWRITE, &protection)) return 0;
  int ok = ReadProcessMemory(process, at, old, 1, NULL) &&
           WriteProcessMemory(process, at, &value, 1, NULL);
  VirtualProtectEx(process, at, 1, protection, &protection);
  FlushInstructionCache(process, at, 1);
  return ok;
}

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    fwprintf(stderr, L"usage: %ls SHIM.dll PROGRAM.exe [ARGS...]\n", argv[0]);
    return 2;
  }
  wchar_t shim[MAX_PATH];
  if (!GetFullPathNameW(argv[1], MAX_PATH, shim, NULL)) return 2;
  static wchar_t line[32768];
  for (int i = 2; i < argc; ++i) Append(line, sizeof line / sizeof line[0], argv[i]);

  STARTUPINFOW si;
  ZeroMemory(&si, sizeof si);
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  if (!CreateProcessW(NULL, line, NULL, NULL, FALSE, DEBUG_ONLY_THIS_PROCESS, NULL, NULL, &si,
                      &pi)) {
    fwprintf(stderr, L"cannot start %ls (error %lu)\n", argv[2], GetLastError());
    return 2;
  }
  DebugSetProcessKillOnExit(FALSE);

  DWORD loaderThread = 0;
  HANDLE mainThread = NULL;
  BYTE* entry = NULL;
  BYTE saved = 0;
  int attached = 1;
  while (attached) {
    DEBUG_EVENT ev;
    if (!WaitForDebugEvent(&ev, INFINITE)) break;
    DWORD status = DBG_CONTINUE;
    switch (ev.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        if (ev.u.CreateProcessInfo.hFile) CloseHandle(ev.u.CreateProcessInfo.hFile);
        entry = (BYTE*)ev.u.CreateProcessInfo.lpStartAddress;
        if (!Poke(pi.hProcess, entry, 0xCC, &saved)) {
          fwprintf(stderr, L"cannot set a breakpoint on the program's entry (error %lu)\n",
                   GetLastError());
          TerminateProcess(pi.hProcess, 2);
          return 2;
        }
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (ev.u.LoadDll.hFile) CloseHandle(ev.u.LoadDll.hFile);
        break;
      case EXCEPTION_DEBUG_EVENT:
        if (ev.u.Exception.ExceptionRecord.ExceptionCode == EXCEPTION_BREAKPOINT && !loaderThread &&
            ev.u.Exception.ExceptionRecord.ExceptionAddress == entry) {
          /* At the entry: put the instruction back, run it again once released, hold the main
           * thread, and load the shim from a new thread of the program. */
          BYTE ignored;
          Poke(pi.hProcess, entry, saved, &ignored);
          static CONTEXT context __attribute__((aligned(16)));
          context.ContextFlags = CONTEXT_CONTROL;
          HANDLE thread = OpenThread(THREAD_ALL_ACCESS, FALSE, ev.dwThreadId);
          if (!thread || !GetThreadContext(thread, &context)) {
            fwprintf(stderr, L"cannot read the program's main thread (error %lu)\n",
                     GetLastError());
            TerminateProcess(pi.hProcess, 2);
            return 2;
          }
          context.Rip = (DWORD64)entry;
          SetThreadContext(thread, &context);
          SuspendThread(thread);
          mainThread = thread;
          size_t bytes = (wcslen(shim) + 1) * sizeof(wchar_t);
          void* remote =
              VirtualAllocEx(pi.hProcess, NULL, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
          FARPROC load = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW");
          if (!remote || !load || !WriteProcessMemory(pi.hProcess, remote, shim, bytes, NULL) ||
              !CreateRemoteThread(pi.hProcess, NULL, 0, (LPTHREAD_START_ROUTINE)(void*)load, remote,
                                  0, &loaderThread)) {
            fwprintf(stderr, L"cannot load %ls into the program (error %lu)\n", shim,
                     GetLastError());
            TerminateProcess(pi.hProcess, 2);
            return 2;
          }
        } else if (!ev.u.Exception.dwFirstChance ||
                   ev.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
          status = DBG_EXCEPTION_NOT_HANDLED; /* the program's own exceptions are its own */
        }
        break;
      case EXIT_THREAD_DEBUG_EVENT:
        if (loaderThread && ev.dwThreadId == loaderThread) {
          ResumeThread(mainThread);
          attached = 0;
        }
        break;
      case EXIT_PROCESS_DEBUG_EVENT:
        ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, status);
        return (int)ev.u.ExitProcess.dwExitCode;
      default: break;
    }
    ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, status);
  }
  DebugActiveProcessStop(pi.dwProcessId);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  return (int)code;
}
