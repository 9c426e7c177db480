// Images sent to a report and attachments fetched back: the pure rules, then uploads and
// downloads end to end against the fake hub and forum.
#include "core/reports/Attachments.h"

#include "core/hub/Forvale.h"
#include "core/hub/TessaretEndpoints.h"
#include "core/reports/PrivateFiles.h"
#include "core/reports/ReportWrites.h"

#include "support/Await.h"
#include "support/FakeHub.h"
#include "support/TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
using TessaretAPI::WriteAnswer;
namespace Endpoints = TessaretAPI::Endpoints;
using Source = ReportRef::Source;

namespace {

// The two sources take different roads: a tracker report goes to the hub with the hub's token, a
// community topic to the forum with the forum's key.
const ReportRef bug17{Source::tracker, "17"};
const ReportRef topic5{Source::community, "5"};

// Makes real files for a test in a folder of its own. The folder is deleted with the object, so
// the paths it hands out are good only while it lives.
class Files {
 public:
  // A failed write is recorded but does not stop the test, as EXPECT lets the helper return its
  // path.
  QString make(const QString& name, const QByteArray& data) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(writeFile(path, data));
    return path;
  }
  // Gives a file of an exact length without preparing its content, which keeps the tests around
  // the size limit quick.
  QString sized(const QString& name, qint64 size) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_TRUE(f.resize(size));
    return path;
  }
  QTemporaryDir dir;
};

// SHA-256 in lower-case hexadecimal, the form in which the upload key holds a file's content.
QString sha(const QByteArray& data) {
  return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

}  // namespace

// The first list of a Split holds the files to send, the second those that stay behind.
TEST(BugFiles, SplitTakesFiveImagesOfAtMostTenMebibytes) {
  Files files;
  QStringList seven;
  for (int i = 1; i <= 7; ++i) seven << files.make(QStringLiteral("p%1.png").arg(i), "x");
  // Of seven good images the first five are taken in order and p6 and p7 are left, although
  // nothing is wrong with them.
  EXPECT_EQ(BugFiles::split(seven), (BugFiles::Split{seven.mid(0, 5), seven.mid(5)}));

  // The limit is inclusive: a file of exactly maxSize is taken, one byte more is not.
  const QString exact = files.sized("exact.jpg", BugFiles::maxSize);
  const QString over = files.sized("over.jpg", BugFiles::maxSize + 1);
  const QString missing = files.dir.filePath("absent.png");
  const QString capitals = files.make("CAPTURE.PNG", "x");
  const QString pdf = files.make("doc.pdf", "x");
  const QString heic = files.make("photo.heic", "x");
  // Both lists keep the order given, and a refused file does not stop the search: CAPTURE.PNG is
  // taken after two refusals. A missing file is left behind like the others, and so is a .heic,
  // whose type is not among those sent.
  EXPECT_EQ(BugFiles::split({exact, over, missing, capitals, pdf, heic}),
            (BugFiles::Split{{exact, capitals}, {over, missing, pdf, heic}}));
  EXPECT_EQ(BugFiles::mime(capitals), "image/png");
  EXPECT_EQ(BugFiles::mime("a.JPEG"), "image/jpeg");
  EXPECT_EQ(BugFiles::mime("a.webp"), "image/webp");
  EXPECT_EQ(BugFiles::mime("a.gif"), "image/gif");
  EXPECT_EQ(BugFiles::mime("a.pdf"), std::nullopt);
  // A name that is only "png" has no extension, so it has no type.
  EXPECT_EQ(BugFiles::mime("png"), std::nullopt);
}

// Without parts, only the closing delimiter is left, with its two extra dashes.
TEST(BugFiles, MultipartBodyBytes) {
  EXPECT_EQ(BugFiles::multipart({}, "veldin-B"), QByteArray("--veldin-B--\r\n"));
  // The quote and the line break are taken out of the file name, since they would end the quoted
  // value or the header line; the é stays as its two UTF-8 bytes. The data is left untouched, so
  // its own line break is followed by the one that ends the part. The expected literal is split
  // before "cran" because C++ would read the c as one more digit of the \xA9 escape.
  EXPECT_EQ(BugFiles::multipart({{"é\"cran\r\n.png", "image/png", QByteArray("\x89PNG\r\n", 6)},
                                 {"b.gif", "image/gif", "GIF"}},
                                "veldin-B"),
            QByteArray("--veldin-B\r\n"
                       "Content-Disposition: form-data; name=\"file[]\"; filename=\"\xC3\xA9" "cran.png\"\r\n"
                       "Content-Type: image/png\r\n"
                       "\r\n"
                       "\x89PNG\r\n\r\n"
                       "--veldin-B\r\n"
                       "Content-Disposition: form-data; name=\"file[]\"; filename=\"b.gif\"\r\n"
                       "Content-Type: image/gif\r\n"
                       "\r\n"
                       "GIF\r\n"
                       "--veldin-B--\r\n"));
}

