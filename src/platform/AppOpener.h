#pragma once
// Opens an address in the application that handles its scheme (the browser for http and https,
// a family app for its own scheme). On Linux the desktop's opener (xdg-open) says yes as soon as it
// has started, whatever happens next, so a scheme without any registered handler is refused first.
#include <QString>
#include <QUrl>

#include <memory>

namespace veldin {

class AppOpener {
 public:
  virtual ~AppOpener() = default;
  // True when the address was handed to an application.
  virtual bool open(const QUrl& url) = 0;

  // The desktop opener unless replaced (tests record the addresses instead).
  static std::shared_ptr<AppOpener> shared();
  static void setShared(std::shared_ptr<AppOpener> opener);
};

class DesktopOpener final : public AppOpener {
 public:
  bool open(const QUrl& url) override;
  // Whether the desktop has an application registered for the scheme.
  static bool hasHandler(const QString& scheme);
};

}  // namespace veldin
