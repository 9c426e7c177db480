// The notes' inline Markdown, read the usual way: code spans and backslash escapes first, links
// on each closing bracket, then emphasis by pairing runs of delimiters (the delimiter-run rules).
//
// Notes come from the hub and a paragraph can be very long, so every step is linear in the
// length of the line: nodes sit in linked lists (no erasing from the middle of an array), the
// delimiter and bracket stacks keep the usual bottoms (openers below a failed search are not
// searched again), and every look-ahead (closing backticks, a link's parenthesis or title, an
// autolink, an entity) either stops at the next character that would start a look-ahead of its
// own, or is answered from what an earlier one found.
#include "core/hub/Docs.h"
#include "core/hub/HtmlEntities.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

namespace veldin::DocMarkdown {

namespace {

bool isAsciiPunctuation(char32_t c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

bool isAsciiAlpha(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool isAsciiAlnum(QChar c) { return isAsciiAlpha(c) || isAsciiDigit(c); }

// The value of a digit in base 10 or 16, or -1.
int digitValue(QChar c, bool hex) {
  if (isAsciiDigit(c)) return c.unicode() - u'0';
  if (!hex) return -1;
  const char16_t l = c.toLower().unicode();
  return l >= u'a' && l <= u'f' ? l - u'a' + 10 : -1;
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

// A character reference at `i` ("&eacute;", "&#233;", "&#xE9;"): its text and length. Only the
// few characters a reference can hold are looked at.
std::optional<QString> entity(const QString& s, qsizetype i, qsizetype* length) {
  qsizetype j = i + 1;
  if (j < s.size() && s.at(j) == u'#') {
    ++j;
    const bool hex = j < s.size() && (s.at(j) == u'x' || s.at(j) == u'X');
    if (hex) ++j;
    const qsizetype digitsFrom = j, most = hex ? 6 : 7;
    uint code = 0;
    while (j < s.size() && j - digitsFrom < most && digitValue(s.at(j), hex) >= 0)
      code = code * (hex ? 16 : 10) + uint(digitValue(s.at(j++), hex));
    if (j == digitsFrom || j >= s.size() || s.at(j) != u';') return std::nullopt;
    *length = j + 1 - i;
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    const char32_t cp = code;
    return QString::fromUcs4(&cp, 1);
  }
  // A name: a letter, then letters and digits, then ";" (HTML's longest name has 31 characters).
  const qsizetype nameFrom = j;
  if (j >= s.size() || !isAsciiAlpha(s.at(j))) return std::nullopt;
  while (j < s.size() && j - nameFrom < 32 && isAsciiAlnum(s.at(j))) ++j;
  if (j >= s.size() || s.at(j) != u';') return std::nullopt;
  const auto text = HtmlEntities::named(QStringView(s).mid(nameFrom, j - nameFrom));
  if (!text) return std::nullopt;
  *length = j + 1 - i;
  return text;
}

// Backslash escapes and entities of a link destination or title.
QString unescape(const QString& s) {
  QString out;
  out.reserve(s.size());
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

// Kept small, as a long line makes many: texts (all in one buffer) and addresses sit beside.
struct Node {
  enum class Kind : quint8 { root, text, code, delimiter, bracket, styled, link };
  enum class Style : quint8 { strong, emphasis, strikethrough };
  Kind kind = Kind::text;
  Style style = Style::emphasis;
  bool canOpen = false, canClose = false;
  bool image = false;    // bracket, link: "![" rather than "["
  QChar delimiter;       // delimiter: '*', '_' or '~'
  int count = 0;         // delimiter: characters left in the run
  int original = 0;      // delimiter: length of the run as written
  qsizetype from = 0;    // text, code: where its text lies in the parser's characters
  qsizetype size = 0;
  int url = -1;          // link: its address among the parser's addresses, if valid
  // The tree: siblings in a doubly linked list under their parent.
  int parent = -1, prev = -1, next = -1, first = -1, last = -1;
  // The delimiter stack, for delimiters still waiting for a partner.
  int prevDelimiter = -1, nextDelimiter = -1;
};

class InlineParser {
 public:
  explicit InlineParser(QString source) : s_(std::move(source)) {
    Node root;
    root.kind = Node::Kind::root;
    nodes_.reserve(std::size_t(s_.size() / 4 + 8));
    chars_.reserve(s_.size());
    nodes_.push_back(std::move(root));
  }

  // Parses the line into a tree under node 0.
  void parse() {
    while (i_ < s_.size()) step();
    processEmphasis(-1);
  }

  const std::vector<Node>& nodes() const { return nodes_; }
  QStringView text(const Node& node) const { return QStringView(chars_).mid(node.from, node.size); }
  const QUrl& url(const Node& node) const { return urls_[std::size_t(node.url)]; }

 private:
  // ---- the tree

  // Gives `node` the text `t`, written at the end of the characters.
  void setText(Node& node, QStringView t) {
    node.from = chars_.size();
    node.size = t.size();
    chars_ += t;
  }

  int addUrl(const QUrl& url) {
    urls_.push_back(url);
    return int(urls_.size() - 1);
  }

  int make(Node node) {
    nodes_.push_back(std::move(node));
    return int(nodes_.size() - 1);
  }

  void appendChild(int parent, int child) {
    Node& c = nodes_[child];
    c.parent = parent;
    c.next = -1;
    c.prev = nodes_[parent].last;
    if (c.prev >= 0) nodes_[c.prev].next = child;
    else nodes_[parent].first = child;
    nodes_[parent].last = child;
  }

  void unlink(int node) {
    Node& n = nodes_[node];
    if (n.prev >= 0) nodes_[n.prev].next = n.next;
    else nodes_[n.parent].first = n.next;
    if (n.next >= 0) nodes_[n.next].prev = n.prev;
    else nodes_[n.parent].last = n.prev;
    n.prev = n.next = -1;
  }

  // Moves the siblings from `from` to `to` (both included; -1 when there are none) under `into`.
  void moveRange(int from, int to, int into) {
    if (from < 0) return;
    for (int n = from;;) {
      const int next = nodes_[n].next;
      const bool lastOne = n == to;
      unlink(n);
      appendChild(into, n);
      if (lastOne) break;
      n = next;
    }
  }

  // Inserts `node` right after `after`, among its siblings.
  void insertAfter(int after, int node) {
    Node& a = nodes_[after];
    Node& n = nodes_[node];
    n.parent = a.parent;
    n.prev = after;
    n.next = a.next;
    if (a.next >= 0) nodes_[a.next].prev = node;
    else nodes_[a.parent].last = node;
    nodes_[after].next = node;
  }

  void text(QStringView t) {
    const int last = nodes_[0].last;
    if (last >= 0 && nodes_[last].kind == Node::Kind::text) {
      // Grows in place while it is the last text written.
      if (Node& l = nodes_[last]; l.from + l.size == chars_.size()) {
        chars_ += t;
        l.size += t.size();
        return;
      }
    }
    Node n;
    setText(n, t);
    appendChild(0, make(std::move(n)));
  }

  // ---- the delimiter stack

  void pushDelimiter(int node) {
    nodes_[node].prevDelimiter = delimiters_;
    nodes_[node].nextDelimiter = -1;
    if (delimiters_ >= 0) nodes_[delimiters_].nextDelimiter = node;
    delimiters_ = node;
  }

  void removeDelimiter(int node) {
    Node& n = nodes_[node];
    if (n.prevDelimiter >= 0) nodes_[n.prevDelimiter].nextDelimiter = n.nextDelimiter;
    if (n.nextDelimiter >= 0) nodes_[n.nextDelimiter].prevDelimiter = n.prevDelimiter;
    else delimiters_ = n.prevDelimiter;
    n.prevDelimiter = n.nextDelimiter = -1;
  }

  // ---- reading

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
        qsizetype j = i_;
        while (j < s_.size() && !isSpecial(s_.at(j))) ++j;
        if (j > i_) {
          text(QStringView(s_).mid(i_, j - i_));
          i_ = j;
          return;
        }
      }
    }
    text(QStringView(&c, 1));
    ++i_;
  }

  static bool isSpecial(QChar c) {
    switch (c.unicode()) {
      case u'\\': case u'`': case u'*': case u'_': case u'~':
      case u'[': case u']': case u'!': case u'<': case u'&': return true;
      default: return false;
    }
  }

  void escape() {
    if (i_ + 1 < s_.size() && (isAsciiPunctuation(s_.at(i_ + 1).unicode()) || s_.at(i_ + 1) == u'\n')) {
      text(QStringView(s_).mid(i_ + 1, 1));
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

  // The start of the first run of exactly `length` backticks at or after `from`, or -1. Every
  // run of the line is listed once, by length; `from` only grows.
  qsizetype backtickRun(qsizetype length, qsizetype from) {
    if (!backticksListed_) {
      backticksListed_ = true;
      for (qsizetype j = 0; j < s_.size();) {
        if (s_.at(j) != u'`') {
          ++j;
          continue;
        }
        const qsizetype n = runLength(j, u'`');
        backtickRuns_[n].first.push_back(j);
        j += n;
      }
    }
    const auto it = backtickRuns_.find(length);
    if (it == backtickRuns_.end()) return -1;
    auto& [runs, cursor] = *it;
    while (cursor < runs.size() && runs[cursor] < from) ++cursor;
    return cursor < runs.size() ? runs[cursor] : -1;
  }

  void codeSpan() {
    const qsizetype n = runLength(i_, u'`');
    // The run starts where the opening one ends, so runs after it are whole runs of the line.
    const qsizetype j = backtickRun(n, i_ + n);
    if (j < 0) {
      text(QString(n, u'`'));
      i_ += n;
      return;
    }
    QString code = s_.mid(i_ + n, j - i_ - n);
    code.replace(u'\n', u' ');
    if (code.size() >= 2 && code.startsWith(u' ') && code.endsWith(u' ') &&
        !std::all_of(code.begin(), code.end(), [](QChar ch) { return ch == u' '; }))
      code = code.mid(1, code.size() - 2);
    Node node;
    node.kind = Node::Kind::code;
    setText(node, code);
    appendChild(0, make(std::move(node)));
    i_ = j + n;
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
    const int id = make(std::move(node));
    appendChild(0, id);
    pushDelimiter(id);
    i_ += n;
  }

  // ---- brackets and links

  struct Bracket {
    int node;
    int delimitersBelow;  // the top of the delimiter stack when it opened
    bool image;
    int linksBefore;      // links made before it opened
  };

  void bracket(bool image, qsizetype length) {
    Node node;
    node.kind = Node::Kind::bracket;
    node.image = image;
    const int id = make(std::move(node));
    appendChild(0, id);
    brackets_.push_back({id, delimiters_, image, links_});
    i_ += length;
  }

  void toText(int node) {
    nodes_[node].kind = Node::Kind::text;
    setText(nodes_[node], nodes_[node].image ? u"![" : u"[");
  }

  void closeBracket() {
    ++i_;
    if (brackets_.empty()) return text(QStringLiteral("]"));
    const Bracket b = brackets_.back();
    brackets_.pop_back();
    // No link inside a link: a link made after this bracket opened leaves it plain text.
    const bool active = b.image || b.linksBefore == links_;
    qsizetype end = 0;
    const auto destination = active ? inlineLink(i_, &end) : std::nullopt;
    if (!destination) {
      toText(b.node);
      return text(QStringLiteral("]"));
    }
    Node link;
    link.kind = Node::Kind::link;
    link.image = b.image;
    const QUrl url(*destination);
    if (url.isValid()) link.url = addUrl(url);
    const int id = make(std::move(link));
    moveRange(nodes_[b.node].next, nodes_[0].last, id);
    processEmphasis(b.delimitersBelow);
    unlink(b.node);
    appendChild(0, id);
    if (!b.image) ++links_;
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

  // The first unescaped `close` at or after `from`, or the end of the line. An answer stands for
  // every later start up to where it was found.
  qsizetype nextUnescaped(QChar close, qsizetype from) {
    auto& found = closers_[close];
    if (found.asked >= 0 && found.asked <= from && from <= found.at) return found.at;
    qsizetype k = from;
    while (k < s_.size()) {
      if (s_.at(k) == u'\\' && k + 1 < s_.size() && isAsciiPunctuation(s_.at(k + 1).unicode())) {
        k += 2;
        continue;
      }
      if (s_.at(k) == close) break;
      ++k;
    }
    found = {from, k};
    return k;
  }

  // The parenthesis balance before each position, and for each balance the unescaped ")" that
  // would close it, so that the end of a bare destination is found without reading it again.
  void listParentheses() {
    if (parenthesesListed_) return;
    parenthesesListed_ = true;
    balance_.resize(s_.size() + 1);
    spaceAfter_.resize(s_.size() + 1);
    int depth = 0;
    for (qsizetype k = 0; k < s_.size(); ++k) {
      balance_[k] = depth;
      const QChar c = s_.at(k);
      if (c == u'\\' && k + 1 < s_.size() && isAsciiPunctuation(s_.at(k + 1).unicode())) {
        balance_[k + 1] = depth;
        ++k;
        continue;
      }
      if (c == u'(') ++depth;
      if (c == u')') closersAt_[depth--].push_back(k);
    }
    balance_[s_.size()] = depth;
    spaceAfter_[s_.size()] = s_.size();
    for (qsizetype k = s_.size() - 1; k >= 0; --k) {
      const ushort c = s_.at(k).unicode();
      spaceAfter_[k] = (c <= 0x20 || c == 0x7F) ? k : spaceAfter_[k + 1];
    }
  }

  // "(destination "title")" right after the closing bracket; gives the destination.
  std::optional<QString> inlineLink(qsizetype j, qsizetype* end) {
    if (j >= s_.size() || s_.at(j) != u'(') return std::nullopt;
    j = skipSpaces(j + 1);
    QString destination;
    if (j < s_.size() && s_.at(j) == u'<') {
      // Stops at the next "<" at the latest: each look-ahead reads its own stretch.
      qsizetype k = j + 1;
      while (k < s_.size() && s_.at(k) != u'>' && s_.at(k) != u'<' && s_.at(k) != u'\n') {
        if (s_.at(k) == u'\\' && k + 1 < s_.size()) ++k;
        ++k;
      }
      if (k >= s_.size() || s_.at(k) != u'>') return std::nullopt;
      destination = s_.mid(j + 1, k - j - 1);
      j = k + 1;
    } else {
      // Up to white space or a control character, or the ")" that closes the balance at `j`.
      listParentheses();
      const qsizetype space = spaceAfter_[j];
      qsizetype k = space;
      if (const auto it = closersAt_.find(balance_[j]); it != closersAt_.end()) {
        const auto& at = it->second;
        const auto first = std::lower_bound(at.begin(), at.end(), j);
        if (first != at.end() && *first < k) k = *first;
      }
      if (balance_[k] > balance_[j]) return std::nullopt;  // a "(" left open
      destination = s_.mid(j, k - j);
      j = k;
    }
    const qsizetype afterDestination = j;
    j = skipSpaces(j);
    if (j < s_.size() && j > afterDestination &&
        (s_.at(j) == u'"' || s_.at(j) == u'\'' || s_.at(j) == u'(')) {
      const QChar close = s_.at(j) == u'(' ? u')' : s_.at(j);
      const qsizetype k = nextUnescaped(close, j + 1);
      if (k >= s_.size()) return std::nullopt;
      j = skipSpaces(k + 1);
    }
    if (j >= s_.size() || s_.at(j) != u')') return std::nullopt;
    *end = j + 1;
    return unescape(destination);
  }

  // "<scheme:…>" or "<address@domain>" at `i_`. Neither can hold a "<", so each look-ahead stops
  // at the next one.
  bool autolink() {
    const qsizetype from = i_ + 1;
    qsizetype k = from;
    // A scheme: a letter, then 1 to 31 letters, digits, "+", "." or "-", then ":".
    if (k < s_.size() && isAsciiAlpha(s_.at(k))) {
      ++k;
      while (k < s_.size() && k - from < 32 &&
             (isAsciiAlnum(s_.at(k)) || s_.at(k) == u'+' || s_.at(k) == u'.' || s_.at(k) == u'-'))
        ++k;
      if (k - from >= 2 && k < s_.size() && s_.at(k) == u':') {
        ++k;
        while (k < s_.size() && s_.at(k).unicode() > 0x20 && s_.at(k) != u'<' && s_.at(k) != u'>') ++k;
        if (k < s_.size() && s_.at(k) == u'>') return makeAutolink(s_.mid(from, k - from), false, k + 1);
      }
    }
    // An address: local characters, "@", then labels of letters, digits and inner "-" joined by ".".
    static const QString local = QStringLiteral(".!#$%&'*+/=?^_`{|}~-");
    k = from;
    while (k < s_.size() && (isAsciiAlnum(s_.at(k)) || local.contains(s_.at(k)))) ++k;
    if (k == from || k >= s_.size() || s_.at(k) != u'@') return false;
    ++k;
    for (;;) {
      const qsizetype label = k;
      while (k < s_.size() && k - label < 63 && (isAsciiAlnum(s_.at(k)) || s_.at(k) == u'-')) ++k;
      if (k == label || s_.at(label) == u'-' || s_.at(k - 1) == u'-') return false;
      if (k < s_.size() && s_.at(k) == u'.') {
        ++k;
        continue;
      }
      break;
    }
    if (k >= s_.size() || s_.at(k) != u'>') return false;
    return makeAutolink(s_.mid(from, k - from), true, k + 1);
  }

  bool makeAutolink(const QString& target, bool mail, qsizetype end) {
    Node label;
    setText(label, target);
    Node link;
    link.kind = Node::Kind::link;
    const QUrl url(mail ? QStringLiteral("mailto:") + target : target);
    if (url.isValid()) link.url = addUrl(url);
    const int id = make(std::move(link));
    appendChild(id, make(std::move(label)));
    appendChild(0, id);
    i_ = end;
    return true;
  }

  // ---- emphasis

  // Which openers a closer may take, for the bottoms of the searches: its character, and its
  // length modulo 3 (strikethrough: its length) with whether it may open too.
  static int openerKind(const Node& closer) {
    const int c = closer.delimiter == u'*' ? 0 : closer.delimiter == u'_' ? 1 : 2;
    const int size = closer.delimiter == u'~' ? closer.count : closer.original % 3;
    return (c * 3 + size) * 2 + (closer.canOpen ? 1 : 0);
  }

  bool matches(const Node& opener, const Node& closer) const {
    if (opener.delimiter != closer.delimiter || !opener.canOpen) return false;
    if (closer.delimiter == u'~') return opener.count == closer.count;
    const bool multipleOfThree = (opener.canClose || closer.canOpen) &&
                                 (opener.original + closer.original) % 3 == 0 &&
                                 !(opener.original % 3 == 0 && closer.original % 3 == 0);
    return !multipleOfThree;
  }

  // Pairs the delimiters above `bottom` on the stack, each closer with the nearest opener it may
  // close, then takes them all off the stack.
  void processEmphasis(int bottom) {
    std::array<int, 18> openersBottom;
    openersBottom.fill(bottom);
    int closer = -1;  // the lowest delimiter above the bottom
    for (int d = delimiters_; d >= 0 && d != bottom; d = nodes_[d].prevDelimiter) closer = d;
    while (closer >= 0) {
      Node& c = nodes_[closer];
      if (!c.canClose) {
        closer = c.nextDelimiter;
        continue;
      }
      const int kind = openerKind(c);
      int opener = c.prevDelimiter;
      while (opener != bottom && opener != openersBottom[kind] && !matches(nodes_[opener], c))
        opener = nodes_[opener].prevDelimiter;
      if (opener == bottom || opener == openersBottom[kind]) {
        // Nothing below can open it, now or for a closer of the same kind later.
        openersBottom[kind] = c.prevDelimiter;
        const int next = c.nextDelimiter;
        if (!c.canOpen) removeDelimiter(closer);
        closer = next;
        continue;
      }
      closer = pair(opener, closer);
    }
    while (delimiters_ != bottom && delimiters_ >= 0) removeDelimiter(delimiters_);
  }

  // Styles what lies between an opener and a closer; gives the closer to look at next.
  int pair(int opener, int closer) {
    Node styled;
    styled.kind = Node::Kind::styled;
    int use = 1;
    if (nodes_[closer].delimiter == u'~') {
      use = nodes_[closer].count;
      styled.style = Node::Style::strikethrough;
    } else if (nodes_[opener].count >= 2 && nodes_[closer].count >= 2) {
      use = 2;
      styled.style = Node::Style::strong;
    }
    // The delimiters in between can no longer pair with anything outside.
    for (int d = nodes_[closer].prevDelimiter; d != opener;) {
      const int below = nodes_[d].prevDelimiter;
      removeDelimiter(d);
      d = below;
    }
    const int id = make(std::move(styled));
    const int from = nodes_[opener].next;
    if (from != closer) moveRange(from, nodes_[closer].prev, id);
    insertAfter(opener, id);
    nodes_[opener].count -= use;
    nodes_[closer].count -= use;
    if (nodes_[opener].count == 0) {
      removeDelimiter(opener);
      unlink(opener);
    }
    if (nodes_[closer].count == 0) {
      const int next = nodes_[closer].nextDelimiter;
      removeDelimiter(closer);
      unlink(closer);
      return next;
    }
    return closer;  // what is left of it may close another opener
  }

  QString s_;
  qsizetype i_ = 0;
  std::vector<Node> nodes_;
  QString chars_;
  std::vector<QUrl> urls_;
  int delimiters_ = -1;  // the top of the delimiter stack
  std::vector<Bracket> brackets_;
  int links_ = 0;
  bool backticksListed_ = false;
  QHash<qsizetype, std::pair<std::vector<qsizetype>, std::size_t>> backtickRuns_;
  struct Found {
    qsizetype asked = -1, at = -1;
  };
  QHash<QChar, Found> closers_;
  bool parenthesesListed_ = false;
  std::vector<int> balance_;
  std::vector<qsizetype> spaceAfter_;
  std::unordered_map<int, std::vector<qsizetype>> closersAt_;
};

// The tree as styled runs, neighbours of the same style joined. Walked with a stack of its own:
// emphasis can nest as deep as the line is long.
QList<DocSpan> render(const InlineParser& parser) {
  const std::vector<Node>& nodes = parser.nodes();
  QList<DocSpan> out;
  const auto append = [&](const DocSpan& style, QStringView t) {
    if (t.isEmpty()) return;
    if (!out.isEmpty()) {
      const DocSpan& last = out.last();
      if (last.strong == style.strong && last.emphasis == style.emphasis && last.code == style.code &&
          last.strikethrough == style.strikethrough && last.link == style.link) {
        out.last().text += t;
        return;
      }
    }
    DocSpan span = style;
    span.text = t.toString();
    out.append(std::move(span));
  };
  std::vector<std::pair<int, DocSpan>> stack;  // the next child to show, and its style
  stack.emplace_back(nodes[0].first, DocSpan{});
  while (!stack.empty()) {
    auto& [at, style] = stack.back();
    if (at < 0) {
      stack.pop_back();
      continue;
    }
    const Node& node = nodes[at];
    at = node.next;
    DocSpan st = style;
    switch (node.kind) {
      case Node::Kind::root: break;
      case Node::Kind::text: append(st, parser.text(node)); break;
      case Node::Kind::delimiter: append(st, QString(node.count, node.delimiter)); break;
      case Node::Kind::bracket: append(st, node.image ? u"![" : u"["); break;
      case Node::Kind::code:
        st.code = true;
        append(st, parser.text(node));
        break;
      case Node::Kind::styled:
        if (node.style == Node::Style::strong) st.strong = true;
        if (node.style == Node::Style::emphasis) st.emphasis = true;
        if (node.style == Node::Style::strikethrough) st.strikethrough = true;
        stack.emplace_back(node.first, st);
        break;
      case Node::Kind::link:
        // An image shows its description; a link carries its address.
        if (!node.image && node.url >= 0) st.link = parser.url(node);
        stack.emplace_back(node.first, st);
        break;
    }
  }
  return out;
}

}  // namespace

QList<DocSpan> spans(const QString& line) {
  QString source = line;
  // Underline is not part of the notes' Markdown: the tags go, the words stay.
  source.remove(QStringLiteral("<u>")).remove(QStringLiteral("</u>"));
  InlineParser parser(std::move(source));
  parser.parse();
  return render(parser);
}

}  // namespace veldin::DocMarkdown
