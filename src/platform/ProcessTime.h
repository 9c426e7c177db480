#pragma once
// The processor time this process has spent so far, user and system together, over all its
// threads; the start-up probe reports it on the first paint.
#include <QByteArray>

namespace veldin::ProcessTime {

double cpuSeconds();

// The probe's line on the first paint of a window: "painted", a space, the CPU seconds so far.
QByteArray paintedLine();
// Ends the process at once when the probe asks for it (VELDIN_STARTUP_PROBE=exit), so that a
// profiler counts exactly the path to the first paint.
void endIfAsked();

}  // namespace veldin::ProcessTime
