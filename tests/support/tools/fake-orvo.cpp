// A fake Orvo serving the sample studio, for trying the application by hand:
//   fake-orvo [--port N] [--key KEY] [--every MS]
// listens on 127.0.0.1 (port 18080 unless told; 0 picks a free one) and prints its address.
// With --key, requests without that bearer key are refused with 401.
#include "support/FakeOrvo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("fake-orvo"));
  QCommandLineParser cli;
  cli.setApplicationDescription(QStringLiteral("Fake Orvo with a sample studio"));
  cli.addHelpOption();
  const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on."),
                                QStringLiteral("N"), QString::number(veldin::test::FakeOrvo::defaultPort));
  const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("Bearer key to require."),
                               QStringLiteral("KEY"));
  const QCommandLineOption every(QStringLiteral("every"),
                                 QStringLiteral("Milliseconds between two revisions."),
                                 QStringLiteral("MS"), QStringLiteral("4000"));
  cli.addOptions({port, key, every});
  cli.process(app);

  bool ok = false;
  const uint wanted = cli.value(port).toUInt(&ok);
  if (!ok || wanted > 65535) {
    std::fprintf(stderr, "fake-orvo: invalid port %s\n", qPrintable(cli.value(port)));
    return 64;
  }
  veldin::test::FakeOrvo orvo{quint16(wanted)};
  if (!orvo.listening()) {
    std::fprintf(stderr, "fake-orvo: cannot listen on 127.0.0.1:%u\n", wanted);
    return 1;
  }
  orvo.serveSample(veldin::test::SampleStudio::make(QDateTime::currentDateTimeUtc()),
                   cli.value(every).toInt());
  if (cli.isSet(key)) orvo.requireKey(cli.value(key));
  std::printf("fake-orvo: %s\n", qPrintable(orvo.baseUrl().toString()));
  std::fflush(stdout);
  return app.exec();
}
