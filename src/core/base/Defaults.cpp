/*
 * Sends each change through one write routine that sets or removes a key, syncs, and puts the
 * former state back when the sync reports a failure. The typed readers look at the stored
 * variant's type before converting, so a value of another kind reads as absent. Copies of a
 * Defaults share one QSettings.
 */
#include "core/base/Defaults.h"

#include "platform/SettingsStore.h"

namespace veldin {

Defaults::Defaults(std::shared_ptr<QSettings> settings) : settings_(std::move(settings)) {}

Defaults Defaults::standard() {
  return Defaults(SettingsStore::user());
}

Defaults Defaults::iniFile(const QString& path) {
  return Defaults(SettingsStore::file(path));
}

bool Defaults::contains(const QString& key) const { return settings_->contains(key); }

QVariant Defaults::value(const QString& key) const { return settings_->value(key); }

std::optional<QString> Defaults::write(const QString& key, const std::optional<QVariant>& value) {
  // Both are taken before the change. The flag tells an absent key from one holding an empty
  // value, so undoing removes the key instead of leaving an entry behind.
  const bool had = settings_->contains(key);
  const QVariant old = settings_->value(key);
  if (value)
    settings_->setValue(key, *value);
  else
    settings_->remove(key);
  const auto failure = SettingsStore::sync(*settings_);
  if (failure) {
    if (had)
      settings_->setValue(key, old);
    else
      settings_->remove(key);
  }
  return failure;
}

std::optional<QString> Defaults::setValue(const QString& key, const QVariant& value) { return write(key, value); }

std::optional<QString> Defaults::remove(const QString& key) { return write(key, std::nullopt); }

std::optional<QString> Defaults::string(const QString& key) const {
  const QVariant v = settings_->value(key);
  // toString would also turn a number into text; the type check refuses it.
  if (!v.isValid() || v.typeId() != QMetaType::QString) return std::nullopt;
  return v.toString();
}

std::optional<QString> Defaults::setString(const QString& key, const QString& value) { return write(key, value); }

std::optional<QByteArray> Defaults::data(const QString& key) const {
  const QVariant v = settings_->value(key);
  if (!v.isValid()) return std::nullopt;
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
  // Text is the form setData stores; raw bytes are accepted as well.
  if (v.typeId() == QMetaType::QString) return v.toString().toUtf8();
  return std::nullopt;
}

std::optional<QString> Defaults::setData(const QString& key, const QByteArray& data) {
  // Kept as text so the stored JSON stays readable in the settings file.
  return write(key, QString::fromUtf8(data));
}

void Defaults::sync() { (void)SettingsStore::sync(*settings_); }

}  // namespace veldin
