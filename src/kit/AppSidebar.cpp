#include "kit/AppSidebar.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#ifdef Q_OS_MACOS
#include <QFileIconProvider>
#endif

namespace qim {

namespace {

// "É" becomes "E": canonical decomposition without the combining marks, case kept.
QString withoutDiacritics(const QString& text) {
  const QString decomposed = text.normalized(QString::NormalizationForm_D);
  QString result;
  result.reserve(decomposed.size());
  for (const QChar c : decomposed)
    if (c.category() != QChar::Mark_NonSpacing) result.append(c);
  return result;
}

std::optional<QIcon> iconFromFile(const QString& path) {
  // No file, no reading: probing a missing file loads every image format plugin.
  if (!QFileInfo::exists(path)) return std::nullopt;
  // The image's own header decides its format, whatever the file's extension says.
  const QImage image(path);
  if (image.isNull()) return std::nullopt;
  return QIcon(QPixmap::fromImage(image));
}

// The lettering of the app's name beside its mark.
QFont nameFont(const QFont& base) { return scaledFont(base, 20.0 / 13.0, QFont::Bold); }

// When nothing else gives an icon: a plain rounded mark with the name's first letter, 32 pixels
// high on its 64. The letter is the name's own lettering scaled to the plate: a size of its own
// would have a font matched and loaded for this one letter.
QIcon drawnMark(const QString& name) {
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF plateRect(4, 4, 56, 56);
  QPainterPath plate;
  plate.addRoundedRect(plateRect, 13, 13);
  painter.fillPath(plate, QColor(0x8E, 0x8E, 0x93));
  const QFont lettering = nameFont(QApplication::font());
  const QString letter = name.left(1).toUpper();
  const QFontMetricsF metrics(lettering);
  const qreal scale = 32.0 / std::max(1, QFontInfo(lettering).pixelSize());
  QPainterPath outline;
  outline.addText(0, 0, lettering, letter);
  QTransform place;
  place.translate(plateRect.center().x() - metrics.horizontalAdvance(letter) * scale / 2,
                  plateRect.center().y() + (metrics.ascent() - metrics.descent()) * scale / 2);
  place.scale(scale, scale);
  painter.fillPath(place.map(outline), Qt::white);
  return QIcon(pixmap);
}

// A label holding one link, which Tab reaches at once: a plain label takes a first stop for
// itself, with nothing shown, before the one on its link. Reached from the keyboard, it is
// framed as the window frames its controls (2 px in the palette's highlight, rounded): the
// style marks a focused link with a faint dotted line only.
class LinkLabel final : public QLabel {
 public:
  explicit LinkLabel(QWidget* parent) : QLabel(parent) {
    setContentsMargins(5, 3, 5, 3);  // room for the frame around the text
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    // As with the style's own controls, a click gives no frame.
    if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
  }
  void focusInEvent(QFocusEvent* event) override {
    QLabel::focusInEvent(event);
    const bool tab = event->reason() == Qt::TabFocusReason;
    if ((tab || event->reason() == Qt::BacktabFocusReason) && !hasSelectedText()) QLabel::focusNextPrevChild(tab);
  }
  // From its link, Tab and shift+Tab leave the label: QLabel would look for the link before this
  // one, and as the link starts the text, find the same one again and keep the focus.
  bool focusNextPrevChild(bool next) override {
    if (hasSelectedText()) return QWidget::focusNextPrevChild(next);
    return QLabel::focusNextPrevChild(next);
  }
};

}  // namespace

AppMark::AppMark(AppIdentity identity, QWidget* parent) : QWidget(parent), identity_(std::move(identity)) {
  setFixedSize(0, 0);
  setFocusPolicy(Qt::NoFocus);
  hide();  // a hidden widget takes no room (nor spacing) in a layout
}

QIcon AppMark::icon(const QString& name) {
#ifdef Q_OS_MACOS
  QDir bundle(QCoreApplication::applicationDirPath());
  if (bundle.cdUp() && bundle.cdUp() && QFileInfo(bundle.path()).suffix() == QLatin1String("app")) {
    const QIcon own = QFileIconProvider().icon(QFileInfo(bundle.path()));
    if (!own.isNull()) return own;
  }
#endif
  for (const QString& path : {QStringLiteral("assets/AppIcon.icns"),
                              QStringLiteral("design/") + withoutDiacritics(name) + QStringLiteral(".icns")})
    if (const auto icon = iconFromFile(QDir::current().filePath(path))) return *icon;
  const QIcon application = QGuiApplication::windowIcon();
  if (!application.isNull()) return application;
  return drawnMark(name);
}

AppSidebarHeader::AppSidebarHeader(AppIdentity identity, Appearance appearance, QWidget* parent)
    : QWidget(parent), identity_(std::move(identity)), appearance_(std::move(appearance)) {
  setObjectName(QStringLiteral("appSidebarHeader"));
  setAccessibleName(identity_.name);
  auto* row = new QHBoxLayout(this);
  // 10 around the row inside the plate, then 10 / 6 around the plate.
  row->setContentsMargins(20, 14, 20, 14);
  row->setSpacing(10);
  icon_ = new QLabel(this);
  icon_->setFixedSize(30, 30);
  icon_->setPixmap(AppMark::icon(identity_.name).pixmap(QSize(30, 30)));
  icon_->setScaledContents(true);
  name_ = new QLabel(identity_.name, this);
  name_->setTextFormat(Qt::PlainText);
  name_->setFont(nameFont(font()));
  row->addWidget(icon_, 0, Qt::AlignVCenter);
  row->addWidget(name_, 0, Qt::AlignVCenter);
  row->addStretch(1);
  setAppearance(appearance_);
}

void AppSidebarHeader::setAppearance(const Appearance& appearance) {
  appearance_ = appearance;
  QPalette palette = name_->palette();
  palette.setColor(QPalette::WindowText, identity_.accent);
  name_->setPalette(palette);
  update();
}

void AppSidebarHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor plate = identity_.accent;
  plate.setAlphaF(0.16);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()).adjusted(10, 6, -10, -6), 10, 10);
  painter.fillPath(path, plate);
}

