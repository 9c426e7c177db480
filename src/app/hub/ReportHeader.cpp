/*
 * Builds the read-only upper part of the report screen from a report: titles and menu, a grid of
 * facts, then the blocks of content. The three public functions hold no state and make new widgets
 * on each call, so a change in the report is shown by building again. What the user clicks goes
 * out through the callbacks in TopLinks, and nothing here opens a page or a file itself. Handlers
 * copy the callback and the value they need, because the report and the links are passed by
 * reference and may be gone by the time of the click.
 */
#include "app/hub/ReportHeader.h"

#include "app/hub/ReportParts.h"
#include "app/hub/ReportView.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Label.h"
#include "app/widgets/Tint.h"
#include "core/base/Fr.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

namespace veldin::ReportParts {

namespace {

// Kind, title and product, one above the other.
QVBoxLayout* titles(const Report& report) {
  // The layout has no parent yet; header() adds it to its own row, which takes it over.
  auto* titles = new QVBoxLayout;
  titles->setSpacing(4);
  // An "idee" is drawn in orange and every other type in red.
  auto* kind = Label::make(report.kindLabel(), nullptr,
                           {.text = TextStyle::caption,
                            .weight = QFont::Bold,
                            .tint = report.type == QLatin1String("idee") ? Tint::Pick(Tint::orange) : Tint::red});
  kind->setObjectName(QStringLiteral("kind"));
  titles->addWidget(kind);
  auto* title = Label::make(report.title, nullptr,
                            {.text = TextStyle::title2, .weight = QFont::Bold, .wrap = true, .selectable = true});
  title->setObjectName(QStringLiteral("title"));
  title->setAccessibleName(QStringLiteral("Titre"));
  titles->addWidget(title);
  if (!report.project.isEmpty())
    titles->addWidget(Label::make(report.project, nullptr, {.tint = Tint::secondary, .wrap = true, .selectable = true}));
  return titles;
}

// The two page entries appear only when the report has the matching address. The copy entry is
// added in all cases, so the menu is not empty even for a report without links.
QToolButton* moreActions(const Report& report, const TopLinks& links) {
  QToolButton* more = moreButton(nullptr, QStringLiteral("moreActions"), QStringLiteral("Plus d’actions"), nullptr);
  // setMenu() does not take ownership, so the button is made the parent here and the menu is
  // deleted with it.
  auto* menu = new QMenu(more);
  const auto open = links.open;
  if (report.tessaretURL) {
    const QUrl u = *report.tessaretURL;
    menu->addAction(QStringLiteral("Ouvrir dans Tessaret"), menu, [open, u] { open(u); });
  }
  if (report.url) {
    const QUrl u = *report.url;
    menu->addAction(QStringLiteral("Ouvrir la page"), menu, [open, u] { open(u); });
  }
  const QString tag = report.ref.tag();
  const auto copy = links.copy;
  menu->addAction(QStringLiteral("Copier la référence (") + tag + QStringLiteral(")"), menu,
                  [copy, tag] { copy(tag); });
  more->setMenu(menu);
  return more;
}

// For example "Échanges" and 3 give "Échanges (3)".
QString counted(const QString& title, qsizetype count) {
  return title + QStringLiteral(" (") + QString::number(count) + QStringLiteral(")");
}

// The screenshot when its bytes decode, else nothing; the link only when there are no bytes.
void screenshot(QVBoxLayout* column, const Report& report, const TopLinks& links) {
  if (report.screenshot) {
    QImage image;
    // Leaving before block() is called avoids a heading with nothing under it.
    if (!image.loadFromData(*report.screenshot)) return;
    auto* box = block(column, QStringLiteral("Capture d’écran"));
    auto* shot = new QLabel;
    shot->setObjectName(QStringLiteral("screenshot"));
    shot->setAccessibleName(QStringLiteral("Capture d’écran de la page signalée"));
    QPixmap pixmap = QPixmap::fromImage(image);
    // Shrinks to fit 640 by 360 and keeps the proportions: 1920 by 1080 becomes 640 by 360, and
    // 1000 by 2000 becomes 180 by 360. A smaller picture keeps its size, since scaling it up would
    // only blur it.
    if (pixmap.height() > 360 || pixmap.width() > 640)
      pixmap = pixmap.scaled(640, 360, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    shot->setPixmap(pixmap);
    shot->setFrameShape(QFrame::StyledPanel);
    box->addWidget(shot, 0, Qt::AlignLeft);
  } else if (report.screenshotLink) {
    auto* box = block(column, QStringLiteral("Capture d’écran"));
    auto* link = new QPushButton(QStringLiteral("Ouvrir la capture dans le navigateur"));
    link->setFlat(true);
    link->setAccessibleName(link->text());
    const QUrl u = *report.screenshotLink;
    const auto open = links.open;
    QObject::connect(link, &QPushButton::clicked, link, [open, u] { open(u); });
    box->addWidget(link, 0, Qt::AlignLeft);
  }
}

// Console errors and the route before the report: lines in the small monospaced font.
QLabel* lines(const QStringList& lines, Tint::Pick tint = {}) {
  // All the lines go into a single label, so a selection can run across several of them.
  return Label::make(lines.join(u'\n'), nullptr,
                     {.text = TextStyle::caption, .mono = true, .tint = std::move(tint), .wrap = true, .selectable = true});
}

// Without a token the files are still listed, but their buttons are disabled because the download
// needs one.
void attachments(QVBoxLayout* column, const QList<Report::Attachment>& attachments, bool hasToken,
                 const TopLinks& links) {
  auto* box = block(column, counted(QStringLiteral("Pièces jointes"), attachments.size()));
  for (const Report::Attachment& a : attachments) {
    auto* line = new QHBoxLayout;
    // An attachment with no declared type gets the document icon.
    const bool image = a.mime && a.mime->startsWith(QLatin1String("image/"));
    auto* icon = new QLabel;
    Icons::set(icon, image ? QStringLiteral("photo") : QStringLiteral("doc"), 16, Tint::secondary);
    line->addWidget(icon);
    line->addWidget(new Label(a.name));
    // An unknown size is left out rather than shown as zero. SI units count in thousands:
    // 1,500,000 bytes is 1.5 megabytes, not 1.4.
    if (a.size)
      line->addWidget(Label::make(Fr::locale().formattedDataSize(*a.size, 1, QLocale::DataSizeSIFormat), nullptr,
                                  {.tint = Tint::secondary}));
    line->addStretch();
    auto* open = new QPushButton(QStringLiteral("Ouvrir"));
    open->setObjectName(QStringLiteral("openAttachment"));
    open->setAccessibleName(QStringLiteral("Ouvrir"));
    // The buttons all have the same accessible name, so the description carries the file name that
    // tells them apart for a screen reader.
    open->setAccessibleDescription(a.name);
    open->setEnabled(hasToken);
    const auto take = links.attachment;
    QObject::connect(open, &QPushButton::clicked, open, [take, a] { take(a); });
    line->addWidget(open);
    box->addLayout(line);
  }
}

// Comments appear in the order of the list, without sorting. A reply that ReportView::sendReply()
// appends therefore shows up last.
void comments(QVBoxLayout* column, const QList<Report::Comment>& comments, const QDateTime& now) {
  const QTimeZone zone = QTimeZone::systemTimeZone();
  auto* box = block(column, counted(QStringLiteral("Échanges"), comments.size()));
  for (const Report::Comment& c : comments) {
    // Collected in a list first so that a missing part leaves no stray separator: an internal note
    // with neither author nor date reads just "note interne".
    QStringList parts;
    if (!c.author.isEmpty()) parts << c.author;
    if (c.created) parts << Fr::relative(*c.created, now, zone);
    if (c.isInternal) parts << QStringLiteral("note interne");
    box->addSpacing(2);
    box->addWidget(Label::make(parts.join(QStringLiteral(" · ")), nullptr,
                               {.text = TextStyle::caption,
                                .weight = QFont::Bold,
                                .tint = Tint::secondary,
                                .wrap = true,
                                .selectable = true}));
    auto* body = Label::make(c.body, nullptr,
                             {.name = QStringLiteral("commentBody"), .wrap = true, .selectable = true});
    box->addWidget(body);
  }
}

}  // namespace

// Returns a layout without a parent, which the caller has to put in a widget. The titles take all
// the spare width, keeping the bar and the menu button at the right edge.
QHBoxLayout* header(const Report& report, bool loading, const TopLinks& links) {
  auto* header = new QHBoxLayout;
  header->addLayout(titles(report), 1);
  // The bar exists only in a header built while loading, so it goes away when the header is built
  // again.
  if (loading) {
    QProgressBar* busy = busyBar(nullptr, 60);
    busy->setObjectName(QStringLiteral("loading"));
    header->addWidget(busy, 0, Qt::AlignTop);
  }
  header->addWidget(moreActions(report, links), 0, Qt::AlignTop);
  return header;
}

// Lays out label and value pairs for what the report has. The status is the only one without a
// condition, so the grid has at least one row.
QGridLayout* facts(const Report& report, const QDateTime& now) {
  const QTimeZone zone = QTimeZone::systemTimeZone();
  auto* facts = new QGridLayout;
  facts->setHorizontalSpacing(16);
  facts->setVerticalSpacing(6);
  int row = 0;
  // The row number advances only when a fact is added, so absent ones leave no empty row. The
  // lambda refers to local variables and must not outlive this function.
  auto fact = [&](const QString& label, const QString& value) {
    facts->addWidget(Label::make(label, nullptr, {.tint = Tint::secondary}), row, 0, Qt::AlignTop);
    facts->addWidget(Label::make(value, nullptr, {.wrap = true, .selectable = true}), row, 1);
    ++row;
  };
  const Report& r = report;
  if (r.gravity) fact(QStringLiteral("Gravité"), ReportScreen::gravityTitle(r.gravity));
  fact(QStringLiteral("Statut"), Report::statusLabel(r.status));
  if (r.reporter) fact(QStringLiteral("Signalé par"), *r.reporter);
  // The date is given both ways, relative to `now` and in full, and both use the same time zone so
  // that they cannot disagree about the day.
  if (r.created)
    fact(QStringLiteral("Signalé"), Fr::relative(*r.created, now, zone) + QStringLiteral(" (") +
                                        Fr::dateTime(*r.created, zone) + QStringLiteral(")"));
  if (r.assignee) fact(QStringLiteral("Assigné à"), *r.assignee);
  if (r.url) fact(QStringLiteral("Page"), r.url->toString());
  if (r.browser) fact(QStringLiteral("Navigateur"), *r.browser);
  // The values take the remaining width, which gives long ones such as a page address room before
  // they wrap.
  facts->setColumnStretch(1, 1);
  return facts;
}

// Adds the blocks in a fixed order, each with its own test beforehand, since block() would
// otherwise leave a heading over nothing. screenshot() does its own testing because it has two
// sources to choose from.
void content(QVBoxLayout* column, const Report& report, const QDateTime& now, bool hasToken,
             const TopLinks& links) {
  const Report& r = report;
  const Label::Style text{.wrap = true, .selectable = true};
  if (r.description) block(column, QStringLiteral("Description"))->addWidget(Label::make(*r.description, nullptr, text));
  if (r.steps) block(column, QStringLiteral("Étapes"))->addWidget(Label::make(*r.steps, nullptr, text));
  screenshot(column, r, links);
  if (!r.console.isEmpty())
    block(column, counted(QStringLiteral("Erreurs de la console"), r.console.size()))
        ->addWidget(lines(r.console, Tint::red));
  if (!r.trail.isEmpty())
    block(column, QStringLiteral("Parcours avant le signalement"))->addWidget(lines(r.trail));
  if (!r.attachments.isEmpty()) attachments(column, r.attachments, hasToken, links);
  if (!r.comments.isEmpty()) comments(column, r.comments, now);
}

}  // namespace veldin::ReportParts
