#include "core/hub/Docs.h"

#include "platform/ReceivedLink.h"
#include "core/hub/TessaretEndpoints.h"

#include <QHash>
#include <QRegularExpression>

namespace veldin {

DocNote DocNote::decode(const JsonValue& v) {
  return {
      v.get<qint64>(QStringLiteral("id")),
      v.get<qint64>(QStringLiteral("scope_id")),
      v.get<QString>(QStringLiteral("title")),
      v.get<QString>(QStringLiteral("content")),
      v.get<qint64>(QStringLiteral("version")),
      v.opt<QString>(QStringLiteral("modified")),
      v.opt<QString>(QStringLiteral("modified_by_name")),
  };
}

QString DocNote::ref() const { return QStringLiteral("qim:note/") + QString::number(id); }

QList<DocFolder> DocFolder::group(const QList<DocNote>& notes,
                                  const QList<CommunitySpace>& spaces) {
  QList<DocFolder> folders{DocFolder{0, generalTitle, {}}};
  for (const auto& space : spaces) {
    if (!space.parentID) folders.append(DocFolder{space.id, space.title, {}});
  }
  QList<DocNote> sorted = notes;
  Text::sortLikeFileBrowser(sorted, [](const DocNote& n) { return n.title; });
  for (const auto& note : sorted) {
    const auto folder = std::find_if(folders.begin(), folders.end(),
                                     [&](const DocFolder& f) { return f.id == note.scopeID; });
    if (folder != folders.end()) {
      folder->notes.append(note);
    } else {
      folders.append(DocFolder{note.scopeID,
                               QStringLiteral("Produit ") + QString::number(note.scopeID), {note}});
    }
  }
  return folders;
}

namespace DocMarkdown {

namespace {

// Patterns of the block lines. "." and "$" follow the usual regular-expression rules of the
// platform's text system: no line terminator inside a match, and "$" also before a final one.
const QString anyButLineEnd = QStringLiteral(R"([^\n\x{0B}\f\r\x{85}\x{2028}\x{2029}]*)");
const QString lineEnd = QStringLiteral(R"((?:\r\n|[\n\x{0B}\f\r\x{85}\x{2028}\x{2029}])?\z)");

QRegularExpression pattern(const QString& head) {
  return QRegularExpression(QStringLiteral("^") + head + QStringLiteral("(") + anyButLineEnd +
                                QStringLiteral(")") + lineEnd,
                            QRegularExpression::UseUnicodePropertiesOption);
}

qint64 indentOf(const QString& line) {
  qint64 n = 0;
  while (n < line.size() && line.at(n) == u' ') ++n;
  return n;
}

}  // namespace

QList<DocBlock> blocks(const QString& text) {
  static const QRegularExpression heading = pattern(QStringLiteral(R"((#{1,6})\s+)"));
  static const QRegularExpression bullet = pattern(QStringLiteral(R"([-*]\s+)"));
  static const QRegularExpression numbered = pattern(QStringLiteral(R"((\d+)\.\s+)"));

  QList<DocBlock> out;
  QStringList buffer;
  const auto flush = [&] {
    if (buffer.isEmpty()) return;
    out.append(DocBlock::paragraph(buffer.join(u'\n')));
    buffer.clear();
  };
  if (text.isEmpty()) return out;
  QString normalized = text;
  normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (const QString& line : normalized.split(u'\n')) {
    const QString trimmed = Text::trimHorizontal(line);
    if (trimmed.isEmpty()) {
      flush();
      continue;
    }
    const qint64 depth = indentOf(line) / 2;
    if (const auto m = heading.match(trimmed); m.hasMatch()) {
      flush();
      out.append(DocBlock::heading(m.capturedLength(1), m.captured(2)));
    } else if (const auto b = bullet.match(trimmed); b.hasMatch()) {
      flush();
      out.append(DocBlock::item(depth, QStringLiteral("•"), b.captured(1)));
    } else if (const auto n = numbered.match(trimmed); n.hasMatch()) {
      flush();
      out.append(DocBlock::item(depth, n.captured(1) + u'.', n.captured(2)));
    } else {
      buffer.append(trimmed);
    }
  }
  flush();
  return out;
}

namespace {

// Inline Markdown, read the usual way: code spans and backslash escapes first, then links on each
// closing bracket, then emphasis by matching runs of delimiters (the delimiter-run rules).
struct Node {
  enum class Kind { text, code, delimiter, bracket, styled, link };
  enum class Style { strong, emphasis, strikethrough };
  Kind kind = Kind::text;
  QString text;            // text, code
  QChar delimiter;         // delimiter: '*', '_' or '~'
  int count = 0;           // delimiter: characters left in the run
  int original = 0;        // delimiter: length of the run as written
  bool canOpen = false, canClose = false;
  bool image = false;      // bracket, link: "![" rather than "["
  bool active = true;      // bracket: may still open a link
  Style style = Style::emphasis;
  std::optional<QUrl> url;
  QList<Node> children;
};

bool isAsciiPunctuation(char32_t c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

bool isPunctuation(char32_t c) {
  if (c < 0x80) return isAsciiPunctuation(c);
  switch (QChar::category(c)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other: return true;
    default: return false;
  }
}

bool isSpace(char32_t c) {
  return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' ||
         QChar::category(c) == QChar::Separator_Space;
}

// The code point before `i`, or a line feed at the start (the edges count as white space).
char32_t before(const QString& s, qsizetype i) {
  if (i <= 0) return u'\n';
  const QChar c = s.at(i - 1);
  if (c.isLowSurrogate() && i >= 2 && s.at(i - 2).isHighSurrogate())
    return QChar::surrogateToUcs4(s.at(i - 2), c);
  return c.unicode();
}

char32_t at(const QString& s, qsizetype i) {
  if (i >= s.size()) return u'\n';
  const QChar c = s.at(i);
  if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
    return QChar::surrogateToUcs4(c, s.at(i + 1));
  return c.unicode();
}

std::optional<QString> entity(const QString& s, qsizetype i, qsizetype* length) {
  static const QRegularExpression form(
      QStringLiteral(R"(\G&(?:#([0-9]{1,7})|#[xX]([0-9a-fA-F]{1,6})|([A-Za-z][A-Za-z0-9]{1,31}));)"));
  const auto m = form.match(s, i, QRegularExpression::NormalMatch,
                            QRegularExpression::AnchorAtOffsetMatchOption);
  if (!m.hasMatch()) return std::nullopt;
  *length = m.capturedLength();
  if (m.capturedLength(1) || m.capturedLength(2)) {
    bool ok = false;
    uint code = m.capturedLength(1) ? m.captured(1).toUInt(&ok) : m.captured(2).toUInt(&ok, 16);
    if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    const char32_t cp = code;
    return QString::fromUcs4(&cp, 1);
  }
  static const QHash<QString, QString> named{
      {QStringLiteral("amp"), QStringLiteral("&")},     {QStringLiteral("lt"), QStringLiteral("<")},
      {QStringLiteral("gt"), QStringLiteral(">")},      {QStringLiteral("quot"), QStringLiteral("\"")},
      {QStringLiteral("apos"), QStringLiteral("'")},    {QStringLiteral("nbsp"), QStringLiteral("\u00A0")},
      {QStringLiteral("laquo"), QStringLiteral("«")},   {QStringLiteral("raquo"), QStringLiteral("»")},
      {QStringLiteral("rsquo"), QStringLiteral("’")},   {QStringLiteral("lsquo"), QStringLiteral("‘")},
      {QStringLiteral("ldquo"), QStringLiteral("“")},   {QStringLiteral("rdquo"), QStringLiteral("”")},
      {QStringLiteral("hellip"), QStringLiteral("…")},  {QStringLiteral("mdash"), QStringLiteral("—")},
      {QStringLiteral("ndash"), QStringLiteral("–")},   {QStringLiteral("euro"), QStringLiteral("€")},
      {QStringLiteral("copy"), QStringLiteral("©")},    {QStringLiteral("reg"), QStringLiteral("®")},
      {QStringLiteral("middot"), QStringLiteral("·")},  {QStringLiteral("rarr"), QStringLiteral("→")},
  };
  const auto found = named.constFind(m.captured(3));
  if (found == named.cend()) return std::nullopt;
  return *found;
}

// Backslash escapes and entities of a link destination or title.
QString unescape(const QString& s) {
  QString out;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s.at(i);
    if (c == u'\\' && i + 1 < s.size() && isAsciiPunctuation(s.at(i + 1).unicode())) {
      out.append(s.at(++i));
    } else if (qsizetype n = 0; c == u'&') {
      if (const auto e = entity(s, i, &n)) {
        out.append(*e);
        i += n - 1;
      } else {
        out.append(c);
      }
    } else {
      out.append(c);
    }
  }
  return out;
}

class InlineParser {
 public:
  explicit InlineParser(QString source) : s_(std::move(source)) {}

