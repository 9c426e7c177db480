/*
 * Drives the automatic installation of a held update without waiting for real time: most tests
 * call tick() by hand and supply the idle time, the clock and the restart gate through lambdas.
 * The fixture's hold() registers an install closure that records its version, so a test can read
 * off what ran and when. A hold stays until a tick finds the user idle and the gate open; that
 * tick runs the closure and stores a version and a date, which note() turns into a sentence. The
 * last test checks the default gate against real widgets.
 */
#include "kit/AutoInstall.h"

#include <QDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qim;

namespace {

// Paris is at UTC+2 in June, so 12:05 here must read 14:05 in the note; a note that ignored the
// time zone would show 12:05.
const QDateTime installedAt = QDateTime(QDate(2026, 6, 3), QTime(12, 5), Qt::UTC);

class Installer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    settings_ = std::make_shared<QSettings>(dir_.filePath("settings.ini"), QSettings::IniFormat);
    // The lambda reads idle_ when it is called, so a test changes the answer by assigning the
    // member between two ticks.
    installer_ = std::make_unique<AutoInstaller>(
        settings_, [this] { return idle_; }, [] { return installedAt; });
    installer_->setCanRestartNow([this] {
      ++gateAsked_;
      return gateOpen_;
    });
  }
  void hold(const QString& version) {
    installer_->hold(version, [this, version] { installed_.append(version); });
  }

  // Declared before settings_ and so destroyed after it: QSettings may still write pending changes
  // to its file when it is destroyed, and that file lives in this folder.
  QTemporaryDir dir_;
  std::shared_ptr<QSettings> settings_;
  std::unique_ptr<AutoInstaller> installer_;
  std::optional<double> idle_;
  bool gateOpen_ = true;
  int gateAsked_ = 0;
  QStringList installed_;
};

}  // namespace

