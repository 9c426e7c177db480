#include "core/base/Defaults.h"

namespace veldin {

Defaults::Defaults(std::shared_ptr<QSettings> settings) : settings_(std::move(settings)) {}

Defaults Defaults::standard() {
  return Defaults(std::make_shared<QSettings>(QStringLiteral("qimco"), QStringLiteral("veldin")));
}

Defaults Defaults::iniFile(const QString& path) {
  return Defaults(std::make_shared<QSettings>(path, QSettings::IniFormat));
}

bool Defaults::contains(const QString& key) const { return settings_->contains(key); }

QVariant Defaults::value(const QString& key) const { return settings_->value(key); }

void Defaults::setValue(const QString& key, const QVariant& value) { settings_->setValue(key, value); }

void Defaults::remove(const QString& key) { settings_->remove(key); }

std::optional<QString> Defaults::string(const QString& key) const {
  const QVariant v = settings_->value(key);
  if (!v.isValid() || v.typeId() != QMetaType::QString) return std::nullopt;
  return v.toString();
}

void Defaults::setString(const QString& key, const QString& value) { settings_->setValue(key, value); }

std::optional<QByteArray> Defaults::data(const QString& key) const {
  const QVariant v = settings_->value(key);
  if (!v.isValid()) return std::nullopt;
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
  if (v.typeId() == QMetaType::QString) return v.toString().toUtf8();
  return std::nullopt;
}

void Defaults::setData(const QString& key, const QByteArray& data) {
  // Kept as text so the stored JSON stays readable in the settings file.
  settings_->setValue(key, QString::fromUtf8(data));
}

void Defaults::sync() { settings_->sync(); }

}  // namespace veldin
