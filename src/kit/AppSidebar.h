#pragma once
// A family app's sidebar chrome: the header (icon and name on a tinted plate), the footer (name,
// version, the maker's site), the sidebar that pins both around a list and tints it, and the
// treatment of each row. Also the kit's icon lookup and AppMark, a view that draws nothing.
#include <QAbstractItemView>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QWidget>

#include "kit/AppIdentity.h"
#include "kit/Appearance.h"

#include <optional>

namespace qim {

// The maker's web site: shown and linked in every footer, always over HTTPS.
inline constexpr const char* kMakerHost = "qimco.fr";

// An identity's mark: draws nothing and takes no room.
class AppMark final : public QWidget {
  Q_OBJECT
 public:
  explicit AppMark(AppIdentity identity, QWidget* parent = nullptr);
  const AppIdentity& identity() const { return identity_; }
  QSize sizeHint() const override { return {0, 0}; }

  // The app's icon, never null: the bundle's own icon when running from a macOS bundle; else,
  // from the working folder, "assets/AppIcon.icns" then "design/<name without accents>.icns";
  // else the application's window icon; else a plain mark drawn by the kit.
  static QIcon icon(const QString& name);

 private:
  AppIdentity identity_;
};

class AppSidebarHeader final : public QWidget, public Themed {
  Q_OBJECT
 public:
  explicit AppSidebarHeader(AppIdentity identity, Appearance appearance = Appearance::light(),
                            QWidget* parent = nullptr);
  void setAppearance(const Appearance& appearance) override;
  QLabel* nameLabel() const { return name_; }
  QLabel* iconLabel() const { return icon_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppIdentity identity_;
  Appearance appearance_;
  QLabel* icon_;
  QLabel* name_;
};

class AppSidebarFooter final : public QWidget, public Themed {
  Q_OBJECT
 public:
  explicit AppSidebarFooter(AppIdentity identity, Appearance appearance = Appearance::light(),
                            QWidget* parent = nullptr);
  void setAppearance(const Appearance& appearance) override;

  // The running app's version: the application version (the build's version), else the
  // VERSION= line of "scripts/bundle.sh" in the working folder; nothing when neither gives one.
  static std::optional<QString> version();
  // The version a build script sets on its first "VERSION=" line, quotes and spaces trimmed.
  static std::optional<QString> bundleScriptVersion(const QString& text);
  // "Veldin 2.4.1", or the name alone without a version.
  static QString versionLine(const QString& name, const std::optional<QString>& version);
  // "Veldin, version 2.4.1", or the name alone.
  static QString versionAccessibleName(const QString& name, const std::optional<QString>& version);
  static QUrl makerUrl();

  QLabel* versionLabel() const { return version_; }
  QLabel* linkLabel() const { return link_; }

 private:
  void restyle();

  AppIdentity identity_;
  Appearance appearance_;
  QLabel* version_;
  QLabel* dot_;
  QLabel* link_;
};

// How a sidebar row is drawn.
struct SidebarRowStyle {
  QColor foreground;
  bool semibold = false;
  std::optional<QColor> plate;  // the rounded plate behind a selected row
};
SidebarRowStyle appSidebarRow(bool selected, const AppIdentity& identity, const Appearance& appearance);

// Rows in the identity's treatment: a selected row in the accent, semibold, on a rounded plate
// inset 10 points from the sides. Apps that draw more on a row (badges) derive from it.
class AppSidebarRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit AppSidebarRowDelegate(AppIdentity identity, Appearance appearance = Appearance::light(),
                                 QObject* parent = nullptr);
  void setAppearance(const Appearance& appearance) { appearance_ = appearance; }
  const AppIdentity& identity() const { return identity_; }
  const Appearance& appearance() const { return appearance_; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  AppIdentity identity_;
  Appearance appearance_;
  mutable QHash<QString, int> heights_;
};

// A list between the identity's header and footer, tinted with its accent; its rows get the
// identity's row delegate.
class AppSidebar final : public QWidget, public Themed {
  Q_OBJECT
 public:
  AppSidebar(AppIdentity identity, QAbstractItemView* list, Appearance appearance = Appearance::light(),
             QWidget* parent = nullptr);
  void setAppearance(const Appearance& appearance) override;

  QAbstractItemView* list() const { return list_; }
  AppSidebarHeader* header() const { return header_; }
  AppSidebarFooter* footer() const { return footer_; }

 private:
  void tint();

  AppIdentity identity_;
  Appearance appearance_;
  QAbstractItemView* list_;
  AppSidebarHeader* header_;
  AppSidebarFooter* footer_;
};

}  // namespace qim
