#pragma once
// What a release card shows under its checks: the CHANGELOG text no release carries yet, the
// last published version with its notes and the telling of the reporters whose bugs it fixes,
// and the product's latest versions in its update feed.
#include "app/services/HubServices.h"
#include "core/base/Http.h"
#include "core/dashboard/Appcast.h"
#include "core/orvo/Models.h"
#include "core/orvo/PeskClient.h"
#include "core/reports/Report.h"
#include "platform/SecretStore.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace veldin {

class TessaretSession;

// The follow-up's sentences, as plain functions.
namespace FollowUp {
// "Prévenir 1 bug corrigé dans 2.4.0 ?", "Prévenir 2 bugs corrigés dans 2.4.0 ?".
QString confirmTitle(qsizetype count, const QString& version);
// Each report's title after "• ", then the comment that each will get.
QString confirmMessage(const QList<Report>& reports, const QString& name, const QString& version);
// "1 bug prévenu.", "3 bugs prévenus.", "2 sur 3 prévenus ; Tessaret a refusé les autres."
QString told(qsizetype sent, qsizetype refused);
QString noneFound(const QString& version);
QString unavailable();
QString help(bool signedIn, const QString& version);
QString noNotes(const QString& version);
}  // namespace FollowUp

// A folded disclosure: a title button and what it opens.
class Disclosure : public QWidget {
  Q_OBJECT
 public:
  Disclosure(const QString& title, QWidget* parent = nullptr);
  bool isOpen() const;
  void setOpen(bool open);
  void setTitle(const QString& title);
  QVBoxLayout* content() const { return content_; }

 private:
  QToolButton* head_ = nullptr;
  QWidget* body_ = nullptr;
  QVBoxLayout* content_ = nullptr;
};

// "Pas encore publié (CHANGELOG)", folded at first.
class UnreleasedNotes final : public Disclosure {
  Q_OBJECT
 public:
  explicit UnreleasedNotes(const QString& text, QWidget* parent = nullptr);
  void setText(const QString& text);

 private:
  QLabel* text_ = nullptr;
};

class Published final : public Disclosure {
  Q_OBJECT
 public:
  struct Services {
    // The hub session, the keychain with its token, the hub's (and forum's) send function.
    HubServices hub;
  };

  Published(ReleaseInfo info, std::optional<QString> notes, Services services,
            QWidget* parent = nullptr);

  void setInfo(const ReleaseInfo& info, std::optional<QString> notes);
  // Set by the card when it has just seen this version published; a change to true while
  // signed in opens the disclosure and looks for the fixed reports once.
  void setJustPublished(bool just);

  QCoro::Task<void> find();
  // Tells the reporters of the reports found; the list is the one the confirmation showed.
  QCoro::Task<void> announce(QList<Report> reports);

  const std::optional<QList<Report>>& bugs() const { return bugs_; }
  bool busy() const { return busy_; }
  const std::optional<QString>& message() const { return message_; }
  QPushButton* button() const { return button_; }

 signals:
  void changed();
  // The reports found wait for the user's word.
  void confirming();

 private:
  void sync();
  void confirm();

  ReleaseInfo info_;
  std::optional<QString> notes_;
  Services services_;
  bool just_ = false;
  std::optional<QList<Report>> bugs_;
  bool busy_ = false;
  std::optional<QString> message_;
  QLabel* notesLabel_ = nullptr;
  QPushButton* button_ = nullptr;
  QProgressBar* spinner_ = nullptr;
  QLabel* messageLabel_ = nullptr;
};

// The last five versions of the product's update feed, hidden while there are none.
class RecentVersions final : public QWidget {
  Q_OBJECT
 public:
  RecentVersions(QString product, std::function<PeskClient()> client, QWidget* parent = nullptr);
  void setProduct(const QString& product);
  const QList<AppcastVersion>& versions() const { return versions_; }
  QCoro::Task<void> load();

 signals:
  void loaded();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void fill();

  QString product_;
  std::function<PeskClient()> client_;
  QList<AppcastVersion> versions_;
  QVBoxLayout* rows_ = nullptr;
  int generation_ = 0;
};

}  // namespace veldin
