// Test main shared by every suite: an offscreen Qt application and a throwaway home, so no
// test reads or writes the real user's files, keyring or settings.
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#ifdef VELDIN_TEST_WIDGETS
#include <QApplication>

#include "support/QtWarnings.h"
using TestApplication = QApplication;
#ifdef VELDIN_APP_STYLE
#include "app/widgets/Focus.h"
#endif
#else
using TestApplication = QCoreApplication;
#endif

#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"

#include <cstdlib>

#ifdef VELDIN_TEST_WIDGETS
namespace {

QtMessageHandler qtDefaultHandler = nullptr;

// A screen that draws on nothing or lays out wrong only says so on the terminal: here it fails
// the test that was running.
void failOnDrawingFaults(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (qtDefaultHandler) qtDefaultHandler(type, context, text);
  if ((type == QtWarningMsg || type == QtCriticalMsg) && veldin::test::isDrawingFault(text))
    ADD_FAILURE() << "Qt warned: " << text.toStdString();
}

}  // namespace
#endif

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

  QTemporaryDir home(QDir::tempPath() + "/veldin-test-XXXXXX");
  if (!home.isValid()) {
    fprintf(stderr, "cannot create a temporary home\n");
    return 2;
  }
  const QString root = home.path();
  const struct {
    const char* name;
    const char* sub;
  } folders[] = {{"HOME", ""},
                 {"XDG_CONFIG_HOME", "/.config"},
                 {"XDG_DATA_HOME", "/.local/share"},
                 {"XDG_CACHE_HOME", "/.cache"},
                 {"XDG_STATE_HOME", "/.local/state"},
                 {"XDG_RUNTIME_DIR", "/.run"}};
  for (const auto& f : folders) {
    const QString path = root + f.sub;
    QDir().mkpath(path);
    qputenv(f.name, path.toLocal8Bit());
  }
  QFile::setPermissions(root + "/.run", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
  // Tests never talk through a proxy, and never to a real keyring.
  qunsetenv("http_proxy");
  qunsetenv("https_proxy");
  qunsetenv("HTTP_PROXY");
  qunsetenv("HTTPS_PROXY");
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");

  TestApplication app(argc, argv);
#ifdef VELDIN_APP_STYLE
  // The screens draw with the application's style, as in its window: their pictures show it.
  QApplication::setStyle(new veldin::Focus::Style);
#endif
  QCoreApplication::setOrganizationName("qimco-tests");
  QCoreApplication::setApplicationName("veldin-tests");
#ifdef VELDIN_TEST_WIDGETS
  // Screens read the apps' update feeds at their built-in address unless a test points them at
  // its fake: a closed port on this machine answers at once, where a name lookup would go out to
  // the network (and wait seconds when the resolver is busy). The hub's and the forum's built-in
  // hosts stay: the fake hub answers for them.
  {
    const auto standard = veldin::SettingsStore::user();  // the standard defaults
    standard->setValue(QStringLiteral("timeline.updateHost"), QStringLiteral("http://127.0.0.1:9"));
    (void)veldin::SettingsStore::sync(*standard);
  }
#endif
  // Every test starts with an empty in-memory keychain; none reaches the real one.
  veldin::SecretStore::setShared(std::make_shared<veldin::MemorySecretStore>());
  ::testing::InitGoogleTest(&argc, argv);
#ifdef VELDIN_TEST_WIDGETS
  qtDefaultHandler = qInstallMessageHandler(failOnDrawingFaults);
#endif
  return RUN_ALL_TESTS();
}
