#pragma once
// A video file's name cut into the words its parse looks at.
#include <QList>
#include <QString>
#include <QStringList>

#include "media/ReleaseTags.h"

namespace zuvo {

// The pieces of the name ended by a space, a hyphen, a full stop or an underscore. What
// follows the last of them is the extension and no word, so a name without any yields
// none; two in a row yield an empty word.
QStringList FileNameWords(const QString& name);

// One word with what its neighbours say about it.
struct FileNameWord {
  QString text;  // as cut, or rewritten into a form the patterns read ("Ep05" as "e05")
  // A bracketed group name at the start ("[Group]"), or the site a name starts with
  // ("www.site.com - "): read as nothing at all.
  bool groupName = false;
  // A release tag, alone or in a bracketed group of tags; a checksum.
  ReleaseTag tag = ReleaseTag::None;
  bool datePart = false;         // a year, month or day of an air date, in that order
  bool beforeMarker = false;     // the next word is a season or episode marker
  bool beforeYear = false;       // the next word is a year
  bool nextIsTag = false;        // the next word is a release tag
  bool endsName = false;         // only tags, brackets or markers follow
  bool afterDash = false;        // " - " stands before it
  bool beforeDash = false;       // " - " stands after it
  bool tagsLater = false;        // a release tag follows, with no marker between
  bool beforeTags = false;       // the next word is a release tag or a bracketed group
  bool lastAfterHyphen = false;  // "-GRP" at the very end: a release group
};

struct PreparedFileName {
  QList<FileNameWord> words;
  bool groupTagged = false;  // the name starts with a bracketed group name
};

// The words of FileNameWords, with compound tags joined ("WEB-DL", "H.264"), marker words
// read ("Season 2", "Ep05"), day-first and month-first dates turned year-first, and the
// hints above set.
PreparedFileName PrepareFileNameWords(const QString& name);

}  // namespace zuvo
