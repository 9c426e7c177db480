#pragma once
// Endpoint tests against the fake Orvo: the request each operation sends, and tables of answers
// (status and body) against the result or the error with its French line.
#include "core/orvo/PeskEndpoints.h"

#include "support/Await.h"
#include "support/FakeOrvo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace veldin::test {

class EndpointTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(orvo.listening()); }

  FakeOrvo orvo;
  PeskClient client = orvo.client(QStringLiteral("k-1"));
};

// The request as the fake received it: method and target, the usual headers, and the body.
inline void expectRequest(const RecordedRequest& seen, const QByteArray& method,
                          const QString& target, bool appSource = true) {
  EXPECT_EQ(seen.method, method);
  EXPECT_EQ(seen.target, target);
  EXPECT_EQ(seen.header("Authorization"), QByteArray("Bearer k-1"));
  EXPECT_EQ(seen.header("X-App-Source"),
            appSource ? std::optional<QByteArray>("veldin") : std::nullopt);
  EXPECT_EQ(seen.header("Content-Type"), method == "GET"
                                             ? std::nullopt
                                             : std::optional<QByteArray>("application/json"));
}

// A JSON object body, key order aside.
inline QJsonObject bodyObject(const RecordedRequest& seen) {
  return QJsonDocument::fromJson(seen.body).object();
}

inline QJsonObject object(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }

// What an answer gives: the result, a decoding error, or a PeskError with its line.
enum class Gives { result, decodingError, peskError };

struct AnswerCase {
  int status;
  QByteArray body;
  Gives gives;
  const char* line = nullptr;  // the status line of a PeskError
};

// Each answer, served to `method path`, makes `call` succeed or fail as the case says.
inline void expectAnswers(FakeOrvo& orvo, const QByteArray& method, const QString& path,
                          const std::function<std::exception_ptr()>& call,
                          std::initializer_list<AnswerCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.status << " " << c.body.constData());
    orvo.enqueue(method, path,
                 c.body.isEmpty() ? FakeResponse::empty(c.status) : FakeResponse::json(c.status, c.body));
    const std::exception_ptr error = call();
    switch (c.gives) {
      case Gives::result:
        EXPECT_FALSE(error) << PeskError::unreachable(error).value_or(QString()).toStdString();
        break;
      case Gives::decodingError:
        EXPECT_TRUE(errorAs<DecodingError>(error).has_value());
        EXPECT_TRUE(PeskError::unreachable(error).value_or(QString()).startsWith(
            QStringLiteral("Orvo ne répond pas. Vérifie qu’il tourne sur ce Mac, puis réessaie. (")));
        break;
      case Gives::peskError:
        ASSERT_TRUE(errorAs<PeskError>(error).has_value());
        EXPECT_EQ(PeskError::unreachable(error), QString::fromUtf8(c.line));
        break;
    }
  }
}

}  // namespace veldin::test
