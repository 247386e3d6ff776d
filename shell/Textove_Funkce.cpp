/*
 * Helpers for the program's text formats and paths. Escape_Text, Unescape_Text and
 * Take_Escaped_Key share one escape scheme: "\~" for a line break, "\\" for a backslash and "\="
 * between key and value. App_Dir, Set_App_Dir, Expand_App_Dir and Collapse_App_Dir share a program
 * folder that may be overridden, guarded by a mutex. Expand_App_Dir puts that folder in place of
 * the App_Dir_Token text, and Collapse_App_Dir does the reverse. The rest search, cut and trim
 * strings and match case-folded wildcard masks.
 */
#include "Textove_Funkce.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QVector>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Guards the override, which Set_App_Dir writes and App_Dir reads, possibly from different
// threads.
QMutex g_app_dir_mutex;
// Empty means no override, so App_Dir falls back to applicationDirPath.
QString g_app_dir_override;

}  // namespace

QString Pad_Right(const QString& text, int width) {
  if (text.size() >= width) return text;
  return text + QString(width - text.size(), QLatin1Char(' '));
}

// CR LF is made a lone LF first, so the pair yields a single "\~"; a lone CR passes through
// unchanged. Example: a\b CR LF c becomes a\\b\~c.
QString Escape_Text(const QString& text) {
  QString in = text;
  in.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  QString out;
  out.reserve(in.size() + 8);
  for (QChar c : in) {
    if (c == QLatin1Char('\n')) {
      out += QLatin1String("\\~");
    } else if (c == QLatin1Char('\\')) {
      out += QLatin1String("\\\\");
    } else {
      out += c;
    }
  }
  return out;
}

// Reverses Escape_Text by reading backslash pairs.
QString Unescape_Text(const QString& text) {
  QString out;
  out.reserve(text.size());
  const int n = text.size();
  for (int i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c != QLatin1Char('\\')) {
      out += c;
      continue;
    }
    if (i + 1 >= n) break;  // a trailing backslash is dropped
    const QChar next = text.at(++i);
    if (next == QLatin1Char('~')) {
      out += QLatin1Char('\n');
    } else if (next == QLatin1Char('\\')) {
      out += QLatin1Char('\\');
    }
    // any other pair (the separator "\=" included) is dropped
  }
  return out;
}

// In escaped text every backslash is doubled, so "\=" appears only as this separator.
QString Join_Key_Value(const QString& first, const QString& second) {
  return first + QLatin1String("\\=") + second;
}

// Returns the still-escaped part before the first unpaired "\=" and removes it and the separator
// from text. Without a separator the whole text is returned and text is emptied. Example: a\\=b\=c
// gives the key a\\=b and leaves c.
QString Take_Escaped_Key(QString& text) {
  const int n = text.size();
  int i = 0;
  while (i < n) {
    if (text.at(i) == QLatin1Char('\\')) {
      if (i + 1 < n && text.at(i + 1) == QLatin1Char('=')) {
        const QString key = text.left(i);
        text.remove(0, i + 2);
        return key;
      }
      i += 2;  // the backslash and the character after it belong together
    } else {
      ++i;
    }
  }
  const QString key = text;
  text.clear();
  return key;
}

// The override wins. Without a QCoreApplication instance the result is empty. Trailing slashes are
// cut, but a lone "/" is kept.
QString App_Dir() {
  {
    QMutexLocker lock(&g_app_dir_mutex);
    if (!g_app_dir_override.isEmpty()) return g_app_dir_override;
  }
  if (!QCoreApplication::instance()) return QString();
  QString dir = QCoreApplication::applicationDirPath();
  while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
  return dir;
}

// Always ends with "/"; an empty App_Dir gives "/".
QString Program_Folder() {
  QString d = App_Dir();
  if (!d.endsWith(QLatin1Char('/'))) d += QLatin1Char('/');
  return d;
}