// The sentence depends on the number sent, the number kept and the upload's answer, which is empty
// when there was none.
TEST(BugFiles, SummarySentences) {
  struct Case {
    qint64 sent, kept;
    std::optional<WriteAnswer> answer;
    std::optional<QString> sentence;
  };
  // After a success the two counts make up to two sentences, each with its own singular and
  // plural, and a count of zero drops its sentence. After a failure only the reason is given: with
  // 3 sent, 2 kept and a missing route, no number appears. The forum's own refusals are shown as
  // they are, while other reasons are put in brackets. No answer and nothing kept give no
  // sentence, even with 2 sent.
  for (const Case& c : {
           Case{2, 1, WriteAnswer::done(),
                "2 images jointes au bug. 1 fichier reste sur ce Mac (pas une image, trop lourd ou au-delà de 5)."},
           Case{1, 0, WriteAnswer::done(), "1 image jointe au bug."},
           Case{3, 4, WriteAnswer::done(),
                "3 images jointes au bug. 4 fichiers restent sur ce Mac (pas des images, trop lourds ou au-delà de 5)."},
           Case{0, 3, std::nullopt, "3 fichiers restent sur ce Mac (pas des images, trop lourds ou au-delà de 5)."},
           Case{0, 1, WriteAnswer::done(), "1 fichier reste sur ce Mac (pas une image, trop lourd ou au-delà de 5)."},
           Case{0, 0, std::nullopt, std::nullopt},
           Case{2, 0, std::nullopt, std::nullopt},
           Case{3, 2, WriteAnswer::missing(), "Tessaret ne prend pas encore les fichiers des bugs : ils restent sur ce Mac."},
           Case{1, 0, WriteAnswer::signedOut(), "Reconnecte-toi à Tessaret : ton accès a expiré. Les images restent sur ce Mac."},
           Case{1, 2, WriteAnswer::failed(), "Les images n’ont pas pu partir : elles restent sur ce Mac."},
           Case{1, 0, WriteAnswer::refused(Forvale::noRight()), Forvale::noRight() + " Les images restent sur ce Mac."},
           Case{1, 0, WriteAnswer::refused(Forvale::missingKey()), Forvale::missingKey() + " Les images restent sur ce Mac."},
           Case{1, 0, WriteAnswer::refused("Trop gros"), "Tessaret a refusé les images (Trop gros) : elles restent sur ce Mac."},
       }) {
    SCOPED_TRACE(c.sentence.value_or("(nothing)").toStdString());
    EXPECT_EQ(BugFiles::summary(c.sent, c.kept, c.answer), c.sentence);
  }
}

