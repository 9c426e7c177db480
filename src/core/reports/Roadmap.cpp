/*
 * Builds roadmap boards from the hub's bugs or from stored cards, and works out where each card
 * stands: its lane, its month, the release that delivered it, and the project and mission that
 * carry it. Bugs become cards through RoadmapCard::fromBug(); the board functions then take lists
 * of cards and return new ones, leaving their input as it was. Products are matched on folded
 * keys, and missions by the marker that missionBody() writes and mission() searches for. states()
 * combines these, looking for the project first, then the mission, then what blocks or completes
 * it.
 */
#include "core/reports/Roadmap.h"

#include "core/base/Text.h"
#include "core/hub/Tessaret.h"
#include "core/orvo/Automations.h"
#include "core/orvo/Paths.h"

#include <QHash>
#include <QJsonValue>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace veldin {

namespace {

// These words are stored in the cards and read back by fromRaw(); a card holding a word no longer
// listed here falls back to the "now" lane in laneKey().
const RawText<Roadmap::Lane> laneValues[] = {
    {Roadmap::Lane::now, "now"},
    {Roadmap::Lane::next, "next"},
    {Roadmap::Lane::later, "later"},
    {Roadmap::Lane::done, "done"},
};

const RawText<Roadmap::Lane> laneLabels[] = {
    {Roadmap::Lane::now, "Maintenant"},
    {Roadmap::Lane::next, "Ensuite"},
    {Roadmap::Lane::later, "Plus tard"},
    {Roadmap::Lane::done, "Livré"},
};

// The French label is also the raw value that fromRaw() reads, so rewording one changes both.
const RawText<CardState::Status> statusTexts[] = {
    {CardState::Status::noProject, "Sans projet Orvo"},
    {CardState::Status::toCreate, "À créer"},
    {CardState::Status::inProgress, "En cours"},
    {CardState::Status::blocked, "Bloquée"},
    {CardState::Status::ready, "Prête à publier"},
    {CardState::Status::done, "Faite"},
};

// The standard date-time form the roadmaps write, to the second in UTC.
QString isoSeconds(const QDateTime& date) {
  // The quoted 'Z' is plain text and converts nothing, hence toUTC() first: 14:00 at UTC+2 is
  // written as 12:00:00Z. Fractions of a second are dropped, as changedLabel() requires.
  return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

// The hub's host name, under which it files its own bugs; empty when its address has none.
QString hubHost() { return TessaretAPI::base().host(); }

// A changelog or title text as mentions compare it.
QString normalised(const QString& text) {
  // The curly apostrophe becomes a straight one so that "l’export" in a title matches "l'export"
  // in a changelog.
  return Text::trimHorizontal(Text::fold(text)).toLower().replace(u'\u2019', u'\'');
}

}  // namespace

QString Roadmap::label(Lane lane) { return rawText(laneLabels, lane); }

QString rawValue(Roadmap::Lane lane) { return rawText(laneValues, lane); }

template <>
std::optional<Roadmap::Lane> fromRaw<Roadmap::Lane>(const QString& text) {
  return fromRawText(laneValues, text);
}

size_t qHash(Roadmap::Lane lane, size_t seed) { return ::qHash(rawValue(lane), seed); }

QString rawValue(CardState::Status status) { return rawText(statusTexts, status); }

template <>
std::optional<CardState::Status> fromRaw<CardState::Status>(const QString& text) {
  return fromRawText(statusTexts, text);
}

size_t qHash(CardState::Status status, size_t seed) { return ::qHash(rawValue(status), seed); }

// Cards ------------------------------------------------------------------------------------------

RoadmapCard RoadmapCard::fromBug(const Bug& bug, const QString& tool) {
  RoadmapCard c;
  // The prefix marks a card that comes from the hub; tessaretID() strips it to get the bug's own
  // id back.
  c.id = tessaretPrefix + bug.id;
  c.title = bug.title;
  c.tool = tool;
  c.lane = rawValue(Roadmap::lane(bug));
  // A title starting with "juin 25 · " gives the cycle "juin 25"; an undated one gets the fixed
  // word.
  const auto month = Roadmap::month(bug.title);
  c.cycle = month ? month->label : QStringLiteral("tessaret");
  // isIdea() later recognises an idea by this first word, and moveLasts() relies on that, so the
  // text must keep starting with it.
  QString why = bug.isIdea ? QStringLiteral("Idée") : QStringLiteral("Bug");
  if (bug.reporter) why += QStringLiteral(" · signalé par ") + *bug.reporter;
  c.why = why;
  if (bug.updated) c.updatedAt = isoSeconds(*bug.updated);
  return c;
}

RoadmapCard RoadmapCard::decode(const JsonValue& v) {
  RoadmapCard c;
  c.id = v.get<QString>("id");
  c.title = v.get<QString>("title");
  c.tool = v.get<QString>("tool");
  c.lane = v.opt<QString>("lane");
  // Stored cycles may be a JSON number or a string; the card keeps text either way, so 12 becomes
  // "12", and toJson() turns it back into a number.
  if (v.has("cycle") && v.member("cycle").raw().isDouble())
    c.cycle = QString::number(v.get<qint64>("cycle"));
  else
    c.cycle = v.get<QString>("cycle");
  c.why = v.opt<QString>("why");
  c.updatedBy = v.opt<QString>("updated_by");
  c.updatedAt = v.opt<QString>("updated_at");
  return c;
}

QJsonObject RoadmapCard::toJson() const {
  QJsonObject o;
  o.insert("id", id);
  o.insert("title", title);
  o.insert("tool", tool);
  if (lane) o.insert("lane", *lane);
  // A cycle that reads as a whole number travels as a JSON number.
  if (const auto number = CronText::wholeNumber(cycle))
    o.insert("cycle", QJsonValue(*number));
  else
    o.insert("cycle", cycle);
  if (why) o.insert("why", *why);
  if (updatedBy) o.insert("updated_by", *updatedBy);
  if (updatedAt) o.insert("updated_at", *updatedAt);
  return o;
}

Roadmap::Lane RoadmapCard::laneKey() const {
  // A missing lane and an unknown one both count as "now", so a card is not lost from the board.
  if (!lane) return Roadmap::Lane::now;
  return fromRaw<Roadmap::Lane>(*lane).value_or(Roadmap::Lane::now);
}

bool RoadmapCard::byVeldin() const { return updatedBy && *updatedBy == Roadmap::veldin; }

QString RoadmapCard::changedLabel(const QTimeZone& zone) const {
  // A card with no recorded author also reads as "le lead".
  QString text = QStringLiteral("Modifiée par ") +
                 (byVeldin() ? QStringLiteral("Veldin") : QStringLiteral("le lead"));
  // Only the form written here reads: no fraction of a second.
  if (updatedAt && !updatedAt->contains(u'.')) {
    // The day is taken after the move to the zone: 23:30Z on 30 June is already 1 July at UTC+2. A
    // date that does not parse leaves the label without one.
    if (const auto date = PeskDate::parse(*updatedAt)) {
      const QDate local = date->toTimeZone(zone).date();
      text += QStringLiteral(" le ") +
              QLocale(QLocale::French, QLocale::France).toString(local, QStringLiteral("d MMM yyyy"));
    }
  }
  return text;
}

qint64 RoadmapCard::cycleNumber() const {
  QString digits;
  // Whole code points are needed because a number character may lie outside the 16-bit range,
  // where its two halves would not be seen as a number.
  const QList<uint> codePoints = cycle.toUcs4();
  for (const uint c : codePoints) {
    // Other characters are skipped and the digits run together: "cycle 12" gives 12 and "3-2"
    // gives 32.
    if (!QChar::isNumber(char32_t(c))) continue;
    // A number character that is not an ASCII digit (½, another script's digit) does not read.
    if (c < '0' || c > '9') return 0;
    digits.append(QChar(char16_t(c)));
  }
  return CronText::wholeNumber(digits).value_or(0);
}

std::optional<int> RoadmapCard::monthOrder() const {
  const auto m = Roadmap::month(title);
  if (!m) return std::nullopt;
  return m->order;
}

bool RoadmapCard::isIdea() const { return why && why->startsWith(QStringLiteral("Idée")); }

QString RoadmapCard::marker() const { return QStringLiteral("roadmap:") + id; }

std::optional<QString> RoadmapCard::tessaretID() const {
  if (!id.startsWith(tessaretPrefix)) return std::nullopt;
  return id.mid(tessaretPrefix.size());
}

namespace Roadmap {

QString foldedKey(const QString& text) { return Text::trimHorizontal(Text::fold(text)); }

// Lanes ------------------------------------------------------------------------------------------

Lane lane(const Bug& bug) {
  // The status is tested before the kind, so an idea in progress is in "now" and a closed one in
  // "done"; the kind decides only for the remaining statuses.
  if (bug.status == QLatin1String("in_progress")) return Lane::now;
  if (bug.status == QLatin1String("resolved") || bug.status == QLatin1String("closed"))
    return Lane::done;
  return bug.isIdea ? Lane::later : Lane::next;
}

QString status(Lane lane) {
  switch (lane) {
    case Lane::now: return QStringLiteral("in_progress");
    // The hub has one status for both lanes. Going back, lane() tells them apart by whether the
    // bug is an idea.
    case Lane::next:
    case Lane::later: return QStringLiteral("new");
    case Lane::done: return QStringLiteral("resolved");
  }
  return QStringLiteral("new");
}

// Tries the round trip: the lane is turned into a status and read back. Moving a bug card to
// "later" writes "new", which reads back as "next", so the answer is false; for an idea the same
// move gives true.
bool moveLasts(const RoadmapCard& card, Lane target) {
  Bug written;
  written.status = status(target);
  written.isIdea = card.isIdea();
  return lane(written) == target;
}

// Months -----------------------------------------------------------------------------------------

std::optional<Month> month(const QString& title) {
  // Requires letters, an optional full stop, one space, two digits and a spaced middle dot, at the
  // very start of the title.
  static const QRegularExpression pattern(QStringLiteral("^(\\p{L}+)(\\.?) (\\d\\d) \u00B7 "));
  static const QStringList months{
      QStringLiteral("janv"), QStringLiteral("févr"), QStringLiteral("mars"),
      QStringLiteral("avr"),  QStringLiteral("mai"),  QStringLiteral("juin"),
      QStringLiteral("juil"), QStringLiteral("août"), QStringLiteral("sept"),
      QStringLiteral("oct"),  QStringLiteral("nov"),  QStringLiteral("déc"),
  };
  const auto m = pattern.match(title);
  if (!m.hasMatch()) return std::nullopt;
  const QString word = Text::nfc(m.captured(1).toLower());
  // The whole word must equal a listed form, so "juil" is found but "juillet" is not and leaves
  // the title undated.
  const qsizetype index = months.indexOf(word);
  if (index < 0) return std::nullopt;
  bool ok = false;
  const int year = m.captured(3).toInt(&ok, 10);
  if (!ok) return std::nullopt;
  // The label keeps the title's own spelling, while the order is year times 100 plus month: "déc
  // 25" gives 202512 and "janv 26" gives 202601, so plain integers sort across years.
  return Month{m.captured(1) + m.captured(2) + u' ' + m.captured(3),
               (2000 + year) * 100 + int(index) + 1};
}

// Boards -----------------------------------------------------------------------------------------

QString trackerKey(const QString& product) {
  const QString key = foldedKey(product);
  // The hub's own bugs are filed under its host name rather than its product name, so this key may
  // be empty when the address has no host.
  if (key == QLatin1String("tessaret")) return hubHost();
  return key;
}

QList<RoadmapCard> cards(const QList<Bug>& bugs, const QString& product) {
  // Folded again because trackerKey() returns the host as it stands, and the comparison below
  // folds the bug's project.
  const QString key = foldedKey(trackerKey(product));
  QList<RoadmapCard> out;
  for (const Bug& bug : bugs)
    if (foldedKey(bug.project) == key) out.append(RoadmapCard::fromBug(bug, product));
  // Undated cards last; the hub's order among equals.
  const auto order = [](const RoadmapCard& c) {
    return c.monthOrder().value_or(std::numeric_limits<int>::max());
  };
  std::stable_sort(out.begin(), out.end(),
                   [&](const RoadmapCard& a, const RoadmapCard& b) { return order(a) < order(b); });
  return out;
}

QList<RoadmapCard> cycle(const QList<Bug>& bugs) {
  const QString host = hubHost();
  QList<RoadmapCard> open;
  for (const Bug& bug : bugs) {
    if (!bug.isOpen()) continue;
    // Without the test for an empty host, a bug with an empty project would pass for one of the
    // hub's own.
    const bool hubOwn = !host.isEmpty() && bug.project == host;
    open.append(RoadmapCard::fromBug(bug, hubOwn ? QStringLiteral("tessaret") : bug.project));
  }
  // The current cycle is the earliest month that still has an open card. With open cards in "juin
  // 25" and "juil 25" and one undated, only those of "juin 25" are kept; July takes over once June
  // has none left.
  std::optional<int> earliest;
  for (const RoadmapCard& card : open)
    if (const auto order = card.monthOrder(); order && (!earliest || *order < *earliest))
      earliest = order;
  QList<RoadmapCard> out;
  // With no dated open card there is no cycle. The return also matters below, where an empty value
  // would equal the missing month of each undated card.
  if (!earliest) return out;
  for (const RoadmapCard& card : open)
    if (card.monthOrder() == earliest) out.append(card);
  return out;
}

QList<RoadmapCard> moved(const QList<RoadmapCard>& cards, const QString& id, Lane to,
                         const QDateTime& now) {
  QList<RoadmapCard> out = cards;
  for (RoadmapCard& card : out) {
    // A card already in the target lane keeps its author and date. Since an unknown lane counts as
    // "now", moving such a card to "now" leaves its stored word untouched. An id found nowhere
    // gives back an equal list.
    if (card.id != id || card.laneKey() == to) continue;
    card.lane = rawValue(to);
    card.updatedBy = veldin;
    card.updatedAt = isoSeconds(now);
  }
  return out;
}

// Deliveries -------------------------------------------------------------------------------------

QStringList mentions(const RoadmapCard& card) {
  // Guillemets are usually written with no-break spaces inside: white space is Unicode's.
  static const QRegularExpression quoted(QStringLiteral("«\\s*([^»]+?)\\s*»"),
                                         QRegularExpression::UseUnicodePropertiesOption);
  QStringList candidates;
  for (auto it = quoted.globalMatch(card.title); it.hasNext();) candidates.append(it.next().captured(1));
  // Besides the quoted names, what follows the first " : " is a candidate: "juin 25 · Wesk :
  // export PDF" gives "export PDF". Without that separator the whole title is used, month
  // included.
  const qsizetype colon = card.title.indexOf(QStringLiteral(" : "));
  candidates.append(colon < 0 ? card.title : card.title.mid(colon + 3));

  QStringList out;
  for (const QString& candidate : std::as_const(candidates)) {
    const QString text = normalised(candidate);
    // Names of three graphemes or fewer are dropped, since a word like "PDF" would match unrelated
    // changelog lines. Duplicates are compared after normalising, so two spellings of one name
    // count once.
    if (Text::graphemeCount(text) > 3 && !out.contains(text)) out.append(text);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<QString> delivered(const RoadmapCard& card, const QString& changelog) {
  const QStringList names = mentions(card);
  if (names.isEmpty()) return std::nullopt;
  std::optional<QString> version;
  std::optional<QString> result;
  QString section;
  // Tests the section gathered so far against the names and records its version. The return leaves
  // only this lambda, so the scan goes on and a later match replaces an earlier one: in a
  // changelog listing 2.4 then 2.3, both naming the card, the result is 2.3, the release it first
  // appeared in.
  const auto close = [&] {
    if (!version) return;
    const QString text = normalised(section);
    for (const QString& name : names)
      if (text.contains(name)) {
        result = version;
        return;
      }
  };
  for (const QString& line : changelog.split(u'\n')) {
    if (line.startsWith(QStringLiteral("## "))) {
      // The finished section must be tested before version moves on to the new heading. Text
      // before the first readable version is ignored, as version is still empty; that covers an
      // unpublished section at the top.
      close();
      section.clear();
      if (!line.contains(QStringLiteral("pas encore publiée")))
        if (const auto heading = Changelog::headingVersion(line)) version = heading;
    }
    section += line + u'\n';
  }
  // No heading follows the last section, so it is tested here.
  close();
  return result;
}

QMap<QString, QString> deliveries(const QList<RoadmapCard>& cards, const ChangelogSource& changelog) {
  // One entry per product, including those without a changelog, so the source is asked once per
  // product however many cards share it.
  QHash<QString, std::optional<QString>> texts;
  QMap<QString, QString> out;
  for (const RoadmapCard& card : cards) {
    if (card.laneKey() == Lane::done) continue;
    const QString key = foldedKey(card.tool);
    auto it = texts.find(key);
    if (it == texts.end()) it = texts.insert(key, changelog(key));
    // *it is the cached optional and **it the text inside; a product without a changelog adds no
    // delivery.
    if (!*it) continue;
    if (const auto version = delivered(card, **it)) out.insert(card.id, *version);
  }
  return out;
}

// Products ---------------------------------------------------------------------------------------

QList<ProductCards> products(const QList<RoadmapCard>& cards) {
  QList<ProductCards> groups;
  // Holds positions rather than pointers, because appending to groups may move its elements. A
  // group is named after its first card, so "Wesk" and "wesk" share one under whichever spelling
  // came first.
  QHash<QString, qsizetype> index;
  for (const RoadmapCard& card : cards) {
    const QString key = foldedKey(card.tool);
    auto it = index.find(key);
    if (it == index.end()) {
      it = index.insert(key, groups.size());
      groups.append({card.tool, {}});
    }
    groups[*it].cards.append(card);
  }
  // Sorting comes last: it moves the groups, after which the positions in index no longer hold.
  Text::sortLikeFileBrowser(groups, [](const ProductCards& g) { return productName(g.tool); });
  return groups;
}

QString productName(const QString& product) {
  static const QHash<QString, QString> names{
      {QStringLiteral("ulmara"), QStringLiteral("Ulmara")},
      {QStringLiteral("pesk"), QStringLiteral("Orvo")},
      {QStringLiteral("orvo"), QStringLiteral("Orvo")},
      {QStringLiteral("tessaret"), QStringLiteral("Tessaret")},
      {QStringLiteral("reskel"), QStringLiteral("Extension Chrome")},
  };
  if (const auto it = names.find(foldedKey(product)); it != names.end()) return *it;
  // The first grapheme is raised as a unit so that a letter and its combining accent stay
  // together: "quenor" gives "Quenor".
  const qsizetype first = Text::firstGraphemeLength(product);
  return product.left(first).toUpper() + product.mid(first);
}

// Stored cards -----------------------------------------------------------------------------------

QList<RoadmapCard> load(const QByteArray& data) { return JsonValue::decode<QList<RoadmapCard>>(data); }

QList<RoadmapCard> current(const QList<RoadmapCard>& cards) {
  QList<RoadmapCard> out;
  if (cards.isEmpty()) return out;
  qint64 highest = std::numeric_limits<qint64>::min();
  // Cards are kept when they share the highest cycle number. A cycle without a readable number
  // counts as 0, so such cards appear only when no card has a higher one.
  for (const RoadmapCard& card : cards) highest = std::max(highest, card.cycleNumber());
  for (const RoadmapCard& card : cards)
    if (card.cycleNumber() == highest) out.append(card);
  return out;
}

// Card states ------------------------------------------------------------------------------------

std::optional<Project> project(const RoadmapCard& card, const QList<Project>& projects) {
  const QString key = foldedKey(card.tool);
  // A card naming no product belongs to no project: an empty key would otherwise match the first
  // project without a hub product.
  if (key.isEmpty()) return std::nullopt;
  // Subprojects and creative projects are left out. The pointers refer to the caller's list and
  // are used only within this call.
  QList<const Project*> candidates;
  for (const Project& p : projects)
    if (!p.parentID && !p.isCreative()) candidates.append(&p);
  // The hub product is tried on every candidate before any name, so a project linked to the
  // product wins over an earlier one that merely bears its name.
  for (const Project* p : std::as_const(candidates))
    if (foldedKey(p->hubProduct.value_or(QString())) == key) return *p;
  for (const Project* p : std::as_const(candidates))
    if (foldedKey(p->name) == key) return *p;
  return std::nullopt;
}

std::optional<Mission> mission(const RoadmapCard& card, const QList<Mission>& missions) {
  // The marker counts only as a whole: "roadmap:qim:bug/8" is not the start of "…bug/81". The
  // mission body follows it with " · "; a hand-written description may end with it.
  const QString marker = card.marker();
  static const QString separator = QStringLiteral(" · ");
  for (const Mission& m : missions) {
    // The search goes on after a partial hit: a description may mention "roadmap:qim:bug/81"
    // before the whole "roadmap:qim:bug/8".
    for (qsizetype at = m.description.indexOf(marker); at >= 0;
         at = m.description.indexOf(marker, at + 1)) {
      const qsizetype end = at + marker.size();
      if (end == m.description.size() || QStringView(m.description).mid(end).startsWith(separator))
        return m;
    }
  }
  return std::nullopt;
}

QMap<QString, QString> missionBody(const RoadmapCard& card) {
  // The marker must come first and be followed by " · ", the separator mission() checks for;
  // without it the created mission would not be found again and the card would stay "À créer".
  QString description = card.marker() + QStringLiteral(" · cycle ") + card.cycle;
  if (card.why) description += QStringLiteral("\n\n") + *card.why;
  return {{QStringLiteral("title"), card.title}, {QStringLiteral("description"), description}};
}

namespace {

bool isStuck(const QString& status) {
  return status == QLatin1String("blocked") || status == QLatin1String("failed") ||
         status == QLatin1String("failure");
}

CardState stateOf(const RoadmapCard& card, const QList<Project>& projects,
                  const QMap<QString, QList<Mission>>& missions,
                  const QMap<QString, ReleaseInfo>& releases, const QSet<QString>& escalated) {
  using Status = CardState::Status;
  const auto p = project(card, projects);
  if (!p)
    return {card, std::nullopt, std::nullopt, Status::noProject,
            QStringLiteral("aucun projet « ") + card.tool + QStringLiteral(" »")};
  // A project with no entry in the map gives an empty list, so its card reads as still to be
  // created.
  const auto m = mission(card, missions.value(p->id));
  if (!m) return {card, p->id, std::nullopt, Status::toCreate, p->name};

  const auto state = [&](Status status, QString note) {
    return CardState{card, p->id, m->id, status, std::move(note)};
  };
  // Escalations are recorded per project, so one blocks each of its cards that has a mission, even
  // a completed one, because this test comes first.
  if (escalated.contains(p->id)) return state(Status::blocked, QStringLiteral("escalade sur ") + p->name);
  const bool stepStuck = std::any_of(m->subtasks.begin(), m->subtasks.end(),
                                     [](const Subtask& s) { return isStuck(s.status); });
  // One stuck step blocks the card although the mission itself runs; the note still shows the
  // mission's own status.
  if (isStuck(m->status) || stepStuck) return state(Status::blocked, statusLabel(m->status));
  if (m->status == QLatin1String("completed") || m->status == QLatin1String("done")) {
    const auto release = releases.find(p->id);
    if (release == releases.end()) return state(Status::done, QStringLiteral("pas de recette de sortie"));
    // Tested before all_of(), which is true for an empty list and would declare an unchecked
    // release ready to publish.
    if (release->gates.isEmpty()) return state(Status::inProgress, QStringLiteral("pas encore vérifiée"));
    const bool allPass = std::all_of(release->gates.begin(), release->gates.end(),
                                     [](const ReleaseGate& g) { return g.status == QLatin1String("pass"); });
    if (!allPass) return state(Status::inProgress, QStringLiteral("vérifications pas toutes vertes"));
    return state(Status::ready, release->name + u' ' + release->next);
  }
  // Without steps the note falls back to the mission's status rather than showing "0/0 tâches".
  if (m->subtasks.isEmpty()) return state(Status::inProgress, statusLabel(m->status));
  // Steps count only when "completed"; one of three gives "1/3 tâches".
  const auto completed = std::count_if(m->subtasks.begin(), m->subtasks.end(), [](const Subtask& s) {
    return s.status == QLatin1String("completed");
  });
  return state(Status::inProgress, QString::number(completed) + u'/' +
                                       QString::number(m->subtasks.size()) + QStringLiteral(" tâches"));
}

}  // namespace

QList<CardState> states(const QList<RoadmapCard>& cards, const QList<Project>& projects,
                        const QMap<QString, QList<Mission>>& missions,
                        const QMap<QString, ReleaseInfo>& releases,
                        const QSet<QString>& escalated) {
  QList<CardState> out;
  out.reserve(cards.size());
  // One state per card, in the cards' order.
  for (const RoadmapCard& card : cards) out.append(stateOf(card, projects, missions, releases, escalated));
  return out;
}

}  // namespace Roadmap

namespace Roadmap {

const QStringList& phoneProducts() {
  static const QStringList products = [] {
    QStringList slugs{QStringLiteral("tessaret"), QStringLiteral("ulmara"), QStringLiteral("wesk"),
                      QStringLiteral("veldin"),   QStringLiteral("pellory"), QStringLiteral("tolvane"),
                      QStringLiteral("zarni"),    QStringLiteral("tobrin"), QStringLiteral("reskel"),
                      QStringLiteral("brommel"),  QStringLiteral("dunmere"), QStringLiteral("quenor"),
                      QStringLiteral("pesk"),     QStringLiteral("dorvik")};
    // Sorted by the displayed name, not the slug: "pesk" takes its place as "Orvo" and "reskel" as
    // "Extension Chrome".
    Text::sortLikeFileBrowser(slugs, [](const QString& slug) { return productName(slug); });
    return slugs;
  }();
  return products;
}

Progress progress(const QList<RoadmapCard>& cards) {
  const int total = int(cards.size());
  // Compares the stored word directly; a missing or unknown lane is not done, which agrees with
  // laneKey().
  const int done = int(std::count_if(cards.begin(), cards.end(),
                                     [](const RoadmapCard& c) { return c.lane == QStringLiteral("done"); }));
  // An empty list gives 0 instead of dividing by zero, and the cast avoids integer division: 3 of
  // 4 gives 0.75.
  return {done, total, total == 0 ? 0.0 : double(done) / total};
}

}  // namespace Roadmap

}  // namespace veldin
