#pragma once
// The top of the program: which mode the command line asks for, the launch work, the windows
// and the menus.
#include "core/base/Http.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace veldin {

// What the process talks through. The application uses the shared HTTP session; the tests run
// the same entry with a session that reaches a fake peer.
struct LaunchServices {
  // Made once the application object exists.
  std::function<std::shared_ptr<HttpSession>()> session;
};

class VeldinApp {
 public:
  // The modes, in the order the flags are tested.
  enum class Mode { shortcutsJson, check, shareKey, launch };

  struct Flags {
    Mode mode = Mode::launch;
    // The path after the first "--snapshot"; empty when it is the last argument.
    std::optional<QString> snapshot;
    // The slug after the first "--family"; none when it is the last argument.
    std::optional<QString> family;
    bool dark = false;

    friend bool operator==(const Flags&, const Flags&) = default;
  };

  // Whole arguments only, the program path included; the fixed order of the tests decides,
  // not the order on the command line.
  static Flags flags(const QStringList& arguments);

  // Qt's own texts (the buttons and labels of its file and message dialogs) in the user's
  // language, or in French, the application's, when Qt has none for it; kept by the running
  // application. Whether a translation was installed.
  static bool translateQt();

  // Runs the process: a mode or the normal launch; gives the exit status.
  static int main(int argc, char** argv, LaunchServices services = {});
};

}  // namespace veldin
