// The start-up benchmark's references, each a program of its own so that it loads only what it
// needs: the minimal window (Qt Widgets alone), and, built with STARTUP_FLOOR, the floor of the
// first dashboard load: the same window which, once painted, makes one https request, one French
// collation and one keychain read.
//   StartupMinimalWindow
//   StartupFloorWindow URL CA-FILE
// Both report their first finished frame, with their processor time so far, on standard output
// when VELDIN_STARTUP_PROBE is set.
#include "kit/FirstFrame.h"

#include <QApplication>
#include <QLabel>

#include <functional>

#if defined(STARTUP_FLOOR)
#include "platform/SecretStore.h"

#include <QCollator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <cstdio>

namespace {

// The work no first load can skip: its feeds over https (trusting the given certificate alone),
// the tasks' French sort and the hub token, read the way the application reads it.
void floorWork(const QUrl& url, const QString& caFile) {
  auto* http = new QNetworkAccessManager(qApp);
  QNetworkRequest request(url);
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setCaCertificates(QSslCertificate::fromPath(caFile));
  request.setSslConfiguration(tls);
  QNetworkReply* reply = http->get(request);
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
    if (reply->error() != QNetworkReply::NoError || reply->readAll().isEmpty())
      std::fprintf(stderr, "floor: https: %s\n", qPrintable(reply->errorString()));
    reply->deleteLater();
  });
  const QCollator french{QLocale(QLocale::French, QLocale::France)};
  if (french.compare(QStringLiteral("Étape révisée"), QStringLiteral("etape revisee")) == 0)
    std::fprintf(stderr, "floor: the French collation tells accents apart\n");
  QCoro::connect(veldin::SecretStore::shared()->read(QStringLiteral("tessaret")), qApp,
                 [](const std::optional<QByteArray>&) {});
}

}  // namespace
#endif

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel window(QStringLiteral("Veldin"));
  window.resize(1180, 760);
  std::function<void()> afterPaint;
#if defined(STARTUP_FLOOR)
  if (argc < 3) return 64;
  afterPaint = [url = QUrl(QString::fromLocal8Bit(argv[1])), ca = QString::fromLocal8Bit(argv[2])] {
    floorWork(url, ca);
  };
#endif
  qim::FirstFrame::afterFirstFrame(&window, std::move(afterPaint));
  window.show();
  return app.exec();
}
