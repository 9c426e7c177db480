#pragma once
// The sheet that links a sandbox project to the hub: a mission, a client company, a brand or a
// hub product, typed or dropped as a studio reference; one field written into the Orvo project,
// then the products reload and the project leaves "Bac à sable".
#include "core/orvo/models/Projects.h"

#include <QDialog>
#include <QLineEdit>
#include <QString>

#include <optional>

class QButtonGroup;
class QLabel;
class QMimeData;
class QPushButton;

namespace veldin {

class ProductsModel;

namespace LinkSheets {
QString placeholder(ProjectLink::Kind kind);
// The orange line under the field: nothing for an empty or valid text. A studio reference is
// named by its own kind, since that kind is the one parsed.
std::optional<QString> warning(const QString& text, ProjectLink::Kind kind);
bool canAttach(const QString& text, ProjectLink::Kind kind, bool busy);
// What a drop puts in the field: the text form of the studio reference it carries; nothing for
// plain text or anything else, which the field refuses.
std::optional<QString> dropped(const QMimeData& data);
// The red line after a failed write, from the failure's own description.
QString failure(const QString& description);
}  // namespace LinkSheets

// The field takes dropped studio references only; plain text is typed or pasted.
class RefField final : public QLineEdit {
  Q_OBJECT
 public:
  explicit RefField(QWidget* parent = nullptr);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

class LinkSheet final : public QDialog {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(LinkSheet)
 public:
  struct State {
    ProjectLink::Kind kind = ProjectLink::Kind::mission;
    QString text;
    std::optional<QString> error;
    bool busy = false;
  };

  LinkSheet(Project project, ProductsModel* model, QWidget* parent = nullptr);

  const State& state() const { return state_; }
  const Project& project() const { return project_; }
  // "Rattacher": writes the link, reloads the products and closes; the red line on failure.
  void attach();

 private:
  void sync();

  Project project_;
  ProductsModel* model_;
  State state_;
  QButtonGroup* kinds_ = nullptr;
  RefField* field_ = nullptr;
  QLabel* warning_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* attach_ = nullptr;
};

}  // namespace veldin
