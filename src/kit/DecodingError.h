#pragma once
// What the kit throws when a stored or received value cannot be read back. The kit cannot reach
// core's JSON helper; this error carries the same three facts (kind, coding path, description)
// so that a caller reading a larger record can report it the same way.
#include <QString>
#include <QStringList>

#include <exception>
#include <string>

namespace qim {

class DecodingError : public std::exception {
 public:
  enum class Kind { typeMismatch, dataCorrupted };

  DecodingError(Kind kind, QStringList codingPath, QString debugDescription)
      : kind_(kind),
        codingPath_(std::move(codingPath)),
        debugDescription_(std::move(debugDescription)),
        what_(debugDescription_.toStdString()) {}

  Kind kind() const { return kind_; }
  const QStringList& codingPath() const { return codingPath_; }
  const QString& debugDescription() const { return debugDescription_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  Kind kind_;
  QStringList codingPath_;
  QString debugDescription_;
  std::string what_;
};

}  // namespace qim
