// Qt's own dialogs (the export's save dialog, a message box's buttons) speak the user's language,
// and French where Qt has nothing for it, as the application's start sets them up.
#include "app/shell/VeldinApp.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace veldin;

namespace {

struct LanguageCase {
  QLocale locale;
  QString cancel;
};

TEST(QtTexts, TheStartGivesQtsOwnButtonsTheUsersLanguageOrFrench) {
  const QList<LanguageCase> cases = {
      {QLocale(QLocale::French, QLocale::France), QStringLiteral("Annuler")},
      {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("Annuler")},
      {QLocale::c(), QStringLiteral("Annuler")},
      {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("Abbrechen")},
  };
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString());
    QLocale::setDefault(c.locale);
    EXPECT_TRUE(VeldinApp::translateQt());
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), c.cancel);
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
      QCoreApplication::removeTranslator(t);
      delete t;
    }
  }
  QLocale::setDefault(QLocale::system());
}

}  // namespace