TEST(AttachmentRoute, OnlyTheSitesOwnBugAndTopicRoutes) {
  // Taken from the bases the code uses, so the expected addresses follow them.
  const QString hub = TessaretAPI::base().host();
  const QString forum = Forvale::base().host();
  // Each route belongs to one site: the same path on the other site's host is refused below.
  const QString bugRoute = "v1/interactions/bugs/17/attachments/3";
  const QString topicRoute = "v1/forvale/topics/5/attachments/3";
  struct Case {
    QString url;
    std::optional<QString> route;
  };
  // A full address must use https, the right host and the API prefix; the prefix and any query are
  // then taken off, so "?download=1" leaves no trace in the route. An address without a host may
  // come with the prefix, with a slash or bare. One that starts with two slashes does name a host
  // and is judged by it. Empty segments and encoded backslashes are refused too.
  for (const Case& c : {
           Case{"https://" + hub + "/api/index.php/" + bugRoute, bugRoute},
           Case{"https://" + hub + "/api/index.php/" + bugRoute + "?download=1", bugRoute},
           Case{"https://" + forum + "/api/index.php/" + topicRoute, topicRoute},
           Case{"https://" + forum + "/api/index.php/" + bugRoute, std::nullopt},
           Case{"https://" + hub + "/api/index.php/" + topicRoute, std::nullopt},
           Case{"http://" + hub + "/api/index.php/" + bugRoute, std::nullopt},
           Case{"https://evil.example/api/index.php/" + bugRoute, std::nullopt},
           Case{"https://" + hub + "/" + bugRoute, std::nullopt},
           Case{"/api/index.php/" + topicRoute, topicRoute},
           Case{topicRoute, topicRoute},
           Case{"/" + bugRoute, bugRoute},
           Case{"//evil.example/api/index.php/" + bugRoute, std::nullopt},
           Case{"v1/notes/3", std::nullopt},
           // Dot segments and encoded slashes never reach another route.
           Case{"https://" + hub + "/api/index.php/v1/interactions/bugs/17/../../../users/1", std::nullopt},
           Case{"https://" + hub + "/api/index.php/v1/interactions/bugs/17/%2E%2E/x", std::nullopt},
           Case{"https://" + hub + "/api/index.php/v1/interactions/bugs/17%2F..%2F..%2Fusers", std::nullopt},
           Case{"v1/interactions/bugs/17//x", std::nullopt},
           Case{"v1/interactions/bugs/17/%5C..", std::nullopt},
       }) {
    SCOPED_TRACE(c.url.toStdString());
    EXPECT_EQ(TessaretAPI::attachmentRoute(QUrl(c.url)), c.route);
  }
  EXPECT_EQ(TessaretAPI::attachmentRoute(std::nullopt), std::nullopt);
}

namespace {

// Runs uploads and downloads through the real code, with the fake's sender in place of the network
// and real files on disk.
class AttachmentsEndToEnd : public ::testing::Test {
 protected:
  // An assertion that fails in SetUp keeps the test body from running. The forum key is set by
  // default because calls for topics are refused without one; tests of that refusal remove it.
  void SetUp() override {
    ASSERT_TRUE(fake.listening());
    fake.setForumKey("forum-key");
  }
  // The hub's token is passed for topics as well. Which credential goes out depends on the report,
  // not on this argument.
  TessaretAPI::Upload upload(const QStringList& paths, const ReportRef& ref = bug17) {
    return await(TessaretAPI::upload(paths, ref, "hub-token", fake.sender()));
  }
  // The id and name stay the same throughout, so the address alone decides where a download goes.
  TessaretAPI::Download download(const std::optional<QUrl>& url) {
    return await(TessaretAPI::download({"3", "a.png", std::nullopt, std::nullopt, url}, "hub-token", fake.sender()));
  }
  FakeHub fake;
  Files files;
};

}  // namespace

TEST_F(AttachmentsEndToEnd, AnUploadSendsEachImageAsAFilePartUnderItsKey) {
  // Both contents are six bytes long, which is the 6 in the key checked further down.
  const QByteArray png("\x89PNG\r\n", 6), gif("GIF89a");
  const QString odd = files.make("vue \"1\"\n.png", png);
  const QString second = files.make("b.gif", gif);
  const auto path = Endpoints::attachments(Endpoints::bug("17"));
  // The answer mixes full and partial entries: the first has no type and no address, and the third
  // has no id, so it cannot be referred to and is left out of the result.
  fake.on("POST", path, FakeHub::jsonApi(201, R"({"data":[{"id":"41","attributes":{"name":"vue 1.png","size":6}},
      {"id":"42","type":"attachments","attributes":{"name":"b.gif","url":"/api/index.php/v1/interactions/bugs/17/attachments/42"}},
      {"attributes":{"name":"no id"}}]})"));
  const auto up = upload({odd, second});
  EXPECT_EQ(up.answer, WriteAnswer::done());
  EXPECT_EQ(up.sent, 2);
  EXPECT_EQ(up.skipped, 0);
  ASSERT_EQ(up.attachments.size(), 2);
  // Members missing from the answer stay empty and are not filled in from the file that was sent.
  EXPECT_EQ(up.attachments[0], (Report::Attachment{"41", "vue 1.png", std::nullopt, 6, std::nullopt}));
  EXPECT_EQ(up.attachments[1].url, QUrl("/api/index.php/v1/interactions/bugs/17/attachments/42"));
  // The 1 is what was left behind before the upload. It is added to the files the upload skipped
  // itself, none here.
  EXPECT_EQ(BugFiles::summary(up, 1), "2 images jointes au bug. 1 fichier reste sur ce Mac (pas une image, trop lourd ou au-delà de 5).");

  // Two images make one request with two parts, not two requests.
  ASSERT_EQ(fake.hub.count(), 1);
  const RecordedRequest seen = fake.hub.last();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.path, FakeHub::apiPath(path));
  EXPECT_EQ(seen.header("X-Joomla-Token"), "hub-token");
  const QString type = QString::fromUtf8(seen.header("Content-Type").value_or(""));
  // The boundary ends with a random identifier in capitals, so only its shape can be checked.
  EXPECT_TRUE(QRegularExpression("^multipart/form-data; boundary=veldin-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                  .match(type).hasMatch()) << type.toStdString();
  // The key holds each file's name as it is, its size and its content's digest.
  EXPECT_EQ(seen.header("Idempotency-Key"),
            TessaretAPI::actionKey({"upload", "bug-17", "vue \"1\"\n.png:6:" + sha(png), "b.gif:6:" + sha(gif)}).toUtf8());
  const auto parts = FakeHub::formParts(seen);
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 2);
  EXPECT_EQ((*parts)[0].name, "file[]");
  // The part carries the cleaned name, while the key above was made from the name as it is on
  // disk.
  EXPECT_EQ((*parts)[0].filename, "vue 1.png");
  EXPECT_EQ((*parts)[0].contentType, "image/png");
  EXPECT_EQ((*parts)[0].data, png);
  EXPECT_EQ((*parts)[1].filename, "b.gif");
  EXPECT_EQ((*parts)[1].data, gif);

  // The same images again: the same key.
  upload({odd, second});
  // The key depends only on the report and the files, so a second try can be recognised as the
  // same upload. The boundary has no part in it.
  EXPECT_EQ(fake.hub.last().header("Idempotency-Key"), seen.header("Idempotency-Key"));
}