void Set_App_Dir(const QString& folder) {
  QString dir = folder;
  while (dir.size() > 1 && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\')))) dir.chop(1);
  QMutexLocker lock(&g_app_dir_mutex);
  g_app_dir_override = dir;
}

// Texts of two characters or fewer are returned as given, even without backslash conversion. Only
// the first occurrence of the token is replaced, in any case.
QString Expand_App_Dir(const QString& text) {
  if (text.size() <= 2) return text;
  QString out = text;
  const QString token = QLatin1String(App_Dir_Token());
  const int at = out.indexOf(token, 0, Qt::CaseInsensitive);
  if (at >= 0) out.replace(at, token.size(), App_Dir());
  out.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return out;
}

void Expand_App_Dir_In_File_Name(QString& file_name) {
  // Only the folder part, separator included, is expanded, so a token in the bare file name stays.
  const int cut = std::max(file_name.lastIndexOf(QLatin1Char('/')), file_name.lastIndexOf(QLatin1Char('\\')));
  if (cut < 0) return;  // no folder part
  file_name = Expand_App_Dir(file_name.left(cut + 1)) + file_name.mid(cut + 1);
}

QString File_Name_With_Extension(const QString& file_name, const QString& extension) {
  // A dot at the very start of the name is not taken as an extension: "dir/a.txt" with ".ini"
  // gives "dir/a.ini", while "dir/.cfg" gives "dir/.cfg.ini".
  if (file_name.endsWith(extension, Qt::CaseInsensitive)) return file_name;
  const int name_start = file_name.lastIndexOf(QLatin1Char('/')) + 1;
  const int dot = file_name.lastIndexOf(QLatin1Char('.'));
  return (dot > name_start ? file_name.left(dot) : file_name) + extension;
}

void Expand_App_Dir_In_Folder(QString& folder) {
  folder = Expand_App_Dir(folder);
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
}

QString Collapse_App_Dir(const QString& path) {
  const QString dir = App_Dir();
  // An empty or root folder would match every path.
  if (dir.isEmpty() || dir == QLatin1String("/")) return path;
  if (!path.startsWith(dir, Qt::CaseSensitive)) return path;
  // Requires a "/" boundary: with "/opt/app", "/opt/app2/x" is left as it is.
  if (path.size() > dir.size() && path.at(dir.size()) != QLatin1Char('/')) return path;
  QString rest = path.mid(dir.size());
  // The rest is written with backslashes, which Expand_App_Dir turns back into slashes.
  rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
  return QLatin1String(App_Dir_Token()) + rest;
}

QString Replace_Text(const QString& text, const QString& old_text, const QString& new_text,
                     bool case_sensitive, bool all) {
  // An empty old_text would match at the same place forever.
  if (old_text.isEmpty()) return text;
  const Qt::CaseSensitivity cs = case_sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  QString out;
  int from = 0;
  while (true) {
    const int at = text.indexOf(old_text, from, cs);
    if (at < 0) break;
    out += text.mid(from, at - from);
    out += new_text;
    // The search resumes after the replaced text, so a new_text that contains old_text is not
    // replaced again.
    from = at + old_text.size();
    if (!all) break;
  }
  out += text.mid(from);
  return out;
}

QString Trim_Blanks(const QString& text) {
  int b = 0, e = text.size();
  while (b < e && text.at(b).unicode() <= 0x20) ++b;
  while (e > b && text.at(e - 1).unicode() <= 0x20) --e;
  return text.mid(b, e - b);
}

void Strip_Switch_Prefix(QString& text) {
  if (text.isEmpty()) return;
  const QChar c = text.at(0);
  if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('-')) text.remove(0, 1);
}

QString Take_Until(QString& text, const QString& separator) {
  // An empty separator is treated as not found, so the whole text is taken.
  const int at = separator.isEmpty() ? -1 : text.indexOf(separator);
  if (at < 0) {
    const QString part = text;
    text.clear();
    return part;
  }
  const QString part = text.left(at);
  text.remove(0, at + separator.size());
  return part;
}

// position is 1-based and is left after the separator. For "a,b": "a" with position 3, then "b"
// with 4, then false. A trailing separator yields no final empty token.
bool Next_Token(const QString& text, QString& token, QChar separator, int& position) {
  if (position < 1) position = 1;
  if (position > text.size()) {
    token.clear();
    position = text.size() + 1;
    return false;
  }
  const int at = text.indexOf(separator, position - 1);
  if (at < 0) {
    token = text.mid(position - 1);
    position = text.size() + 1;
  } else {
    token = text.mid(position - 1, at - (position - 1));
    position = at + 2;
  }
  return true;
}

// ";" is cut first, then "//". The line is not trimmed, so "  ;x" leaves "  " and returns false.
bool Strip_Comment(QString& line) {
  int at = line.indexOf(QLatin1Char(';'));
  if (at >= 0) line.truncate(at);
  at = line.indexOf(QLatin1String("//"));
  if (at >= 0) line.truncate(at);
  return line.isEmpty();
}

// The result has at most n characters, the last one "…". An n below 1 counts as 1.
QString Cut_With_Ellipsis(const QString& text, int n) {
  if (n < 1) n = 1;
  if (text.size() <= n) return text;
  return text.left(n - 1) + QChar(0x2026);
}

