// The debug console's model with a real receiver on an ephemeral port, a sleeper the test opens
// by hand, and a recording writer over a temporary folder.
#include "app/insights/DebugModel.h"

#include "support/Collect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

#include <thread>

using namespace veldin;
using veldin::test::pluck;

namespace {

// The sleeper's pauses end when the test opens the gate.
class Gate : public QObject {
  Q_OBJECT
 signals:
  // One emission wakes every pause waiting at that moment; a pause that starts afterwards waits
  // for the next one.
  void opened();
};

DebugMessage msg(const QString& id, const QString& text) {
  DebugMessage m;
  m.id = id;
  m.project = QStringLiteral("shop");
  m.kind = QStringLiteral("log");
  m.text = text;
  m.receivedAt = QDateTime(QDate(2025, 3, 2), QTime(14, 5, 9), Qt::UTC);
  return m;
}

class DebugModelTest : public ::testing::Test {
 protected:
  DebugModel::Services services() {
    return {defaults,
            dir.filePath(QStringLiteral("Veldin/debug.json")),
            [this](DebugReceiver::Received received, DebugReceiver::State state) {
              // The test keeps copies of both callbacks before they are moved on, so that it can
              // play the receiver's part itself. The count shows how many times the model asked
              // for a receiver.
              ++receiversMade;
              receivedCallback = received;
              stateCallback = state;
              return std::make_unique<DebugReceiver>(std::move(received), std::move(state));
            },
            0,
            [this](std::chrono::milliseconds delay) -> QCoro::Task<void> {
              // Recorded before the wait begins, so a pause that is cancelled or never ends still
              // counts.
              pauses.append(delay);
              co_await qCoro(&gate, &Gate::opened);
            },
            [this](const QList<DebugMessage>& messages, const QString& path) {
              // The file is saved before the write is recorded, so a test that sees the count rise
              // can read the file at once. The lock guards the list the test polls through
              // writeCount().
              DebugLog::save(messages, path);
              QMutexLocker lock(&mutex);
              writes.append(messages);
            }};
  }
  qsizetype writeCount() {
    QMutexLocker lock(&mutex);
    return writes.size();
  }
  // Opens the gate and lets the writes that follow finish.
  void openGate(qsizetype expectedWrites) {
    // expectedWrites is the total since the fixture was made, not the number of new writes: a test
    // that has already seen one passes 2. Waiting runs the event loop, and the last call lets the
    // model handle what finished just then.
    emit gate.opened();
    EXPECT_TRUE(QTest::qWaitFor([&] { return writeCount() >= expectedWrites; }, 5000));
    QCoreApplication::processEvents();
  }

  QTemporaryDir dir;
  Defaults defaults = Defaults::iniFile(dir.filePath(QStringLiteral("defaults.ini")));
  Gate gate;
  QList<std::chrono::milliseconds> pauses;
  QMutex mutex;
  QList<QList<DebugMessage>> writes;
  int receiversMade = 0;
  DebugReceiver::Received receivedCallback;
  DebugReceiver::State stateCallback;
};

QStringList texts(const QList<DebugMessage>& list) { return pluck(list, &DebugMessage::text); }

}  // namespace

TEST_F(DebugModelTest, PausedBatchesApplyInArrivalOrderOnResumeWithOneSave) {
  DebugModel model(services());
  model.setKeep(true);
  openGate(1);  // turning keep on writes the (empty) list
  pauses.clear();

  model.togglePause();
  model.receive({msg("a", "1")});
  model.receive({msg("b", "2"), msg("b", "3")});
  model.receive({msg("c", "4")});
  EXPECT_TRUE(model.messages().isEmpty());
  // Held messages are not merged by id: both "b" messages count here, and both reach the list on
  // resume.
  EXPECT_EQ(model.held().size(), 4);
  EXPECT_TRUE(pauses.isEmpty());

  model.togglePause();
  EXPECT_FALSE(model.paused());
  EXPECT_TRUE(model.held().isEmpty());
  EXPECT_EQ(texts(model.messages()), (QStringList{"4", "3", "2", "1"}));
  // Four messages from three batches ask for a single one-second pause, so the resume is applied
  // as one change.
  EXPECT_EQ(pauses, (QList<std::chrono::milliseconds>{std::chrono::seconds(1)}));
  openGate(2);
  EXPECT_EQ(writeCount(), 2);
  EXPECT_EQ(texts(writes.last()), (QStringList{"4", "3", "2", "1"}));

  // Resuming with nothing held writes nothing.
  model.togglePause();
  model.togglePause();
  EXPECT_EQ(pauses.size(), 1);
}

