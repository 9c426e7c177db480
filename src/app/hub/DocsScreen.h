#pragma once
// The documentation screens: the sidebar's "Documentation" (every product) and a product's
// documentation tab, both a list of notes by folder beside the selected note.
#include "app/hub/DocsModel.h"
#include "app/widgets/ListPane.h"
#include "core/hub/Docs.h"
#include "core/orvo/Models.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QVBoxLayout;

namespace veldin {

class Placeholder;

namespace DocView {
// One line of light Markdown as rich text: every text from the note escaped, only http(s)
// links kept as anchors, nothing that loads from outside.
QString html(const QList<DocSpan>& spans);
// "Modifiée par Camille le 2026-03-01"; none without an author.
std::optional<QString> byline(const DocNote& note);
}  // namespace DocView

// One note: its title, who changed it last and its blocks; "Ouvrir dans Wesk".
class DocDetail final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DocDetail)
 public:
  struct Services {
    std::function<bool(const QUrl&)> openApp;   // the notes app's link; required
    std::function<void(const QUrl&)> openLink;  // http(s) only; required
    std::function<void()> beep;                 // the system beep by default
  };
  explicit DocDetail(Services services, QWidget* parent = nullptr);

  const std::optional<DocNote>& note() const { return note_; }
  void setNote(std::optional<DocNote> note);
  // Opens the note in the notes app; a beep when its reference does not read or nothing opens it.
  void openInWesk();

 private:
  void render();

  Services services_;
  std::optional<DocNote> note_;
  QStackedWidget* stack_ = nullptr;
  QWidget* page_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QPushButton* open_ = nullptr;
};

// The notes by folder; the sign-in invitation, the model's note, the empty state or a progress
// indicator in its place.
class DocsList final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DocsList)
 public:
  DocsList(DocsModel* model, bool showEmpty, QWidget* parent = nullptr);

  // The space around the list (the note pane has 20) and the extra height of each row.
  static constexpr int margin = ListPane::margin;
  static constexpr int rowSpacing = ListPane::rowSpacing;

  std::optional<qint64> selected() const { return selected_; }
  void setSelected(std::optional<qint64> id);

 signals:
  void selectedChanged();

 private:
  void render();

  QPointer<DocsModel> model_;
  bool showEmpty_ = false;
  std::optional<qint64> selected_;
  bool syncing_ = false;
  QStackedWidget* stack_ = nullptr;
  Placeholder* state_ = nullptr;
  QTreeWidget* tree_ = nullptr;
};

class DocsScreen final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DocsScreen)
 public:
  DocsScreen(DocsModel::Services services, DocDetail::Services detail, QWidget* parent = nullptr);
  DocsModel* model() const { return model_; }
  DocsList* list() const { return list_; }
  DocDetail* detail() const { return detail_; }
  QCoro::Task<void> refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void showSelected();

  DocsModel* model_ = nullptr;
  DocsList* list_ = nullptr;
  DocDetail* detail_ = nullptr;
  bool shown_ = false;
};

// One product's documentation (the product detail's tab): the first note selected by itself.
class ProductDocsView final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ProductDocsView)
 public:
  ProductDocsView(Project project, DocsModel::Services services, DocDetail::Services detail,
                  QWidget* parent = nullptr);
  DocsModel* model() const { return model_; }
  DocsList* list() const { return list_; }
  DocDetail* detail() const { return detail_; }
  QCoro::Task<void> load();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void showSelected();

  Project project_;
  DocsModel* model_ = nullptr;
  DocsList* list_ = nullptr;
  DocDetail* detail_ = nullptr;
  bool shown_ = false;
};

}  // namespace veldin
