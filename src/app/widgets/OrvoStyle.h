#pragma once
// The small look shared by the Orvo screens: the status colours, caption and monospaced fonts,
// and labels for text that comes from Orvo (always plain text).
#include <QColor>
#include <QFont>
#include <QString>

class QGroupBox;
class QLabel;
class QWidget;

namespace veldin::OrvoStyle {

QColor red();
QColor orange();
QColor green();

// A plain-text label with room for a capital's accent; `name` is its objectName and
// accessibleName when given.
QLabel* label(const QString& text, QWidget* parent, const QString& name = {});
// A plain-text note under a control: wrapped, in the caption size and the secondary colour.
QLabel* captionLabel(const QString& text, QWidget* parent, const QString& name = {});
// A titled section, its title also its accessible name; `name` is its objectName when given.
QGroupBox* section(const QString& title, QWidget* parent, const QString& name = {});
// The caption and callout sizes of the widget's font; monospaced at a given scale.
QFont caption(const QWidget* widget);
QFont callout(const QWidget* widget);
QFont mono(const QWidget* widget, double scale = 1.0);

// A tooltip that shows `text` as it is, even when it looks like HTML.
QString plainTip(const QString& text);

}  // namespace veldin::OrvoStyle
