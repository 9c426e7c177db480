/*
 * Gathers what the weekly report is computed from and exports a report as Markdown, as a PDF or as
 * a note in a Wesk folder. load() fills a local input over several requests and stores it only
 * once complete, so report() never works on a half-loaded one. Each load takes a generation number
 * and gives up after a wait if a newer one has begun or the model is gone. Load problems go to the
 * error, export results to the notice.
 */
#include "app/insights/WeeklyModel.h"

#include "app/services/OrvoServices.h"
#include "app/insights/WeeklyView.h"
#include "app/services/TessaretSession.h"
#include "app/widgets/Look.h"
#include "core/base/Async.h"
#include "core/base/Files.h"
#include "core/dashboard/Gathering.h"
#include "core/hub/Bugs.h"
#include "core/insights/WeskNotes.h"
#include "core/orvo/PeskEndpoints.h"
#include "core/orvo/models/Projects.h"
#include "core/reports/Roadmap.h"
#include "kit/Appearance.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>

#include <stdexcept>

namespace veldin {

namespace {

// Passed with each write below, so reports, PDFs and notes alike are meant for their owner's
// account only.
constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::optional<QString> writeText(const QString& path, const QByteArray& bytes) {
  return Files::replace(path, bytes, kPrivate);
}

}  // namespace

namespace WeeklyFiles {

// No value means success, a text says what failed, as with writeText(). When fill returns false
// the destination is not touched, so a file already there keeps its content.
std::optional<QString> replace(const QString& path, const std::function<bool(QIODevice*)>& fill) {
  // Filled in memory, then written in one checked go: the PDF writer never looks at what a write
  // took, so a write cut short could otherwise pass for a whole file.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!fill(&buffer)) return QStringLiteral("écriture interrompue");
  buffer.close();
  return Files::replace(path, bytes, kPrivate);
}

// The page is laid out before target is called, because the device needs its final size. The
// device stays the caller's and must live until this returns.
bool paintPage(const WeeklyReport& report, const QTimeZone& zone,
               const std::function<QPaintDevice*(QSize points)>& target) {
  // The page as on screen, in the light look, 540 points wide inside 36 points of white.
  WeeklyPage page(report, zone);
  page.setPalette(qim::Appearance::light().palette());
  page.setAutoFillBackground(true);
  QPalette white = page.palette();
  white.setColor(QPalette::Window, Look::light().background);
  page.setPalette(white);
  page.setContentsMargins(36, 36, 36, 36);
  page.ensurePolished();
  // The width includes the margins: 36 + 540 + 36 = 612. The height then follows from that width,
  // since wrapped text grows taller as it gets narrower, and is at least 1.
  const int width = 540 + 72;
  const int height = std::max(1, page.hasHeightForWidth() ? page.heightForWidth(width) : page.sizeHint().height());
  page.resize(width, height);
  // The page is never shown, so its layout is run by hand; otherwise the children could be painted
  // at outdated positions.
  if (page.layout()) page.layout()->activate();

  QPaintDevice* device = target(page.size());
  QPainter painter;
  if (!device || !painter.begin(device)) return false;
  page.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  return painter.end();
}

bool writePDF(const WeeklyReport& report, const QTimeZone& zone, QIODevice* device) {
  // Declared outside the lambda because paintPage() goes on painting on the returned pointer after
  // the lambda has ended.
  std::optional<QPdfWriter> writer;
  return paintPage(report, zone, [&](QSize points) -> QPaintDevice* {
    writer.emplace(device);
    // At 72 dots per inch one pixel is one point, so the page's 612 pixels fill a 612-point sheet
    // without scaling. The printer margins are zero since the white border is already part of the
    // page.
    writer->setResolution(72);
    writer->setPageSize(QPageSize(QSizeF(points), QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    writer->setCreator(QStringLiteral("Veldin"));
    return &*writer;
  });
}

// Accepts only a plain file name, then resolves the folder's links and checks that the file's
// parent is that same folder. A folder that does not exist has an empty canonical path and gives
// no value. The file itself need not exist yet.
std::optional<QString> inside(const QString& folder, const QString& name) {
  if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') || name.contains(u'\\') ||
      name.contains(QChar(0)))
    return std::nullopt;
  const QString root = QFileInfo(folder).canonicalFilePath();
  if (root.isEmpty()) return std::nullopt;
  const QString path = QDir(root).filePath(name);
  if (QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath() != root) return std::nullopt;
  // A link already there with that name could lead elsewhere.
  if (QFileInfo(path).isSymLink()) return std::nullopt;
  return path;
}

}  // namespace WeeklyFiles

// Fills in the functions left empty, except the opener, whose absence throws. Cancelling the
// default save dialog gives an empty path, turned into no value so that the exports stop without a
// notice.
WeeklyModel::WeeklyModel(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {
  if (!services_.client) services_.client = [] { return PeskClient::local(); };
  if (!services_.clock) services_.clock = [] { return QDateTime::currentDateTimeUtc(); };
  if (!services_.calendar) services_.calendar = [] { return Calendar::current(); };
  services_.hub.require("WeeklyModel");
  if (!services_.ask)
    services_.ask = [](const QString& name, const QString& filter) -> std::optional<QString> {
      const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), name, filter);
      if (path.isEmpty()) return std::nullopt;
      return path;
    };
  if (!services_.open) throw std::logic_error("WeeklyModel: no opener");
  if (!services_.copy) services_.copy = [](const QString& text) { QApplication::clipboard()->setText(text); };
  if (services_.syncFile.isEmpty()) services_.syncFile = WeskNotes::syncFile();
  lastSeen_ = services_.defaults.string(QString::fromLatin1(lastSeenKey));
}

WeeklyModel::~WeeklyModel() = default;

void WeeklyModel::setPrevious(bool previous) {
  if (previous_ == previous) return;
  previous_ = previous;
  emit previousChanged();
}

void WeeklyModel::setLastSeen(const QString& week) {
  if (lastSeen_ == week) return;
  lastSeen_ = week;
  services_.defaults.setString(QString::fromLatin1(lastSeenKey), week);
  emit lastSeenChanged();
}

void WeeklyModel::setError(std::optional<QString> error) {
  if (error_ == error) return;
  error_ = std::move(error);
  emit errorChanged();
}

void WeeklyModel::setNotice(std::optional<QString> notice) {
  // Each export says how it went, even the same words again.
  notice_ = std::move(notice);
  emit noticeChanged();
}

QTimeZone WeeklyModel::zone() const { return services_.calendar().timeZone; }

// Computed anew at each call from the stored input and the current clock, so switching weeks needs
// no fetch. One calendar serves both steps, to keep the week and the figures on the same time
// zone.
std::optional<WeeklyReport> WeeklyModel::report() const {
  if (!input_) return std::nullopt;
  const Calendar calendar = services_.calendar();
  return WeeklyReport::compute(*input_, WeeklyReport::weekOf(services_.clock(), previous_, calendar), calendar);
}

// No value means the bugs are unknown: signed out, no token or a failed request. An empty list
// means the request worked and found none.
QCoro::Task<std::optional<QList<Bug>>> WeeklyModel::bugs(TessaretSession* session, std::shared_ptr<SecretStore> secrets,
                                                         SendFunction send) {
  if (!session->signedIn()) co_return std::nullopt;
  const auto token = co_await secrets->read(QString::fromLatin1(TessaretSession::account));
  if (!token || token->isEmpty()) co_return std::nullopt;
  const auto answer = co_await TessaretAPI::bugs(true, std::nullopt, QString::fromUtf8(*token), std::move(send));
  if (!answer.isOk()) co_return std::nullopt;
  co_return *answer.value;
}

QCoro::Task<void> WeeklyModel::load() {
  const quint64 generation = ++generation_;
  QPointer<WeeklyModel> self(this);
  const QDateTime now = services_.clock();
  const Calendar calendar = services_.calendar();
  // Opening the screen is what marks the week as seen, whatever follows.
  setLastSeen(WeeklyReport::weekID(now, calendar));

  // Without a client the load ends here; the callback has set the error, and the earlier input
  // stays available.
  const std::optional<PeskClient> made = makeOrvoClient(services_.client, [this](auto line) { setError(line); });
  if (!made) co_return;
  const PeskClient client = *made;
  const WeeklyReport::Week previousWeek = WeeklyReport::weekOf(now, true, calendar);
  WeeklyInput input;
  try {
    // All five requests are started before the first is awaited, so they can overlap. Projects and
    // runs have no fallback and a failure there ends the load, while timings, costs and families
    // fall back to empty values.
    Async::Group group(client.scope);
    const PeskClient c = client.within(group.scope());
    auto projects = group.start(Pesk::projects(c));
    // Starts at the previous week so that one load serves both choices of setPrevious().
    auto runs = group.start(Pesk::runs(c, previousWeek.start));
    auto timings = group.start(Pesk::timings(c, 5000));
    // The client and month are parameters, not captures: a coroutine copies its parameters into
    // its frame, but captures live in the lambda object, which is gone when the coroutine resumes.
    auto costs = group.start([](PeskClient c, QString month) -> QCoro::Task<std::optional<CostReport>> {
      co_return co_await Pesk::costs(c, month, std::nullopt);
    }(c, Products::month(now, calendar)));
    auto families = group.start(Pesk::families(c));
    input.projects = co_await group.required(std::move(projects));
    input.runs = co_await group.required(std::move(runs));
    input.timings = co_await group.optional(std::move(timings), QList<Timing>{});
    input.costs = co_await group.optional(std::move(costs), std::optional<CostReport>{});
    input.families = co_await group.optional(std::move(families), QList<Family>{});
  } catch (...) {
    // An outdated load must not put its error over the result of a newer one.
    if (!self || generation != generation_) co_return;
    setError(PeskError::unreachable(std::current_exception()));
    co_return;
  }
  if (!self || generation != generation_) co_return;

  for (const Project& project : input.projects) {
    // Only top-level projects with a hub product are asked for versions. These requests run one
    // after the other, so the generation is tested after each.
    if (project.parentID || !project.hubProduct || project.hubProduct->isEmpty()) continue;
    QList<AppcastVersion> versions = co_await Pesk::recentVersions(client, *project.hubProduct, 10);
    if (!self || generation != generation_) co_return;
    if (!versions.isEmpty()) input.versions.insert(project.name, std::move(versions));
  }

  input.bugs = co_await bugs(services_.hub.session, services_.hub.secrets, services_.hub.send);
  if (!self || generation != generation_) co_return;
  // Unknown bugs count as an empty list here, but input.bugs keeps the difference. Only bugs whose
  // title yields a month become cards.
  for (const Bug& bug : input.bugs.value_or(QList<Bug>{})) {
    RoadmapCard card = RoadmapCard::fromBug(bug, bug.project);
    if (Roadmap::month(card.title)) input.cards.append(std::move(card));
  }

  // An earlier error stays up until this point, so it is cleared only by a load that went all the
  // way through.
  input_ = std::move(input);
  emit inputChanged();
  setError(std::nullopt);
}

void WeeklyModel::saveMarkdown(const WeeklyReport& report) {
  const auto path = services_.ask(report.title(zone()), QStringLiteral("Markdown (*.md)"));
  if (!path) return;
  if (const auto error = writeText(*path, report.markdown(zone()).toUtf8()))
    setNotice(QStringLiteral("Pas pu enregistrer : ") + *error + QStringLiteral(" Choisis un autre dossier."));
  else
    setNotice(QStringLiteral("Enregistré : ") + QFileInfo(*path).fileName() + u'.');
}

void WeeklyModel::savePDF(const WeeklyReport& report) {
  const auto path = services_.ask(report.title(zone()), QStringLiteral("PDF (*.pdf)"));
  if (!path) return;
  // Success only when the writer and the painter both finished and the file was put in place.
  const QTimeZone z = zone();
  // The page is painted in memory first, so a failed paint leaves an existing file as it was.
  const auto error = WeeklyFiles::replace(*path, [&](QIODevice* device) { return WeeklyFiles::writePDF(report, z, device); });
  setNotice(error ? QStringLiteral("Pas pu créer le PDF. Réessaie.")
                  : QStringLiteral("Enregistré : ") + QFileInfo(*path).fileName() + u'.');
}

void WeeklyModel::sendToTessaret(const WeeklyReport& report) {
  const QString markdown = report.markdown(zone());
  std::optional<WeskNotes::Choice> choice;
  // A sync file that cannot be read within 1 MiB and one that names no folder end the same way:
  // the report goes to the clipboard.
  if (const auto sync = Files::read(services_.syncFile, 1024 * 1024)) choice = WeskNotes::folder(*sync);
  if (!choice) {
    services_.copy(markdown);
    setNotice(QStringLiteral("Wesk n’est pas relié à Tessaret sur ce Mac : le rapport est copié, colle-le dans une note Tessaret."));
    return;
  }
  const auto name = WeskNotes::fileName(report.title(zone()), choice->folder);
  const auto path = name ? WeeklyFiles::inside(choice->folder, *name) : std::nullopt;
  if (!path) {
    setNotice(QStringLiteral("Pas pu créer la note : ce nom sort du dossier de Wesk. Réessaie."));
    return;
  }
  if (const auto error = writeText(*path, markdown.toUtf8())) {
    setNotice(QStringLiteral("Pas pu créer la note : ") + *error + QStringLiteral(" Réessaie."));
    return;
  }
  // Opened only after the write succeeded, so the link points to a note that exists.
  services_.open(WeskNotes::link(choice->vault, *path));
  setNotice(QStringLiteral("Note créée dans Wesk (") + QDir(choice->folder).dirName() +
            QStringLiteral(") : elle part dans Tessaret à la prochaine synchro."));
}

}  // namespace veldin
