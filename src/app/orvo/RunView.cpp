/*
 * Shows one run of an Orvo task in a dialog, keeps it up to date until the run ends, and offers to
 * start the task again. follow() fetches summary and log in passes, stores them in state_ and
 * calls render(), which updates the widgets in place or builds them anew, depending on whether
 * RunSheet::shape() changed. A relaunch swaps the run ID and follows the new run in the same
 * dialog. generation_ guards all this: closing the dialog or following anew raises it, and an
 * older pass then leaves before it writes to the state.
 */
#include "app/orvo/RunView.h"

#include "app/widgets/Layouts.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Label.h"
#include "core/base/Async.h"
#include "core/base/Backoff.h"
#include "core/base/Fr.h"
#include "core/hub/Docs.h"
#include "core/orvo/PeskEndpoints.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimeZone>
#include <QVBoxLayout>

#include <cmath>

namespace veldin {

namespace RunSheet {

QString header(const QString& runID) { return QStringLiteral("Run ") + runID.left(8); }

// A missing or empty origin gives nothing, and so no row. What follows "supervisor:" is not shown,
// and an origin not listed here appears as it came.
std::optional<QString> trigger(const std::optional<QString>& triggeredBy) {
  if (!triggeredBy || triggeredBy->isEmpty()) return std::nullopt;
  if (*triggeredBy == QLatin1String("cron")) return QStringLiteral("Planification");
  if (*triggeredBy == QLatin1String("api")) return QString::fromUtf8("À la main");
  if (triggeredBy->startsWith(QLatin1String("supervisor:"))) return QStringLiteral("Relecture automatique");
  return *triggeredBy;
}

// Two decimals would turn a small cost into zero: 0.0042 would read 0,00. Below one cent two
// significant digits are kept instead, with a no-break space before the currency.
QString cost(double usd) {
  if (usd < 0.01) {
    const QString digits = Fr::significant(usd, 2);
    return digits + QChar(0x00A0) + QStringLiteral("$US");
  }
  return Fr::dollars(usd, 2);
}

QString tokens(qint64 count) { return Fr::compact(count); }

// A status not listed here, even one new to this code, counts as done and is shown in green.
Tone tone(const QString& status) {
  if (status == QLatin1String("failure") || status == QLatin1String("timeout")) return Tone::failure;
  if (status == QLatin1String("pending") || status == QLatin1String("running")) return Tone::going;
  return Tone::done;
}

Tint::Pick colour(Tone tone) {
  switch (tone) {
    case Tone::failure: return Tint::red;
    case Tone::going: return Tint::orange;
    case Tone::done: return Tint::green;
    case Tone::plain: break;
  }
  return Tint::primary;
}

// Order and labels matter beyond display: updateContent() matches values to rows by position, and
// shape() uses the labels to notice a row that came or went. A duration of 0 ms, a cost of 0 or an
// exit code while the run is in progress adds no row.
QList<Row> rows(const RunSummary& summary, const QTimeZone& zone) {
  const Run& run = summary.run;
  QList<Row> out;
  out.append({QString::fromUtf8("État"), statusLabel(run.status), tone(run.status)});
  out.append({QString::fromUtf8("Tâche"), run.taskID});
  if (const auto by = trigger(run.triggeredBy)) out.append({QString::fromUtf8("Lancé par"), *by});
  out.append({QString::fromUtf8("Début"),
              Fr::locale().toString(run.startedAt.toTimeZone(zone), QStringLiteral("d MMM HH:mm:ss"))});
  if (run.durationMs && *run.durationMs >= 1)
    out.append({QString::fromUtf8("Durée"), durationLabel(*run.durationMs)});
  if (!run.inProgress() && run.exitCode)
    out.append({QStringLiteral("Code de sortie"), QString::number(*run.exitCode)});
  if (summary.usage && summary.usage->costUSD && *summary.usage->costUSD > 0)
    out.append({QString::fromUtf8("Coût"), cost(*summary.usage->costUSD)});
  if (summary.usage && summary.usage->totalTokens && *summary.usage->totalTokens >= 1)
    out.append({QStringLiteral("Jetons"), tokens(*summary.usage->totalTokens)});
  return out;
}

// The stated reason comes first; the run's own error is used when that is missing or empty.
std::optional<QString> failure(const RunSummary& summary) {
  if (summary.failureReason && !summary.failureReason->isEmpty()) return *summary.failureReason;
  if (!summary.run.error.isEmpty()) return summary.run.error;
  return std::nullopt;
}

QString logTitle(qsizetype lines) {
  if (lines == 0) return QStringLiteral("Journal");
  return QStringLiteral("Journal (") + QString::number(lines) + QString::fromUtf8(" dernières lignes)");
}

// Error lines are marked with "! ", as the log is plain text. updateContent() also compares this
// result with what the log widget holds.
QString logText(const QList<LogPage::Line>& lines) {
  QStringList out;
  out.reserve(lines.size());
  for (const auto& line : lines)
    out.append(line.level == QLatin1String("error") ? QStringLiteral("! ") + line.message : line.message);
  return out.join(QLatin1Char('\n'));
}

bool offersClaude(const RunSummary& summary) {
  return summary.provider && *summary.provider == QLatin1String("opencode");
}

// A key for the layout: two passes with the same key can share their widgets. It holds what
// updateContent() does not change in place, such as row labels, files and checks, but not values
// like the duration, whose change would otherwise rebuild the sheet. Failure and agent text count
// only as present or absent.
QString shape(const RunSummary& summary, const QList<LogPage::Line>& logs, const QTimeZone& zone) {
  QStringList parts{summary.run.runID};
  for (const Row& row : rows(summary, zone)) parts << row.label;
  // An empty part holds the place when there is no failure. The separators keep neighbouring texts
  // apart: the files "ab", "c" and "a", "bc" give different keys.
  parts << (failure(summary) ? QStringLiteral("failure") : QString());
  parts << (summary.assistantSummary && !summary.assistantSummary->isEmpty() ? QStringLiteral("agent") : QString());
  if (summary.changedFiles) parts << summary.changedFiles->join(QChar(0x1e));
  if (summary.checks)
    for (const auto& check : *summary.checks)
      parts << check.command + QChar(0x1e) + check.status + QChar(0x1e) + check.summary.value_or(QString());
  parts << (logs.isEmpty() ? QStringLiteral("nolog") : QStringLiteral("log"));
  return parts.join(QChar(0x1f));
}

// Replaces the whole document. Spans go in as plain text with a format, so HTML in the agent's
// words is shown and not interpreted. Each span starts from a fresh format, so bold or a link does
// not run on into the next.
void fillAgentText(QTextDocument* document, const QString& markdown, const QFont& base, const QColor& link) {
  document->clear();
  document->setDefaultFont(base);
  QTextCursor cursor(document);
  for (const DocSpan& span : DocMarkdown::spans(markdown)) {
    QTextCharFormat format;
    if (span.strong) format.setFontWeight(QFont::Bold);
    if (span.emphasis) format.setFontItalic(true);
    if (span.strikethrough) format.setFontStrikeOut(true);
    if (span.code) format.setFontFixedPitch(true), format.setFontFamilies({QStringLiteral("monospace")});
    if (span.link) {
      format.setAnchor(true);
      format.setAnchorHref(span.link->toString(QUrl::FullyEncoded));
      format.setFontUnderline(true);
      format.setForeground(link);
    }
    cursor.insertText(span.text, format);
  }
}

}  // namespace RunSheet

namespace {

// The log as high as its lines, between 120 and 260.
void fitLog(QPlainTextEdit* log, qsizetype lines) {
  // With a line spacing of 14, 5 lines give 86 and are raised to 120, 10 give 156, and 20 give 296
  // and are cut to 260, where the log scrolls.
  log->setFixedHeight(std::clamp(int(lines) * log->fontMetrics().lineSpacing() + 16, 120, 260));
}

bool isHttp(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

}  // namespace

// Builds the frame and lets render() fill it with the busy page, as there is no summary yet. The
// first request waits for showEvent().
RunView::RunView(QString runID, OrvoServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
  state_.runID = std::move(runID);
  setObjectName(QStringLiteral("run"));
  setWindowTitle(RunSheet::header(state_.runID));
  setWindowModality(Qt::WindowModal);
  setFixedSize(620, 640);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  form_ = new QScrollArea(this);
  form_->setObjectName(QStringLiteral("run.form"));
  form_->setWidgetResizable(true);
  form_->setFrameShape(QFrame::NoFrame);
  // The form only scrolls: Tab goes to the texts inside it.
  form_->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(form_, 1);

  auto* bar = Layouts::bar({12, 12, 12, 12});
  barError_ = Label::make(
      {}, this, {.text = TextStyle::callout, .tint = Tint::red, .name = QStringLiteral("run.barError"), .wrap = true});
  barError_->setMaximumHeight(barError_->fontMetrics().lineSpacing() * 2 + 2);
  barError_->hide();
  bar->addWidget(barError_, 1);
  bar->addStretch(0);
  auto button = [this, bar](const QString& title, const QString& name) {
    auto* b = new QPushButton(title, this);
    b->setObjectName(name);
    b->setAccessibleName(title);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then start
    // a new run from elsewhere in the dialog.
    b->setAutoDefault(false);
    bar->addWidget(b);
    return b;
  };
  close_ = button(QStringLiteral("Fermer"), QStringLiteral("run.close"));
  claude_ = button(QStringLiteral("Relancer avec Claude"), QStringLiteral("run.relaunchClaude"));
  claude_->setToolTip(QString::fromUtf8(
      "Même tâche, mêmes consignes, faite par Claude Code. La tâche reste ensuite sur Claude."));
  again_ = button(QStringLiteral("Relancer"), QStringLiteral("run.relaunch"));
  QFont strong = again_->font();
  strong.setBold(true);
  again_->setFont(strong);
  layout->addLayout(bar);

  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  connect(claude_, &QPushButton::clicked, this, [this] {
    if (state_.summary) relaunch(state_.summary->run.taskID, true);
  });
  connect(again_, &QPushButton::clicked, this, [this] {
    if (state_.summary) relaunch(state_.summary->run.taskID, false);
  });
  render();
}

RunView::~RunView() { stopFollowing(); }

void RunView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show starts following: follow() empties the sheet, so running it at a later
  // show event would throw away what is displayed.
  if (!started_) {
    started_ = true;
    startFollowing();
  }
}

// Fermer, Escape and the window's close button come here through reject(), so this one place ends
// the polling when the dialog closes.
void RunView::done(int result) {
  stopFollowing();
  QDialog::done(result);
}

void RunView::startFollowing() { follow(); }

// Outdates the running follow(), then cancels its requests. The number goes up first, so the loop
// finds itself outdated whenever it resumes, also from a sleep, which is not given the scope.
void RunView::stopFollowing() {
  ++generation_;
  if (scope_) scope_->cancel();
  scope_.reset();
}

// Stops any earlier loop, clears the data of the last run and polls until the run has ended, a
// request fails or the dialog moves on. Between an await and the next use of a member, current()
// must be asked, as the dialog may be deleted or following another run by then.
QCoro::Task<void> RunView::follow() {
  QPointer<RunView> self(this);
  stopFollowing();
  const int generation = generation_;
  auto scope = CancelScope::make();
  scope_ = scope;
  // Tests the pointer before it reads generation_, so it can be called after the dialog is gone.
  auto current = [self, generation] { return self && self->generation_ == generation; };

  state_.summary.reset();
  state_.logs.clear();
  state_.error.reset();
  render();

  std::exception_ptr failure;
  std::optional<PeskClient> client;
  try {
    client = services_.client().within(scope);
  } catch (...) {
    failure = std::current_exception();
  }

  Backoff backoff(2, 20);
  bool changed = true;
  // Copied into the coroutine, as services_ goes away with the dialog while a sleep may still be
  // waiting.
  const auto sleep = services_.sleep;
  while (!failure) {
    // The first pass has no summary yet and runs at once. Later ones wait for the seconds given by
    // the backoff, which is told whether the last pass changed anything: 2.5 becomes 2500 ms.
    if (state_.summary) {
      const double wait = backoff.next(changed);
      co_await sleep(std::chrono::milliseconds(qint64(wait * 1000)));
      if (!current()) co_return;
    }
    const QString id = state_.runID;
    std::optional<RunSummary> summary;
    std::optional<QList<LogPage::Line>> lines;
    {
      // Both requests start before either is awaited, so they overlap instead of adding up. The
      // summary is required and its failure ends the loop; the log is not.
      Async::Group group(scope);
      const PeskClient c = client->within(group.scope());
      auto summaryChild = group.start(Pesk::runSummary(c, id));
      auto logChild = group.start(Async::orNothing(Pesk::runLogs(c, id, 500)));
      try {
        summary = co_await group.required(std::move(summaryChild));
      } catch (...) {
        failure = std::current_exception();
      }
      if (!failure) {
        // A failing log only means that this pass brings no lines.
        lines = co_await group.optional(std::move(logChild), std::optional<QList<LogPage::Line>>());
      }
    }
    if (!current()) co_return;
    if (failure) break;
    // Without lines this pass keeps those already held.
    QList<LogPage::Line> kept = lines.value_or(state_.logs);
    // Worked out before the moves below, which replace the values it compares. It only steers the
    // next wait; render() runs in either case.
    changed = !state_.summary || *state_.summary != *summary || kept.size() != state_.logs.size();
    state_.summary = std::move(summary);
    state_.logs = std::move(kept);
    state_.error.reset();
    render();
    if (!state_.summary->run.inProgress()) co_return;
  }
  // A summary from an earlier pass stays after a failure, and render() puts the sentence in the
  // bar; when the first pass failed, the sentence fills the form. Polling ends here.
  if (!current()) co_return;
  if (isHttpStatus(failure, 404)) state_.error = QString::fromUtf8("Orvo ne connaît pas ce run (peut-être effacé).");
  else if (const auto sentence = PeskError::unreachable(failure)) state_.error = sentence;
  render();
}

// taskID is taken by value because the summary it was read from can be cleared during the await.
// The request has no cancel scope, so closing the dialog does not call it off. When it fails, the
// old run stays on the sheet with the error in the bar.
QCoro::Task<void> RunView::relaunch(QString taskID, bool withClaude) {
  QPointer<RunView> self(this);
  state_.relaunching = true;
  render();
  std::optional<QString> newRun;
  std::optional<QString> sentence;
  try {
    const PeskClient client = services_.client();
    newRun = co_await Pesk::runTask(client, taskID, withClaude);
  } catch (...) {
    const auto error = std::current_exception();
    sentence = isHttpStatus(error, 404)
                   ? QString::fromUtf8("Cette tâche n’existe plus dans Orvo : on ne peut pas la relancer.")
                   : QStringLiteral("Relance impossible : ") + PeskError::description(error);
  }
  // The new run is started even when the sheet has closed meanwhile; only a live sheet shows it.
  if (!self) co_return;
  state_.relaunching = false;
  if (newRun) {
    state_.runID = *newRun;
    setWindowTitle(RunSheet::header(state_.runID));
    if (isVisible()) follow();
    else render();
  } else {
    state_.error = sentence;
    render();
  }
}

// Derives the whole sheet from state_, so it can follow any change to it: first the buttons, then
// the error line, then the form.
void RunView::render() {
  const bool going = state_.summary && state_.summary->run.inProgress();
  claude_->setVisible(state_.summary && RunSheet::offersClaude(*state_.summary));
  again_->setVisible(state_.summary.has_value());
  // Pressed from the keyboard, they keep the focus while the new run starts; still disabled while
  // they are hidden for its first load, so that they take the focus back once shown.
  const bool can = state_.summary && !state_.relaunching && !going;
  Focus::setEnabledInPlace(claude_, can);
  Focus::setEnabledInPlace(again_, can);
  if (state_.summary)
    again_->setToolTip(plainTip(QString::fromUtf8("Lance la tâche « ") + state_.summary->run.taskID +
                                           QString::fromUtf8(" » encore une fois.")));
  // The bar carries an error only beside a summary; without one the form shows it, so it does not
  // appear twice.
  const bool barShows = state_.error && state_.summary;
  barError_->setText(barShows ? *state_.error : QString());
  barError_->setVisible(barShows);

  // With the same shape and the same widgets still in the form, values change in place, which
  // keeps scroll position, selection and focus. Otherwise the content is built anew.
  if (state_.summary && parts_.content && form_->widget() == parts_.content &&
      parts_.shape == RunSheet::shape(*state_.summary, state_.logs, QTimeZone::systemTimeZone())) {
    updateContent(*state_.summary);
    return;
  }
  // Cleared before the rebuild, because these pointers refer to the old content, which setWidget()
  // deletes at the end.
  parts_ = {};
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("run.content"));
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(16, 16, 16, 16);
  if (state_.summary) {
    buildContent(layout, *state_.summary);
    parts_.shape = RunSheet::shape(*state_.summary, state_.logs, QTimeZone::systemTimeZone());
    parts_.content = content;
  } else if (state_.error) {
    layout->addWidget(
        Label::make(*state_.error, content, {.tint = Tint::red, .name = QStringLiteral("run.error"), .wrap = true}));
    layout->addStretch(1);
  } else {
    layout->addWidget(busyPage(content, QStringLiteral("run.busy")), 1);
  }
  form_->setWidget(content);  // the previous content goes
}

