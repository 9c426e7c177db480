#pragma once
// Hub bugs drafted from debug messages: the draft the new-bug form edits, and its creation.
#include "core/base/Http.h"
#include "core/hub/Tessaret.h"
#include "core/local/Debug.h"

#include <QJsonObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace veldin {

struct BugDraft {
  QString subject{};
  QString description{};
  QString url{};       // the hub files the bug under this address's host
  QString severity{};  // "high" or "medium" when drafted

  BugDraft() = default;
  // "[project] first line" (200 characters at most), the message's Markdown, an address made
  // from the project, and "high" for an error.
  explicit BugDraft(const DebugMessage& message);

  QJsonObject body() const;
  // A description that is not blank and an http(s) address with a host.
  bool isValid() const;

  friend bool operator==(const BugDraft&, const BugDraft&) = default;
};

namespace TessaretAPI {
// Creates the bug; the same draft always carries the same idempotency key.
QCoro::Task<WriteAnswer> createBug(BugDraft draft, QString token, SendFunction send = urlSession());
}  // namespace TessaretAPI

}  // namespace veldin
