/*
 * Ties a project to one target by an identifier that is typed, pasted or dropped as a reference.
 * Each edit or choice of kind goes into state_, then sync() redraws the placeholder, the two
 * message lines and the button from it. attach() checks the same state again, starts a coroutine
 * that writes the link and reloads the model, then closes the sheet or puts the failure in state_.
 * The rules about the text are free functions apart from the widgets, so the button and attach()
 * share one test.
 */
#include "app/products/LinkSheet.h"

#include "app/products/ProductsModel.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Label.h"
#include "app/widgets/Layouts.h"
#include "app/widgets/Tint.h"
#include "app/widgets/Look.h"
#include "core/orvo/PeskEndpoints.h"
#include "kit/QimRef.h"

#include <QButtonGroup>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace veldin {

namespace LinkSheets {

// Missions and companies are asked for by number, brands and products by identifier; the two
// groups share one sentence each, and both accept a pasted reference.
QString placeholder(ProjectLink::Kind kind) {
  switch (kind) {
    case ProjectLink::Kind::mission:
    case ProjectLink::Kind::company: return QStringLiteral("Numéro, ou colle une référence qim:…");
    case ProjectLink::Kind::brand:
    case ProjectLink::Kind::product: break;
  }
  return QStringLiteral("Identifiant, ou colle une référence qim:…");
}

// Tells why the text cannot be attached. The label starts as the chosen kind and is replaced only
// when the text has the form of a reference, so "qim:brand/" with "mission" chosen complains about
// a brand, not a mission.
std::optional<QString> warning(const QString& text, ProjectLink::Kind kind) {
  if (text.isEmpty() || ProjectLink::parse(text, kind)) return std::nullopt;
  QString label = rawValue(kind);
  const QString trimmed = text.trimmed();
  if (trimmed.startsWith(QLatin1String("qim:")) && trimmed.contains(u'/')) {
    // Takes what stands between the prefix of 4 characters and the first slash. In "qim:brand/x"
    // the slash is at index 9, so 9 - 4 = 5 characters are taken: "brand".
    const QString named = trimmed.mid(4, trimmed.indexOf(u'/') - 4);
    static const QList<QPair<QString, ProjectLink::Kind>> kinds{
        {QStringLiteral("mission"), ProjectLink::Kind::mission},
        {QStringLiteral("company"), ProjectLink::Kind::company},
        {QStringLiteral("brand"), ProjectLink::Kind::brand},
        {QStringLiteral("product"), ProjectLink::Kind::product}};
    // A kind that is not in the list is quoted as typed: "qim:foo/1" is reported as "foo". For a
    // known one the loop puts the displayed name in its place.
    label = named;
    for (const auto& [raw, k] : kinds)
      if (raw == named) label = rawValue(k);
  }
  return QStringLiteral("Ce n’est pas un identifiant valable pour « ") + label + QStringLiteral(" ».");
}

// The one test for both the button's state and attach(). The text must parse for the chosen kind,
// and a write in progress blocks a second one.
bool canAttach(const QString& text, ProjectLink::Kind kind, bool busy) {
  return !busy && ProjectLink::parse(text, kind).has_value();
}

QString failure(const QString& description) {
  return QStringLiteral("Ça n’a pas marché : ") + description +
         QStringLiteral(" Vérifie l’identifiant et réessaie.");
}

// Returns the reference as text, the same form a user could paste, so a drop then follows the path
// of typed input. Data that claims to be a reference but fails to read counts as no reference: the
// exception must not leave this function, which runs inside Qt's event handlers.
std::optional<QString> dropped(const QMimeData& data) {
  if (!qim::QimRef::canRead(data)) return std::nullopt;
  try {
    return qim::QimRef::read(data).text();
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace LinkSheets

RefField::RefField(QWidget* parent) : QLineEdit(parent) { setAcceptDrops(true); }

// Entering decides as moving does.
void RefField::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

// Replaces the line edit's own handling, which would take plain text. The data is really read
// here, not just tested by type, so the cursor promises a drop only when dropEvent() could use it.
void RefField::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData() && LinkSheets::dropped(*event->mimeData())) event->acceptProposedAction();
  else event->ignore();
}

void RefField::dropEvent(QDropEvent* event) {
  const std::optional<QString> text = event->mimeData() ? LinkSheets::dropped(*event->mimeData()) : std::nullopt;
  if (!text) {
    event->ignore();
    return;
  }
  // Replaces the whole content instead of inserting at the cursor, since a reference mixed with
  // earlier text would not parse. It also emits textChanged, which is how the sheet learns of the
  // drop.
  setText(*text);
  event->acceptProposedAction();
}

// Builds the widgets, then connects them, then calls sync() once for the first state. Since the
// connections come last, setting up the buttons does not run the handlers.
LinkSheet::LinkSheet(Project project, ProductsModel* model, QWidget* parent)
    : QDialog(parent), project_(std::move(project)), model_(model) {
  setObjectName(QStringLiteral("linkSheet"));
  setAccessibleName(QStringLiteral("Rattacher"));
  setWindowModality(Qt::WindowModal);
  setFixedWidth(460);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(12);

  QLabel* title = Label::make(QStringLiteral("Rattacher « ") + project_.name + QStringLiteral(" »"), this,
                              {.text = TextStyle::title3, .weight = QFont::Bold});
  title->setObjectName(QStringLiteral("linkSheet.title"));
  layout->addWidget(title);
  layout->addWidget(
      Label::make(QStringLiteral("Une fois rattaché à Tessaret, il quitte le Bac à sable."), this, {.tint = Tint::secondary}));

  auto* picker = new QHBoxLayout;
  picker->setSpacing(0);
  auto* to = new Label(QStringLiteral("À"), this);
  picker->addWidget(to);
  picker->addSpacing(8);
  kinds_ = new QButtonGroup(this);
  kinds_->setExclusive(true);
  for (ProjectLink::Kind kind : ProjectLink::allCases()) {
    auto* button = new QToolButton(this);
    button->setText(rawValue(kind));
    button->setAccessibleName(rawValue(kind));
    button->setObjectName(QStringLiteral("linkSheet.kind.") + rawValue(kind));
    button->setCheckable(true);
    // The default kind in state_ decides which button starts pressed, so the two agree from the
    // start.
    button->setChecked(kind == state_.kind);
    // The kind itself is the button's id; the idClicked handler below casts it back. The cast is
    // right only as long as the ids come from this enum.
    kinds_->addButton(button, int(kind));
    picker->addWidget(button);
  }
  picker->addStretch(1);
  layout->addLayout(picker);

  field_ = new RefField(this);
  field_->setObjectName(QStringLiteral("linkSheet.field"));
  field_->setAccessibleName(QStringLiteral("Identifiant"));
  layout->addWidget(field_);
  // The sheet opens on the field, ready for the identifier; the kinds stay one Backtab away.
  field_->setFocus();
  warning_ = Label::make({}, this,
                         {.text = TextStyle::callout, .tint = Tint::orange,
                          .name = QStringLiteral("linkSheet.warning"), .wrap = true});
  layout->addWidget(warning_);
  error_ = Label::make({}, this,
                       {.text = TextStyle::callout, .tint = Tint::red,
                        .name = QStringLiteral("linkSheet.error"), .wrap = true});
  layout->addWidget(error_);

  auto* buttons = Layouts::bar({});
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Annuler"), this);
  cancel->setObjectName(QStringLiteral("linkSheet.cancel"));
  cancel->setAccessibleName(QStringLiteral("Annuler"));
  // In a dialog a push button takes the default role when it has the focus; this keeps Enter tied
  // to "Rattacher".
  cancel->setAutoDefault(false);
  attach_ = new QPushButton(QStringLiteral("Rattacher"), this);
  attach_->setObjectName(QStringLiteral("linkSheet.attach"));
  attach_->setAccessibleName(QStringLiteral("Rattacher"));
  attach_->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(attach_);
  layout->addLayout(buttons);

  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(attach_, &QPushButton::clicked, this, [this] { attach(); });
  connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
    state_.text = text;
    sync();
  });
  // Enter in the field can reach attach() twice, through this signal and through the dialog's
  // default button. The busy flag turns the second call away while the write runs.
  connect(field_, &QLineEdit::returnPressed, this, [this] { attach(); });
  connect(kinds_, &QButtonGroup::idClicked, this, [this](int id) {
    state_.kind = ProjectLink::Kind(id);
    sync();
  });
  sync();
}