TEST_F(DebugModelTest, APauseHoldsAtMostFiveThousandAndCountsWhatItDrops) {
  DebugModel model(services());
  model.togglePause();
  for (int i = 0; i < 5001; ++i) model.receive({msg(QString::number(i), QString::number(i))});
  EXPECT_EQ(model.held().size(), 5000);
  EXPECT_EQ(model.droppedWhilePaused(), 1);
  // The ids run from 0 to 5000, which is one more than the limit. The oldest, "0", is dropped, so
  // "1" leads the held list, which stays in arrival order.
  EXPECT_EQ(model.held().first().text, QStringLiteral("1"));
  model.togglePause();
  // The list has its own, lower limit: of the 5000 released messages it keeps 1000, newest first.
  EXPECT_EQ(model.messages().size(), 1000);
  EXPECT_EQ(model.messages().first().text, QStringLiteral("5000"));
}

TEST_F(DebugModelTest, ABurstWithKeepOnGivesOneWriteASecondAfterTheLast) {
  // The setting must be stored before the model is made, since keep() is expected to be true
  // without start().
  defaults.setValue(DebugModel::keepKey, true);
  DebugModel model(services());
  EXPECT_TRUE(model.keep());
  model.receive({msg("a", "1")});
  model.receive({msg("b", "2")});
  model.receive({msg("c", "3")});
  // Each batch asks for its own pause, but the next batch cancels the one before, so opening the
  // gate lets a single save through.
  EXPECT_EQ(pauses.size(), 3);
  EXPECT_EQ(writeCount(), 0);
  openGate(1);
  QTest::qWait(50);  // the cancelled waits would have written by now
  EXPECT_EQ(writeCount(), 1);
  EXPECT_EQ(texts(writes[0]), (QStringList{"3", "2", "1"}));
  EXPECT_EQ(texts(DebugLog::load(dir.filePath(QStringLiteral("Veldin/debug.json")))), (QStringList{"3", "2", "1"}));
}

TEST_F(DebugModelTest, TurningKeepOffCancelsTheWriteAndDeletesTheFile) {
  DebugModel model(services());
  model.setKeep(true);
  openGate(1);
  ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Veldin/debug.json"))));
  model.receive({msg("a", "1")});
  model.setKeep(false);
  EXPECT_FALSE(defaults.value(DebugModel::keepKey).toBool());
  // The gate is opened directly because no write should follow, and openGate() would wait for one.
  // The count stays at the 1 left by turning keep on.
  emit gate.opened();
  QTest::qWait(50);
  EXPECT_EQ(writeCount(), 1);
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Veldin/debug.json"))));
  // Turning keep off touches the file, not the messages in memory.
  EXPECT_EQ(model.messages().size(), 1);
}

