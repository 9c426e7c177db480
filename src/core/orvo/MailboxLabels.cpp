// The mailbox's run records speak Orvo's status words: their labels are Orvo's, defined here so
// that the mailbox client itself needs nothing beyond base.
#include "core/local/Mailbox.h"
#include "core/orvo/Models.h"

namespace veldin {

QString OrvoRun::statusLabel() const { return veldin::statusLabel(status); }

}  // namespace veldin
