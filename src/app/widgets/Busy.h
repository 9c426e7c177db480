#pragma once
// The busy state of a screen or pane that waits for its data: an endless bar, centred on a page
// of its own.
class QString;
class QWidget;

namespace veldin::Busy {

// The page; its bar is named `barName` (objectName), so tests and screens can find it.
QWidget* page(QWidget* parent, const QString& barName);

}  // namespace veldin::Busy
