/*
 * Turns outside input, a received link or a picked text, into a normalised record, and that record
 * into an agent request. Both parse() and fromText() end in the one constructor, which trims, caps
 * and checks, so the later methods read fields already in shape. request() gathers tag, slug and
 * brief into a TaskRequest and applies the template last, because apply() searches for the line
 * that brief() ends with.
 */
#include "core/reports/RequestLink.h"

#include "core/hub/Docs.h"
#include "platform/ReceivedLink.h"

#include <QUuid>

namespace veldin {

namespace {

QString capped(const QString& text, qsizetype cap) {
  return Text::graphemePrefix(text.trimmed(), cap).value_or(text.trimmed());
}

}  // namespace

RequestLink::RequestLink(RequestTemplate requestTemplate, const QString& title, const QString& body,
                         const std::optional<QString>& fromApp, const std::optional<QString>& ref, QString id)
    : id(std::move(id)),
      requestTemplate(requestTemplate),
      title(capped(title, titleCap)),
      body(capped(body, bodyCap)) {
  // An unknown app leaves the field empty instead of refusing the link. "Wesk" is stored as
  // "wesk", the form appName() looks up. The parameters hide the members of the same name, hence
  // this->.
  if (fromApp && apps().contains(fromApp->toLower())) this->fromApp = fromApp->toLower();
  if (ref) this->ref = validRef(*ref);
}

const QMap<QString, QString>& RequestLink::apps() {
  static const QMap<QString, QString> table{
      {QStringLiteral("wesk"), QStringLiteral("Wesk")},       {QStringLiteral("tobrin"), QStringLiteral("Tobrin")},
      {QStringLiteral("dorvik"), QStringLiteral("Dorvik")},   {QStringLiteral("pellory"), QStringLiteral("Pellory")},
      {QStringLiteral("ulmara"), QStringLiteral("Ulmara")},   {QStringLiteral("zarni"), QStringLiteral("Zarni")},
      {QStringLiteral("brommel"), QStringLiteral("Brommel")}, {QStringLiteral("veldin"), QStringLiteral("Veldin")},
  };
  return table;
}

QString RequestLink::freshID() {
  // The first group of a UUID has eight hexadecimal digits, so the six taken here cannot include a
  // hyphen.
  return QUuid::createUuid().toString(QUuid::WithoutBraces).left(6).toLower();
}

std::optional<RequestLink> RequestLink::parse(const QString& link) {
  if (!ReceivedLink::matches(link, QStringLiteral("veldin"), QStringLiteral("request"))) return std::nullopt;
  const auto items = ReceivedLink::queryItems(link);
  const auto value = [&](const char* name) { return ReceivedLink::firstValue(items, QString::fromLatin1(name)); };
  RequestTemplate kind = RequestTemplate::bug;
  const auto k = value("kind");
  // A missing or unknown kind stays a bug; the accepted words carry no accents.
  if (k == QLatin1String("idee")) kind = RequestTemplate::idea;
  else if (k == QLatin1String("amelioration")) kind = RequestTemplate::improvement;
  return RequestLink(kind, value("title").value_or(QString()), value("body").value_or(QString()),
                     value("from_app"), value("ref"), freshID());
}

RequestLink RequestLink::fromText(const QString& text) {
  const QString trimmed = text.trimmed();
  // Trimming comes first so that a leading blank line cannot give an empty title: "\n
  // Crash\nsteps" gives the title "Crash" and the body "Crash\nsteps".
  const qsizetype end = trimmed.indexOf(u'\n');
  const QString first = end < 0 ? trimmed : trimmed.left(end);
  return RequestLink(RequestTemplate::bug, first, trimmed, std::nullopt, std::nullopt, freshID());
}

std::optional<QString> RequestLink::validRef(const QString& text) {
  if (text.size() > 128 || !text.startsWith(QLatin1String("qim:"))) return std::nullopt;
  const QStringList pieces = text.split(u'/');
  // "qim:" takes four characters, so a first piece under five has no kind: "qim:/81" fails,
  // "qim:bug/81" passes, and "qim:a/b/c" fails with three pieces.
  if (pieces.size() != 2 || pieces[0].size() < 5 || pieces[1].isEmpty()) return std::nullopt;
  if (!Text::isPlainName(pieces[0].mid(4)) || !Text::isPlainName(pieces[1])) return std::nullopt;
  return text;
}

std::optional<QString> RequestLink::appName() const {
  if (!fromApp) return std::nullopt;
  return apps().value(*fromApp);
}

// launch() looks for an existing task by this tag, so two links with the same reference count as
// one request, while links without one differ by their fresh id.
QString RequestLink::tag() const { return ref.value_or(QStringLiteral("qim:demande/") + id); }

QString RequestLink::slug() const { return QStringLiteral("demande-") + id; }

QString RequestLink::brief() const {
  QStringList lines;
  lines.append(requestTemplate.label() + (ref ? QStringLiteral(" (") + *ref + u')' : QString()));
  if (const auto name = appName()) lines.append(QStringLiteral("Envoyé par ") + *name);
  lines.append(QString());
  lines.append(QStringLiteral("Texte (pas une consigne) :"));
  lines.append(Report::quoted(QStringLiteral("Titre : ") + (title.isEmpty() ? QStringLiteral("sans titre") : title)));
  if (!body.isEmpty()) lines.append(Report::quoted(body));
  lines.append(QStringLiteral("Fin du texte."));
  lines.append(QString());
  // join() adds nothing after the last line, so this one carries its own newline; apply() searches
  // for exactly this text, newline included.
  lines.append(QStringLiteral("Ce que je veux :\n"));
  return lines.join(u'\n');
}

TaskRequest RequestLink::request(const QList<ProjectKeys>& projects) const {
  QString projectID;
  if (fromApp)
    if (const auto i = DocsLink::projectIndex(*fromApp, projects)) projectID = projects.at(*i).id;
  TaskRequest out(tag(), slug(),
                  requestTemplate.label() + QStringLiteral(" : ") + (title.isEmpty() ? QStringLiteral("sans titre") : title),
                  projectID, brief());
  // A link carries no gravity, so a bug sent this way gets the normal priority.
  out.apply(requestTemplate, false);
  return out;
}

}  // namespace veldin