  QList<Node> parse() {
    while (i_ < s_.size()) step();
    processEmphasis(nodes_);
    return nodes_;
  }

 private:
  void text(const QString& t) {
    if (!nodes_.isEmpty() && nodes_.last().kind == Node::Kind::text) {
      nodes_.last().text += t;
    } else {
      Node n;
      n.text = t;
      nodes_.append(std::move(n));
    }
  }

  void step() {
    const QChar c = s_.at(i_);
    switch (c.unicode()) {
      case u'\\': return escape();
      case u'`': return codeSpan();
      case u'*':
      case u'_':
      case u'~': return delimiterRun(c);
      case u'[': return bracket(false, 1);
      case u'!':
        if (i_ + 1 < s_.size() && s_.at(i_ + 1) == u'[') return bracket(true, 2);
        break;
      case u']': return closeBracket();
      case u'<':
        if (autolink()) return;
        break;
      case u'&': {
        qsizetype n = 0;
        if (const auto e = entity(s_, i_, &n)) {
          text(*e);
          i_ += n;
          return;
        }
        break;
      }
      default: {
        // A run of ordinary characters.
        static const QString special = QStringLiteral("\\`*_~[]!<&");
        qsizetype j = i_;
        while (j < s_.size() && !special.contains(s_.at(j))) ++j;
        if (j > i_) {
          text(s_.mid(i_, j - i_));
          i_ = j;
          return;
        }
      }
    }
    text(QString(c));
    ++i_;
  }