// The name and the size of four bytes are the same, so only the digest of the content can tell the
// keys apart. Without it, the second image could be taken for a repeat of the first.
TEST_F(AttachmentsEndToEnd, TwoDifferentImagesOfOneNameAndSizeHaveTwoKeys) {
  // One folder cannot hold two files of the same name, hence the second one.
  QTemporaryDir other;
  const QString a = files.make("capture.png", "AAAA");
  const QString bPath = other.filePath("capture.png");
  ASSERT_TRUE(writeFile(bPath, "BBBB"));
  fake.on("POST", Endpoints::attachments(Endpoints::bug("17")), FakeResponse::json(201, R"({"data":[]})"));
  EXPECT_EQ(upload({a}).answer, WriteAnswer::done());
  EXPECT_EQ(upload({bPath}).answer, WriteAnswer::done());
  ASSERT_EQ(fake.hub.count(), 2);
  EXPECT_NE(fake.hub.requests()[0].header("Idempotency-Key"), fake.hub.requests()[1].header("Idempotency-Key"));
}

TEST_F(AttachmentsEndToEnd, NothingIsSentWhenNoImageCouldBeRead) {
  // One file is missing, one is of another type and one is a byte too large. The upload checks
  // each of them itself and does not count on split having been called before.
  const auto up = upload({files.dir.filePath("gone.png"), files.make("notes.txt", "x"),
                          files.sized("huge.png", BugFiles::maxSize + 1)});
  // An answer of done does not mean that images left; it is sent, here 0, that says so.
  EXPECT_EQ(up.answer, WriteAnswer::done());
  EXPECT_EQ(up.sent, 0);
  EXPECT_EQ(up.skipped, 3);
  EXPECT_TRUE(up.attachments.isEmpty());
  EXPECT_EQ(fake.hub.count(), 0);
  // The summary never claims images went: the files stay, counted.
  EXPECT_EQ(BugFiles::summary(up, 0), "3 fichiers restent sur ce Mac (pas des images, trop lourds ou au-delà de 5).");

  // One readable image among them: only it goes, and only it is counted as sent.
  fake.on("POST", Endpoints::attachments(Endpoints::bug("17")), FakeResponse::json(201, R"({"data":[]})"));
  const auto one = upload({files.dir.filePath("gone.png"), files.make("ok.png", "x")});
  EXPECT_EQ(one.sent, 1);
  EXPECT_EQ(one.skipped, 1);
  // The skipped file is counted as one that stays, on top of the 0 passed in.
  EXPECT_EQ(BugFiles::summary(one, 0), "1 image jointe au bug. 1 fichier reste sur ce Mac (pas une image, trop lourd ou au-delà de 5).");
  EXPECT_EQ(FakeHub::formParts(fake.hub.last())->size(), 1);
}

