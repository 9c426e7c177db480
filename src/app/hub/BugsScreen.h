#pragma once
// The bugs screen: the hub's bugs of every product in one multi-selection list, a section per
// product, the filter and the triage controls above it, and the selected bug's report beside it.
#include "app/hub/BugsModel.h"
#include "app/hub/ReportView.h"
#include "core/base/Defaults.h"
#include "core/hub/Bugs.h"
#include "kit/Appearance.h"

#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStyledItemDelegate>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QToolButton;
class QTreeView;

namespace veldin {

class Placeholder;

// The rows' data, for the delegate and for assistive technology.
namespace BugRows {
enum Role { id = Qt::UserRole + 1, gravity, idea, pending, duplicateOf, detailsLine, section };
// "Gravité haute · Nouveau · Camille · il y a 2 jours", the absent parts left out.
QString details(const Bug& bug, const QDateTime& now, const QTimeZone& zone);
// "3 changements en attente de Tessaret : Veldin les renverra."
QString banner(qsizetype changes);
// "Ce bug est un doublon de…" or "Ces 3 bugs sont des doublons de…".
QString pickerHeading(qsizetype chosen);
}  // namespace BugRows

// One bug in a list: gravity dot, title, "Idée", the pending mark, the duplicate line and the
// details line.
class BugRow final : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class DuplicatePicker final : public QDialog {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DuplicatePicker)
 public:
  DuplicatePicker(BugsModel* model, QSet<QString> chosen, QWidget* parent = nullptr);

  // The bugs that may be the original: every loaded bug (queued changes laid over) but the
  // chosen ones; with a search, those whose title holds it or whose identifier is it.
  static QList<Bug> candidates(const QList<Bug>& bugs, const QSet<QString>& chosen, const QString& search);

 private:
  void fill();

  QPointer<BugsModel> model_;
  QSet<QString> chosen_;
  QLineEdit* search_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton* mark_ = nullptr;
};

class BugsScreen final : public QWidget, public qim::Themed {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(BugsScreen)
 public:
  // `report` serves the report pane; `pins` holds the dashboard's pins.
  BugsScreen(BugsModel* model, ReportView::Services report, Defaults pins, QWidget* parent = nullptr);

  const QSet<QString>& selected() const { return selected_; }
  void setSelected(QSet<QString> ids);
  // The triage controls for a set of bugs: the toolbar's (the selection) and the context menu's.
  QMenu* triageMenu(const QSet<QString>& ids, QWidget* parent);
  // A row's context menu: the triage entries and the pin entry, for the row or the selection.
  QMenu* rowMenu(const QSet<QString>& ids, QWidget* parent);
  // Opens the duplicate picker for the bugs.
  DuplicatePicker* pickDuplicate(const QSet<QString>& ids);
  ReportView* report() const { return report_; }
  QTreeView* list() const { return tree_; }
  void setAppearance(const qim::Appearance& appearance) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void build();
  void render();
  void renderList();
  void renderDetail();
  void syncSelection();
  void togglePins(const QSet<QString>& ids);
  bool allPinned(const QSet<QString>& ids) const;
  QString pinTitle(const QSet<QString>& ids) const;

  QPointer<BugsModel> model_;
  ReportView::Services reportServices_;
  Defaults pins_;
  QSet<QString> selected_;
  bool syncing_ = false;
  bool shown_ = false;
  QString reportFor_;

  QLineEdit* search_ = nullptr;
  QButtonGroup* openOnly_ = nullptr;
  QComboBox* gravity_ = nullptr;
  QComboBox* project_ = nullptr;
  QToolButton* triage_ = nullptr;
  QPushButton* pin_ = nullptr;
  QStackedWidget* listPane_ = nullptr;
  Placeholder* listState_ = nullptr;
  QTreeView* tree_ = nullptr;
  QStandardItemModel* rows_ = nullptr;
  QWidget* errorRow_ = nullptr;
  QLabel* errorText_ = nullptr;
  QWidget* bannerRow_ = nullptr;
  QLabel* banner_ = nullptr;
  QStackedWidget* detail_ = nullptr;
  Placeholder* detailState_ = nullptr;
  QPointer<ReportView> report_;
};

}  // namespace veldin
