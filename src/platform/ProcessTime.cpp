#include "platform/ProcessTime.h"

#include <QtGlobal>

#include <cstdlib>

#include <sys/resource.h>

namespace veldin::ProcessTime {

double cpuSeconds() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

QByteArray paintedLine() { return QByteArrayLiteral("painted ") + QByteArray::number(cpuSeconds(), 'f', 4); }

void endIfAsked() {
  if (qgetenv("VELDIN_STARTUP_PROBE") == "exit") std::_Exit(0);
}

}  // namespace veldin::ProcessTime
