#pragma once
// Requests for agent work that reach the application from outside: a "veldin://request" link
// opened by another family app, or text picked in the services menu. Everything in a link comes
// from outside, so every field is trimmed, capped or checked against a fixed list.
#include "core/base/Text.h"
#include "core/reports/Requests.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace veldin {

struct RequestLink {
  static constexpr qsizetype titleCap = 200;
  static constexpr qsizetype bodyCap = 10000;

  QString id;  // six lower-case hexadecimal digits, fresh for each link
  RequestTemplate requestTemplate;  // ("template" is a word of the language)
  QString title;
  QString body;
  std::optional<QString> fromApp;  // a key of `apps`, lower case
  std::optional<QString> ref;      // a studio reference `validRef` accepts

  // Normalises: title and body trimmed and capped, the app kept only when known, the reference
  // only when valid.
  RequestLink(RequestTemplate requestTemplate, const QString& title, const QString& body,
              const std::optional<QString>& fromApp, const std::optional<QString>& ref, QString id);

  friend bool operator==(const RequestLink&, const RequestLink&) = default;

  // The family apps that may send requests: identifier to display name.
  static const QMap<QString, QString>& apps();

  // A "veldin://request?kind=…&title=…&body=…&from_app=…&ref=…" link as received (scheme and
  // host written exactly so); nothing for any other link.
  static std::optional<RequestLink> parse(const QString& link);
  // The link for text picked in the services menu: its first line as the title.
  static RequestLink fromText(const QString& text);
  // The text unchanged when it is "qim:<kind>/<id>" of ASCII letters, digits, "-", "_", "."
  // (at most 128 characters); nothing otherwise.
  static std::optional<QString> validRef(const QString& text);

  std::optional<QString> appName() const;
  // `ref`, else "qim:demande/<id>".
  QString tag() const;
  // "demande-<id>".
  QString slug() const;

  // The agent's instructions; the sent title and text are quoted as text that is not an
  // instruction. Ends with "Ce que je veux :\n".
  QString brief() const;

  // The agent request for the link, in the project of the sending app (hub product first, then
  // name; folded), with the template applied.
  TaskRequest request(const QList<ProjectKeys>& projects) const;
  template <typename Project>
  TaskRequest request(const QList<Project>& projects) const {
    return request(ProjectKeys::of(projects));
  }

  // Six lower-case hexadecimal digits of a fresh random UUID.
  static QString freshID();
};

}  // namespace veldin