// Builds the sections the summary calls for and notes in parts_ the widgets that updateContent()
// changes later. Whatever has no entry there, such as files and checks, must be part of shape(),
// or a change to it would not show.
void RunView::buildContent(QVBoxLayout* layout, const RunSummary& summary) {
  QWidget* content = layout->parentWidget();
  const Run& run = summary.run;

  auto* runBox = sectionBox(RunSheet::header(run.runID), content, QStringLiteral("run.section.run"));
  runBox->setTitle(QString());
  auto* runLayout = new QVBoxLayout(runBox);
  auto* head =
      Label::make(RunSheet::header(run.runID), runBox, {.weight = QFont::Bold, .name = QStringLiteral("run.header")});
  Focus::textStop(head);
  runLayout->addWidget(head);
  auto* form = new QFormLayout;
  form->setLabelAlignment(Qt::AlignLeft);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  for (const RunSheet::Row& row : RunSheet::rows(summary, QTimeZone::systemTimeZone())) {
    const bool toned = row.tone != RunSheet::Tone::plain;
    auto* value = Label::make(row.value, runBox,
                              {.weight = toned ? QFont::Bold : QFont::Normal,
                               .tint = toned ? RunSheet::colour(row.tone) : Tint::Pick(),
                               .name = row.label});
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A value is read with the name of its row ("État", "Durée").
    value->setAccessibleName(row.label);
    form->addRow(new Label(row.label, runBox), value);
    parts_.values << value;
  }
  runLayout->addLayout(form);
  layout->addWidget(runBox);

  if (const auto text = RunSheet::failure(summary)) {
    auto* box = sectionBox(QStringLiteral("Erreur"), content, QStringLiteral("run.section.error"));
    auto* l = new QVBoxLayout(box);
    auto* error = Label::make(*text, box, {.tint = Tint::red, .name = QStringLiteral("run.failure"), .wrap = true});
    Focus::textStop(error);
    l->addWidget(error);
    layout->addWidget(box);
    parts_.failure = error;
  }

  if (summary.assistantSummary && !summary.assistantSummary->isEmpty()) {
    auto* box = sectionBox(QString::fromUtf8("Ce que l’agent a dit"), content, QStringLiteral("run.section.agent"));
    auto* l = new QVBoxLayout(box);
    auto* text = new QTextBrowser(box);
    text->setObjectName(QStringLiteral("run.agent"));
    text->setAccessibleName(QString::fromUtf8("Ce que l’agent a dit"));
    // The browser must not load a clicked link itself; with both off it only emits anchorClicked,
    // handled below.
    text->setOpenLinks(false);
    text->setOpenExternalLinks(false);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                  Qt::LinksAccessibleByMouse);
    text->setFrameShape(QFrame::NoFrame);
    text->viewport()->setAutoFillBackground(false);
    Focus::frame(text);
    parts_.agent = text;
    // Stored before the fill: the handler reads parts_.agentText and not a copy, so a later change
    // of look uses the text that updateContent() last set.
    parts_.agentText = *summary.assistantSummary;
    // Its links in the link colour of the look, again when the look changes.
    Tint::follow(text, [this, text](const Look& look) {
      RunSheet::fillAgentText(text->document(), parts_.agentText, text->font(), look.link);
    });
    // As tall as the text, up to 260 points; it follows the layout of the document.
    auto fit = [text](const QSizeF& size) { text->setFixedHeight(std::min(260, int(std::ceil(size.height())) + 4)); };
    connect(text->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, text, fit);
    // The signal reports only later changes, so the first height is set by hand: 100.2 rounds up
    // to 101 and gives 105, while 300 gives 260.
    fit(text->document()->size());
    // Copied, so that the click handler does not need the dialog. A link with a scheme other than
    // http or https, or an empty openLink, does nothing.
    auto open = services_.openLink;
    connect(text, &QTextBrowser::anchorClicked, text, [open](const QUrl& url) {
      if (isHttp(url) && open) open(url);
    });
    l->addWidget(text);
    layout->addWidget(box);
  }

  if (summary.changedFiles && !summary.changedFiles->isEmpty()) {
    const QString title = QString::fromUtf8("Fichiers modifiés (") +
                          QString::number(summary.changedFiles->size()) + QLatin1Char(')');
    auto* box = sectionBox(title, content, QStringLiteral("run.section.files"));
    auto* l = new QVBoxLayout(box);
    for (const QString& path : *summary.changedFiles) {
      l->addWidget(Label::make(path, box, {.text = TextStyle::caption, .mono = true}));
    }
    layout->addWidget(box);
  }

  if (summary.checks && !summary.checks->isEmpty()) {
    auto* box = sectionBox(QString::fromUtf8("Vérifications"), content, QStringLiteral("run.section.checks"));
    auto* l = new QVBoxLayout(box);
    for (const auto& check : *summary.checks) {
      // Any status but "completed" gets the red cross.
      const bool passed = check.status == QLatin1String("completed");
      auto* row = new QWidget(box);
      auto* h = new QHBoxLayout(row);
      h->setContentsMargins(0, 0, 0, 0);
      auto* icon = new QLabel(row);
      icon->setPixmap(Icons::icon(passed ? QStringLiteral("checkmark.circle.fill")
                                         : QStringLiteral("xmark.circle.fill"))
                          .pixmap(14, 14));
      auto* text = Label::make(
          check.command, row,
          {.text = TextStyle::callout, .mono = true, .tint = passed ? Tint::Pick(Tint::green) : Tint::Pick(Tint::red)});
      row->setToolTip(plainTip(check.summary.value_or(QString())));
      h->addWidget(icon);
      h->addWidget(text, 1);
      l->addWidget(row);
    }
    layout->addWidget(box);
  }

  auto* logBox = sectionBox(RunSheet::logTitle(state_.logs.size()), content, QStringLiteral("run.section.log"));
  auto* logLayout = new QVBoxLayout(logBox);
  if (state_.logs.isEmpty()) {
    logLayout->addWidget(Label::make(QString::fromUtf8("Orvo n’a rien gardé pour ce run."), logBox,
                                     {.tint = Tint::secondary, .name = QStringLiteral("run.log.none")}));
  } else {
    auto* log = new QPlainTextEdit(logBox);
    log->setObjectName(QStringLiteral("run.log"));
    log->setAccessibleName(RunSheet::logTitle(state_.logs.size()));
    log->setReadOnly(true);
    log->setLineWrapMode(QPlainTextEdit::NoWrap);
    log->setFont(monoFont(TextStyle::caption));
    Focus::frame(log);
    log->setPlainText(RunSheet::logText(state_.logs));
    // The height is set before the scrolling, as it decides how far the bar can go. The log opens
    // at its newest lines.
    fitLog(log, state_.logs.size());
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
    log->moveCursor(QTextCursor::End);
    logLayout->addWidget(log);
    parts_.log = log;
  }
  layout->addWidget(logBox);
  layout->addStretch(1);
  parts_.logBox = logBox;
}

