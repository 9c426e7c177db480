#pragma once
// The "Sorties" screen: one card per product with its version line, the checks of its release
// recipe, the notes not yet published and the running job's progress; "Vérifier" and
// "Publier…" (behind a confirmation sheet). Cards are kept by the product's identity and updated
// in place, so a poll never rebuilds them and folded checks keep their state.
#include "core/orvo/models/Releases.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QDialog;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace veldin {

class Defaults;
class Placeholder;
class ReleasesModel;

namespace ReleaseTexts {
QString versionLine(const ReleaseInfo& info);
QString stepLabel(const QString& step);
// The job's status line and whether it is a failure (red) or a publication (green); nothing
// while it runs (the progress bar shows) and after a successful check.
struct StatusLine {
  QString text;
  bool failed = false;
  friend bool operator==(const StatusLine&, const StatusLine&) = default;
};
std::optional<StatusLine> statusLine(const ReleaseJob& job);
// The CHANGELOG text above the released version; nothing when unreadable or empty.
std::optional<QString> unreleased(const ReleaseInfo& info, const Defaults& defaults);
// The missing-recipe card's header tag, warning and help text.
QString missingTag(const ReleaseItem& item);
QString missingWarning(const ReleaseItem& item);
QString missingHelp(const ReleaseItem& item);
// The confirmation names the version Orvo will publish: `shipVersion`.
QString confirmTitle(const ReleaseInfo& info);
}  // namespace ReleaseTexts

class ReleaseCard;

class ReleasesView final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ReleasesView)
 public:
  ReleasesView(ReleasesModel* model, const Defaults& defaults, QWidget* parent = nullptr);
  ~ReleasesView() override;

  void refresh();
  // The card of an item by its identity, if shown.
  QWidget* card(const QString& id) const;
  QDialog* confirmSheet() const { return confirm_; }
  // Opens the confirmation for a product.
  void askToPublish(const ReleaseInfo& info);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void sync();

  ReleasesModel* model_;
  std::unique_ptr<Defaults> defaults_;
  QStackedWidget* content_ = nullptr;
  Placeholder* placeholder_ = nullptr;
  QWidget* list_ = nullptr;
  QVBoxLayout* cards_ = nullptr;
  QLabel* foot_ = nullptr;
  QHash<QString, ReleaseCard*> byID_;
  QPointer<QDialog> confirm_;
};

}  // namespace veldin
