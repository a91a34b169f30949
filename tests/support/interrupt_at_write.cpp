// Loaded into a program under test through LD_PRELOAD (POSIX): sends the
// program SIGINT just before its Nth write to a file other than its standard
// handles, N taken from the environment variable VOSTEL_INTERRUPT_AT_WRITE.
// So an end-to-end test interrupts a run at a chosen write of its output
// file, such as the last.
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const auto real = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
  static const long at = [] {
    const char* text = std::getenv("VOSTEL_INTERRUPT_AT_WRITE");  // NOLINT(concurrency-mt-unsafe)
    return text == nullptr ? 0L : std::atol(text);
  }();
  static long seen = 0;
  if (fd > 2 && at > 0 && ++seen == at) std::raise(SIGINT);
  return real(fd, buffer, count);
}