TEST(AutoInstall, InstallsOnlyWhenIdleLongEnoughAndTheGateAllows) {
  // The threshold of 120 is inclusive: 119.99 is refused and 120 accepted. A closed gate refuses
  // even 3600, and an unknown idle time is refused even with the gate open.
  const struct {
    std::optional<double> idle;
    bool gate;
    bool install;
  } cases[] = {
      {119, true, false}, {119.99, true, false}, {120, true, true}, {3600, true, true},
      {3600, false, false}, {std::nullopt, true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AutoInstall::shouldInstallNow(c.idle, c.gate), c.install) << c.idle.value_or(-1) << c.gate;
}

TEST_F(Installer, HoldsUntilAQuietTick) {
  hold(QStringLiteral("2.4.1"));
  ASSERT_TRUE(installer_->isHolding());
  EXPECT_EQ(installer_->timer()->interval(), 60'000);
  EXPECT_FALSE(installer_->timer()->isSingleShot());
  EXPECT_TRUE(installer_->timer()->isActive());
  EXPECT_TRUE(installed_.isEmpty());  // never at once

  idle_ = 119;
  installer_->tick();
  EXPECT_TRUE(installed_.isEmpty());
  EXPECT_EQ(gateAsked_, 1);  // asked even when the user is not idle
  EXPECT_FALSE(settings_->contains(AutoInstall::installedVersionKey));

  idle_ = 120;
  // The tick that installs also drops the hold and stores the version and date, which is why the
  // next tick cannot run the closure again.
  installer_->tick();
  EXPECT_EQ(installed_, QStringList{QStringLiteral("2.4.1")});
  EXPECT_FALSE(installer_->isHolding());
  EXPECT_EQ(settings_->value(AutoInstall::installedVersionKey).toString(), QStringLiteral("2.4.1"));
  EXPECT_EQ(settings_->value(AutoInstall::installedDateKey).toDateTime(), installedAt);

  installer_->tick();  // nothing held any more
  EXPECT_EQ(installed_.size(), 1);
}

TEST_F(Installer, AClosedGateWaitsForTheFirstTickAfterItOpens) {
  hold(QStringLiteral("2.4.1"));
  idle_ = 4000;
  gateOpen_ = false;
  // A refusal postpones the install without cancelling it, and refusals do not add up: after five
  // of them, one tick with the gate open installs once.
  for (int i = 0; i < 5; ++i) installer_->tick();
  EXPECT_TRUE(installed_.isEmpty());
  EXPECT_TRUE(installer_->isHolding());
  gateOpen_ = true;
  installer_->tick();
  EXPECT_EQ(installed_.size(), 1);
}

TEST_F(Installer, UnknownIdleTimeIsNotIdle) {
  hold(QStringLiteral("2.4.1"));
  idle_ = std::nullopt;
  installer_->tick();
  EXPECT_TRUE(installed_.isEmpty());
}

TEST_F(Installer, ASecondHoldReplacesTheFirst) {
  hold(QStringLiteral("2.4.0"));
  // Kept for its address alone; nothing reads through it after the second hold.
  const QTimer* first = installer_->timer();
  hold(QStringLiteral("2.4.1"));
  EXPECT_NE(installer_->timer(), first);
  EXPECT_TRUE(installer_->timer()->isActive());
  EXPECT_GT(installer_->timer()->remainingTime(), 59'000);  // 60 s from the second call
  idle_ = 500;
  installer_->tick();
  EXPECT_EQ(installed_, QStringList{QStringLiteral("2.4.1")});
  EXPECT_EQ(settings_->value(AutoInstall::installedVersionKey).toString(), QStringLiteral("2.4.1"));
}

TEST_F(Installer, TheNoteNamesTheVersionInstalledAutomatically) {
  const QTimeZone paris("Europe/Paris");
  // The settings are filled one key at a time: nothing, then the version alone, then a date that
  // cannot be read. None of these gives a note, because it needs both values.
  EXPECT_EQ(AutoInstall::note(QStringLiteral("2.4.1"), *settings_, paris), std::nullopt);
  settings_->setValue(AutoInstall::installedVersionKey, QStringLiteral("2.4.1"));
  EXPECT_EQ(AutoInstall::note(QStringLiteral("2.4.1"), *settings_, paris), std::nullopt);  // no date
  settings_->setValue(AutoInstall::installedDateKey, QStringLiteral("hier"));
  EXPECT_EQ(AutoInstall::note(QStringLiteral("2.4.1"), *settings_, paris), std::nullopt);  // not a date
  settings_->setValue(AutoInstall::installedDateKey, installedAt);
  // Writes the pending changes to disk before a second QSettings object opens the same path.
  settings_->sync();
  const QSettings reread(dir_.filePath("settings.ini"), QSettings::IniFormat);
  EXPECT_EQ(AutoInstall::note(QStringLiteral("2.4.1"), reread, paris),
            QStringLiteral("Mise à jour installée automatiquement (2.4.1, 3 juin 14:05)"));
  EXPECT_EQ(AutoInstall::note(QStringLiteral("2.4.0"), reread, paris), std::nullopt);
  EXPECT_EQ(AutoInstall::note(std::nullopt, reread, paris), std::nullopt);
}

TEST(AutoInstaller, TheDefaultGateIsClosedWhileAModalOrASheetIsShown) {
  EXPECT_TRUE(AutoInstaller::noSheetOpen());
  QWidget window;
  // Qt treats the widget as shown without putting it on the screen, so visibility checks work and
  // no window appears.
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.show();
  EXPECT_TRUE(AutoInstaller::noSheetOpen());

  auto* sheet = new QDialog(&window);
  sheet->setAttribute(Qt::WA_DontShowOnScreen);
  // Must come before show(): Qt ignores a change of modality while the window is visible.
  sheet->setWindowModality(Qt::WindowModal);
  sheet->show();
  EXPECT_FALSE(AutoInstaller::noSheetOpen());
  sheet->hide();
  EXPECT_TRUE(AutoInstaller::noSheetOpen());

  QDialog modal;
  modal.setAttribute(Qt::WA_DontShowOnScreen);
  // Blocks the whole application, where the sheet above blocks only its parent window; the gate
  // has to close for both.
  modal.setModal(true);
  modal.show();
  EXPECT_FALSE(AutoInstaller::noSheetOpen());
  modal.hide();
  EXPECT_TRUE(AutoInstaller::noSheetOpen());
  EXPECT_TRUE(AutoInstaller::shared().canRestartNow()());  // the shared one starts with this gate
}