TEST_F(AttachmentsEndToEnd, EmptyListsMissingKeysAndOddIdentifiersSendNothing) {
  const QString png = files.make("a.png", "x");
  // With no path there is nothing to send and nothing to refuse, so the answer is done.
  EXPECT_EQ(upload({}).answer, WriteAnswer::done());
  // The missing key only concerns topics. It is noticed before any request, so the user gets that
  // reason and not a 401 from the forum.
  fake.removeForumKey();
  const auto refused = upload({png}, topic5);
  EXPECT_EQ(refused.answer, WriteAnswer::refused(Forvale::missingKey()));
  EXPECT_EQ(BugFiles::summary(refused, 0), Forvale::missingKey() + " Les images restent sur ce Mac.");
  // An identifier with a slash and dots would change the path it is put into, so it is refused
  // before a request is made.
  EXPECT_EQ(upload({png}, ReportRef{Source::tracker, "../users"}).answer,
            WriteAnswer::refused(TessaretAPI::invalidRef()));
  // The sum covers both servers, so a request sent to the wrong one would be noticed too.
  EXPECT_EQ(fake.hub.count() + fake.forum.count(), 0);
}

TEST_F(AttachmentsEndToEnd, UploadAnswers) {
  const QString png = files.make("a.png", "x");
  struct Case {
    ReportRef ref;
    FakeResponse response;
    WriteAnswer answer;
  };
  // A 404 has two readings: the general "Resource not found" means the route does not exist, while
  // any other text is a refusal with its reason. A 422 without a body falls back to "refusé". A
  // redirect counts as a failure, and its error text is not shown. A 401 means signed out on the
  // hub but a wrong key on the forum. A dropped connection ends like a 500.
  for (const Case& c : {
           Case{bug17, FakeHub::jsonApi(404, FakeHub::jsonApiError("Resource not found")), WriteAnswer::missing()},
           Case{bug17, FakeHub::jsonApi(404, FakeHub::jsonApiError("Pas ici")), WriteAnswer::refused("Pas ici")},
           Case{bug17, FakeResponse::empty(405), WriteAnswer::missing()},
           Case{bug17, FakeResponse::empty(422), WriteAnswer::refused("refusé")},
           Case{bug17, FakeResponse::json(413, R"({"error":"Trop lourd"})"), WriteAnswer::refused("Trop lourd")},
           Case{bug17, FakeResponse::empty(500), WriteAnswer::failed()},
           Case{bug17, FakeResponse::json(302, R"({"error":"ailleurs"})"), WriteAnswer::failed()},
           Case{bug17, FakeResponse::empty(401), WriteAnswer::signedOut()},
           Case{bug17, FakeResponse::drop(), WriteAnswer::failed()},
           Case{topic5, FakeResponse::empty(401), WriteAnswer::refused(Forvale::wrongKey())},
           Case{topic5, FakeResponse::json(403, R"({"error":"Interdit"})"), WriteAnswer::refused("Interdit")},
           Case{topic5, FakeResponse::json(201, R"({"data":[]})"), WriteAnswer::done()},
       }) {
    SCOPED_TRACE(c.ref.tag().toStdString() + " " + std::to_string(c.response.status));
    // The report's path leads to the hub or to the forum, so one registration serves both kinds of
    // row.
    fake.on("POST", Endpoints::attachments(TessaretAPI::reportPath(c.ref)), c.response);
    const auto up = upload({png}, c.ref);
    EXPECT_EQ(up.answer, c.answer);
    EXPECT_TRUE(up.attachments.isEmpty());
  }
  EXPECT_FALSE(Forvale::refused());  // uploads never touch the forum's flag
}