// Relies on an equal shape: rows have the same labels in the same order, so values are matched by
// position, and a section present now already has its widget.
void RunView::updateContent(const RunSummary& summary) {
  // A label's text is set only when it changed: setting it drops what the user selected in it.
  auto set = [](QLabel* label, const QString& text) {
    if (label && label->text() != text) label->setText(text);
  };
  const QList<RunSheet::Row> rows = RunSheet::rows(summary, QTimeZone::systemTimeZone());
  for (qsizetype i = 0; i < rows.size() && i < parts_.values.size(); ++i) {
    set(parts_.values[i], rows[i].value);
    if (rows[i].tone != RunSheet::Tone::plain) Tint::set(parts_.values[i], RunSheet::colour(rows[i].tone));
  }
  if (const auto text = RunSheet::failure(summary)) set(parts_.failure, *text);
  // Refilled only when the text differs, as filling clears the document and the selection in it.
  if (parts_.agent && summary.assistantSummary && *summary.assistantSummary != parts_.agentText) {
    parts_.agentText = *summary.assistantSummary;
    RunSheet::fillAgentText(parts_.agent->document(), parts_.agentText, parts_.agent->font(),
                            Tint::lookOf(parts_.agent).link);
  }
  if (parts_.logBox) {
    const QString title = RunSheet::logTitle(state_.logs.size());
    parts_.logBox->setTitle(title);
    parts_.logBox->setAccessibleName(title);
  }
  if (QPlainTextEdit* log = parts_.log) {
    const QString before = log->toPlainText();
    const QString now = RunSheet::logText(state_.logs);
    if (now != before) {
      log->setAccessibleName(RunSheet::logTitle(state_.logs.size()));
      QScrollBar* v = log->verticalScrollBar();
      // Read before text and height change, since both move the maximum. At the end the view
      // follows new lines; elsewhere it stays where the user left it.
      const bool atEnd = v->value() >= v->maximum();
      // With "a\nb" held and "a\nb\nc" new, only "\nc" is added. The line break in the test
      // matters: when the last line grows from "b" to "bc", the new text also starts with the old,
      // but no line was added, and the other branch replaces it all.
      if (now.startsWith(before + QLatin1Char('\n'))) {
        // New lines at the end: added below, the selection untouched.
        QTextCursor end(log->document());
        end.movePosition(QTextCursor::End);
        end.insertText(now.mid(before.size()));
      } else {
        // The tail moved on: the same places, as far as the new text reaches.
        const QTextCursor old = log->textCursor();
        const int top = v->value();
        const int left = log->horizontalScrollBar()->value();
        log->setPlainText(now);
        QTextCursor c(log->document());
        const int last = int(now.size());
        // Anchor first, then position with KeepAnchor, which restores the selection in its
        // direction. If only 50 characters are left, a selection from 40 to 60 becomes 40 to 50.
        c.setPosition(std::min(old.anchor(), last));
        c.setPosition(std::min(old.position(), last), QTextCursor::KeepAnchor);
        log->setTextCursor(c);
        // Restored after the text and the cursor are set, as both can scroll the view.
        v->setValue(top);
        log->horizontalScrollBar()->setValue(left);
      }
      fitLog(log, state_.logs.size());
      // Comes after fitLog(), since a new height changes the maximum, and overrides the place
      // restored above.
      if (atEnd) v->setValue(v->maximum());
    }
  }
}

}  // namespace veldin
