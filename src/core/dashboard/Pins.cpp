/*
 * Stores the pinned projects and bugs as a JSON array in user defaults and turns them into
 * dashboard lines. `Pins` holds no list of its own: `isPinned` and `toggle` read the store again
 * through `all` at each call. `PinnedLine::of` passes each pin to `resolve`, which splits the
 * reference into a kind and an identifier and looks the latter up in the input. The title kept in
 * the pin serves when that lookup finds nothing.
 */
#include "core/dashboard/Pins.h"

#include "core/reports/Report.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace veldin {

QString Pin::project(const QString& id) { return QStringLiteral("qim:pesk-project/") + id; }

// The tag has to read "qim:bug/<id>", the form `resolve` recognises.
QString Pin::bug(const QString& id) { return ReportRef{ReportRef::Source::tracker, id}.tag(); }

Pin Pin::decode(const JsonValue& v) {
  return {v.get<QString>(QStringLiteral("ref")), v.get<QString>(QStringLiteral("title"))};
}

QJsonObject Pin::encoded() const { return {{QStringLiteral("ref"), ref}, {QStringLiteral("title"), title}}; }

QList<Pin> Pins::all() const {
  const auto data = defaults_.data(defaultsKey);
  // Nothing stored, or a value that is not a JSON array, reads as no pins.
  if (!data) return {};
  QList<Pin> out;
  try {
    const auto items = JsonValue::parse(*data).elements();
    for (const auto& item : items) {
      try {
        out.append(Pin::decode(item));
      } catch (const DecodingError&) {
        // Skipped: the next toggle writes back only the pins that read.
      }
    }
  } catch (const DecodingError&) {
    return {};
  }
  return out;
}

bool Pins::isPinned(const QString& ref) const {
  const auto pins = all();
  return std::any_of(pins.begin(), pins.end(), [&](const Pin& p) { return p.ref == ref; });
}

std::optional<QString> Pins::toggle(const QString& ref, const QString& title) {
  QList<Pin> pins = all();
  // `removeIf` returns how many it removed, and zero means the reference was not pinned. From A,
  // B: toggling B leaves A, toggling C gives C, A, B.
  if (!pins.removeIf([&](const Pin& p) { return p.ref == ref; })) pins.prepend({ref, title});
  QJsonArray array;
  for (const Pin& p : pins) array.append(p.encoded());
  return defaults_.setData(defaultsKey, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

namespace {

std::optional<PinnedLine> resolve(const Pin& pin, const DashboardInput& input) {
  // Cuts at the first slash, so an identifier may contain others: "qim:bug/a/b" gives "a/b". No
  // slash, an empty kind or an empty identifier gives no line.
  const qsizetype slash = pin.ref.indexOf('/');
  if (slash <= 0 || slash == pin.ref.size() - 1) return std::nullopt;
  const QString kind = pin.ref.left(slash), id = pin.ref.mid(slash + 1);

  if (kind == QStringLiteral("qim:pesk-project")) {
    const auto project = std::find_if(input.projects.begin(), input.projects.end(),
                                      [&](const Project& p) { return p.id == id; });
    // A project that is gone keeps its line, under the stored title, so the user can still see the
    // pin.
    if (project == input.projects.end())
      return PinnedLine{pin.ref, QStringLiteral("Projet"), pin.title, QStringLiteral("plus dans Orvo"), Blocker::Project{id}};
    QString note;
    // An escalation on the project takes precedence over its status in the note.
    const bool blocked = std::any_of(input.escalations.begin(), input.escalations.end(),
                                     [&](const Escalation& e) { return e.projectID == id; });
    if (blocked)
      note = QString::fromUtf8("bloqué");
    else if (project->status)
      note = *project->status == QStringLiteral("active") ? QStringLiteral("actif") : *project->status;
    return PinnedLine{pin.ref, QStringLiteral("Projet"), project->name, note, Blocker::Project{id}};
  }

  if (kind == QStringLiteral("qim:bug")) {
    // A list that was not read is told apart from a list without the bug, which would wrongly
    // announce the bug as no longer open.
    if (!input.bugs)
      return PinnedLine{pin.ref, QStringLiteral("Bug"), pin.title, QStringLiteral("Tessaret pas lu"), Blocker::Bugs{}};
    const auto bug = std::find_if(input.bugs->begin(), input.bugs->end(), [&](const Bug& b) { return b.id == id; });
    if (bug == input.bugs->end())
      return PinnedLine{pin.ref, QStringLiteral("Bug"), pin.title, QStringLiteral("plus ouvert"), Blocker::Bugs{}};
    return PinnedLine{pin.ref, bug->isIdea ? QString::fromUtf8("Idée") : QStringLiteral("Bug"), bug->title,
                      QString::fromUtf8("gravité ") + bug->gravityLabel() + QString::fromUtf8(" · ") + bug->statusLabel(),
                      Report(*bug)};
  }
  // A pin of another kind shows no line but stays stored.
  return std::nullopt;
}

}  // namespace

QList<PinnedLine> PinnedLine::of(const QList<Pin>& pins, const DashboardInput& input) {
  QList<PinnedLine> out;
  for (const Pin& pin : pins)
    if (auto line = resolve(pin, input)) out.append(std::move(*line));
  return out;
}

}  // namespace veldin
