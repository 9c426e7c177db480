#pragma once
// The hub and forum endpoints the system calls, as API paths for TessaretAPI::request and
// TessaretAPI::write. Identifiers from outside are appended as one segment each.
//
// What the system relies on in every answer:
// - a write repeated with the same "Idempotency-Key" is taken once (a failed or interrupted
//   write is repeated with the key of the first attempt);
// - any 2xx accepts a write, reads succeed only on 200; hub 401 (and hub 403 for reads) means
//   the token is no longer valid; hub 403, and 409, 422, 429 from either site refuse a write with
//   a message; 404, 405, 501 mean the site does not offer the operation; forum 401 is a wrong
//   key, forum 403 a key without the right to write;
// - the hub takes its token in "X-Joomla-Token", the forum its key as a bearer "Authorization".
// The sign-in endpoint ("index.php" with the sign-in plugin) is built by TessaretLogin.
#include "core/hub/Tessaret.h"

#include <QString>

namespace veldin::TessaretAPI::Endpoints {

// Hub bugs: GET the JSON:API list ("data" rows with "id" and "attributes"); POST creates one.
inline Path bugs() { return "v1/interactions/bugs"; }
// One hub bug: GET its detail, PATCH its status, severity or version.
inline Path bug(const QString& id) { return bugs() / id; }
// POST an answer or internal note on a hub bug.
inline Path bugComments(const QString& id) { return bug(id) / QStringLiteral("comments"); }

// Forum topics: GET the topics of a space or of a type.
inline Path topics() { return "v1/forvale/topics"; }
// One forum topic: GET its detail, PATCH its status.
inline Path topic(const QString& id) { return topics() / id; }
// POST a public reply, or an internal note, on a forum topic.
inline Path topicReplies(const QString& id) { return topic(id) / QStringLiteral("replies"); }
inline Path topicNotes(const QString& id) { return topic(id) / QStringLiteral("notes"); }

// POST images to a report (multipart), below the report's own path (bug or topic).
inline Path attachments(const Path& report) { return report / QStringLiteral("attachments"); }

// The hub's release history: GET lists the recorded releases, POST adds one.
inline Path releases() { return "v1/interactions/releases"; }
// The documentation notes.
inline Path notes() { return "v1/notes"; }
// The forum spaces with their release facts.
inline Path spaces() { return "v1/forvale/releases"; }

}  // namespace veldin::TessaretAPI::Endpoints