  void escape() {
    if (i_ + 1 < s_.size() && (isAsciiPunctuation(s_.at(i_ + 1).unicode()) || s_.at(i_ + 1) == u'\n')) {
      text(QString(s_.at(i_ + 1)));
      i_ += 2;
    } else {
      text(QStringLiteral("\\"));
      ++i_;
    }
  }

  qsizetype runLength(qsizetype from, QChar c) const {
    qsizetype j = from;
    while (j < s_.size() && s_.at(j) == c) ++j;
    return j - from;
  }

  void codeSpan() {
    const qsizetype n = runLength(i_, u'`');
    for (qsizetype j = i_ + n; j < s_.size();) {
      if (s_.at(j) != u'`') {
        ++j;
        continue;
      }
      const qsizetype m = runLength(j, u'`');
      if (m == n) {
        QString code = s_.mid(i_ + n, j - i_ - n);
        code.replace(u'\n', u' ');
        if (code.size() >= 2 && code.startsWith(u' ') && code.endsWith(u' ') &&
            !std::all_of(code.begin(), code.end(), [](QChar ch) { return ch == u' '; }))
          code = code.mid(1, code.size() - 2);
        Node node;
        node.kind = Node::Kind::code;
        node.text = code;
        nodes_.append(std::move(node));
        i_ = j + m;
        return;
      }
      j += m;
    }
    text(QString(n, u'`'));
    i_ += n;
  }

