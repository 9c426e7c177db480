/*
 * Rewrites the paint attributes of an SVG text so that its inks take one colour, and tells whether
 * the result is a single ink. Both work on the text with the same pattern and the same list of
 * kept paints, so a change to either affects recolouring and the one-ink test together.
 */
#include "app/widgets/SymbolInk.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace veldin::SymbolInk {

namespace {

const QRegularExpression& paintAttribute() {
  // Group 1 is the attribute, group 2 its value. The equals sign must follow directly, so
  // fill-opacity is not matched, and only double quotes count.
  static const QRegularExpression paint(QString::fromLatin1(R"re(\b(fill|stroke)="([^"]*)")re"));
  return paint;
}

const QStringList& keptInks() {
  static const QStringList kept = {QStringLiteral("none"), QStringLiteral("#fff"), QStringLiteral("#ffffff"),
                                   QStringLiteral("white"), QStringLiteral("transparent")};
  return kept;
}

}  // namespace

QByteArray recoloured(const QByteArray& bytes, const QColor& colour) {
  const QString svg = QString::fromUtf8(bytes);
  // HexRgb drops the colour's alpha, so the ink written is opaque.
  const QString ink = colour.name(QColor::HexRgb);
  QString out;
  qsizetype last = 0;
  for (auto it = paintAttribute().globalMatch(svg); it.hasNext();) {
    const auto m = it.next();
    // Copies the text between two matches untouched; last marks where copying resumes.
    out += svg.mid(last, m.capturedStart() - last);
    out += keptInks().contains(m.captured(2).toLower())
               ? m.captured(0)
               : m.captured(1) + QStringLiteral("=\"") + ink + QLatin1Char('"');
    last = m.capturedEnd();
  }
  out += svg.mid(last);
  const qsizetype root = out.indexOf(QStringLiteral("<svg"));
  const qsizetype rootEnd = out.indexOf(QLatin1Char('>'), root);
  // A fill on the root is inherited by the shapes that name none. Position root + 4 is just past
  // "<svg"; a root that already has a fill was handled by the loop.
  if (root >= 0 && rootEnd > root && !out.mid(root, rootEnd - root).contains(QStringLiteral(" fill=")))
    out.insert(root + 4, QStringLiteral(" fill=\"") + ink + QLatin1Char('"'));
  return out.toUtf8();
}

QByteArray maskDrawing(const QByteArray& svg) { return recoloured(svg, Qt::black); }

bool oneInk(const QByteArray& bytes) {
  const QString svg = QString::fromUtf8(bytes);
  if (svg.contains(QStringLiteral("style")) || svg.contains(QStringLiteral("url(")) ||
      svg.contains(QStringLiteral("color=")) || svg.contains(QStringLiteral("<image")))
    return false;
  for (auto it = paintAttribute().globalMatch(svg); it.hasNext();) {
    const QString value = it.next().captured(2).toLower();
    // Of the kept paints, none and transparent add no colour, so only the whites make a second
    // ink.
    if (value != QLatin1String("none") && value != QLatin1String("transparent") && keptInks().contains(value))
      return false;
  }
  return true;
}

}  // namespace veldin::SymbolInk
