/*
 * Draws the releases screen: a placeholder or a list of cards, with a foot line for the error or
 * the history note. Every model signal leads to sync, which keeps the cards by item id, puts them
 * in the list's order and has each one redisplay itself from its item and the model's jobs.
 * Actions go the other way: a card's check button calls the model's start directly, its publish
 * button goes through the dialog of askToPublish. Widgets hold no release state of their own
 * beyond a copy of the last item, so a redraw can happen at any signal.
 */
#include "app/products/ReleasesView.h"

#include "app/products/ReleaseFollowUp.h"
#include "app/products/ReleasesModel.h"
#include "app/widgets/Tint.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Label.h"
#include "app/widgets/Layouts.h"
#include "app/widgets/Look.h"
#include "app/widgets/Placeholder.h"
#include "core/base/Defaults.h"
#include "core/local/Shortcuts.h"
#include "core/orvo/Paths.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace veldin {

namespace ReleaseTexts {

QString versionLine(const ReleaseInfo& info) {
  if (info.error) return QStringLiteral("Version illisible : ") + *info.error;
  if (info.released.isEmpty()) return info.version + QStringLiteral(" sur main, première sortie");
  if (info.bumped) return QStringLiteral("publiée ") + info.released + QStringLiteral(" · sur main ") + info.version;
  return info.version + QStringLiteral(" déjà publiée, la suivante : ") + info.next;
}

QString stepLabel(const QString& step) {
  if (step == QLatin1String("queued")) return QStringLiteral("En attente…");
  if (step == QLatin1String("checking"))
    return QStringLiteral("Vérifications en cours (les tests peuvent prendre quelques minutes)…");
  // Any other step is shown under Orvo's own name for it: "build" gives "Lance build…".
  return QStringLiteral("Lance ") + step + QStringLiteral("…");
}

// Gives a line for a failed job and for a finished publication. A check that ended well gets none,
// because the gate rows already show its result, and a job still under way has the progress bar.
std::optional<StatusLine> statusLine(const ReleaseJob& job) {
  if (job.status == QLatin1String("failed")) {
    QString reason = job.error.value_or(QString());
    // Matched on the start of Orvo's English text, and the whole reason is replaced: "gate failed:
    // tests" on a publication reads "Sortie arrêtée : une vérification est rouge, rien n’est
    // parti." A reason that starts otherwise is shown as received.
    if (reason.startsWith(QLatin1String("gate failed")))
      reason = QStringLiteral("une vérification est rouge, rien n’est parti.");
    return StatusLine{(job.isPublish() ? QStringLiteral("Sortie arrêtée : ")
                                       : QStringLiteral("Vérification impossible : ")) + reason,
                      true};
  }
  if (job.status == QLatin1String("done") && job.isPublish())
    return StatusLine{QStringLiteral("Publiée : ") + job.version.value_or(QString()) +
                          QStringLiteral(" part chez tout le monde."),
                      false};
  return std::nullopt;
}

std::optional<QString> unreleased(const ReleaseInfo& info, const Defaults& defaults) {
  const std::optional<QString> changelog = Changelog::read(info.product, defaults);
  if (!changelog) return std::nullopt;
  const QString text = Changelog::unreleased(*changelog, info.released);
  // An empty text becomes nothing, so the caller has a single case in which to hide the notes.
  if (text.isEmpty()) return std::nullopt;
  return text;
}

// Meant for items without release info. The project comes before the recipe, so a product lacking
// both is reported as lacking its project.
QString missingTag(const ReleaseItem& item) {
  return item.hasProject() ? QStringLiteral("recette manquante") : QStringLiteral("projet Orvo manquant");
}

QString missingWarning(const ReleaseItem& item) {
  return item.hasProject()
             ? QStringLiteral("Pas encore de recette de sortie dans Orvo : ni vérification ni publication possibles.")
             : QStringLiteral("Pas encore de projet Orvo : ni vérification ni publication depuis Veldin.");
}

// The steps come in the order they must be done. A product without a project is told to create it
// and then to add the recipe; one with a project gets just the recipe sentence.
QString missingHelp(const ReleaseItem& item) {
  QString help;
  if (!item.hasProject())
    help = QStringLiteral("Crée son projet dans Orvo avec la clé produit « ") + item.product + QStringLiteral(" ». ");
  return help + QStringLiteral("Il faut ajouter « ") + item.product +
         QStringLiteral(" » au bloc `releases:` de la configuration d’Orvo (modèle : releases-recipes.yaml du "
                        "dossier commun), puis redémarrer Orvo.");
}

QString confirmTitle(const ReleaseInfo& info) {
  return QStringLiteral("Publier ") + info.name + u' ' + info.shipVersion() + QStringLiteral(" ?");
}

}  // namespace ReleaseTexts