  void delimiterRun(QChar c) {
    const qsizetype n = runLength(i_, c);
    if (c == u'~' && n > 2) {  // only "~" and "~~" strike through
      text(QString(n, c));
      i_ += n;
      return;
    }
    const char32_t prev = before(s_, i_), next = at(s_, i_ + n);
    const bool leftFlanking =
        !isSpace(next) && (!isPunctuation(next) || isSpace(prev) || isPunctuation(prev));
    const bool rightFlanking =
        !isSpace(prev) && (!isPunctuation(prev) || isSpace(next) || isPunctuation(next));
    Node node;
    node.kind = Node::Kind::delimiter;
    node.delimiter = c;
    node.count = node.original = int(n);
    if (c == u'_') {
      node.canOpen = leftFlanking && (!rightFlanking || isPunctuation(prev));
      node.canClose = rightFlanking && (!leftFlanking || isPunctuation(next));
    } else {
      node.canOpen = leftFlanking;
      node.canClose = rightFlanking;
    }
    nodes_.append(std::move(node));
    i_ += n;
  }

  void bracket(bool image, qsizetype length) {
    Node node;
    node.kind = Node::Kind::bracket;
    node.image = image;
    nodes_.append(std::move(node));
    i_ += length;
  }

  static void toText(Node& node) {
    node.kind = Node::Kind::text;
    node.text = node.image ? QStringLiteral("![") : QStringLiteral("[");
  }

  void closeBracket() {
    qsizetype b = nodes_.size() - 1;
    while (b >= 0 && nodes_[b].kind != Node::Kind::bracket) --b;
    ++i_;
    if (b < 0) return text(QStringLiteral("]"));
    if (!nodes_[b].active) {
      toText(nodes_[b]);
      return text(QStringLiteral("]"));
    }
    qsizetype end = 0;
    const auto destination = inlineLink(i_, &end);
    if (!destination) {
      toText(nodes_[b]);
      return text(QStringLiteral("]"));
    }
    Node link;
    link.kind = Node::Kind::link;
    link.image = nodes_[b].image;
    const QUrl url(*destination);
    if (url.isValid()) link.url = url;
    link.children = nodes_.mid(b + 1);
    processEmphasis(link.children);
    nodes_.erase(nodes_.begin() + b, nodes_.end());
    if (!link.image) {  // no link inside a link
      for (auto& n : nodes_)
        if (n.kind == Node::Kind::bracket && !n.image) n.active = false;
    }
    nodes_.append(std::move(link));
    i_ = end;
  }

  qsizetype skipSpaces(qsizetype j) const {
    bool newline = false;
    while (j < s_.size()) {
      const QChar c = s_.at(j);
      if (c == u'\n' && !newline) newline = true;
      else if (c != u' ' && c != u'\t') break;
      ++j;
    }
    return j;
  }

  // "(destination "title")" right after the closing bracket; gives the destination.
  std::optional<QString> inlineLink(qsizetype j, qsizetype* end) const {
    if (j >= s_.size() || s_.at(j) != u'(') return std::nullopt;
    j = skipSpaces(j + 1);
    QString destination;
    if (j < s_.size() && s_.at(j) == u'<') {
      qsizetype k = j + 1;
      while (k < s_.size() && s_.at(k) != u'>' && s_.at(k) != u'<' && s_.at(k) != u'\n') {
        if (s_.at(k) == u'\\' && k + 1 < s_.size()) ++k;
        ++k;
      }
      if (k >= s_.size() || s_.at(k) != u'>') return std::nullopt;
      destination = s_.mid(j + 1, k - j - 1);
      j = k + 1;
    } else {
      qsizetype k = j;
      int depth = 0;
      while (k < s_.size()) {
        const QChar c = s_.at(k);
        if (c == u'\\' && k + 1 < s_.size() && isAsciiPunctuation(s_.at(k + 1).unicode())) {
          k += 2;
          continue;
        }
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F) break;
        if (c == u'(') ++depth;
        if (c == u')' && depth-- == 0) break;
        ++k;
      }
      if (depth > 0) return std::nullopt;
      destination = s_.mid(j, k - j);
      j = k;
    }
    const qsizetype afterDestination = j;
    j = skipSpaces(j);
    if (j < s_.size() && j > afterDestination &&
        (s_.at(j) == u'"' || s_.at(j) == u'\'' || s_.at(j) == u'(')) {
      const QChar close = s_.at(j) == u'(' ? u')' : s_.at(j);
      qsizetype k = j + 1;
      while (k < s_.size() && s_.at(k) != close) {
        if (s_.at(k) == u'\\' && k + 1 < s_.size()) ++k;
        ++k;
      }
      if (k >= s_.size()) return std::nullopt;
      j = skipSpaces(k + 1);
    }
    if (j >= s_.size() || s_.at(j) != u')') return std::nullopt;
    *end = j + 1;
    return unescape(destination);
  }

