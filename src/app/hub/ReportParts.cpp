#include "app/hub/ReportParts.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace veldin::ReportParts {

bool isTracker(const Report& report) { return report.ref.source == ReportRef::Source::tracker; }

QLabel* plain(const QString& text) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

QLabel* headline(const QString& text) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  QFont f = label->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.05);
  label->setFont(f);
  return label;
}

QVBoxLayout* block(QVBoxLayout* parent, const QString& title) {
  auto* box = new QVBoxLayout;
  box->setSpacing(6);
  box->addWidget(headline(title));
  parent->addLayout(box);
  return box;
}

QFont mono(const QFont& base, double scale) {
  QFont f(QStringLiteral("monospace"));
  f.setStyleHint(QFont::Monospace);
  f.setPointSizeF(base.pointSizeF() * scale);
  return f;
}

QLineEdit* versionField(const QString& objectName) {
  auto* field = new QLineEdit;
  field->setObjectName(objectName);
  field->setAccessibleName(QStringLiteral("Corrigé dans la version"));
  field->setPlaceholderText(QStringLiteral("0.0.0"));
  field->setFixedWidth(90);
  return field;
}

}  // namespace veldin::ReportParts
