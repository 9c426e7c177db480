#include "core/base/Defaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace veldin;

TEST(Defaults, KeepsTextsAndDocumentsAcrossInstances) {
  QTemporaryDir dir;
  const QString path = dir.filePath("defaults.ini");
  {
    Defaults d = Defaults::iniFile(path);
    EXPECT_FALSE(d.string("paths.sites").has_value());
    d.setString("paths.sites", "/tmp/Sites é");
    d.setData("dashboard.pins", R"([{"ref":"qim:bug/1"}])");
    d.setValue("debugKeep", true);
    d.sync();
  }
  Defaults again = Defaults::iniFile(path);
  EXPECT_EQ(again.string("paths.sites"), QString("/tmp/Sites é"));
  EXPECT_EQ(again.data("dashboard.pins"), QByteArray(R"([{"ref":"qim:bug/1"}])"));
  EXPECT_TRUE(again.contains("debugKeep"));
  again.remove("dashboard.pins");
  EXPECT_FALSE(again.data("dashboard.pins").has_value());
}
