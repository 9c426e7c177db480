#pragma once
// User defaults: one small wrapper over QSettings that every store and screen preference goes
// through. Injectable: tests hand in a Defaults over a temporary INI file.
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

  // The application's own defaults (the platform's native settings store).
  static Defaults standard();
  // Defaults kept in an INI file: tests, and tools run by hand.
  static Defaults iniFile(const QString& path);

  bool contains(const QString& key) const;
  QVariant value(const QString& key) const;
  void setValue(const QString& key, const QVariant& value);
  void remove(const QString& key);

  // A text default; nothing when absent or not a text.
  std::optional<QString> string(const QString& key) const;
  void setString(const QString& key, const QString& value);

  // The JSON document a store keeps under one key; nothing when absent.
  std::optional<QByteArray> data(const QString& key) const;
  void setData(const QString& key, const QByteArray& data);

  void sync();

 private:
  std::shared_ptr<QSettings> settings_;
};

}  // namespace veldin