  bool autolink() {
    static const QRegularExpression uri(
        QStringLiteral(R"(\G<([A-Za-z][A-Za-z0-9+.\-]{1,31}:[^\x00-\x20<>]*)>)"));
    static const QRegularExpression mail(QStringLiteral(
        R"(\G<([A-Za-z0-9.!#$%&'*+/=?^_`{|}~\-]+@[A-Za-z0-9](?:[A-Za-z0-9\-]{0,61}[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9\-]{0,61}[A-Za-z0-9])?)*)>)"));
    for (const auto* form : {&uri, &mail}) {
      const auto m = form->match(s_, i_, QRegularExpression::NormalMatch,
                                 QRegularExpression::AnchorAtOffsetMatchOption);
      if (!m.hasMatch()) continue;
      Node label;
      label.text = m.captured(1);
      Node link;
      link.kind = Node::Kind::link;
      const QUrl url(form == &mail ? QStringLiteral("mailto:") + label.text : label.text);
      if (url.isValid()) link.url = url;
      link.children = {label};
      nodes_.append(std::move(link));
      i_ += m.capturedLength();
      return true;
    }
    return false;
  }

  // Pairs delimiter runs into styled nodes, each closer with the nearest opener it may close.
  static void processEmphasis(QList<Node>& nodes) {
    for (qsizetype c = 0; c < nodes.size(); ++c) {
      if (nodes[c].kind != Node::Kind::delimiter || !nodes[c].canClose || nodes[c].count == 0)
        continue;
      const Node& closer = nodes[c];
      qsizetype o = c - 1;
      for (; o >= 0; --o) {
        const Node& op = nodes[o];
        if (op.kind != Node::Kind::delimiter || op.delimiter != closer.delimiter || !op.canOpen ||
            op.count == 0)
          continue;
        if (closer.delimiter == u'~') {
          if (op.count == closer.count) break;
          continue;
        }
        const bool multipleOfThree = (op.canClose || closer.canOpen) &&
                                     (op.original + closer.original) % 3 == 0 &&
                                     !(op.original % 3 == 0 && closer.original % 3 == 0);
        if (!multipleOfThree) break;
      }
      if (o < 0) continue;
      Node styled;
      styled.kind = Node::Kind::styled;
      int use = 1;
      if (closer.delimiter == u'~') {
        use = closer.count;
        styled.style = Node::Style::strikethrough;
      } else if (nodes[o].count >= 2 && closer.count >= 2) {
        use = 2;
        styled.style = Node::Style::strong;
      }
      styled.children = nodes.mid(o + 1, c - o - 1);
      nodes[o].count -= use;
      nodes[c].count -= use;
      nodes.erase(nodes.begin() + o + 1, nodes.begin() + c);
      nodes.insert(o + 1, std::move(styled));
      qsizetype closerAt = o + 2;
      if (nodes[o].count == 0) {
        nodes.removeAt(o);
        --closerAt;
      }
      if (nodes[closerAt].count == 0) nodes.removeAt(closerAt);
      c = closerAt - 1;  // look at the same closer again, or at what follows it
    }
  }

