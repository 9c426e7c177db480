#pragma once
// User defaults: one small wrapper over QSettings that every store and screen preference goes
// through. Injectable: tests hand in a Defaults over a temporary INI file. Each change is written
// at once, whole or not at all: a change the file could not take is undone and its French
// sentence given back.
#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace veldin {

class Defaults {
 public:
  explicit Defaults(std::shared_ptr<QSettings> settings);

  // The application's own defaults (its one settings store, shared with the kit).
  static Defaults standard();
  // Defaults kept in an INI file: tests, and tools run by hand.
  static Defaults iniFile(const QString& path);

  bool contains(const QString& key) const;
  QVariant value(const QString& key) const;
  std::optional<QString> setValue(const QString& key, const QVariant& value);
  std::optional<QString> remove(const QString& key);

  // A text default; nothing when absent or not a text.
  std::optional<QString> string(const QString& key) const;
  std::optional<QString> setString(const QString& key, const QString& value);

  // The JSON document a store keeps under one key; nothing when absent.
  std::optional<QByteArray> data(const QString& key) const;
  std::optional<QString> setData(const QString& key, const QByteArray& data);

  void sync();

 private:
  // Sets (or, with nothing, removes) the key and writes the file; undone when the write fails.
  std::optional<QString> write(const QString& key, const std::optional<QVariant>& value);

  std::shared_ptr<QSettings> settings_;
};

}  // namespace veldin