namespace {

// One check: green when it passed (its output as the tooltip), else a red line that unfolds
// its output. The fold survives updates: the row is kept by the gate's name.
class GateRow final : public QWidget {
 public:
  explicit GateRow(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    button_ = new QToolButton(this);
    button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button_->setAutoRaise(true);
    button_->setCheckable(true);
    output_ = Label::make({}, this, {.text = TextStyle::caption, .mono = true, .wrap = true, .selectable = true});
    output_->hide();
    layout->addWidget(button_, 0, Qt::AlignLeft);
    layout->addWidget(output_);
    // Both the fold and the verdict decide, so a row whose gate passed keeps its output hidden.
    connect(button_, &QToolButton::toggled, this, [this](bool open) { output_->setVisible(open && !passed_); });
  }
  void display(const ReleaseGate& gate) {
    // Set first: the rest of the method and the toggled handler read it.
    passed_ = gate.passed();
    button_->setText(gate.label);
    button_->setAccessibleName(gate.label);
    // Label and symbol in green or red, following a change of look.
    const Tint::Pick colour = passed_ ? Tint::Pick(Tint::green) : Tint::Pick(Tint::red);
    Icons::set(button_, passed_ ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"), colour);
    Tint::set(button_, colour);
    button_->setCheckable(!passed_);
    button_->setToolTip(passed_ ? gate.output : QString());
    // A red gate without output still unfolds to a sentence instead of a blank space.
    output_->setText(gate.output.isEmpty() ? QStringLiteral("Pas de sortie.") : gate.output);
    // Reads the button's state instead of folding the row, so output the user has opened stays
    // open when the next poll redraws it.
    output_->setVisible(!passed_ && button_->isChecked());
  }

 private:
  QToolButton* button_;
  QLabel* output_;
  bool passed_ = true;
};

// A state of the card: its symbol, then its text, both in one colour. The text label carries
// the line's name, the symbol that name with ".symbol".
class SymbolLine final : public QWidget {
 public:
  SymbolLine(const QString& name, QWidget* parent) : QWidget(parent) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    symbol_ = new QLabel(this);
    symbol_->setObjectName(name + QStringLiteral(".symbol"));
    text_ = Label::make({}, this, {.wrap = true});
    text_->setObjectName(name);
    // Aligned to the top, so the symbol stays beside the first line when the text wraps.
    line->addWidget(symbol_, 0, Qt::AlignTop);
    line->addWidget(text_, 1);
  }
  void setLine(const QString& symbol, const QString& text, const Tint::Pick& pick) {
    Icons::set(symbol_, symbol, 14, pick);
    text_->setText(text);
    Tint::set(text_, pick);
  }

 private:
  QLabel* symbol_;
  QLabel* text_;
};

}  // namespace

