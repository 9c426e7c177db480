// The phone key share: its lines for each outcome, the sent date, and one run at a time.
#include "app/shell/OrvoKeyShare.h"

#include "support/AppProcess.h"

#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace veldin;

namespace {

class FixedSource final : public OrvoKeySource {
 public:
  explicit FixedSource(std::optional<QByteArray> output) : output_(std::move(output)) {}
  std::optional<QByteArray> read() override {
    const int now = ++inside;
    maxInside = std::max(maxInside.load(), now);
    // Holds the reader inside long enough for a second thread to be counted with it; an instant
    // read would hardly ever overlap another.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a tool that takes a moment
    --inside;
    return output_;
  }
  std::atomic<int> inside{0};
  std::atomic<int> maxInside{0};

 private:
  std::optional<QByteArray> output_;
};

struct Shared {
  std::optional<QString> copy;
  // Zero lets a write through; another value is returned as its status and leaves copy as it was,
  // though the attempt is still listed in writes.
  int writeStatus = 0;
  std::optional<QString> checkProblem;
  QStringList writes;
  // The callbacks hold a pointer to this Shared, so it must outlive the share that uses them; in
  // return, a field changed between two runs takes effect at once.
  OrvoKeyShare::SharedCopy ops() {
    return {[this] { return copy; },
            [this](const QString& key) {
              writes << key;
              if (writeStatus == 0) copy = key;
              return writeStatus;
            },
            [this](const QString& key) -> std::optional<QString> {
              if (checkProblem) return checkProblem;
              // With no copy at all this differs from every key, even an empty one.
              if (copy != key) return QStringLiteral("la copie iCloud ne correspond pas");
              return std::nullopt;
            },
            [](int status) { return QStringLiteral("refus (code ") + QString::number(status) + ")"; }};
  }
};

struct ShareFixture : ::testing::Test {
  // Declared before defaults, whose initializer needs the folder's path.
  QTemporaryDir dir;
  Defaults defaults = Defaults::iniFile(dir.filePath("d.ini"));
  Shared shared;
  QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(9, 5), Qt::LocalTime);
  OrvoKeyShare make(std::optional<QByteArray> output) {
    return OrvoKeyShare(std::make_shared<FixedSource>(std::move(output)), shared.ops(), defaults,
                        [this] { return now; });
  }
};

TEST_F(ShareFixture, BeforeAnyRunTheStateSaysNotYetChecked) {
  OrvoKeyShare share = make(std::nullopt);
  EXPECT_EQ(share.state(), QString::fromUtf8("pas encore vérifiée"));
}

TEST_F(ShareFixture, NoMailboxLeavesEverythingUntouched) {
  OrvoKeyShare share = make(std::nullopt);
  EXPECT_EQ(share.sync(), QString::fromUtf8("Pas envoyée : Orvo n’a pas de boîte sur ce Mac"));
  EXPECT_EQ(share.state(), QString::fromUtf8("Pas envoyée : Orvo n’a pas de boîte sur ce Mac"));
  EXPECT_TRUE(shared.writes.isEmpty());
  EXPECT_FALSE(defaults.contains("orvoKeySentAt"));
}

TEST_F(ShareFixture, TheKeyIsTrimmedWrittenCheckedAndDated) {
  OrvoKeyShare share = make(QByteArray("k-123\n"));
  EXPECT_EQ(share.sync(), QString::fromUtf8("Clé envoyée à l’iPhone (2 mars 2026 à 09:05)"));
  EXPECT_EQ(shared.writes, QStringList{"k-123"});
  // Already equal with a date: nothing written, the stored date shown.
  now = now.addDays(3);
  // The clock now says 5 March, so a line with 2 March can only come from the stored date.
  EXPECT_EQ(share.sync(), QString::fromUtf8("Clé envoyée à l’iPhone (2 mars 2026 à 09:05)"));
  EXPECT_EQ(shared.writes.size(), 1);
}

TEST_F(ShareFixture, AnEqualCopyMadeElsewhereIsDatedNow) {
  shared.copy = "k-123";
  OrvoKeyShare share = make(QByteArray("k-123"));
  EXPECT_EQ(share.sync(), QString::fromUtf8("Clé envoyée à l’iPhone (2 mars 2026 à 09:05)"));
  EXPECT_TRUE(shared.writes.isEmpty());
}

TEST_F(ShareFixture, FailuresBeginWithPas) {
  shared.writeStatus = -34018;
  EXPECT_EQ(make(QByteArray("k")).sync(), QString::fromUtf8("Pas envoyée : écriture refusée : refus (code -34018)"));
  shared.writeStatus = 0;
  shared.checkProblem = QStringLiteral("relecture impossible");
  EXPECT_EQ(make(QByteArray("k2")).sync(), QString::fromUtf8("Pas envoyée : relecture impossible"));
  EXPECT_FALSE(defaults.contains("orvoKeySentAt"));
  // An empty key: no copy, and the check of the empty key reports the mismatch.
  shared.checkProblem.reset();
  // Had the empty key been written, copy would equal it and the check would pass.
  EXPECT_EQ(make(QByteArray("\n")).sync(), QString::fromUtf8("Pas envoyée : la copie iCloud ne correspond pas"));
}

TEST_F(ShareFixture, RunsNeverInterleave) {
  // Built without make() so that the test keeps the source and can read its count afterwards.
  auto source = std::make_shared<FixedSource>(QByteArray("k"));
  OrvoKeyShare share(source, shared.ops(), defaults, [this] { return now; });
  auto background = QtConcurrent::run([&share] {
    for (int i = 0; i < 5; ++i) share.sync();
  });
  for (int i = 0; i < 5; ++i) share.sync();
  // The background runs use share by reference, so they must end before it goes and before the
  // count is read.
  background.waitForFinished();
  EXPECT_EQ(source->maxInside.load(), 1);
}

}  // namespace
