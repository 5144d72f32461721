/*
 * Replaces the C allocation functions and operator new for the whole program, so that requests
 * pass through Note before glibc's own allocator serves them. Note counts only on a thread that
 * has called StartAllocCounting and, while tracing is on, has Trace walk the stack and credit the
 * nearest function of the executable. TracedSites later turns those addresses into names.
 * StartAllocCounting has to come first, since it also finds the address range Trace relies on.
 */
#include "alloc_count.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
}

namespace {

thread_local bool counted = false;
// Trace and TracedSites may allocate themselves; without this flag those requests would come back
// through malloc into Note and be counted or recurse.
thread_local bool inside = false;  // no counting of our own bookkeeping
// Plain rather than atomic: Note writes it only on a thread whose counted flag is set.
uint64_t allocations = 0;
bool tracing = false;

struct RawSite {
  void* address;
  uint64_t count;
};
constexpr int kMaxSites = 64;
RawSite sites[kMaxSites];
int siteCount = 0;

uintptr_t exeLow = 0, exeHigh = 0;

int FindExe(dl_phdr_info* info, size_t, void*) {
  // The first object listed is the program itself.
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    const uintptr_t lo = info->dlpi_addr + ph.p_vaddr;
    const uintptr_t hi = lo + ph.p_memsz;
    // Zero means not yet set; the range grows to span every PT_LOAD segment.
    if (exeLow == 0 || lo < exeLow) exeLow = lo;
    if (hi > exeHigh) exeHigh = hi;
  }
  // A nonzero result ends dl_iterate_phdr, so later shared objects never widen the range.
  return 1;
}

bool InOwnCode(void* address) {
  // Frames inside this file's counting functions are skipped: the caller is what we want.
  Dl_info info;
  if (dladdr(address, &info) == 0 || info.dli_sname == nullptr) return false;
  const char* s = info.dli_sname;
  return std::strcmp(s, "malloc") == 0 || std::strcmp(s, "calloc") == 0 ||
         std::strcmp(s, "realloc") == 0 || std::strncmp(s, "_Znw", 4) == 0 ||
         std::strncmp(s, "_Zna", 4) == 0 || std::strstr(s, "alloc_count") != nullptr;
}

void Trace() {
  void* frames[12];
  const int n = backtrace(frames, 12);
  void* site = nullptr;
  // Frame 0 is Trace itself.
  for (int i = 1; i < n; ++i) {
    const auto a = reinterpret_cast<uintptr_t>(frames[i]);
    if (a < exeLow || a >= exeHigh || InOwnCode(frames[i])) continue;
    site = frames[i];
    break;
  }
  Dl_info info;
  // Keyed by the function's start where dladdr knows it, so two calls from different lines of one
  // function share an entry. A null key gathers allocations with no frame in the program.
  void* key = site != nullptr && dladdr(site, &info) != 0 && info.dli_saddr ? info.dli_saddr : site;
  for (int i = 0; i < siteCount; ++i) {
    if (sites[i].address == key) {
      ++sites[i].count;
      return;
    }
  }
  // Once 64 sites are known, a 65th is dropped while allocations still rises, so the site counts
  // can add up to less than the total.
  if (siteCount < kMaxSites) sites[siteCount++] = {key, 1};
}

inline void Note() {
  if (!counted || inside) return;
  ++allocations;
  if (tracing) {
    inside = true;
    Trace();
    inside = false;
  }
}

}  // namespace

namespace alloc_count {

void StartAllocCounting() {
  dl_iterate_phdr(FindExe, nullptr);
  void* warm[2];
  backtrace(warm, 2);  // loads the unwinder now, not inside a counted allocation
  counted = true;
}

uint64_t Allocations() { return allocations; }

void SetTracing(bool on) { tracing = on; }

std::vector<Site> TracedSites() {
  inside = true;
  std::vector<Site> out;
  for (int i = 0; i < siteCount; ++i) {
    std::string name = "(outside the program)";
    Dl_info info;
    if (sites[i].address != nullptr && dladdr(sites[i].address, &info) != 0 && info.dli_sname) {
      int status = 0;
      char* d = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
      name = status == 0 && d ? d : info.dli_sname;
      // Demangling fails for plain C names and gives null, which free accepts.
      std::free(d);
    }
    out.push_back({name, sites[i].count});
  }
  std::sort(out.begin(), out.end(), [](const Site& a, const Site& b) { return a.count > b.count; });
  inside = false;
  return out;
}

}  // namespace alloc_count

// --- The replacements ------------------------------------------------------------------------------

extern "C" {
void* malloc(size_t n) {
  Note();
  return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) {
  Note();
  return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n) {
  // Counts each call, even one that shrinks the block or leaves it in place.
  Note();
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* memalign(size_t align, size_t n) {
  Note();
  return __libc_memalign(align, n);
}
void* aligned_alloc(size_t align, size_t n) {
  Note();
  return __libc_memalign(align, n);
}
int posix_memalign(void** out, size_t align, size_t n) {
  Note();
  void* p = __libc_memalign(align, n);
  // Failure is told by the return value alone; *out stays untouched.
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
}

// operator new goes through malloc above, so it is counted there once.
void* operator new(size_t n) {
  // malloc(0) may return null by the standard, which would look like exhaustion here, so zero
  // becomes one byte.
  void* p = malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return malloc(n == 0 ? 1 : n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return malloc(n == 0 ? 1 : n); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