TEST_F(AttachmentsEndToEnd, DownloadsGoOnlyThroughTheSitesOwnRoutes) {
  const QString hub = TessaretAPI::base().host();
  const QString forum = Forvale::base().host();
  // The slash operator adds a segment to the path, here the attachment's id.
  const auto bugFile = Endpoints::attachments(Endpoints::bug("17")) / "3";
  const auto topicFile = Endpoints::attachments(Endpoints::topic("5")) / "3";
  fake.on("GET", bugFile, FakeResponse::text(200, "PNGDATA", "image/png"));
  fake.on("GET", topicFile, FakeResponse::text(200, "GIFDATA", "image/gif"));

  // A full address on the hub: the file is fetched with the hub's token.
  const auto fromHub = download(QUrl("https://" + hub + "/api/index.php/v1/interactions/bugs/17/attachments/3"));
  EXPECT_EQ(fromHub.answer, WriteAnswer::done());
  EXPECT_EQ(fromHub.data, QByteArray("PNGDATA"));
  EXPECT_EQ(fake.hub.last().header("X-Joomla-Token"), "hub-token");

  // An address without a host is sent to the site its route belongs to, here the forum. It must
  // carry the forum's key and not the hub's token, which is of no concern to that server.
  const auto fromForum = download(QUrl("/api/index.php/v1/forvale/topics/5/attachments/3"));
  EXPECT_EQ(fromForum.data, QByteArray("GIFDATA"));
  EXPECT_EQ(fake.forum.last().header("Authorization"), "Bearer forum-key");
  EXPECT_FALSE(fake.forum.last().hasHeader("X-Joomla-Token"));

  // No address, another host, and a bug route on the forum's host are all refused with the same
  // reason and give no data.
  for (const std::optional<QUrl>& outside :
       {std::optional<QUrl>(), std::optional(QUrl("https://evil.example/api/index.php/v1/interactions/bugs/17/attachments/3")),
        std::optional(QUrl("https://" + forum + "/api/index.php/v1/interactions/bugs/17/attachments/3"))}) {
    const auto d = download(outside);
    EXPECT_EQ(d.answer, WriteAnswer::refused("adresse hors de Tessaret"));
    EXPECT_EQ(d.data, std::nullopt);
  }
  // Still one request on each server, from the two downloads above: the refused addresses sent
  // nothing.
  EXPECT_EQ(fake.hub.count(), 1);
  EXPECT_EQ(fake.forum.count(), 1);

  struct Case {
    TessaretAPI::Path path;
    FakeResponse response;
    WriteAnswer answer;
  };
  // A download needs content, so a 204 is a failure although it is a success status. A 404 is a
  // plain failure here, where an upload tells a missing route from a refusal. The two meanings of
  // a 401 are the same as for uploads.
  for (const Case& c : {Case{bugFile, FakeResponse::empty(204), WriteAnswer::failed()},
                        Case{bugFile, FakeResponse::empty(401), WriteAnswer::signedOut()},
                        Case{bugFile, FakeResponse::empty(404), WriteAnswer::failed()},
                        Case{topicFile, FakeResponse::empty(401), WriteAnswer::refused(Forvale::wrongKey())},
                        Case{topicFile, FakeResponse::empty(403), WriteAnswer::failed()}}) {
    fake.on("GET", c.path, c.response);
    const auto d = download(QUrl(c.path.text()));
    EXPECT_EQ(d.answer, c.answer) << c.path.text().toStdString() << " " << c.response.status;
    EXPECT_EQ(d.data, std::nullopt);
  }
  fake.removeForumKey();
  // The rows above have already reached the forum, so the count is compared with its value at this
  // point and not with zero.
  const int before = fake.forum.count();
  EXPECT_EQ(download(QUrl(topicFile.text())).answer, WriteAnswer::refused(Forvale::missingKey()));
  EXPECT_EQ(fake.forum.count(), before);
}

TEST(BugFilesDownload, KeepsTheFileInsideItsFolderUnderASafeName) {
  QTemporaryDir dir;
  // This folder does not exist yet: saving the first file has to create it.
  const QString folder = dir.filePath("pieces");
  struct Case {
    const char* name;
    const char* saved;
  };
  // The name is cut down to its last part, with both slashes as separators, so "../../.bashrc"
  // leaves ".bashrc". In "a\b:c" with a line break, "a" goes as a folder, the colon becomes a dash
  // and the break is removed, which gives "b-c.png". An empty name and ".." leave nothing usable
  // and become "fichier". Those two rows share one path, so a name already taken is used again and
  // not numbered.
  for (const Case& c : {Case{"log.txt", "log.txt"},
                        Case{"../../.bashrc", ".bashrc"},
                        Case{"..", "fichier"},
                        Case{"a\\b:c\n.png", "b-c.png"},
                        Case{"", "fichier"}}) {
    SCOPED_TRACE(c.name);
    const QString path = BugFiles::saveDownload({"3", c.name, std::nullopt, std::nullopt, std::nullopt}, "data", folder);
    EXPECT_EQ(path, QDir(folder).filePath(c.saved));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "data");
    // Group and others may not read the saved file, whatever the default permissions of the system
    // are.
    EXPECT_EQ(f.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
  }
  EXPECT_FALSE(QFile::exists(dir.filePath(".bashrc")));
}
