#pragma once
// The words release groups and encoders add to a video file's name: resolutions, sources,
// codecs, audio formats, editions and languages. They never name a show or a film.
#include <QString>

namespace zuvo {

enum class ReleaseTag {
  None,
  // Words that are never part of a title ("1080p", "x264", "BluRay", "DDP5").
  Certain,
  // Words that are tags only among other tags or after a year or marker ("Proper",
  // "Extended", "French", "Web"): elsewhere they are ordinary title words.
  Likely,
};

// What the word (any case, brackets removed) is as a release tag.
ReleaseTag ReleaseTagOf(const QString& word);

// Eight hexadecimal digits, letters and digits mixed: the checksum anime releases carry in
// brackets ("[ABCD1234]").
bool IsChecksum(const QString& word);

}  // namespace zuvo
