/*
 * Tells hub reports from forum topics and builds the title block and version field that the
 * report's sections share.
 */
#include "app/hub/ReportParts.h"

#include "app/widgets/Label.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace veldin::ReportParts {

bool isTracker(const Report& report) { return report.ref.source == ReportRef::Source::tracker; }

QVBoxLayout* block(QVBoxLayout* parent, const QString& title) {
  auto* box = new QVBoxLayout;
  box->setSpacing(6);
  box->addWidget(Label::make(title, nullptr, {.text = TextStyle::headline}));
  // The parent layout owns the box from here on; the returned pointer only serves to fill it.
  parent->addLayout(box);
  return box;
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
