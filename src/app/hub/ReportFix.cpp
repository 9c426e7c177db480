// The fix run of a report: finding the last Orvo run for it, following it while it works, the
// version it is fixed in, and the "Correction" block that shows it.
#include "app/hub/ReportFix.h"

#include "app/hub/ReportParts.h"
#include "app/hub/ReportView.h"
#include "app/orvo/RunView.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Label.h"
#include "app/widgets/Tint.h"
#include "core/base/Backoff.h"
#include "core/base/Text.h"
#include "core/orvo/PeskEndpoints.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace veldin {

using namespace ReportParts;

namespace ReportScreen {

// A plain tone shares the success text with `done`. offersResolve() is stricter and asks for
// `done` itself, so a plain run reads as successful but has no resolve row.
QString fixLabel(const QString& status) {
  switch (RunSheet::tone(status)) {
    case RunSheet::Tone::going: return QStringLiteral("Orvo y travaille");
    case RunSheet::Tone::failure: return QStringLiteral("Le run a échoué");
    case RunSheet::Tone::done:
    case RunSheet::Tone::plain: break;
  }
  return QStringLiteral("Le run a réussi");
}

// Either part may be missing. Branch "fix/a" with commit "0123456789abcdef" gives "Branche fix/a ·
// commit 0123456789"; with neither, the empty result tells setRun() to hide the line.
std::optional<QString> fixRefs(const RunSummary& summary) {
  QStringList parts;
  if (const auto branch = summary.workBranch()) parts << QStringLiteral("Branche ") + *branch;
  if (const auto commit = summary.workCommit()) parts << QStringLiteral("commit ") + commit->left(10);
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(QStringLiteral(" · "));
}

// Spells out the effect of the button before it is pressed, with "<version>" holding the place
// while the field is blank. The note and the status label come from the report.
QString resolveCaption(const Report& report, const QString& version) {
  const QString v = Text::trimHorizontal(version).isEmpty() ? QStringLiteral("<version>") : version;
  return QStringLiteral("Ajoute le commentaire « ") + Report::fixedNote(v) +
         QStringLiteral(" » et passe le ") + noun(report) + QStringLiteral(" à « ") +
         Report::statusLabel(report.resolvedStatus()) + QStringLiteral(" »") +
         (isTracker(report) ? QStringLiteral(" : la personne est prévenue.") : QStringLiteral("."));
}

// Suggests the version to write in the field. With version "1.4", a non-empty `released`, next
// "1.5" and `bumped` false it gives "1.5"; when `bumped` is true or `released` is empty it gives
// "1.4".
QString prefill(const ReleaseInfo& release) {
  if (!release.bumped && !release.released.isEmpty()) return release.next;
  return release.version;
}

// Both conditions matter: a run that is still going or has failed offers nothing, and neither does
// a good run on a report that is no longer open.
bool offersResolve(const Report& report, const RunSummary& summary) {
  return RunSheet::tone(summary.run.status) == RunSheet::Tone::done && report.isOpen();
}

}  // namespace ReportScreen

using namespace ReportScreen;

namespace {

// The symbol beside the fix's state, drawn in the state's colour.
QString toneSymbol(RunSheet::Tone tone) {
  // Groups the tones as fixLabel() does, so that the symbol and the text agree; a new tone needs a
  // case in both.
  switch (tone) {
    case RunSheet::Tone::going: return QStringLiteral("hourglass");
    case RunSheet::Tone::failure: return QStringLiteral("xmark.circle.fill");
    case RunSheet::Tone::done:
    case RunSheet::Tone::plain: break;
  }
  return QStringLiteral("checkmark.circle.fill");
}

}  // namespace

// --- The block -------------------------------------------------------------------------------

FixSection::FixSection(QWidget* parent) : QWidget(parent) {
  // Only the fixed parts are laid out here; setRun() fills in the rest. The section keeps no copy
  // of the run: clicks and edits leave as signals, and the owner answers by calling setRun()
  // again.
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(6);
  box->addWidget(Label::make(QStringLiteral("Correction"), nullptr, {.text = TextStyle::headline}));
  auto* stateRow = new QHBoxLayout;
  icon_ = new QLabel;
  icon_->setObjectName(QStringLiteral("fixIcon"));
  stateRow->addWidget(icon_);
  state_ = new Label;
  state_->setObjectName(QStringLiteral("fixState"));
  stateRow->addWidget(state_);
  stateRow->addStretch();
  auto* see = new QPushButton(QStringLiteral("Voir le run"));
  see->setObjectName(QStringLiteral("seeRun"));
  see->setAccessibleName(see->text());
  connect(see, &QPushButton::clicked, this, &FixSection::seeRun);
  stateRow->addWidget(see);
  box->addLayout(stateRow);
  refs_ = Label::make(QString(), nullptr, {.text = TextStyle::callout, .mono = true, .wrap = true, .selectable = true});
  box->addWidget(refs_);
  summary_ = Label::make(QString(), nullptr,
                         {.text = TextStyle::callout, .tint = Tint::secondary, .wrap = true, .selectable = true});
  box->addWidget(summary_);
  box->addWidget(resolveRow());
}

// The version field, "Marquer résolu" and the line that says what it will do.
QWidget* FixSection::resolveRow() {
  // The field, button and caption share one parent widget so that setRun() can show or hide them
  // together.
  resolveRow_ = new QWidget;
  auto* resolveBox = new QVBoxLayout(resolveRow_);
  resolveBox->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout;
  row->addWidget(new Label(QStringLiteral("Version")));
  version_ = versionField(QStringLiteral("fixVersion"));
  connect(version_, &QLineEdit::textEdited, this, &FixSection::versionEdited);
  row->addWidget(version_);
  resolve_ = new QPushButton(QStringLiteral("Marquer résolu"));
  resolve_->setObjectName(QStringLiteral("markResolved"));
  resolve_->setAccessibleName(resolve_->text());
  connect(resolve_, &QPushButton::clicked, this, &FixSection::resolve);
  row->addWidget(resolve_);
  row->addStretch();
  resolveBox->addLayout(row);
  caption_ = Label::make(QString(), nullptr,
                         {.text = TextStyle::caption, .tint = Tint::secondary, .wrap = true, .selectable = true});
  resolveBox->addWidget(caption_);
  return resolveRow_;
}

