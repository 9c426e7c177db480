/*
 * Draws the dashboard without its window: the client is made, its input gathered, the board
 * computed for the current time, then laid out in a backdrop and written. A failure on the way
 * becomes one printed line and status 1. The check of the target works on the raw bytes of the
 * argument, apart from the drawing.
 */
#include "app/shell/SnapshotMode.h"

#include "app/dashboard/DashboardContent.h"
#include "app/dashboard/DashboardModel.h"
#include "app/shell/Modes.h"
#include "core/base/Calendar.h"
#include "kit/AppIdentity.h"
#include "kit/Snapshot.h"

#include <QDateTime>
#include <QFile>
#include <QVBoxLayout>

namespace veldin::Modes {

QCoro::Task<int> snapshot(std::function<PeskClient()> orvo, QString path, std::optional<QString> family,
                          bool dark, std::function<void(const QString&)> print) {
  try {
    // Called inside the try, so a client that cannot be made is reported like a failed fetch.
    const PeskClient client = orvo();
    const DashboardInput input = co_await DashboardModel::gatherWith(client);
    const Dashboard board =
        Dashboard::compute(input, family, QDateTime::currentDateTimeUtc(), Calendar::current());
    const qim::Appearance appearance = qim::Appearance::forDark(dark);
    qim::AppBackdrop backdrop(qim::AppIdentity::veldin(), std::nullopt, appearance);
    auto* margins = new QWidget();
    auto* layout = new QVBoxLayout(margins);
    layout->setContentsMargins(40, 32, 40, 32);
    layout->addWidget(new DashboardContent(board, std::nullopt, {}, {}, margins));
    backdrop.setContent(margins);
    qim::writeSnapshot(&backdrop, 1180, dark, path);
    print(QStringLiteral("snapshot: ") + path);
    co_return 0;
  } catch (const qim::SnapshotError& e) {
    print(QStringLiteral("erreur: ") + e.message());
    co_return 1;
  } catch (...) {
    print(QStringLiteral("erreur: ") + PeskError::description(std::current_exception()));
    co_return 1;
  }
}

std::optional<QString> snapshotTargetProblem(const QByteArray& argument) {
  if (argument.isEmpty()) return QStringLiteral("Il manque le chemin du fichier PNG après --snapshot.");
  const QString path = QFile::decodeName(argument);
  // Decoding and encoding again must give the same bytes. A lone 0xE9, for example, decodes to
  // U+FFFD, which encodes to EF BF BD, so the comparison fails.
  if (QFile::encodeName(path) != argument)
    return QStringLiteral("Impossible d’écrire « ") + path + QStringLiteral(" » : ce chemin n’est pas en UTF-8.");
  try {
    qim::checkTarget(path);
  } catch (const qim::SnapshotError& e) {
    return e.message();
  }
  return std::nullopt;
}

}  // namespace veldin::Modes
