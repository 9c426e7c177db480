#pragma once
// The forum's records: one space per product with its release facts, and the topics (bugs,
// ideas, questions) that users open there; and the rule that finds the space of an Orvo project.
#include "core/base/Json.h"
#include "core/hub/Tessaret.h"
#include "core/base/Text.h"

#include <QList>
#include <QString>

#include <optional>

namespace veldin {

struct CommunitySpace {
  qint64 id = 0;
  QString alias;  // the space's slug: the "space" query of the topic list
  QString title;
  std::optional<QString> releaseAlias;
  std::optional<QString> currentVersion;
  std::optional<QString> releaseDate;  // as sent, not parsed
  std::optional<QString> downloadURL;
  std::optional<QString> docURL;
  std::optional<qint64> open;
  std::optional<qint64> parentID;

  friend bool operator==(const CommunitySpace&, const CommunitySpace&) = default;
  static CommunitySpace decode(const JsonValue& v);

  // The scope under which the space's documentation is filed: its parent's number, else its own.
  qint64 docFolder() const { return parentID.value_or(id); }

  // The space of a project: first the hub product against each space's alias, then its release
  // alias; failing that, the project's name against each title, then alias. Folded comparisons,
  // the first match in list order wins.
  static std::optional<CommunitySpace> of(const std::optional<QString>& hubProduct,
                                          const QString& name, const QList<CommunitySpace>& spaces);
  template <typename Project>
  static std::optional<CommunitySpace> of(const Project& project,
                                          const QList<CommunitySpace>& spaces) {
    return of(project.hubProduct, project.name, spaces);
  }
};

struct CommunityTopic {
  qint64 id = 0;
  QString title;
  std::optional<QString> url;
  QString type;  // "bug", "idee", "question" or any other word
  QString status;
  std::optional<qint64> votes;
  std::optional<qint64> replies;
  std::optional<QString> created;  // as sent, not parsed
  std::optional<QString> space;    // the alias of the topic's space

  friend bool operator==(const CommunityTopic&, const CommunityTopic&) = default;
  static CommunityTopic decode(const JsonValue& v);

  // "Bug", "Idée", "Question", or the type as sent.
  QString kindLabel() const;
};

// The forum's list answers: {"spaces": […]} and {"topics": […]}. One malformed element fails the
// whole list.
struct CommunitySpaceList {
  QList<CommunitySpace> spaces;
  static CommunitySpaceList decode(const JsonValue& v) {
    return {v.get<QList<CommunitySpace>>(QStringLiteral("spaces"))};
  }
};
struct CommunityTopicList {
  QList<CommunityTopic> topics;
  static CommunityTopicList decode(const JsonValue& v) {
    return {v.get<QList<CommunityTopic>>(QStringLiteral("topics"))};
  }
};

namespace TessaretAPI {
// The forum spaces, in the forum's order. Not sent without a forum key; the forum never signs
// out, so every failure is unavailable (a refusal also sets Forvale::refused).
QCoro::Task<Answer<QList<CommunitySpace>>> spaces(QString token, SendFunction send = urlSession());
// The open topics of one space (its alias), at most 50, in the forum's order.
QCoro::Task<Answer<QList<CommunityTopic>>> openTopics(QString space, QString token,
                                                      SendFunction send = urlSession());
}  // namespace TessaretAPI

}  // namespace veldin