// Every variable part is written again on each call, so nothing remains from the previous run when
// another one is passed.
void FixSection::setRun(const Report& report, const RunSummary& summary, const QString& version, bool canResolve) {
  state_->setText(fixLabel(summary.run.status));
  const RunSheet::Tone tone = RunSheet::tone(summary.run.status);
  Tint::set(state_, RunSheet::colour(tone));
  Icons::set(icon_, toneSymbol(tone), 14, RunSheet::colour(tone));
  const auto refs = fixRefs(summary);
  refs_->setVisible(bool(refs));
  refs_->setText(refs.value_or(QString()));
  const QString text = summary.assistantSummary.value_or(QString());
  summary_->setVisible(!text.isEmpty());
  // Fields 0 to 5 between line breaks, which is the first six lines: a summary of eight lines
  // loses its last two, and a shorter one is shown whole.
  summary_->setText(text.section(u'\n', 0, 5));
  resolveRow_->setVisible(offersResolve(report, summary));
  if (version_->text() != version) version_->setText(version);
  // Pressed from the keyboard, it keeps the focus while the hub answers.
  Focus::setEnabledInPlace(resolve_, canResolve);
  caption_->setText(resolveCaption(report, version));
}

// --- Finding and following the run -----------------------------------------------------------

void ReportView::setFix(std::optional<RunSummary> fix) {
  // Stores the run, redraws, then decides whether to follow it. The state comes first because
  // followFix() takes its starting point from state_.fix.
  state_.fix = std::move(fix);
  renderActions();
  // The follow loop is keyed by the run: another run restarts it, the same run keeps it.
  const QString id = state_.fix ? state_.fix->run.runID : QString();
  if (id != following_) {
    following_ = id;
    // Raising the number ends the loop of the previous run at its next check. It has to happen
    // before followFix() reads it, and it also applies when there is no run left to follow.
    ++followGen_;
    if (!id.isEmpty()) followFix();
  }
}

// Works in two steps: the last run is shown as soon as it is known, then a version is suggested
// for it. A later call raises fixGen_, and an earlier one still waiting then drops what it
// receives.
QCoro::Task<void> ReportView::loadFix() {
  QPointer<ReportView> self(this);
  const quint64 gen = ++fixGen_;
  // Without Orvo the screen shows no fix block and says nothing.
  std::optional<PeskClient> client = services_.orvo.makeClient([](std::optional<QString>) {});
  if (!client) co_return;
  std::optional<RunSummary> fix;
  try {
    fix = co_await Pesk::lastRun(*client, state_.report.ref);
  } catch (...) {
    // A failed request counts as no run, so the block is hidden and no error is shown.
    fix.reset();
  }
  if (!self || gen != fixGen_) co_return;
  setFix(fix);
  // The release is only looked up when there is a run to show and the version is still empty.
  if (!state_.fix || !state_.version.isEmpty()) co_return;
  std::optional<ReleaseInfo> release;
  try {
    const QList<Project> projects = co_await Pesk::projects(*client);
    if (!self || gen != fixGen_) co_return;
    const auto project = state_.report.projectIn(projects);
    if (!project) co_return;
    release = co_await Pesk::release(*client, project->id);
  } catch (...) {
    co_return;
  }
  // The version is tested a second time because the user may have typed one during the requests;
  // typed text wins over the suggestion.
  if (!self || gen != fixGen_ || !release || !state_.version.isEmpty()) co_return;
  state_.version = prefill(*release);
  renderActions();
}

// Asks for the run again and again until its tone is no longer `going`. A run that is already over
// ends the method without a request.
QCoro::Task<void> ReportView::followFix() {
  QPointer<ReportView> self(this);
  const quint64 gen = followGen_;
  std::optional<PeskClient> client = services_.orvo.makeClient([](std::optional<QString>) {});
  if (!client || !state_.fix) co_return;
  RunSummary current = *state_.fix;
  const auto sleep = services_.orvo.sleep;
  // The wait is in seconds and turned into milliseconds below, so 7.5 becomes 7500. The backoff is
  // told whether the last answer brought something new, and the first turn counts as new.
  Backoff backoff(5, 30);
  bool changed = true;
  while (RunSheet::tone(current.run.status) == RunSheet::Tone::going) {
    const double wait = backoff.next(changed);
    co_await sleep(std::chrono::milliseconds(qint64(wait * 1000)));
    if (!self || gen != followGen_) co_return;
    std::optional<RunSummary> latest;
    try {
      latest = co_await Pesk::runSummary(*client, current.run.runID);
    } catch (...) {
      latest.reset();
    }
    // An answer for a run the screen no longer follows is dropped.
    if (!self || gen != followGen_ || !state_.fix) co_return;
    // A failed request keeps the last known run, which counts as unchanged, so the loop goes on
    // instead of stopping at a passing error.
    if (!latest) latest = state_.fix;
    // Compared with the run on the screen rather than with `current`: setFix() may have stored
    // fresher data for the same run during the wait, and that keeps this loop alive.
    changed = *latest != *state_.fix;
    state_.fix = latest;
    if (changed) renderActions();
    current = *state_.fix;
  }
}

}  // namespace veldin