int Pos_Ex(const QString& sought, const QString& text, int start) {
  if (sought.isEmpty() || text.isEmpty() || start < 1 || start > text.size()) return 0;
  // indexOf's -1 becomes 0, so 0 means not found and any hit is 1-based.
  return text.indexOf(sought, start - 1, Qt::CaseSensitive) + 1;
}

// Only "*" and "?" are special. Both sides are case-folded UCS-4, so a surrogate pair counts as
// one character.
bool Matches_Mask_Literal(const QString& text, const QString& mask) {
  QVector<uint> t = text.toUcs4();
  QVector<uint> m = mask.toUcs4();
  for (uint& c : t) c = QChar::toCaseFolded(c);
  for (uint& c : m) c = QChar::toCaseFolded(c);
  // Greedy matching that backtracks to the last "*".
  int ti = 0, mi = 0, star = -1, star_t = 0;
  while (ti < t.size()) {
    if (mi < m.size() && m[mi] == '*') {
      star = mi++;
      star_t = ti;
    } else if (mi < m.size() && (m[mi] == '?' || m[mi] == t[ti])) {
      ++mi;
      ++ti;
    } else if (star >= 0) {
      mi = star + 1;
      // The last "*" absorbs one more character and matching restarts after it.
      ti = ++star_t;
    } else {
      return false;
    }
  }
  while (mi < m.size() && m[mi] == '*') ++mi;
  return mi == m.size();
}

namespace {

// One element of a mask: a literal character, "?", "*" or a set.
struct TMask_Token {
  enum TKind { Literal, Any, Star, Set } kind = Literal;
  uint c = 0;
  bool negated = false;
  // Inclusive ranges, each stored with first ≤ second.
  std::vector<std::pair<uint, uint>> ranges;
  bool Matches(uint t) const {
    switch (kind) {
      case Literal: return t == c;
      case Any: return true;
      case Set: {
        bool in = false;
        for (const auto& r : ranges) in = in || (t >= r.first && t <= r.second);
        return in != negated;
      }
      // A star consumes nothing itself; the loop in Matches_Mask handles it.
      case Star: return false;
    }
    return false;
  }
};

}  // namespace

// valid is false only when a "[" is never closed, and the result is then false. "[!...]" negates a
// set, and "[]" matches nothing.
bool Matches_Mask(const QString& text, const QString& mask, bool& valid) {
  QVector<uint> t = text.toUcs4();
  QVector<uint> m = mask.toUcs4();
  for (uint& c : t) c = QChar::toCaseFolded(c);
  for (uint& c : m) c = QChar::toCaseFolded(c);
  std::vector<TMask_Token> tokens;
  valid = false;
  for (int i = 0; i < m.size(); ++i) {
    TMask_Token k;
    if (m[i] == '*') {
      k.kind = TMask_Token::Star;
    } else if (m[i] == '?') {
      k.kind = TMask_Token::Any;
    } else if (m[i] == '[') {
      k.kind = TMask_Token::Set;
      ++i;
      if (i < m.size() && m[i] == '!') {
        k.negated = true;
        ++i;
      }
      while (i < m.size() && m[i] != ']') {
        uint from = m[i], to = m[i];
        // A "-" before "]" or at the end is literal: "[a-]" holds "a" and "-".
        if (i + 2 < m.size() && m[i + 1] == '-' && m[i + 2] != ']') {
          to = m[i + 2];
          i += 2;
        }
        // A reversed range such as "[z-a]" is taken as "[a-z]".
        k.ranges.emplace_back(std::min(from, to), std::max(from, to));
        ++i;
      }
      if (i >= m.size()) return false;  // the set is not closed
    } else {
      k.c = m[i];
    }
    tokens.push_back(std::move(k));
  }
  valid = true;
  // Greedy matching that backtracks to the last "*".
  size_t ti = 0, ki = 0, star = SIZE_MAX, star_t = 0;
  const size_t n = static_cast<size_t>(t.size());
  while (ti < n) {
    if (ki < tokens.size() && tokens[ki].kind == TMask_Token::Star) {
      star = ki++;
      star_t = ti;
    } else if (ki < tokens.size() && tokens[ki].Matches(t[static_cast<int>(ti)])) {
      ++ki;
      ++ti;
    } else if (star != SIZE_MAX) {
      ki = star + 1;
      ti = ++star_t;
    } else {
      return false;
    }
  }
  while (ki < tokens.size() && tokens[ki].kind == TMask_Token::Star) ++ki;
  return ki == tokens.size();
}
