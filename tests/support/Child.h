#pragma once
// What a test cannot do to its own process (a file-size limit, another time zone), done in a
// forked child: the child runs one function and ends with the code it returns, which the test
// reads. Assertions inside the child would be lost with it: the function answers with a code.
#include <QByteArray>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace veldin::test {

// Codes the child ends with beside the function's own.
inline constexpr int childThrew = 98;
inline constexpr int childFailed = -1;  // no child, or one that did not exit by itself

// Runs `body` in a forked child and gives the code it ended with.
inline int inChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return childFailed;
  if (pid == 0) {
    int code = childThrew;
    try {
      code = body();
    } catch (...) {
    }
    _exit(code);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return childFailed;
  return WIFEXITED(status) ? WEXITSTATUS(status) : childFailed;
}

// In a child: no file may grow past `bytes`; a write past it fails (EFBIG) as on a full disk,
// instead of killing the process.
inline void limitFileSize(rlim_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &limit);
}

// Runs `body` in a child where no file may grow past 64 KiB, as a nearly full disk cuts a
// write; gives its code (`childThrew` when it threw).
inline int withFilesCutAt64KiB(const std::function<int()>& body) {
  return inChild([&] {
    limitFileSize(64 * 1024);
    return body();
  });
}

// In a child: local time is that of `zone` ("Europe/Paris").
inline void useTimeZone(const char* zone) {
  setenv("TZ", zone, 1);
  tzset();
}

}  // namespace veldin::test
