/*
 * Follows a bug report from a debug message to the hub. BugDraft derives the subject, address,
 * severity and description from the message, isValid() decides whether the draft can be sent, and
 * TessaretAPI::createBug() posts it. The request carries an idempotency key computed from the
 * draft's content, so sending the same draft again repeats the key. FakeHub answers the calls and
 * records them for inspection.
 */
#include "core/hub/BugDrafts.h"
#include "core/hub/TessaretEndpoints.h"

#include "support/Await.h"
#include "support/FakeHub.h"

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
using TessaretAPI::WriteAnswer;

namespace {
DebugMessage message(const QString& project, const QString& kind, const QString& text) {
  DebugMessage m;
  m.id = QStringLiteral("u1");
  m.project = project;
  m.kind = kind;
  m.text = text;
  // A fixed id and time make two messages with the same arguments give the same description, which
  // the key comparison further down relies on.
  m.receivedAt = QDateTime(QDate(2025, 3, 2), QTime(14, 5, 9), Qt::UTC);
  return m;
}
}  // namespace

TEST(BugDraft, DraftsFromAMessage) {
  // The subject takes the first line that isn't empty, or the kind when there is no text. The host
  // is the project name in lower case with only letters, digits, dots and hyphens kept, so "Mon
  // Site/fr" becomes "monsitefr"; if nothing is left, it is localhost. Errors and exceptions are
  // high, logs and warnings medium.
  const struct {
    DebugMessage message;
    QString subject, url, severity;
  } cases[] = {
      {message("shop", "log", ""), "[shop] log", "https://shop/", "medium"},
      {message("shop", "warning", "\n\nfirst\nsecond"), "[shop] first", "https://shop/", "medium"},
      {message("Mon Site/fr", "error", "boom"), "[Mon Site/fr] boom", "https://monsitefr/", "high"},
      {message("?!/ *", "exception", "x"), "[?!/ *] x", "https://localhost/", "high"},
      {message(QStringLiteral("Été-2.0_béta"), "log", "x"), QStringLiteral("[Été-2.0_béta] x"),
       QStringLiteral("https://été-2.0béta/"), "medium"},
      // An accent typed as a combining mark is the same letter as the precomposed one: one host.
      {message(QStringLiteral("Cafe\u0301"), "log", "x"), QStringLiteral("[Cafe\u0301] x"),
       QStringLiteral("https://café/"), "medium"},
      {message(QStringLiteral("CAFE\u0301 E\u0301te\u0301"), "log", "x"),
       QStringLiteral("[CAFE\u0301 E\u0301te\u0301] x"), QStringLiteral("https://caféété/"), "medium"},
      // A mark with no precomposed letter stays a mark, and goes.
      {message(QStringLiteral("q\u0301"), "log", "x"), QStringLiteral("[q\u0301] x"), "https://q/", "medium"},
  };
  for (const auto& c : cases) {
    const BugDraft draft(c.message);
    EXPECT_EQ(draft.subject, c.subject);
    EXPECT_EQ(draft.url, c.url);
    EXPECT_EQ(draft.severity, c.severity);
    EXPECT_EQ(draft.description, DebugLog::markdown({c.message}));
  }
  DebugMessage red = message("shop", "log", "x");
  // Red raises even a plain log to high.
  red.color = QStringLiteral("red");
  EXPECT_EQ(BugDraft(red).severity, QStringLiteral("high"));

  // The subject stops at 200 characters: "[p] " takes 4, which leaves 196 of the 500.
  const BugDraft longLine(message("p", "log", QString(500, 'a')));
  EXPECT_EQ(longLine.subject, QStringLiteral("[p] ") + QString(196, 'a'));
}

TEST(BugDraft, ValidityNeedsADescriptionAndAnHttpAddressWithAHost) {
  const BugDraft good(message("shop", "log", "x"));
  EXPECT_TRUE(good.isValid());
  const struct {
    const char* name;
    QString description, url;
    bool valid;
  } cases[] = {
      {"blank description", " \n\t\r\n", "https://shop/", false},
      {"ftp", "d", "ftp://shop/", false},
      {"no host", "d", "https:///path", false},
      {"upper-case scheme", "d", "HTTPS://shop/", false},
      {"http", "d", "http://shop/", true},
      {"not a URL", "d", "https://sh op/", false},
  };
  for (const auto& c : cases) {
    BugDraft d = good;
    d.description = c.description;
    d.url = c.url;
    // The subject is cleared in the valid case as well, so an empty one doesn't make a draft
    // invalid.
    d.subject.clear();
    EXPECT_EQ(d.isValid(), c.valid) << c.name;
  }
}

TEST(BugDraft, CreationSendsTheSameKeyForTheSameDraft) {
  FakeHub fake;
  ASSERT_TRUE(fake.listening());
  fake.on("POST", TessaretAPI::Endpoints::bugs(), FakeHub::jsonApi(201, "{}"));
  BugDraft draft(message("shop", "error", "boom"));
  EXPECT_EQ(await(TessaretAPI::createBug(draft, "hub-token", fake.sender())), WriteAnswer::done());
  EXPECT_EQ(await(TessaretAPI::createBug(draft, "hub-token", fake.sender())), WriteAnswer::done());
  // One changed field makes it a different draft, so the third request must carry another key.
  draft.severity = QStringLiteral("medium");
  EXPECT_EQ(await(TessaretAPI::createBug(draft, "hub-token", fake.sender())), WriteAnswer::done());

  const auto seen = fake.requestsTo(TessaretAPI::Endpoints::bugs());
  // ASSERT rather than EXPECT, because the lines below index the list.
  ASSERT_EQ(seen.size(), 3);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].header("X-Joomla-Token"), QByteArray("hub-token"));
  // Built again from the same message, since draft now has another severity.
  const BugDraft first(message("shop", "error", "boom"));
  // The key takes the fields as name=value in alphabetical order, after the kind of action.
  const QString key = TessaretAPI::actionKey("bug", "description=" + first.description, "severity=high",
                                             "subject=[shop] boom", "url=https://shop/");
  EXPECT_EQ(seen[0].header("Idempotency-Key"), key.toLatin1());
  EXPECT_EQ(seen[1].header("Idempotency-Key"), key.toLatin1());
  EXPECT_NE(seen[2].header("Idempotency-Key"), key.toLatin1());
  EXPECT_EQ(seen[0].body, json::sortedCompact(first.body()));

  // This answer replaces the 201 set above for the same address; a 401 must come back as signed
  // out.
  fake.on("POST", TessaretAPI::Endpoints::bugs(), FakeHub::jsonApi(401, "{}"));
  EXPECT_EQ(await(TessaretAPI::createBug(draft, "hub-token", fake.sender())), WriteAnswer::signedOut());
}