// One product's card. The constructor builds the fixed parts once; display then fills them and
// shows or hides them for the current item, and followUp makes the three release widgets when they
// are first needed. The view and the model are borrowed, not owned. The buttons act on info_, the
// copy taken at the last display.
class ReleaseCard final : public QFrame {
 public:
  ReleaseCard(ReleasesView* view, ReleasesModel* model, QWidget* parent)
      : QFrame(parent), view_(view), model_(model) {
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);
    auto* header = new QHBoxLayout;
    name_ = Label::make({}, this, {.text = TextStyle::title3, .weight = QFont::Bold});
    version_ = Label::make({}, this, {.name = QStringLiteral("release.version"), .wrap = true});
    header->addWidget(name_);
    header->addWidget(version_, 1);
    layout->addLayout(header);
    // No checks yet: the dashed circle and the line, in the secondary colour.
    unchecked_ = new SymbolLine(QStringLiteral("release.unchecked"), this);
    unchecked_->setLine(QStringLiteral("circle.dashed"), QStringLiteral("Pas encore vérifié"), Tint::secondary);
    layout->addWidget(unchecked_);
    gates_ = new QVBoxLayout;
    gates_->setSpacing(0);
    layout->addLayout(gates_);
    // Under the checks: what waits, what shipped, the feed's latest versions.
    for (QVBoxLayout** slot : {&unreleasedSlot_, &publishedSlot_, &recentSlot_}) {
      *slot = new QVBoxLayout;
      (*slot)->setContentsMargins(0, 0, 0, 0);
      // The empty slots are placed now, so a widget made much later still lands between the checks
      // and the warning, whatever the order in which the three are made.
      layout->addLayout(*slot);
    }
    warning_ = new SymbolLine(QStringLiteral("release.missing"), this);
    help_ = Label::make({}, this, {.text = TextStyle::callout, .tint = Tint::secondary, .wrap = true, .selectable = true});
    layout->addWidget(warning_);
    layout->addWidget(help_);
    // The step above the bar, never written over its chunk.
    progressBox_ = new QWidget(this);
    auto* progress = new QVBoxLayout(progressBox_);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(2);
    step_ = Label::make({}, progressBox_, {.name = QStringLiteral("release.progress.step"), .wrap = true});
    progress_ = new QProgressBar(progressBox_);
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    progress_->setObjectName(QStringLiteral("release.progress"));
    progress->addWidget(step_);
    progress->addWidget(progress_);
    layout->addWidget(progressBox_);
    status_ = new SymbolLine(QStringLiteral("release.status"), this);
    layout->addWidget(status_);
    // A Tab stop, to scroll and select the log from the keyboard; it shows the focus frame then.
    log_ = new QPlainTextEdit(this);
    log_->setObjectName(QStringLiteral("release.log"));
    log_->setAccessibleName(QStringLiteral("Journal"));
    log_->setReadOnly(true);
    log_->setFont(monoFont(TextStyle::caption));
    Focus::frame(log_);
    fitToText(log_, 160);
    layout->addWidget(log_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    check_ = new QPushButton(QStringLiteral("Vérifier"), this);
    check_->setAccessibleName(QStringLiteral("Vérifier"));
    check_->setToolTip(QStringLiteral("Orvo lance les tests (swift test) et les autres vérifications, en arrière-plan."));
    publish_ = new QPushButton(QStringLiteral("Publier…"), this);
    publish_->setAccessibleName(QStringLiteral("Publier…"));
    publish_->setToolTip(QStringLiteral("Toutes les vérifications doivent être vertes."));
    buttons->addWidget(check_);
    buttons->addWidget(publish_);
    layout->addLayout(buttons);
    // start takes its info by value and runs with the model as context, so the check goes on even
    // if sync deletes this card meanwhile.
    QObject::connect(check_, &QPushButton::clicked, this, [this] {
      if (info_) QCoro::connect(model_->start(*info_, false), model_, [] {});
    });
    // Goes through the view's confirmation, since a publication cannot be withdrawn.
    QObject::connect(publish_, &QPushButton::clicked, this, [this] {
      if (info_) view_->askToPublish(*info_);
    });
  }

