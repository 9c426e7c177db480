#pragma once
// Images attached to a hub bug or forum topic, and the attachments fetched back from it: which
// files may go, the multipart body of an upload, the sentence that tells what happened, the only
// routes an attachment may be fetched from, and the download itself.
#include "core/hub/Tessaret.h"
#include "core/reports/Report.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace veldin {

namespace TessaretAPI {
struct Upload;
}

namespace BugFiles {

inline constexpr qint64 maxCount = 5;
inline constexpr qint64 maxSize = 10'485'760;  // a file of exactly this size goes

// Lower-case extension to media type: png, jpg, jpeg, webp, gif.
const QMap<QString, QString>& mimes();
// The media type of a file path's extension, or nothing.
std::optional<QString> mime(const QString& path);

struct Split {
  QStringList send;
  QStringList keep;
  friend bool operator==(const Split&, const Split&) = default;
};
// The first five images of at most `maxSize` go; everything else stays (a size that cannot be
// read counts as too large).
Split split(const QStringList& paths);

struct Part {
  QString name;  // the file's last path component
  QString mime;
  QByteArray data;
};
// Each part as "file[]" with its cleaned file name and media type, CR LF line ends, then the
// closing line.
QByteArray multipart(const QList<Part>& parts, const QString& boundary);

// What became of the images, in French; nothing when there is nothing to say.
std::optional<QString> summary(qint64 sent, qint64 kept,
                               const std::optional<TessaretAPI::WriteAnswer>& answer);

// The sentence after an upload: the files it carried, those `split` kept and those it left out.
std::optional<QString> summary(const TessaretAPI::Upload& upload, qint64 kept);

// Writes downloaded bytes into `folder` (the user's alone) under the attachment's name made
// safe, replacing an earlier download of that name; gives the file's path. Throws FileError.
QString saveDownload(const Report::Attachment& attachment, const QByteArray& data,
                     const QString& folder);

}  // namespace BugFiles

namespace TessaretAPI {

struct Upload {
  WriteAnswer answer;
  QList<Report::Attachment> attachments;  // what the site stored; empty unless `done`
  qint64 sent = 0;     // the files the request carried (or would have, when refused unsent)
  qint64 skipped = 0;  // handed in but left out: no image type, unreadable or too large
};

// Sends the images to the report in one multipart POST (120-second time-out), keyed by the
// report and each file's name, size and SHA-256. Nothing is sent when no file could be read;
// the answer is then `done` with nothing sent.
QCoro::Task<Upload> upload(QStringList files, ReportRef ref, QString token,
                           SendFunction send = urlSession());

// The API route an attachment's address names, when it is one of the hub's bug routes (on the
// hub's host over https, or relative) or of the forum's topic routes (on the forum's host, or
// relative); nothing otherwise. Dot segments, empty segments and encoded slashes are refused.
std::optional<QString> attachmentRoute(const std::optional<QUrl>& url);

struct Download {
  std::optional<QByteArray> data;  // set for `done`
  WriteAnswer answer;
};
// The attachment's bytes through its route, with that site's credentials only (60 seconds).
QCoro::Task<Download> download(Report::Attachment attachment, QString token,
                               SendFunction send = urlSession());

}  // namespace TessaretAPI

}  // namespace veldin
