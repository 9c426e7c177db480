/*
 * Checks how a render is decoded from JSON, compared, and given a format label. One complete JSON
 * object, kRender, is the base: tests decode it whole, or change a single path in it through
 * edited and expectFailures to see which kind of decoding error comes out. The label test needs no
 * JSON and sets the format on a default Render.
 */
#include <gtest/gtest.h>

#include "DecodeCases.h"
#include "core/orvo/models/Renders.h"

using namespace veldin;
using namespace veldin::test;
using Kind = DecodingError::Kind;

namespace {

const QJsonObject kRender = QJsonDocument::fromJson(R"({
  "id": "rd1", "status": "running", "step": "encode", "progress": 150, "format": "pdf,epub",
  "deliverable": {"id": "d1", "title": "Guide"}, "project_id": "p1",
  "started_at": "2026-03-01T09:15:30+01:00", "project_name": "never read"
})")
                                .object();

}  // namespace

TEST(Render, DecodesEveryField) {
  const Render r = PeskDate::decode<Render>(bytes(kRender));
  // The start 09:15:30+01:00 is the instant 08:15:30 UTC, and progress 150 is expected as sent,
  // not capped at 100.
  const Render expected{"rd1",
                        "running",
                        QString("encode"),
                        150,
                        QString("pdf,epub"),
                        Render::Deliverable{"d1", QString("Guide")},
                        QString("p1"),
                        QDateTime(QDate(2026, 3, 1), QTime(8, 15, 30), Qt::UTC),
                        std::nullopt};
  EXPECT_EQ(r, expected);  // "project_name" is never read

  const Render bare = PeskDate::decode<Render>(R"({"id":"r","status":"queued","progress":0})");
  EXPECT_FALSE(bare.step || bare.format || bare.deliverable || bare.projectID || bare.startedAt ||
               bare.projectName);
  // A deliverable without a title is still a deliverable; only its id is required.
  const Render untitled = PeskDate::decode<Render>(edited(kRender, "deliverable.title", missing));
  EXPECT_EQ(untitled.deliverable, (Render::Deliverable{"d1", std::nullopt}));

  // The two values differ in projectName alone, so this fails if equality leaves that field out.
  Render named = r;
  named.projectName = "Wesk";
  EXPECT_NE(named, r);
}

TEST(Render, FailsTheWholeList) {
  expectFailures<Render>(kRender, {
                                      {"id", missing, Kind::keyNotFound},
                                      {"status", QJsonValue::Null, Kind::valueNotFound},
                                      {"progress", 42.5, Kind::dataCorrupted},
                                      {"progress", "42", Kind::typeMismatch},
                                      {"step", 1, Kind::typeMismatch},
                                      {"deliverable.id", missing, Kind::keyNotFound},
                                      {"deliverable", "d1", Kind::typeMismatch},
                                      {"started_at", "2026-03-01 09:15:30", Kind::dataCorrupted},
                                      {"started_at", 1772352930, Kind::typeMismatch},
                                  });
  // The first element is valid and the second has progress 42.5, so one bad render must cost the
  // whole list.
  const QByteArray list = "[" + bytes(kRender) + "," + edited(kRender, "progress", 42.5) + "]";
  EXPECT_TRUE(decodingError<QList<Render>>(list).has_value());
}

// Only commas are replaced and nothing is trimmed: "pdf, epub" keeps its space after the
// separator, and ",," yields three empty pieces around two separators. Absent and empty formats
// share the fallback text, but a single space does not.
TEST(Render, FormatLabel) {
  const struct {
    std::optional<QString> format;
    const char* label;
  } cases[] = {
      {std::nullopt, "tous les formats"},
      {QString(""), "tous les formats"},
      {QString(" "), " "},
      {QString("pdf"), "pdf"},
      {QString("pdf,epub"), "pdf · epub"},
      {QString("pdf, epub"), "pdf ·  epub"},
      {QString(",,"), " ·  · "},
  };
  for (const auto& c : cases) {
    Render r;
    r.format = c.format;
    EXPECT_EQ(r.formatLabel(), QString::fromUtf8(c.label)) << c.label;
  }
}