  // Runs for every item at each sync, so it must give the same result when repeated and set each
  // part both ways: a product can gain a release recipe between two calls, or lose it.
  void display(const ReleaseItem& item, const Defaults& defaults) {
    // Empty for a product without release info, which also turns the button handlers into no-ops.
    info_ = item.info;
    name_->setText(item.info ? item.info->name : item.name);
    const bool missing = !item.info;
    if (missing) {
      version_->setText(ReleaseTexts::missingTag(item));
      Tint::set(version_, Tint::orange);
      warning_->setLine(QStringLiteral("exclamationmark.triangle.fill"), ReleaseTexts::missingWarning(item), Tint::orange);
      help_->setText(ReleaseTexts::missingHelp(item));
    } else {
      version_->setText(ReleaseTexts::versionLine(*item.info));
      Tint::set(version_, Tint::secondary);
    }
    warning_->setVisible(missing);
    help_->setVisible(missing);
    check_->setVisible(!missing);
    publish_->setVisible(!missing);
    // This branch returns early, so it has to hide whatever the rest of the method and followUp
    // may have shown before. A new part of the card needs its line here too.
    if (missing) {
      unchecked_->hide();
      progressBox_->hide();
      status_->hide();
      log_->hide();
      for (GateRow* row : rows_) row->hide();
      // What followed a release that the product no longer has.
      for (QWidget* part : std::initializer_list<QWidget*>{unreleased_, published_, recent_})
        if (part) part->hide();
      return;
    }
    const ReleaseInfo& info = *item.info;
    // These are the running job's gates once it has reported some, so the rows and the publish
    // button below move with the job and not with the older list.
    const QList<ReleaseGate> gates = model_->gates(info);
    const bool running = model_->running(info.projectID);
    unchecked_->setVisible(gates.isEmpty());
    QSet<QString> names;
    for (const ReleaseGate& gate : gates) {
      names.insert(gate.name);
      // A reference into the hash: a new name gives a null pointer, which is filled in place. It
      // stays valid because nothing else is inserted during this turn. Gates are told apart by
      // name, so two with the same name would share a row showing the later one.
      GateRow*& row = rows_[gate.name];
      if (!row) {
        row = new GateRow(this);
        gates_->addWidget(row);
      }
      row->display(gate);
      row->setVisible(true);
    }
    // Rows whose gate is no longer reported are hidden and kept. If "tests" and "changelog" had
    // rows and a new job reports just "tests", the second disappears and can come back with its
    // fold.
    for (auto it = rows_.begin(); it != rows_.end(); ++it) it.value()->setVisible(names.contains(it.key()));
    const auto job = model_->jobs().find(info.projectID);
    // job may be dereferenced only when this is true; otherwise it is the end iterator.
    const bool hasJob = job != model_->jobs().end();
    progressBox_->setVisible(hasJob && !job->finished());
    // Hidden first and shown again below if there is something to say, so a line or log of an
    // earlier job does not linger.
    status_->hide();
    log_->hide();
    if (hasJob) {
      // The cast drops any fraction: 41.7 shows as 41.
      progress_->setValue(int(job->progress));
      step_->setText(ReleaseTexts::stepLabel(job->step));
      if (const auto line = ReleaseTexts::statusLine(*job)) {
        // A failure under the red warning sign, a publication under the green seal.
        status_->setLine(line->failed ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.seal.fill"),
                         line->text, line->failed ? Tint::Pick(Tint::red) : Tint::Pick(Tint::green));
        status_->show();
      }
      if (job->log && !job->log->isEmpty()) {
        // The card is redrawn at every model signal. Setting an unchanged text again would lose
        // the reader's selection and scroll position, so the log is replaced, and scrolled to its
        // end, just when it differs.
        if (log_->toPlainText() != *job->log) {
          log_->setPlainText(*job->log);
          log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
        }
        log_->show();
      }
    }
    Focus::setEnabledInPlace(check_, !running);
    // Given the same gates that the rows show, so the button agrees with the checks in view.
    Focus::setEnabledInPlace(publish_, ReleaseInfo::canPublish(gates, running));
    followUp(info, hasJob ? std::optional<ReleaseJob>(*job) : std::nullopt, defaults);
  }

