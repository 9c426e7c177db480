#pragma once
// Every figure of the dashboard, computed in one pure step from one snapshot of what the
// studio's services said.
#include "core/dashboard/Appcast.h"

namespace veldin {

struct Dashboard : AppcastReader {
  friend bool operator==(const Dashboard&, const Dashboard&) = default;
};

}  // namespace veldin
