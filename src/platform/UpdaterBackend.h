#pragma once
// The self-update framework of an application bundle. Only a bundle has one; a bare executable
// (every Linux build) has none, and the application then reads its update feed itself.
#include <QString>

#include <functional>
#include <memory>

namespace veldin {

class UpdaterBackend {
 public:
  virtual ~UpdaterBackend() = default;
  // A standard controller runs (started, checking on its own schedule).
  virtual bool available() const = 0;
  // A check the user asked for; shows the framework's own windows.
  virtual void checkNow() = 0;
  // Called when a downloaded update would be installed at quit: its display version and the
  // action that installs it at once. The receiver takes the installation over.
  std::function<void(const QString& version, std::function<void()> install)> readyOnQuit;

  // This platform's backend: none outside an application bundle.
  static std::unique_ptr<UpdaterBackend> platform();
};

class NoUpdaterBackend final : public UpdaterBackend {
 public:
  bool available() const override { return false; }
  void checkNow() override {}
};

}  // namespace veldin
