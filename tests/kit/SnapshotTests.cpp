/*
 * Renders widgets to PNG files and checks both the picture and what happens on disk.
 * writeSnapshot() draws a view that stays hidden, at a given width and two pixels per point,
 * whereas writeWindowSnapshot() captures a window of a given size as a task that is awaited and
 * can be cancelled. A target must be new or a regular file: it is replaced as a whole, and a
 * failed write leaves the earlier content and no stray file beside it.
 */
#include "kit/Snapshot.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "kit/AppIdentity.h"
#include "support/Await.h"
#include "support/Child.h"
#include "support/TestFiles.h"

using namespace qim;

namespace {

// A view whose height depends on its width, like a dashboard's wrapped text.
QWidget* wrappingView() {
  auto* view = new QWidget;
  auto* column = new QVBoxLayout(view);
  // Thirty words of 40 letters, each followed by a space. Lines break between words, so a narrower
  // view needs more lines and becomes taller.
  auto* text = new QLabel(QString(40, 'x').append(' ').repeated(30));
  text->setWordWrap(true);
  column->addWidget(text);
  return view;
}

}  // namespace

TEST(Snapshot, WritesTwicePointsWideLightOrDark) {
  QTemporaryDir dir;
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark);
    // The view stays the caller's after writeSnapshot(), so it is freed here.
    std::unique_ptr<QWidget> view(wrappingView());
    const QString path = dir.filePath(dark ? "dark.png" : "light.png");
    writeSnapshot(view.get(), 1180, dark, path);
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    // 1180 points at two pixels each make 2360; the height is even for the same reason.
    EXPECT_EQ(image.width(), 2360);
    EXPECT_EQ(image.height() % 2, 0);
    EXPECT_GT(image.height(), 0);
    // This pixel lies in the margin that the layout leaves around the text, so it shows the bare
    // background of the requested look.
    EXPECT_EQ(image.pixelColor(2, 2), Appearance::forDark(dark).window());
    EXPECT_FALSE(view->isVisible());
  }
}

TEST(Snapshot, HeightFollowsTheWidth) {
  QTemporaryDir dir;
  std::unique_ptr<QWidget> view(wrappingView());
  writeSnapshot(view.get(), 300, false, dir.filePath("narrow.png"));
  writeSnapshot(view.get(), 1180, false, dir.filePath("wide.png"));
  EXPECT_GT(QImage(dir.filePath("narrow.png")).height(), QImage(dir.filePath("wide.png")).height());
}

TEST(Snapshot, MissingFolderIsAnErrorAndAnExistingFileIsReplaced) {
  QTemporaryDir dir;
  std::unique_ptr<QWidget> view(wrappingView());
  const QString missing = dir.filePath("nowhere/shot.png");
  // A missing folder is not created: the call throws, and the two checks below make sure that
  // neither file nor folder was left behind.
  EXPECT_THROW(writeSnapshot(view.get(), 200, false, missing), SnapshotError);
  EXPECT_FALSE(QFile::exists(missing));
  EXPECT_FALSE(QFile::exists(dir.filePath("nowhere")));

  const QString path = dir.filePath("shot.png");
  // The old content need not be an image. Reading back a width of 400, twice 200, proves that the
  // new picture took its place.
  ASSERT_TRUE(veldin::test::writeFile(path, "old bytes, not an image"));
  writeSnapshot(view.get(), 200, false, path);
  EXPECT_EQ(QImage(path).width(), 400);
}