AppSidebarFooter::AppSidebarFooter(AppIdentity identity, Appearance appearance, QWidget* parent)
    : QWidget(parent), identity_(std::move(identity)), appearance_(std::move(appearance)) {
  setObjectName(QStringLiteral("appSidebarFooter"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(20, 10, 20, 10);
  row->setSpacing(4);
  const auto current = version();
  version_ = new QLabel(versionLine(identity_.name, current), this);
  version_->setObjectName(QStringLiteral("footerVersion"));
  version_->setTextFormat(Qt::PlainText);
  version_->setAccessibleName(versionAccessibleName(identity_.name, current));
  dot_ = new QLabel(QStringLiteral("\u00B7"), this);
  dot_->setTextFormat(Qt::PlainText);
  link_ = new LinkLabel(this);
  link_->setObjectName(QStringLiteral("footerLink"));
  link_->setTextFormat(Qt::RichText);
  link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  link_->setOpenExternalLinks(false);
  const QString host = QString::fromLatin1(kMakerHost);
  link_->setAccessibleName(host);
  link_->setAccessibleDescription(QStringLiteral("Ouvre ") + host + QStringLiteral(" dans le navigateur"));
  connect(link_, &QLabel::linkActivated, this, [](const QString&) {
    // Only the kit's own address is ever opened, whatever the label's text may say.
    const QUrl url = makerUrl();
    if (url.scheme() == QLatin1String("https")) QDesktopServices::openUrl(url);
  });
  for (QLabel* label : {version_, dot_, link_}) label->setWordWrap(false);
  row->addWidget(version_);
  row->addWidget(dot_);
  row->addWidget(link_);
  row->addStretch(1);
  restyle();
}

void AppSidebarFooter::setAppearance(const Appearance& appearance) {
  appearance_ = appearance;
  restyle();
}

void AppSidebarFooter::restyle() {
  const QFont caption = scaledFont(QApplication::font(), 10.0 / 13.0, QFont::Normal);
  const QColor secondary = appearance_.secondary;
  for (QLabel* label : {version_, dot_, link_}) {
    label->setFont(caption);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondary);
    palette.setColor(QPalette::Link, secondary);
    label->setPalette(palette);
  }
  const QString host = QString::fromLatin1(kMakerHost).toHtmlEscaped();
  link_->setText(QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration: underline;\">%3</a>")
                     .arg(makerUrl().toString(QUrl::FullyEncoded).toHtmlEscaped(), secondary.name(), host));
}

std::optional<QString> AppSidebarFooter::version() {
  const QString application = QCoreApplication::applicationVersion();
  if (!application.isEmpty()) return application;
  QFile script(QDir::current().filePath(QStringLiteral("scripts/bundle.sh")));
  if (!script.open(QIODevice::ReadOnly)) return std::nullopt;
  return bundleScriptVersion(QString::fromUtf8(script.readAll()));
}

std::optional<QString> AppSidebarFooter::bundleScriptVersion(const QString& text) {
  const QString prefix = QStringLiteral("VERSION=");
  for (QString line : text.split('\n', Qt::SkipEmptyParts)) {
    // A script saved with CR LF line ends is read the same as one with LF.
    if (line.endsWith('\r')) line.chop(1);
    if (!line.startsWith(prefix)) continue;
    QString value = line.mid(prefix.size());
    const auto trimmable = [](QChar c) { return c == '"' || c == '\'' || c == ' '; };
    qsizetype start = 0, end = value.size();
    while (start < end && trimmable(value[start])) ++start;
    while (end > start && trimmable(value[end - 1])) --end;
    return value.mid(start, end - start);
  }
  return std::nullopt;
}

QString AppSidebarFooter::versionLine(const QString& name, const std::optional<QString>& version) {
  return version ? name + ' ' + *version : name;
}

QString AppSidebarFooter::versionAccessibleName(const QString& name, const std::optional<QString>& version) {
  return version ? name + QStringLiteral(", version ") + *version : name;
}

QUrl AppSidebarFooter::makerUrl() {
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setHost(QString::fromLatin1(kMakerHost));
  return url;
}