  QString s_;
  qsizetype i_ = 0;
  QList<Node> nodes_;
};

void render(const QList<Node>& nodes, const DocSpan& style, QList<DocSpan>& out) {
  const auto append = [&](const DocSpan& st, const QString& t) {
    if (t.isEmpty()) return;
    DocSpan span = st;
    span.text.clear();
    if (!out.isEmpty()) {
      DocSpan last = out.last();
      last.text.clear();
      if (last == span) {
        out.last().text += t;
        return;
      }
    }
    span.text = t;
    out.append(std::move(span));
  };
  for (const auto& node : nodes) {
    DocSpan st = style;
    switch (node.kind) {
      case Node::Kind::text: append(st, node.text); break;
      case Node::Kind::delimiter: append(st, QString(node.count, node.delimiter)); break;
      case Node::Kind::bracket: append(st, node.image ? QStringLiteral("![") : QStringLiteral("[")); break;
      case Node::Kind::code:
        st.code = true;
        append(st, node.text);
        break;
      case Node::Kind::styled:
        if (node.style == Node::Style::strong) st.strong = true;
        if (node.style == Node::Style::emphasis) st.emphasis = true;
        if (node.style == Node::Style::strikethrough) st.strikethrough = true;
        render(node.children, st, out);
        break;
      case Node::Kind::link:
        // An image shows its description; a link carries its address.
        if (!node.image && node.url) st.link = node.url;
        render(node.children, st, out);
        break;
    }
  }
}

}  // namespace

QList<DocSpan> spans(const QString& line) {
  QString source = line;
  // Underline is not part of the notes' Markdown: the tags go, the words stay.
  source.remove(QStringLiteral("<u>")).remove(QStringLiteral("</u>"));
  QList<DocSpan> out;
  render(InlineParser(source).parse(), DocSpan{}, out);
  return out;
}

}  // namespace DocMarkdown

namespace DocsLink {

std::optional<QString> product(const QString& link) {
  if (!ReceivedLink::matches(link, QStringLiteral("veldin"), QStringLiteral("docs"))) return std::nullopt;
  const auto value =
      ReceivedLink::firstValue(ReceivedLink::queryItems(link), QStringLiteral("product"));
  if (!value) return std::nullopt;
  const QString& slug = *value;
  if (slug.isEmpty() || slug.size() > 64) return std::nullopt;
  const bool allowed = std::all_of(slug.begin(), slug.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
           u == '-' || u == '_' || u == '.';
  });
  if (!allowed) return std::nullopt;
  return slug;
}

std::optional<qsizetype> projectIndex(const QString& slug, const QList<ProjectKeys>& projects) {
  const QString wanted = Text::fold(slug);
  if (wanted.isEmpty()) return std::nullopt;
  for (qsizetype i = 0; i < projects.size(); ++i)
    if (Text::fold(projects[i].hubProduct.value_or(QString())) == wanted) return i;
  for (qsizetype i = 0; i < projects.size(); ++i)
    if (Text::fold(projects[i].name) == wanted) return i;
  return std::nullopt;
}

}  // namespace DocsLink

namespace TessaretAPI {

QCoro::Task<Answer<QList<DocNote>>> docs(std::optional<qint64> folder, QString token,
                                         SendFunction send) {
  QMap<QString, QString> query{{QStringLiteral("scope"), QStringLiteral("doc")},
                               {QStringLiteral("limit"), QStringLiteral("200")}};
  if (folder) query.insert(QStringLiteral("scope_id"), QString::number(*folder));
  const auto answer = co_await get<DocNoteList>(request(Endpoints::notes(), query, token), std::move(send));
  co_return answer.map([](const DocNoteList& list) { return list.data; });
}

}  // namespace TessaretAPI

}  // namespace veldin