TEST(Snapshot, WhatIsNotARegularFileIsNeverReplaced) {
  QTemporaryDir dir;
  std::unique_ptr<QWidget> view(wrappingView());
  const QString folder = dir.filePath("folder"), pipe = dir.filePath("pipe"), socket = dir.filePath("socket");
  ASSERT_TRUE(QDir().mkpath(folder));
  // Opening a pipe for writing normally blocks until someone reads from it, so the kind of file
  // has to be checked before the target is opened, or this test would hang.
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  QLocalServer server;
  server.setSocketOptions(QLocalServer::UserAccessOption);
  // Given a full path, the server creates its socket file there. It has to stay alive through the
  // checks below, because closing it removes that file.
  ASSERT_TRUE(server.listen(socket));
  for (const QString& path : {folder, pipe, socket}) {
    SCOPED_TRACE(path.toStdString());
    try {
      writeSnapshot(view.get(), 200, false, path);
      ADD_FAILURE() << "written";
    } catch (const SnapshotError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Impossible d’écrire « ") + path +
                                 QStringLiteral(" » : ce n’est pas un fichier ordinaire."));
    }
    // checkTarget() refuses the same paths on its own, without a view to draw.
    EXPECT_THROW(checkTarget(path), SnapshotError);
  }
  EXPECT_TRUE(QFileInfo(folder).isDir());
  struct stat seen {};
  ASSERT_EQ(stat(QFile::encodeName(pipe).constData(), &seen), 0);
  EXPECT_TRUE(S_ISFIFO(seen.st_mode));
  ASSERT_EQ(stat(QFile::encodeName(socket).constData(), &seen), 0);
  EXPECT_TRUE(S_ISSOCK(seen.st_mode));
  // Pipes and sockets are listed only with the System flag, and Hidden would bring up a leftover
  // temporary file whose name starts with a dot.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            (QStringList{"folder", "pipe", "socket"}));
  EXPECT_NO_THROW(checkTarget(dir.filePath("new.png")));
}

TEST(Snapshot, AWriteCutShortFailsAndLeavesTheFileThere) {
  QTemporaryDir dir;
  const QString path = dir.filePath("shot.png");
  ASSERT_TRUE(veldin::test::writeFile(path, "the previous picture"));
  // Four times the 64 KiB at which the helper cuts files, so the write cannot complete and
  // writeFile() has to throw instead of returning.
  const QByteArray big(256 * 1024, 'p');
  EXPECT_EQ(veldin::test::withFilesCutAt64KiB([&] {
              writeFile(big, path);
              return 0;
            }),
            veldin::test::childThrew);
  EXPECT_EQ(veldin::test::readFile(path), QByteArray("the previous picture"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"shot.png"});
}

TEST(Snapshot, ACancelledWindowCaptureWritesNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath("window.png");
  auto cancel = std::make_shared<SnapshotCancel>();
  auto task = writeWindowSnapshot(new QLabel(QStringLiteral("Fenêtre")), QSize(300, 200), false, path, cancel);
  // A timer with no delay fires once the event loop runs, so the cancellation arrives while the
  // task is being awaited, not before.
  QTimer::singleShot(0, cancel.get(), &SnapshotCancel::cancel);
  EXPECT_THROW(veldin::test::await(std::move(task), std::chrono::seconds(1)), Cancelled);
  EXPECT_FALSE(QFile::exists(path));
}

TEST(Snapshot, AWindowCaptureWritesWhatTheWindowDrew) {
  QTemporaryDir dir;
  const QString path = dir.filePath("window.png");
  auto* view = new AppBackdrop(AppIdentity::wesk());
  veldin::test::await(writeWindowSnapshot(view, QSize(300, 200), true, path));
  const QImage image(path);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 300);  // the offscreen screen's own scale, 1
  // Halfway across and close to the top edge, where the backdrop shows its accent colour.
  EXPECT_EQ(image.pixelColor(150, 3), AppIdentity::wesk().accent);
  // The window is still there after the capture and belongs to the test. Deleting the top-level
  // widget also frees the view, so the view must not be deleted separately.
  delete view->window();
}

// A window that chose its look itself (the main window takes the desktop's at start) is captured
// in the look asked for, not its own.
TEST(Snapshot, AWindowCaptureShowsTheLookAskedForOverTheViewsOwn) {
  QTemporaryDir dir;
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark);
    const QString path = dir.filePath(dark ? "dark.png" : "light.png");
    auto* view = new QLabel(QStringLiteral("Fenêtre"));
    // Makes the label paint its own background, so that the pixel read below shows the look the
    // view itself has.
    view->setAutoFillBackground(true);
    // Sets the opposite look first; a capture that kept the view's own look would then give the
    // wrong colour in both rounds.
    applyAppearance(view, Appearance::forDark(!dark));
    veldin::test::await(writeWindowSnapshot(view, QSize(300, 200), dark, path));
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    // Near the corner and clear of the text, which a label centres vertically by default.
    EXPECT_EQ(image.pixelColor(3, 3), Appearance::forDark(dark).window());
    delete view->window();
  }
}