// Must follow each change of state_; nothing else updates these widgets. A change of kind alone
// can alter the placeholder, the warning and the button, because the same text is parsed again for
// the new kind.
void LinkSheet::sync() {
  field_->setPlaceholderText(LinkSheets::placeholder(state_.kind));
  const std::optional<QString> warning = LinkSheets::warning(state_.text, state_.kind);
  warning_->setText(warning.value_or(QString()));
  warning_->setVisible(warning.has_value());
  error_->setText(state_.error.value_or(QString()));
  error_->setVisible(state_.error.has_value());
  // Pressed from the keyboard, it keeps the focus while the write runs.
  Focus::setEnabledInPlace(attach_, LinkSheets::canAttach(state_.text, state_.kind, state_.busy));
}

void LinkSheet::attach() {
  // The button being disabled is not enough, since returnPressed calls this directly even for an
  // invalid text. The test also makes the dereference on the next line valid: the same text and
  // kind have just parsed.
  if (!LinkSheets::canAttach(state_.text, state_.kind, state_.busy)) return;
  const ProjectLink link = *ProjectLink::parse(state_.text, state_.kind);
  state_.busy = true;
  sync();
  // The write goes on when the sheet is closed meanwhile: the model outlives the sheet.
  QPointer<LinkSheet> self(this);
  QPointer<ProductsModel> model(model_);
  // The lambda captures nothing and gets its data as parameters. Parameters are copied into the
  // coroutine's frame and last until it ends, whereas captures would die with the lambda object
  // when attach() returns.
  auto write = [](QPointer<LinkSheet> self, QPointer<ProductsModel> model, QString projectID,
                  ProjectLink link) -> QCoro::Task<void> {
    if (!model) co_return;
    std::optional<QString> failed;
    try {
      co_await Pesk::link(model->services().client(), projectID, link);
    } catch (...) {
      // The failure is carried out of the handler as text because C++ does not allow co_await
      // inside a catch block, and the steps after it differ by outcome.
      failed = LinkSheets::failure(PeskError::description(std::current_exception()));
    }
    // The reload comes before the sheet closes, so the products are read again by the time
    // accept() runs. After a failed write nothing has to be read. The pointer is tested again
    // since the model may have gone during the wait.
    if (!failed && model) co_await model->load();
    // The sheet may have been deleted during either wait; from here on its members are touched, so
    // this test has to stay after the last co_await.
    if (!self) co_return;
    // Cleared before sync(), which otherwise would leave the button disabled and make another try
    // impossible.
    self->state_.busy = false;
    if (failed) {
      self->state_.error = failed;
      self->sync();
    } else {
      self->accept();
    }
  };
  QCoro::connect(write(self, model, project_.id, link), model_, [] {});
}

}  // namespace veldin
