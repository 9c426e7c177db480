/*
 * Turns an incoming address into an immediate hook call or a value held until the main window
 * takes it. route() tries the kinds of link in turn and stops at the first match; the setters
 * share store(), which signals when a value changes. Unset hooks are skipped, so a router without
 * them still records what to show.
 */
#include "app/services/OpenRef.h"

#include "core/hub/Docs.h"
#include "core/hub/TessaretLogin.h"
#include "core/local/UpdateLink.h"
#include "kit/QimLink.h"

#include <QUrl>

Q_LOGGING_CATEGORY(lcOpen, "qimco.veldin.open", QtWarningMsg)

namespace veldin {

namespace {
template <typename T, typename Signal>
void store(OpenRef* self, std::optional<T>& field, std::optional<T> value, Signal signal) {
  // While a run is still held, routing the same run again signals nothing; once the field has been
  // emptied, it signals again. Emptying a held field signals too, so slots must expect no value.
  if (field == value) return;
  // Written before the signal, so a slot that reads the getter sees the new value.
  field = std::move(value);
  emit(self->*signal)();
}
}  // namespace

OpenRef::OpenRef(Hooks hooks, QObject* parent) : QObject(parent), hooks_(std::move(hooks)) {}

OpenRef& OpenRef::shared() {
  // Allocated once and not deleted, so no static destructor runs on this QObject after the
  // application object is gone.
  static OpenRef* router = new OpenRef();
  return *router;
}

void OpenRef::handle(const QString& url) { shared().route(url); }

void OpenRef::setSelected(std::optional<qim::QimRef> value) {
  store(this, selected_, std::move(value), &OpenRef::selectedChanged);
}
void OpenRef::setRun(std::optional<RunLink> value) {
  store(this, run_, std::move(value), &OpenRef::runChanged);
}
void OpenRef::setReport(std::optional<ReportRef> value) {
  store(this, report_, std::move(value), &OpenRef::reportChanged);
}
void OpenRef::setDocs(std::optional<QString> value) {
  store(this, docs_, std::move(value), &OpenRef::docsChanged);
}

void OpenRef::setRequest(std::optional<RequestLink> value) {
  store(this, request_, std::move(value), &OpenRef::requestChanged);
}

void OpenRef::route(const QString& url) {
  if (UpdateLink::matches(url)) {
    if (hooks_.checkForUpdates) hooks_.checkForUpdates();
    return;
  }
  // The answer carries a one-time code: it goes to the pending attempt only and is never logged.
  if (TessaretLogin::isAnswer(url, QStringLiteral("veldin"))) {
    if (hooks_.finishSignIn) hooks_.finishSignIn(url);
    return;
  }
  // A request link only fills the form: nothing is sent before the user says so.
  if (const auto link = RequestLink::parse(url)) {
    qCInfo(lcOpen, "new request from %s", qUtf8Printable(link->fromApp.value_or(QStringLiteral("?"))));
    setRequest(*link);
    return;
  }
  if (const auto slug = DocsLink::product(url)) {
    qCInfo(lcOpen, "open docs %s", qUtf8Printable(*slug));
    setDocs(*slug);
    return;
  }
  const auto ref = qim::QimLink::ref(url);
  // An address that is no reference either ends here silently, without the beep.
  if (!ref) return;
  using Kind = qim::QimRef::Kind;
  switch (ref->kind()) {
    case Kind::release:
    case Kind::peskProject:
      qCInfo(lcOpen, "open %s", qUtf8Printable(ref->text()));
      setSelected(*ref);
      return;
    case Kind::bug:
      qCInfo(lcOpen, "open %s", qUtf8Printable(ref->text()));
      setReport(ReportRef{ReportRef::Source::tracker, ref->id()});
      return;
    case Kind::topic:
      qCInfo(lcOpen, "open %s", qUtf8Printable(ref->text()));
      setReport(ReportRef{ReportRef::Source::community, ref->id()});
      return;
    case Kind::run:
      qCInfo(lcOpen, "open run %s", qUtf8Printable(ref->id()));
      setRun(RunLink{ref->id()});
      return;
    default:
      break;
  }
  // Another app's kind: its owner shows it, in the family's own scheme only.
  const QUrl link = qim::QimLink::url(*ref);
  // A missing openApp hook counts as not opened, and so beeps.
  const bool opened = hooks_.openApp && hooks_.openApp(link);
  if (!opened && hooks_.beep) hooks_.beep();
}

}  // namespace veldin