 private:
  // Updates the three parts about what waits and what went out. Each widget is created once and
  // then updated, since recreating it at every redraw would throw away whatever it holds.
  void followUp(const ReleaseInfo& info, const std::optional<ReleaseJob>& job, const Defaults& defaults) {
    const std::optional<QString> text = ReleaseTexts::unreleased(info, defaults);
    if (text && !unreleased_) {
      unreleased_ = new UnreleasedNotes(*text, this);
      unreleasedSlot_->addWidget(unreleased_);
    } else if (text) {
      unreleased_->setText(*text);
    }
    // When the notes run out, for instance after a release, the widget is hidden and kept for the
    // next ones.
    if (unreleased_) unreleased_->setVisible(text.has_value());
    const ReleasesModel::Services& s = model_->services();
    if (!info.released.isEmpty()) {
      std::optional<QString> notes;
      // This inner text is the whole changelog and hides the outer one, which holds the unreleased
      // notes. Without a readable changelog the notes stay empty.
      if (const auto text = Changelog::read(info.product, defaults)) notes = Changelog::entry(*text, info.released);
      if (!published_) {
        published_ = new Published(info, notes, Published::Services{s.hub}, this);
        publishedSlot_->addWidget(published_);
      } else {
        published_->setInfo(info, notes);
      }
      // The card has just seen this very version go out.
      const bool just = job && job->finished() && job->isPublish() && job->status == QLatin1String("done") &&
                        job->version == info.released;
      // False until the list catches up: when the job has published 1.3 but info.released still
      // says 1.2, the versions differ. The reload at the end of the poll loop brings 1.3 and makes
      // it true. A job without a version compares unequal.
      published_->setJustPublished(just);
    }
    // Outside the block above, so the widget also goes away when the product no longer has a
    // released version.
    if (published_) published_->setVisible(!info.released.isEmpty());
    if (!recent_) {
      recent_ = new RecentVersions(info.product, s.orvo.client, this);
      recentSlot_->addWidget(recent_);
    } else {
      recent_->setProduct(info.product);
    }
    recent_->show();  // after a card without a recipe; shown, it reads the feed again
  }

  ReleasesView* view_;
  ReleasesModel* model_;
  // Places in the layout, filled by the constructor; each receives its widget from followUp.
  QVBoxLayout* unreleasedSlot_ = nullptr;
  QVBoxLayout* publishedSlot_ = nullptr;
  QVBoxLayout* recentSlot_ = nullptr;
  // These three are null until followUp first needs them, so code outside it must test them. As
  // children of the card they are deleted with it.
  UnreleasedNotes* unreleased_ = nullptr;
  Published* published_ = nullptr;
  RecentVersions* recent_ = nullptr;
  std::optional<ReleaseInfo> info_;
  QLabel* name_;
  QLabel* version_;
  SymbolLine* unchecked_;
  QVBoxLayout* gates_;
  // Keyed by gate name. Rows are hidden, not removed, for as long as the card lives.
  QHash<QString, GateRow*> rows_;
  SymbolLine* warning_;
  QLabel* help_;
  QWidget* progressBox_;
  QLabel* step_;
  QProgressBar* progress_;
  SymbolLine* status_;
  QPlainTextEdit* log_;
  QPushButton* check_;
  QPushButton* publish_;
};