TEST_F(DebugModelTest, StartRestoresTheKeptListOnceAndFollowsTheReceiver) {
  const QString file = dir.filePath(QStringLiteral("Veldin/debug.json"));
  DebugLog::save({msg("k", "kept")}, file);
  defaults.setValue(DebugModel::keepKey, true);
  DebugModel model(services());
  model.start();
  model.start();
  EXPECT_EQ(receiversMade, 1);
  EXPECT_EQ(texts(model.messages()), (QStringList{"kept"}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return model.listening(); }, 5000));
  EXPECT_EQ(model.problem(), std::nullopt);

  // Callbacks come from the receiver's thread and are applied on the model's, in order.
  std::thread([&] {
    receivedCallback({msg("n", "new")});
    stateCallback(false, QStringLiteral("arrêté"));
  }).join();
  // The join proves that the calls returned, not that the model applied them: that takes a turn of
  // the event loop. Since order is kept, seeing the new state means the message before it is in
  // too.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !model.listening(); }, 5000));
  EXPECT_EQ(model.problem(), QStringLiteral("arrêté"));
  EXPECT_EQ(texts(model.messages()), (QStringList{"new", "kept"}));
}

TEST_F(DebugModelTest, ABadKeptFileIsSetAsideAndTheLogStartsEmpty) {
  const QString file = dir.filePath(QStringLiteral("Veldin/debug.json"));
  // Opening a file for writing does not create its folder, so the folder has to be there first.
  QDir().mkpath(dir.filePath(QStringLiteral("Veldin")));
  QFile bad(file);
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("{not a list");
  bad.close();
  defaults.setValue(DebugModel::keepKey, true);
  DebugModel model(services());
  model.start();
  EXPECT_TRUE(model.messages().isEmpty());
  model.receive({msg("a", "1")});
  openGate(1);
  EXPECT_EQ(texts(DebugLog::load(file)), (QStringList{"1"}));
  QFile aside(file + QStringLiteral(".bad"));
  ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
  // The unreadable content survives byte for byte beside the new file, which the save above could
  // otherwise have overwritten.
  EXPECT_EQ(aside.readAll(), QByteArray("{not a list"));
}

TEST_F(DebugModelTest, ClearRemovesOnlyWhatTheFilterShowsAndTheListsSort) {
  DebugModel model(services());
  auto m = [](const QString& id, const QString& project, const QString& kind) {
    DebugMessage x = msg(id, id);
    x.project = project;
    x.kind = kind;
    return x;
  };
  model.receive({m("1", "shop10", "info"), m("2", "Shop2", "error"), m("3", "shop2", "Error"),
                 m("4", "shop10", "warning"), m("5", "Shop2", "error")});
  // Names sort without regard to case and with numbers by value, so "shop2" comes before "shop10".
  // Names that differ by case alone stay separate entries, capitals first.
  EXPECT_EQ(model.projects(), (QStringList{"Shop2", "shop2", "shop10"}));
  EXPECT_EQ(model.levels(), (QStringList{"Error", "error", "info", "warning"}));

  model.setFilter({QStringLiteral("error"), std::nullopt, {}});
  // The level matches exactly: "Error" of message 3 is not "error", so it is neither shown here
  // nor removed by the clear below.
  EXPECT_EQ(texts(model.shown()), (QStringList{"5", "2"}));
  model.togglePause();
  model.receive({m("6", "shop10", "error")});
  model.clear();
  EXPECT_EQ(texts(model.messages()), (QStringList{"4", "3", "1"}));
  EXPECT_EQ(model.held().size(), 1);  // held messages arrive on resume
  model.setFilter({});
  model.togglePause();
  model.clear();
  EXPECT_TRUE(model.messages().isEmpty());
}

TEST_F(DebugModelTest, TheKeptLogIsTheUsersAlone) {
  DebugModel model(services());
  model.receive({msg("a", "secret")});
  model.setKeep(true);
  openGate(1);
  const QFileInfo file(dir.filePath(QStringLiteral("Veldin/debug.json")));
  const QFileInfo folder(file.absolutePath());
  // Nothing for the group or the others.
  EXPECT_EQ(file.permissions() & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);
  // The mask leaves out Qt's separate owner bits and keeps those for user, group and others. The
  // folder needs the execute bit as well, without which its owner could not reach the file inside.
  EXPECT_EQ(folder.permissions() & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

#include "DebugModelTests.moc"
