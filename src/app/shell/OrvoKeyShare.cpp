/*
 * Copies the Orvo key from its local source to a shared copy and describes the outcome in one
 * French line. Each sync reads the source, compares it with the copy, writes if needed, checks the
 * result and keeps the line for state(). The date of the last successful send is in the defaults
 * and appears in the success line. One mutex lets a single run proceed at a time, and another
 * guards only the stored line.
 */
#include "app/shell/OrvoKeyShare.h"

#include "core/local/SharedKey.h"

#include <QLocale>
#include <QStringDecoder>

namespace veldin {

namespace {
const char* const kNoMailbox = "Pas envoyée : Orvo n’a pas de boîte sur ce Mac";
const char* const kNotSent = "Pas envoyée : ";

// Unicode white space and line ends at both ends, as the tool prints the key with a line end.
QString trimmedKey(const QString& text) { return text.trimmed(); }
}  // namespace

OrvoKeyShare::OrvoKeyShare(std::shared_ptr<OrvoKeySource> source, SharedCopy copy, Defaults defaults,
                           std::function<QDateTime()> now)
    : source_(std::move(source)),
      copy_(std::move(copy)),
      defaults_(std::move(defaults)),
      now_(std::move(now)),
      state_(QStringLiteral("pas encore vérifiée")) {}

OrvoKeyShare& OrvoKeyShare::shared() {
  // The synchronised keychain item; off macOS it answers "trousseau indisponible".
  SharedCopy copy{[] { return SharedKey::lookup(SharedKey::orvoAccount, true).first; },
                  [](const QString& key) { return SharedKey::write(key, SharedKey::orvoAccount); },
                  [](const QString& key) { return SharedKey::check(key, SharedKey::orvoAccount); },
                  [](int status) { return SharedKey::explain(status); }};
  static OrvoKeyShare* share = new OrvoKeyShare(OrvoKeySource::platform(), std::move(copy), Defaults::standard());
  return *share;
}

std::optional<QString> OrvoKeyShare::needsCopy(const std::optional<QString>& source,
                                               const std::optional<QString>& shared) {
  return SharedKey::needsCopy(source, shared);
}

QString OrvoKeyShare::state() const {
  // Takes only the short lock, so reading the state does not wait for a run in progress.
  QMutexLocker lock(&stateMutex_);
  return state_;
}

QString OrvoKeyShare::sync() {
  QMutexLocker one(&running_);
  // Runs without the state lock; until it ends, state() gives the line of the previous run.
  const QString line = run();
  QMutexLocker lock(&stateMutex_);
  state_ = line;
  return line;
}

QString OrvoKeyShare::run() {
  const std::optional<QByteArray> output = source_ ? source_->read() : std::nullopt;
  if (!output) return QString::fromUtf8(kNoMailbox);
  // All four functions are required before anything is touched, since calling an empty one would
  // throw halfway through.
  if (!copy_.lookup || !copy_.write || !copy_.check || !copy_.explain)
    return QString::fromUtf8(kNoMailbox);
  QStringDecoder utf8(QStringDecoder::Utf8);  // invalid bytes become replacement characters
  // Without the trim, the line end printed after the key would become part of the key that is
  // compared and written.
  const QString source = trimmedKey(utf8.decode(*output));
  const std::optional<QString> shared = copy_.lookup();
  if (const auto key = needsCopy(source, shared)) {
    // Zero means written; any other status is turned into words by explain, and the date stays as
    // it was.
    const int status = copy_.write(*key);
    if (status != 0)
      return QString::fromUtf8(kNotSent) + QStringLiteral("écriture refusée : ") + copy_.explain(status);
    // A write that reports success is still checked, and the date is stored only after that.
    if (const auto problem = copy_.check(*key)) return QString::fromUtf8(kNotSent) + *problem;
    defaults_.setValue(QString::fromLatin1(sentAtKey), now_());
  } else {
    if (const auto problem = copy_.check(source)) return QString::fromUtf8(kNotSent) + *problem;
    // Nothing was written in this branch, so an existing date is kept; the current time is stored
    // only when no valid date is there.
    if (!defaults_.value(QString::fromLatin1(sentAtKey)).toDateTime().isValid())
      defaults_.setValue(QString::fromLatin1(sentAtKey), now_());
  }
  return sentLine();
}

QString OrvoKeyShare::sentLine() {
  QDateTime at = defaults_.value(QString::fromLatin1(sentAtKey)).toDateTime();
  // Falls back to the current time if the stored value does not read back as a date.
  if (!at.isValid()) at = now_();
  // The French locale is fixed, so the month name does not follow the system language. HH and mm
  // pad to two digits: 9:05 is shown as 09:05.
  const QLocale fr(QLocale::French, QLocale::France);
  const QString when = fr.toString(at.toLocalTime(), QStringLiteral("d MMM yyyy 'à' HH:mm"));
  return QStringLiteral("Clé envoyée à l’iPhone (") + when + QLatin1Char(')');
}

}  // namespace veldin