// Builds the frame of the screen without any card; those come from sync. The view keeps its own
// copy of the defaults and borrows the model.
ReleasesView::ReleasesView(ReleasesModel* model, const Defaults& defaults, QWidget* parent)
    : QWidget(parent), model_(model), defaults_(std::make_unique<Defaults>(defaults)) {
  setObjectName(QStringLiteral("releases"));
  setAccessibleName(QStringLiteral("Sorties"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  auto* header = new QHBoxLayout;
  header->addWidget(screenTitle(QStringLiteral("Sorties"), this, QStringLiteral("releases.title")));
  header->addStretch(1);
  QToolButton* refresh = refreshButton(this, QStringLiteral("releases.refresh"), Shortcuts::refreshReleases);
  header->addWidget(refresh);
  layout->addLayout(header);

  content_ = new QStackedWidget(this);
  placeholder_ = new Placeholder(content_);
  placeholder_->setObjectName(QStringLiteral("releases.placeholder"));
  content_->addWidget(placeholder_);
  auto* scroll = new QScrollArea(content_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);  // it only scrolls: Tab goes to the cards' controls
  list_ = new QWidget(scroll);
  cards_ = new QVBoxLayout(list_);
  cards_->setContentsMargins(0, 0, 0, 0);
  cards_->setSpacing(10);
  // The stretch stays last and holds the cards at the top. sync inserts at indexes counted from 0,
  // which keeps them in front of it.
  cards_->addStretch(1);
  scroll->setWidget(list_);
  // The second page, after the placeholder: sync selects it by index 1, so the order of the two
  // additions matters.
  content_->addWidget(scroll);
  layout->addWidget(content_, 1);
  foot_ = Label::make({}, this, {.text = TextStyle::callout, .name = QStringLiteral("releases.foot"), .wrap = true});
  foot_->setAlignment(Qt::AlignCenter);
  // Added to the label's own margins, which keep the room for accents.
  foot_->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(foot_);

  // this-> is needed, because the bare name would find the local button instead of the method.
  connect(refresh, &QToolButton::clicked, this, [this] { this->refresh(); });
  // The four signals share one signature, which lets them sit in one list. None is handled apart:
  // each redraws everything.
  for (auto signal : {&ReleasesModel::stateChanged, &ReleasesModel::errorChanged, &ReleasesModel::jobsChanged,
                      &ReleasesModel::historyChanged})
    connect(model_, signal, this, [this] { sync(); });
  // Draws what the model already holds, since no signal will come for it.
  sync();
}

ReleasesView::~ReleasesView() = default;

// Repeated calls need no guard here: of overlapping loads, the model lets the last one started
// write.
void ReleasesView::refresh() { QCoro::connect(model_->load(), model_, [] {}); }

// Loads again at each showing, so the list is not left as it was when the user went elsewhere.
void ReleasesView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refresh();
}

// value() gives null for an unknown id and inserts nothing, unlike the operator[] in sync.
QWidget* ReleasesView::card(const QString& id) const { return byID_.value(id); }

// Redraws the whole screen from the model and keeps nothing between calls but the cards, so it may
// run at any time and any number of times.
void ReleasesView::sync() {
  const auto& state = model_->state();
  const auto& error = model_->error();
  if (!state) {
    // Before Orvo's first answer the screen waits visibly; a first load that failed says why.
    if (error)
      placeholder_->show(QStringLiteral("bolt.horizontal.circle"), *error);
    else
      placeholder_->showBusy();
    content_->setCurrentWidget(placeholder_);
  } else if (state->kind == ReleasesState::Kind::peskTooOld) {
    placeholder_->show(QStringLiteral("shippingbox"), QStringLiteral("Orvo ne sait pas encore faire les sorties"),
                       QStringLiteral("Mets Orvo à jour : il vérifiera les tests, le journal des changements, la "
                                      "version et la signature avant chaque sortie."));
    content_->setCurrentWidget(placeholder_);
  } else {
    content_->setCurrentIndex(1);
    QSet<QString> shown;
    int index = 0;
    for (const ReleaseItem& item : state->items) {
      const QString id = item.id();
      shown.insert(id);
      // Null for an id seen for the first time, then filled in place through the reference.
      // Keeping the card preserves its open folds and the position in its log.
      ReleaseCard*& card = byID_[id];
      if (!card) {
        card = new ReleaseCard(this, model_, list_);
        card->setObjectName(QStringLiteral("release.") + id);
      }
      // A new card has index -1 and is inserted at its place. With A, B on screen and B, A in the
      // list, B is moved to 0, which pushes A to 1, where the next turn finds it already right.
      // Cards in place are left alone.
      if (cards_->indexOf(card) != index) {
        cards_->removeWidget(card);
        cards_->insertWidget(index, card);
      }
      card->display(item, *defaults_);
      ++index;
    }
    for (auto it = byID_.begin(); it != byID_.end();) {
      if (shown.contains(it.key())) {
        ++it;
        continue;
      }
      // Deferred because sync can run inside a click on this very card: start emits jobsChanged
      // before its first wait, while the button's handler is still on the stack.
      it.value()->deleteLater();
      // erase returns the next entry, so the iterator is advanced by hand just in the branch that
      // keeps the card.
      it = byID_.erase(it);
    }
    // Cards and their checks come as the data does: Tab goes down the list as it shows them.
    Focus::followLayout(list_);
  }
  // Once there is a list, an error goes to the foot and the cards stay readable. Without a list
  // the placeholder already shows it. An error takes the place of the history note, which returns
  // when the error is cleared.
  if (error && state) {
    foot_->setText(*error);
    Tint::set(foot_, Tint::red);
  } else if (model_->history()) {
    foot_->setText(*model_->history());
    Tint::set(foot_, Tint::primary);
  } else {
    foot_->clear();
  }
  foot_->setVisible(!foot_->text().isEmpty());
}

void ReleasesView::askToPublish(const ReleaseInfo& info) {
  // One sheet at a time: a request made while another is open is ignored.
  if (confirm_) return;
  auto* sheet = new QDialog(this);
  confirm_ = sheet;
  sheet->setObjectName(QStringLiteral("releases.confirm"));
  sheet->setAccessibleName(QStringLiteral("Publier"));
  sheet->setWindowModality(Qt::WindowModal);
  // Closing by either button deletes the sheet, and the connections that have it as context go
  // with it.
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setFixedWidth(440);
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(12);
  auto* title = Label::make(ReleaseTexts::confirmTitle(info), sheet,
                            {.text = TextStyle::title2, .weight = QFont::Bold,
                             .name = QStringLiteral("releases.confirm.title"), .wrap = true});
  layout->addWidget(title);
  layout->addWidget(Label::make(QStringLiteral("Cette version part chez tout le monde : la mise à jour automatique l’installera "
                                               "sur tous les Mac qui ont ") + info.name + QStringLiteral(". On ne peut pas la retirer."),
                                sheet, {.wrap = true}));
  layout->addWidget(Label::make(QStringLiteral("Orvo refait d’abord toutes les vérifications, puis lance ") + info.name +
                                    QStringLiteral(" : construction, signature, notarisation, envoi. Veldin inscrit ensuite la "
                                                   "version dans l’historique de Tessaret et te propose de prévenir les "
                                                   "personnes dont le bug est corrigé."),
                                sheet, {.tint = Tint::secondary, .wrap = true}));
  auto* buttons = Layouts::bar({});
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Annuler"), sheet);
  cancel->setAccessibleName(QStringLiteral("Annuler"));
  cancel->setAutoDefault(false);
  auto* go = new QPushButton(QStringLiteral("Publier pour tout le monde"), sheet);
  go->setAccessibleName(QStringLiteral("Publier pour tout le monde"));
  go->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(go);
  layout->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
  // One publication per confirmation: the first press closes the sheet and starts it; the
  // product then counts as running until Orvo answers, so its button stays disabled.
  connect(go, &QPushButton::clicked, sheet, [this, sheet, info] {
    // A second press that arrives after the sheet closed finds it hidden. If a job of the product
    // began while the sheet was open, running() is true and the press does nothing, leaving the
    // sheet open. info was captured by value, so what is published is what the title announced,
    // even if the card has been redrawn since.
    if (!sheet->isVisible() || model_->running(info.projectID)) return;
    sheet->accept();
    QCoro::connect(model_->start(info, true), model_, [] {});
  });
  // open() returns at once, unlike exec(), so the answer arrives through the connections above and
  // the model's signals keep redrawing the screen behind the sheet.
  sheet->open();
}

}  // namespace veldin
