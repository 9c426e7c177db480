// The veldin entry with Orvo's fixed address sent to a fake peer's port, for the tests that run
// the command-line modes as processes: VELDIN_TEST_ORVO_PORT names the port.
#include "app/shell/VeldinApp.h"
#include "support/FakeOrvo.h"

int main(int argc, char** argv) {
  const quint16 port = quint16(qEnvironmentVariableIntValue("VELDIN_TEST_ORVO_PORT"));
  veldin::LaunchServices services;
  services.session = [port] { return veldin::test::FakeOrvo::routedSession(port); };
  return veldin::VeldinApp::main(argc, argv, std::move(services));
}
