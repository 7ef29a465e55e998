#include "media/FileNameWords.h"

#include <QDate>
#include <QRegularExpression>

namespace zuvo {
namespace {

bool isSeparator(QChar c) { return c == u' ' || c == u'-' || c == u'.' || c == u'_'; }

struct Cut {
  QString text;
  QString before;  // the separators between the previous word with text and this one
};

// Like FileNameWords, keeping the separators; a bracket that closes inside a word ends it
// ("[Group]Show"), and one that opens inside a word starts a new one ("Show(2009)").
QList<Cut> cutWithSeparators(const QString& name) {
  qsizetype lastSeparator = -1;
  for (qsizetype i = 0; i < name.size(); ++i)
    if (isSeparator(name[i])) lastSeparator = i;
  QList<Cut> cuts;
  QString word;
  QString separators;
  auto end = [&] {
    cuts.append({word, separators});
    separators = word.isEmpty() ? separators : QString();
    word.clear();
  };
  for (qsizetype i = 0; i < name.size(); ++i) {
    const QChar c = name[i];
    if (isSeparator(c)) {
      end();
      separators += c;
      continue;
    }
    const bool opensInside = i < lastSeparator && (c == u'[' || c == u'(') && !word.isEmpty() &&
                             word.back() != u'[' && word.back() != u'(';
    if (opensInside) end();
    word += c;
    const bool closesInside = i + 1 < lastSeparator && (c == u']' || c == u')') &&
                              !isSeparator(name[i + 1]) && name[i + 1] != u']' && name[i + 1] != u')';
    if (closesInside) end();
  }
  return cuts;
}

QString bare(const QString& text) {
  QString t = text.trimmed().toLower();
  t.remove(u'[').remove(u']').remove(u'(').remove(u')');
  return t;
}

bool isNumber(const QString& t, int least, int most) {
  if (t.size() < least || t.size() > most) return false;
  for (const QChar c : t)
    if (c < u'0' || c > u'9') return false;
  return true;
}

bool isYear(const QString& t) {
  if (!isNumber(t, 4, 4)) return false;
  const int year = t.toInt();
  return year >= 1900 && year <= QDate::currentDate().year();
}

const QRegularExpression& markerForm() {
  static const QRegularExpression form(
      QStringLiteral("^(?:s[0-9]{1,4}e[0-9]{1,4}(?:e[0-9]{1,4})*|s[0-9]{1,2}|e[0-9]{1,4}|[0-9]{1,4}x[0-9]{1,"
                     "3}(?:x[0-9]{1,3})*|"
                     "[0-9]{1,2}of[0-9]{1,2})$"));
  return form;
}
bool isMarker(const QString& t) { return markerForm().match(t).hasMatch(); }

// Pieces of one tag that the separators cut apart.
bool joinsTag(const QString& first, const QString& second) {
  static const QRegularExpression audio(
      QStringLiteral("^(?:aac|ac3|eac3|ddp?|dd\\+|dts|truehd|flac|opus|pcm|lpcm)[0-9]$"));
  if ((first == u"h" || first == u"x") && (second == u"264" || second == u"265")) return true;
  if (first == u"web" && (second == u"dl" || second == u"rip" || second == u"hd")) return true;
  if (first == u"blu" && second == u"ray") return true;
  static const QRegularExpression ripped(
      QStringLiteral("^(?:dvb|dvd|bd|br|hd|web|tv|cam|sat|ppv|vhs|hdtv|ts)$"));
  if (second == u"rip" && ripped.match(first).hasMatch()) return true;
  if (first == u"dts" && (second == u"hd" || second == u"ma" || second == u"x")) return true;
  return audio.match(first).hasMatch() && isNumber(second, 1, 1);
}

// "Season 2", "Saison.02", "Temporada 3", "Episode 5", "Ep05": the letter of the marker.
QChar markerWordLetter(const QString& t, QString& number) {
  static const QRegularExpression word(QStringLiteral(
      "^(season|saison|temporada|staffel|stagione|seizoen|series|episode|episodio|épisode|capitulo|capítulo|"
      "cap|folge|aflevering|ep)([0-9]{1,4})?$"));
  const QRegularExpressionMatch match = word.match(t);
  if (!match.hasMatch()) return {};
  number = match.captured(2);
  const QString name = match.captured(1);
  static const QStringList seasonWords{"season",   "saison",  "temporada", "staffel",
                                       "stagione", "seizoen", "series"};
  if (seasonWords.contains(name)) return u's';
  // "Cap.102": a chapter number of three or four digits holds the season too.
  if (name.startsWith(QLatin1String("cap")) && number.size() >= 3) return u'x';
  return u'e';
}

void joinTags(QList<Cut>& cuts) {
  for (qsizetype i = 0; i + 1 < cuts.size(); ++i) {
    if (!joinsTag(bare(cuts[i].text), bare(cuts[i + 1].text))) continue;
    const bool withPoint = cuts[i + 1].before == u"." && bare(cuts[i + 1].text).size() == 1 &&
                           bare(cuts[i].text).back().isDigit();
    cuts[i].text += (withPoint ? QStringLiteral(".") : QString()) + cuts[i + 1].text;
    cuts.removeAt(i + 1);
  }
}

void readMarkerWords(QList<Cut>& cuts) {
  static const QRegularExpression joined(QStringLiteral("^s([0-9]{1,4})x?e([0-9]{1,4})(?:v[0-9])?$"));
  for (qsizetype i = 0; i < cuts.size(); ++i) {
    const QString t = bare(cuts[i].text);
    if (const QRegularExpressionMatch m = joined.match(t); m.hasMatch() && !isMarker(t)) {
      cuts[i].text = QStringLiteral("s%1e%2").arg(m.captured(1), m.captured(2));
      continue;
    }
    QString number;
    const QChar letter = markerWordLetter(t, number);
    if (letter.isNull()) continue;
    QChar letter2 = letter;
    // The number may follow an abbreviation's full stop ("Ep. 3").
    qsizetype next = i + 1;
    while (next < cuts.size() && next <= i + 2 && bare(cuts[next].text).isEmpty() &&
           !cuts[next].before.contains(u'-'))
      ++next;
    if (number.isEmpty() && next < cuts.size() && !cuts[next].before.contains(u'-') &&
        isNumber(bare(cuts[next].text), 1, 4)) {
      number = bare(cuts[next].text);
      cuts[next].text.clear();
      letter2 = markerWordLetter(t + number, number);
    }
    if (letter2 == u'x') {
      cuts[i].text = number.chopped(2) + u'x' + number.right(2);
      continue;
    }
    if (number.isEmpty() || (letter == u's' && number.size() > 2 && !isYear(number))) continue;
    if (number.size() == 1) number.prepend(u'0');
    cuts[i].text = letter + number;
  }
}

// The month a name gives ("oct", "October") as two digits; empty for another word.
QString monthNumber(const QString& word) {
  static const QStringList months{"jan", "feb", "mar", "apr", "may", "jun",
                                  "jul", "aug", "sep", "oct", "nov", "dec"};
  static const QStringList full{"january", "february", "march",     "april",   "may",      "june",
                                "july",    "august",   "september", "october", "november", "december"};
  qsizetype at = months.indexOf(word);
  if (at < 0) at = full.indexOf(word);
  if (at < 0 && word == u"sept") at = 8;
  return at < 0 ? QString() : QString::number(at + 1).rightJustified(2, u'0');
}

// "30th", "1st": a day with its ordinal ending.
QString dayNumber(const QString& word) {
  static const QRegularExpression day(QStringLiteral("^([0-9]{1,2})(?:st|nd|rd|th)?$"));
  const QRegularExpressionMatch match = day.match(word);
  return match.hasMatch() ? match.captured(1) : QString();
}

// A valid date of three words: year-first, or day and month before the year (the month
// first unless the first number cannot be one); months may be named ("Oct 30 2013",
// "30th October 2013").
bool readDate(const QString& a, const QString& b, const QString& c, QString& y, QString& m, QString& d) {
  if (!monthNumber(a).isEmpty() && !dayNumber(b).isEmpty() && isNumber(c, 4, 4)) {
    y = c, m = monthNumber(a), d = dayNumber(b);
  } else if (!dayNumber(a).isEmpty() && !monthNumber(b).isEmpty() && isNumber(c, 4, 4)) {
    y = c, m = monthNumber(b), d = dayNumber(a);
  } else if (isNumber(a, 4, 4) && isNumber(b, 1, 2) && isNumber(c, 1, 2)) {
    y = a, m = b, d = c;
  } else if (isNumber(a, 1, 2) && isNumber(b, 1, 2) && isNumber(c, 4, 4)) {
    y = c;
    const bool dayFirst = a.toInt() > 12;
    m = dayFirst ? b : a;
    d = dayFirst ? a : b;
  } else {
    return false;
  }
  if (y.toInt() < 1950 || !QDate(y.toInt(), m.toInt(), d.toInt()).isValid()) return false;
  m = m.rightJustified(2, u'0');
  d = d.rightJustified(2, u'0');
  return true;
}

}  // namespace

QStringList FileNameWords(const QString& name) {
  QStringList words;
  QString word;
  for (const QChar c : name) {
    if (isSeparator(c)) {
      words << word;
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

PreparedFileName PrepareFileNameWords(const QString& name) {
  QList<Cut> cuts = cutWithSeparators(name);
  PreparedFileName prepared;
  prepared.words.resize(cuts.size());
  QList<FileNameWord>& words = prepared.words;

  // Bracketed groups: a group name at the start, or a group holding a tag or checksum.
  bool seenText = false;
  for (qsizetype i = 0; i < cuts.size(); ++i) {
    const QString first = cuts[i].text.trimmed();
    if (first.isEmpty()) continue;
    qsizetype last = -1;
    if (first.startsWith(u'[') || first.startsWith(u'(')) {
      for (qsizetype j = i; j < cuts.size() && j < i + 10; ++j) {
        const QString t = cuts[j].text.trimmed();
        if (t.endsWith(u']') || t.endsWith(u')')) {
          last = j;
          break;
        }
      }
    }
    if (last < 0) {
      seenText = true;
      continue;
    }
    bool tagged = false;
    bool marked = false;
    for (qsizetype j = i; j <= last; ++j) {
      const QString t = bare(cuts[j].text);
      tagged = tagged || ReleaseTagOf(t) != ReleaseTag::None || IsChecksum(t);
      marked = marked || isMarker(t) || isYear(t);
    }
    // "[01.02]": season and episode in brackets.
    if (last == i + 1 && isNumber(bare(cuts[i].text), 1, 2) && isNumber(bare(cuts[last].text), 1, 2) &&
        cuts[last].before == u".") {
      cuts[i].text = QStringLiteral("s%1e%2").arg(bare(cuts[i].text), bare(cuts[last].text));
      cuts[last].text.clear();
      seenText = true;
      i = last;
      continue;
    }
    const bool groupName = !seenText && first.startsWith(u'[') && !marked;
    for (qsizetype j = i; j <= last; ++j) {
      words[j].groupName = groupName;
      // A year among the tags ("(CamRip / 2014)") is still the year.
      if (tagged && !groupName && !isYear(bare(cuts[j].text))) words[j].tag = ReleaseTag::Certain;
    }
    prepared.groupTagged = prepared.groupTagged || groupName;
    seenText = seenText || !groupName;
    i = last;
  }

  // A site's address in front: its words up to the first space or dash.
  if (!cuts.isEmpty() && bare(cuts[0].text) == u"www") {
    for (qsizetype i = 0; i < cuts.size(); ++i) {
      const QString& separators = cuts[i].before;
      if (i > 0 && !bare(cuts[i].text).isEmpty() && (separators.contains(u' ') || separators.contains(u'-')))
        break;
      words[i].groupName = true;
    }
  }

  // Joins and rewrites, leaving the bracket groups as found.
  for (qsizetype i = 0; i < cuts.size(); ++i) {
    if (words[i].groupName || words[i].tag != ReleaseTag::None) continue;
    qsizetype end = i;
    while (end + 1 < cuts.size() && !words[end + 1].groupName && words[end + 1].tag == ReleaseTag::None)
      ++end;
    QList<Cut> run = cuts.mid(i, end - i + 1);
    const qsizetype before = run.size();
    joinTags(run);
    readMarkerWords(run);
    QList<FileNameWord> plain(run.size());
    cuts = cuts.mid(0, i) + run + cuts.mid(end + 1);
    words = words.mid(0, i) + plain + words.mid(end + 1);
    i = end - (before - run.size());
  }

  for (qsizetype i = 0; i < cuts.size(); ++i) {
    words[i].text = cuts[i].text;
    if (words[i].tag == ReleaseTag::None && !words[i].groupName) {
      const QString t = bare(cuts[i].text);
      words[i].tag = ReleaseTagOf(t);
    }
  }

  // Dates in any of the usual orders, turned year-first for the date rows.
  for (qsizetype i = 0; i + 2 < cuts.size(); ++i) {
    QString y, m, d;
    if (words[i].tag != ReleaseTag::None || words[i].groupName ||
        !readDate(bare(cuts[i].text), bare(cuts[i + 1].text), bare(cuts[i + 2].text), y, m, d))
      continue;
    const QString parts[] = {y, m, d};
    for (qsizetype k = 0; k < 3; ++k) {
      words[i + k].text = parts[k];
      words[i + k].datePart = true;
    }
    i += 2;
  }

  // What follows each word, and what stands before it.
  QList<qsizetype> nextOf(words.size(), words.size());
  qsizetype previous = -1;
  for (qsizetype i = 0; i < words.size(); ++i) {
    if (bare(words[i].text).isEmpty()) continue;
    if (previous >= 0) nextOf[previous] = i;
    const QString& separators = cuts[i].before;
    words[i].afterDash = previous >= 0 && separators.contains(u'-') && separators.size() >= 2;
    words[i].lastAfterHyphen =
        previous >= 0 && separators == u"-" && !words[i].datePart && !isNumber(bare(words[i].text), 1, 8);
    previous = i;
  }
  bool tagAhead = false;
  for (qsizetype i = words.size() - 1; i >= 0; --i) {
    words[i].tagsLater = tagAhead;
    if (words[i].tag == ReleaseTag::Certain) tagAhead = true;
    if (isMarker(bare(words[i].text))) tagAhead = false;
  }
  for (qsizetype i = 0; i < words.size(); ++i) {
    FileNameWord& w = words[i];
    const qsizetype next = nextOf[i];
    if (next >= words.size()) {
      w.endsName = true;
      continue;
    }
    w.lastAfterHyphen = false;
    const FileNameWord& n = words[next];
    const QString t = bare(n.text);
    w.beforeMarker = isMarker(t);
    w.beforeYear = isYear(t) && !n.datePart;
    w.nextIsTag = n.tag != ReleaseTag::None;
    w.beforeDash = n.afterDash;
    // A likely tag counts as one before another tag or at the end.
    const bool tagFollows = n.tag == ReleaseTag::Certain ||
                            (n.tag == ReleaseTag::Likely &&
                             (nextOf[next] >= words.size() || words[nextOf[next]].tag != ReleaseTag::None));
    const QString raw = n.text.trimmed();
    w.beforeTags = tagFollows || raw.startsWith(u'[') || raw.startsWith(u'(');
    w.endsName = w.beforeMarker || w.beforeTags || n.groupName;
  }
  return prepared;
}

}  // namespace zuvo
