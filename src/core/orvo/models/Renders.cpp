/*
 * Reads a render from JSON, with its deliverable going through the nested decode, and words its
 * formats for display.
 */
#include "core/orvo/models/Renders.h"

namespace veldin {

Render::Deliverable Render::Deliverable::decode(const JsonValue& v) {
  return {v.get<QString>("id"), v.opt<QString>("title")};
}

Render Render::decode(const JsonValue& v) {
  // Positional, in the order of the struct's fields: the closing nullopt is projectName.
  return {v.get<QString>("id"),
          v.get<QString>("status"),
          v.opt<QString>("step"),
          v.get<qint64>("progress"),
          v.opt<QString>("format"),
          v.opt<Deliverable>("deliverable"),
          v.opt<QString>("project_id"),
          v.opt<QDateTime>("started_at"),
          std::nullopt};
}

QString Render::formatLabel() const {
  if (!format || format->isEmpty()) return QStringLiteral("tous les formats");
  // For example, "pdf,docx" becomes "pdf · docx".
  return QString(*format).replace(u',', QStringLiteral(" · "));
}

}  // namespace veldin
