#pragma once
// Files this application keeps for the user alone: captures, pasted or dropped files, saved
// screenshots and downloaded attachments. Folders are made readable by the user only (0700),
// files too (0600); every write is atomic (a reader never sees half a file); every read has a
// size limit. Failures carry the one French sentence to show.
#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace veldin {

class FileError : public std::exception {
 public:
  explicit FileError(QString message);
  // The French sentence to show.
  const QString& message() const { return message_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  QString message_;
  std::string what_;
};

namespace PrivateFiles {

// Creates the folder with its missing parents; the folder itself and the parents made here are
// the user's alone. An existing folder is no error.
void makeFolder(const QString& path);
// Writes the bytes in place of any file of that path, atomically, readable by the user only.
void write(const QString& path, const QByteArray& data);
// Writes the bytes as a new file of the folder (made as `makeFolder` does): under `name`, or
// when taken under the stem with "-2", "-3"… and the same extension. Gives the file's path.
QString writeNew(const QString& folder, const QString& name, const QByteArray& data);
// The whole file when it holds at most `limit` bytes; a FileError otherwise (also when it
// cannot be read).
QByteArray read(const QString& path, qint64 limit);
// The file's size, or nothing when it cannot be read.
std::optional<qint64> size(const QString& path);

// A file name from outside made safe to keep in a folder: its last path component, without
// control characters, "/" and "\" and ":"; never "." or ".." or empty ("fichier" then).
QString safeName(const QString& name);

}  // namespace PrivateFiles

}  // namespace veldin
