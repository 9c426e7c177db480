// The process entry: everything, modes included, is the application type's.
#include "app/shell/VeldinApp.h"

int main(int argc, char** argv) { return veldin::VeldinApp::main(argc, argv); }