SidebarRowStyle appSidebarRow(bool selected, const AppIdentity& identity, const Appearance& appearance) {
  if (!selected) return {appearance.primary(), false, std::nullopt};
  QColor plate = identity.accent;
  plate.setAlphaF(0.22);
  return {identity.accent, true, plate};
}

AppSidebarRowDelegate::AppSidebarRowDelegate(AppIdentity identity, Appearance appearance, QObject* parent)
    : QStyledItemDelegate(parent), identity_(std::move(identity)), appearance_(std::move(appearance)) {}

void AppSidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  const SidebarRowStyle style = appSidebarRow(selected, identity_, appearance_);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRectF plateRect = QRectF(option.rect).adjusted(10, 1, -10, -1);
  if (style.plate) {
    QPainterPath plate;
    plate.addRoundedRect(plateRect, 8, 8);
    painter->fillPath(plate, *style.plate);
  }
  QRectF content = plateRect.adjusted(10, 0, -10, 0);
  const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
  if (!icon.isNull()) {
    const QSize iconSize(16, 16);
    const QRect iconRect(QPoint(int(content.left()), int(content.center().y() - iconSize.height() / 2.0)),
                         iconSize);
    // Drawn selected on the selected row, whose content takes the accent.
    icon.paint(painter, iconRect, Qt::AlignCenter, selected ? QIcon::Selected : QIcon::Normal);
    content.setLeft(iconRect.right() + 9);
  }
  // The row's own font (a bold group title, say) comes with the index, not with the option.
  QStyleOptionViewItem own(option);
  initStyleOption(&own, index);
  QFont font = own.font;
  if (style.semibold) font.setWeight(semiboldWeight(font));
  painter->setFont(font);
  painter->setPen(style.foreground);
  const QString text = index.data(Qt::DisplayRole).toString();
  painter->drawText(content, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                    QFontMetrics(font).elidedText(text, Qt::ElideRight, int(content.width())));
  painter->restore();
}

namespace {

// The lines of a row's text: the delegate shows a newline as a line separator.
qsizetype lines(const QString& text) {
  return 1 + text.count(QLatin1Char('\n')) + text.count(QChar(QChar::LineSeparator));
}

}  // namespace

QSize AppSidebarRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem own(option);
  initStyleOption(&own, index);
  // The style's height for a row that does not wrap depends on its font, its symbol and its
  // number of lines, not on its words: asked once for each, since asking laid every title out.
  int natural = 0;
  const bool wraps = own.features.testFlag(QStyleOptionViewItem::WrapText);
  const QString key = QStringLiteral("%1|%2|%3x%4|%5|%6")
                          .arg(own.font.key())
                          .arg(own.features.testFlag(QStyleOptionViewItem::HasDecoration))
                          .arg(own.decorationSize.width())
                          .arg(own.decorationSize.height())
                          .arg(lines(own.text))
                          .arg(quintptr(own.widget ? own.widget->style() : nullptr));
  if (auto it = heights_.constFind(key); !wraps && it != heights_.constEnd()) {
    natural = *it;
  } else {
    natural = QStyledItemDelegate::sizeHint(option, index).height();
    if (!wraps) heights_.insert(key, natural);
  }
  QSize size(0, std::max(natural, 28));
  // The width that shows the text whole once the row is selected (semibold is wider), with the
  // plate's and the content's insets and the icon drawn by paint().
  QFont font = own.font;
  if (font.weight() < QFont::DemiBold) font.setWeight(semiboldWeight(font));
  int width = 10 + 10 + QFontMetrics(font).horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 10 + 10 + 2;
  if (!qvariant_cast<QIcon>(index.data(Qt::DecorationRole)).isNull()) width += 16 + 9;
  size.setWidth(width);
  return size;
}

AppSidebar::AppSidebar(AppIdentity identity, QAbstractItemView* list, Appearance appearance, QWidget* parent)
    : QWidget(parent), identity_(std::move(identity)), appearance_(std::move(appearance)), list_(list) {
  setObjectName(QStringLiteral("appSidebar"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new AppSidebarHeader(identity_, appearance_, this);
  footer_ = new AppSidebarFooter(identity_, appearance_, this);
  column->addWidget(header_);
  if (list_) {
    list_->setParent(this);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setItemDelegate(new AppSidebarRowDelegate(identity_, appearance_, list_));
    column->addWidget(list_, 1);
  } else {
    column->addStretch(1);
  }
  column->addWidget(footer_);
  tint();
}

void AppSidebar::setAppearance(const Appearance& appearance) {
  appearance_ = appearance;
  if (list_)
    if (auto* delegate = qobject_cast<AppSidebarRowDelegate*>(list_->itemDelegate()))
      delegate->setAppearance(appearance);
  tint();
}

void AppSidebar::tint() {
  // The accent tints the sidebar and what is in it; the footer keeps its own grey.
  QPalette palette = appearance_.palette();
  for (const auto group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Highlight, identity_.accent);
    palette.setColor(group, QPalette::Link, identity_.accent);
    palette.setColor(group, QPalette::Base, appearance_.window());
  }
  setPalette(palette);
  if (list_) list_->viewport()->update();
}

}  // namespace qim
