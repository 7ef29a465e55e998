#include "media/VideoDataFromFilename.h"

#include <gtest/gtest.h>

#include <QDate>

#include "MediaTestSupport.h"
#include "media/FileNameWords.h"
#include "media/MediaValues.h"

using namespace zuvo;
using test::CapturedLog;

namespace {

constexpr MediaType TV = MediaType::TVShow;
constexpr MediaType Movie = MediaType::Movie;

struct Expected {
  const char* name;
  MediaType mediatype;
  const char* series;
  quint32 season;
  quint32 episode;
  const char* year;
  const char* month;
  const char* day;
  const char* episodename;
};

std::string describe(const MediaFile& m) {
  return QStringLiteral("type %1, series \"%2\", S%3 E%4, date %5-%6-%7, episode \"%8\"")
      .arg(codeOf(m.mediatype()))
      .arg(m.seriesname())
      .arg(m.season())
      .arg(m.show())
      .arg(m.showyear(), m.showmonth(), m.showday(), m.episodename())
      .toStdString();
}

void expectParsed(const Expected& c) {
  MediaFile media;
  media.setFullpath(QStringLiteral("/videos/") + QString::fromUtf8(c.name));
  media.setSelected(true);
  media.setSoliddetection(true);
  const BCError result = getVideoDataFromFilename(media, nullptr);
  EXPECT_FALSE(result.Error()) << c.name;
  const std::string got = describe(media);
  EXPECT_EQ(media.mediatype(), c.mediatype) << c.name << ": " << got;
  EXPECT_EQ(media.seriesname(), QString::fromUtf8(c.series)) << c.name << ": " << got;
  EXPECT_EQ(media.season(), c.season) << c.name << ": " << got;
  EXPECT_EQ(media.show(), c.episode) << c.name << ": " << got;
  EXPECT_EQ(media.showyear(), QString::fromUtf8(c.year)) << c.name << ": " << got;
  EXPECT_EQ(media.showmonth(), QString::fromUtf8(c.month)) << c.name << ": " << got;
  EXPECT_EQ(media.showday(), QString::fromUtf8(c.day)) << c.name << ": " << got;
  EXPECT_EQ(media.episodename(), QString::fromUtf8(c.episodename)) << c.name << ": " << got;
  EXPECT_EQ(media.filename(), QString::fromUtf8(c.name)) << c.name;
  EXPECT_FALSE(media.selected()) << c.name;
  if (c.mediatype == Movie) {
    EXPECT_FALSE(media.soliddetection()) << c.name;
  }
}

}  // namespace

TEST(FileNameWords, SpacesHyphensAndFullStopsEndWordsAndTheExtensionIsNone) {
  struct Case {
    QString name;
    QStringList words;
  } cases[] = {
      {"Lost.S01E02.Pilot.avi", {"Lost", "S01E02", "Pilot"}},
      {"Show - 3x04.avi", {"Show", "", "", "3x04"}},
      {"the_office_s01e02.avi", {"the", "office", "s01e02"}},
      {"Movie", {}},
      {"", {}},
      {"a..b", {"a", ""}},
      {"trailing.", {"trailing"}},
  };
  for (const Case& c : cases) EXPECT_EQ(FileNameWords(c.name), c.words) << c.name.toStdString();
}

TEST(VideoDataFromFilename, SeasonAndEpisodeMarkersInTheirUsualSpellings) {
  const Expected cases[] = {
      {"Lost.S01E02.Pilot.avi", TV, "Lost", 1, 2, "", "", "", "Pilot"},
      {"lost.1x02.avi", TV, "Lost", 1, 2, "", "", "", "Unknown"},
      {"Show.10x23.avi", TV, "Show", 10, 23, "", "", "", "Unknown"},
      {"Show.s1e05.avi", TV, "Show", 1, 5, "", "", "", "Unknown"},
      {"Show.S1E5.avi", TV, "Show", 1, 5, "", "", "", "Unknown"},
      {"Show.S10E5.avi", TV, "Show", 10, 5, "", "", "", "Unknown"},
      {"Show.s2010e105.avi", TV, "Show", 2010, 105, "", "", "", "Unknown"},
      {"Show.S02E05E06.avi", TV, "Show", 2, 5, "", "", "", "Unknown"},
      {"The Show 102.avi", TV, "The Show", 1, 2, "", "", "", "Unknown"},
      {"The Show 012.avi", Movie, "The Show 012", 0, 0, "", "", "", ""},
      {"Show 1209.avi", TV, "Show", 12, 9, "", "", "", "Unknown"},
      {"Show.S02.E05.avi", TV, "Show", 2, 5, "", "", "", "Unknown"},
      {"Show.S2.E3.avi", TV, "Show", 2, 3, "", "", "", "Unknown"},
      {"Show.E02.avi", TV, "Show", 0, 2, "", "", "", "Unknown"},
      // A season word alone is no episode; a later one wins while no episode is set.
      {"Show.S02.avi", TV, "Show", 2, 0, "", "", "", "Unknown"},
      {"Show.S01.S03.E04.avi", TV, "Show", 3, 4, "", "", "", "Unknown"},
      // Season and episode both "00" without a day is no episode at all.
      {"Show.s00e00.avi", Movie, "Show", 0, 0, "", "", "", ""},
      // The episode marker ends the name; the words after it are the episode's.
      {"Show.S01E02.Part.S05E06.avi", TV, "Show", 1, 2, "", "", "", "Part S05e06"},
      // Release tags are no part of the episode's name.
      {"Show.S01E02.720p.HDTV.x264.mkv", TV, "Show", 1, 2, "", "", "", "Unknown"},
      {"Show.S01E02.Pilot.PROPER.720p.WEB-DL.mkv", TV, "Show", 1, 2, "", "", "", "Pilot"},
      // The last piece is the extension, even when it looks like a marker.
      {"Show.S01E02", Movie, "Show", 0, 0, "", "", "", ""},
  };
  for (const Expected& c : cases) expectParsed(c);
}

TEST(VideoDataFromFilename, DotsDashesUnderscoresAndBrackets) {
  const Expected cases[] = {
      {"Show - 3x04.avi", TV, "Show", 3, 4, "", "", "", "Unknown"},
      {"Show - Name - S01E02 - The Title.avi", TV, "Show Name", 1, 2, "", "", "", "The Title"},
      {"Mr. Robot S01E02.mkv", TV, "Mr Robot", 1, 2, "", "", "", "Unknown"},
      {"Show.S02.Name.E05.avi", TV, "Show Name", 2, 5, "", "", "", "Unknown"},
      {"the.big.BANG.theory.s03e04.avi", TV, "The Big Bang Theory", 3, 4, "", "", "", "Unknown"},
      // Underscores part words like spaces.
      {"The_Office.S01E02.avi", TV, "The Office", 1, 2, "", "", "", "Unknown"},
      {"the_office_s01e02.avi", TV, "The Office", 1, 2, "", "", "", "Unknown"},
      {"Show.[1x05].avi", TV, "Show", 1, 5, "", "", "", "Unknown"},
      // A group name in front and bracketed tags are no part of any name.
      {"[Group] Show - 1x05 [720p].mkv", TV, "Show", 1, 5, "", "", "", "Unknown"},
      {"Show (S01E02) (Pilot).avi", TV, "Show", 1, 2, "", "", "", "Pilot"},
      {"Movie", Movie, "", 0, 0, "", "", "", ""},
      {"", Movie, "", 0, 0, "", "", "", ""},
  };
  for (const Expected& c : cases) expectParsed(c);
}

TEST(VideoDataFromFilename, AirDatesOfEveryYearFrom2000) {
  const Expected cases[] = {
      {"Show.2010.05.12.avi", TV, "Show", 0, 0, "2010", "05", "12", "Unknown"},
      {"Show 20100512.avi", TV, "Show", 0, 0, "2010", "05", "12", "Unknown"},
      {"Show 2010-05-12.avi", TV, "Show", 0, 0, "2010", "05", "12", "Unknown"},
      {"Show.2019.12.31.avi", TV, "Show", 0, 0, "2019", "12", "31", "Unknown"},
      {"Show.2021.03.14.avi", TV, "Show", 0, 0, "2021", "03", "14", "Unknown"},
      {"The Daily Show 2024 01 09.mkv", TV, "The Daily Show", 0, 0, "2024", "01", "09", "Unknown"},
      {"Show.20231105.avi", TV, "Show", 0, 0, "2023", "11", "05", "Unknown"},
      // Only two date parts: a year and a month are no air date.
      {"Show.2021.03.avi", Movie, "Show", 0, 0, "2021", "03", "", ""},
      // A third two-digit word leaves the day as it was.
      {"Show.2021.03.14.15.avi", TV, "Show", 0, 0, "2021", "03", "14", "Unknown"},
      // A year does not stop a later episode marker.
      {"Show.Name.2024.S03E07.avi", TV, "Show Name", 3, 7, "2024", "", "", "Unknown"},
  };
  for (const Expected& c : cases) expectParsed(c);
}

TEST(VideoDataFromFilename, MoviesWithYears) {
  const Expected cases[] = {
      {"Movie.Name.2009.avi", Movie, "Movie Name", 0, 0, "2009", "", "", ""},
      {"Movie.Name.2009.720p.BluRay.x264.mkv", Movie, "Movie Name", 0, 0, "2009", "", "", ""},
      {"Movie (2009).avi", Movie, "Movie", 0, 0, "2009", "", "", ""},
      {"Movie 2021.avi", Movie, "Movie", 0, 0, "2021", "", "", ""},
      {"Movie (1999).avi", Movie, "Movie", 0, 0, "1999", "", "", ""},
      {"Movie [1968].avi", Movie, "Movie", 0, 0, "1968", "", "", ""},
      // At the end of the name, or before tags, such a number is a year; with a title after it,
      // it stays season and episode.
      {"Show 1905.avi", Movie, "Show", 0, 0, "1905", "", "", ""},
      {"Show 1905 Title.avi", TV, "Show", 19, 5, "", "", "", "Title"},
      {"Show (1209).avi", TV, "Show", 12, 9, "", "", "", "Unknown"},
  };
  for (const Expected& c : cases) expectParsed(c);
}

TEST(VideoDataFromFilename, NumbersAfterThisYearBelongToTheName) {
  const QByteArray thisYear = QByteArray::number(QDate::currentDate().year());
  const QByteArray nextYear = QByteArray::number(QDate::currentDate().year() + 1);
  const QByteArray thisYearMovie = "Movie " + thisYear + ".avi";
  const QByteArray nextYearMovie = "Movie " + nextYear + ".avi";
  const QByteArray nextYearName = "Movie " + nextYear;
  const Expected cases[] = {
      {"Blade Runner 2049 (2017).mkv", Movie, "Blade Runner 2049", 0, 0, "2017", "", "", ""},
      {"Blade.Runner.2049.2017.1080p.mkv", Movie, "Blade Runner 2049", 0, 0, "2017", "", "", ""},
      {"2046.2004.avi", Movie, "2046", 0, 0, "2004", "", "", ""},
      {"Space 2099.S01E02.avi", TV, "Space 2099", 1, 2, "", "", "", "Unknown"},
      {thisYearMovie.constData(), Movie, "Movie", 0, 0, thisYear.constData(), "", "", ""},
      {nextYearMovie.constData(), Movie, nextYearName.constData(), 0, 0, "", "", "", ""},
  };
  for (const Expected& c : cases) expectParsed(c);
}

TEST(VideoDataFromFilename, WordsOfOnlyTheLettersSAndEAreNoMarker) {
  const Expected cases[] = {
      {"I See You.avi", Movie, "I See You", 0, 0, "", "", "", ""},
      {"Es war einmal.avi", Movie, "Es War Einmal", 0, 0, "", "", "", ""},
      {"Esse Est Percipi.avi", Movie, "Esse Est Percipi", 0, 0, "", "", "", ""},
      {"Sees.S01E02.avi", TV, "Sees", 1, 2, "", "", "", "Unknown"},
  };
  for (const Expected& c : cases) expectParsed(c);
}

TEST(VideoDataFromFilename, NonLatinNamesAndDigits) {
  const Expected cases[] = {
      {"Доктор.Кто.S01E02.avi", TV, "Доктор Кто", 1, 2, "", "", "", "Unknown"},
      {"ДОКТОР КТО 1x02.avi", TV, "Доктор Кто", 1, 2, "", "", "", "Unknown"},
      {"進撃の巨人.S01E02.mkv", TV, "進撃の巨人", 1, 2, "", "", "", "Unknown"},
      {"Amélie.2001.avi", Movie, "Amélie", 0, 0, "2001", "", "", ""},
      {"Ελληνικά.s02e03.Τίτλος.avi", TV, "Ελληνικά", 2, 3, "", "", "", "Τίτλος"},
      // Digits outside the 8-bit range are no digits.
      {"Show.１０２.avi", Movie, "Show １０２", 0, 0, "", "", "", ""},
      {"Show.١٢٣.avi", Movie, "Show ١٢٣", 0, 0, "", "", "", ""},
  };
  for (const Expected& c : cases) expectParsed(c);
}

TEST(VideoDataFromFilename, CameraFilesTakeNoNumberPatterns) {
  const Expected cases[] = {
      {"00012.MTS", Movie, "00012", 0, 0, "", "", "", ""},
      {"Holiday 102.m2ts", Movie, "Holiday 102", 0, 0, "", "", "", ""},
      {"Holiday.2021.mts", Movie, "Holiday 2021", 0, 0, "", "", "", ""},
      {"Holiday.S02.mts", Movie, "Holiday S02", 0, 0, "", "", "", ""},
      // Markers with letters still count.
      {"Holiday.S01E02.mts", TV, "Holiday", 1, 2, "", "", "", "Unknown"},
      {"Holiday.1x02.MTS", TV, "Holiday", 1, 2, "", "", "", "Unknown"},
  };
  for (const Expected& c : cases) expectParsed(c);
}

TEST(VideoDataFromFilename, TheParseIsReported) {
  struct Case {
    const char* name;
    std::initializer_list<const char*> lines;
  } cases[] = {
      {"Lost.S01E02.Pilot.avi",
       {"Getting Video Data from File : Lost.S01E02.Pilot.avi", "Found >lost<",
        "This is part of the Show Name", "Found >s01e02<", "Show and season number in format s01e05",
        "Found >pilot<", "Show encoding info or part of episode name", "TV Show Name : Lost",
        "TV Show Number : 02", "TV Season number : 01", "TV Episode Name : Pilot"}},
      {"Show.S02.2021.03.14.avi",
       {"Season number in format S02", "This is the show year", "This is the show month",
        "This is the show day", "TV Show Number : 00", "TV Season number : 002",
        "TV Episode Name : Unknown"}},
      {"Show 20100512.avi", {"Found date of year:2010 month:05 day:12"}},
      {"S01E02.avi", {"TV Show Name : Unknown"}},
      {"Movie 20.avi", {"Movie name - Movie 20"}},
      {"Movie", {"Movie name - Unknown"}},
  };
  for (const Case& c : cases) {
    CapturedLog log;
    MediaFile media;
    media.setFullpath(QStringLiteral("/videos/") + c.name);
    (void)getVideoDataFromFilename(media, log.reporter);
    const QString text = log.text();
    for (const char* line : c.lines)
      EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << c.name << ": " << line << "\n"
                                                          << text.toStdString();
  }
}

namespace {

// What a person reads in a name: the kind, the show or film, the numbers and the year or
// air date ("" for none).
struct Read {
  const char* name;
  MediaType mediatype;
  const char* series;
  quint32 season;
  quint32 episode;
  const char* year;
  const char* date = "";
};

void expectRead(const Read& c) {
  MediaFile media;
  media.setFullpath(QStringLiteral("/videos/") + QString::fromUtf8(c.name));
  (void)getVideoDataFromFilename(media, nullptr);
  const std::string got = describe(media);
  EXPECT_EQ(media.mediatype(), c.mediatype) << c.name << ": " << got;
  EXPECT_EQ(media.seriesname(), QString::fromUtf8(c.series)) << c.name << ": " << got;
  EXPECT_EQ(media.season(), c.season) << c.name << ": " << got;
  EXPECT_EQ(media.show(), c.episode) << c.name << ": " << got;
  EXPECT_EQ(media.showyear(), QString::fromUtf8(*c.date ? QByteArray(c.date).left(4).constData() : c.year))
      << c.name << ": " << got;
  if (*c.date) {
    const QStringList parts = QString::fromUtf8(c.date).split(u'-');
    EXPECT_EQ(media.showmonth(), parts.value(1)) << c.name << ": " << got;
    EXPECT_EQ(media.showday(), parts.value(2)) << c.name << ": " << got;
  } else {
    EXPECT_TRUE(media.showday().isEmpty()) << c.name << ": " << got;
  }
}

}  // namespace

TEST(VideoDataFromFilename, EpisodesAsReleaseGroupsAndPeopleNameThem) {
  const Read cases[] = {
      {"Breaking.Bad.S05E14.Ozymandias.1080p.WEB-DL.DD5.1.H.264-GRP.mkv", TV, "Breaking Bad", 5, 14, ""},
      {"Game.of.Thrones.S08E03.720p.WEB.H264-MEMENTO.mkv", TV, "Game Of Thrones", 8, 3, ""},
      {"the.mandalorian.s02e05.2160p.dsnp.webrip.x265-grp.mkv", TV, "The Mandalorian", 2, 5, ""},
      {"Stranger Things - S04E01 - Chapter One The Hellfire Club.mkv", TV, "Stranger Things", 4, 1, ""},
      {"Sherlock.S01.E01.A.Study.in.Pink.mkv", TV, "Sherlock", 1, 1, ""},
      {"Friends.S10E17E18.The.Last.One.DVDRip.XviD.avi", TV, "Friends", 10, 17, ""},
      {"Severance.S01E01.2160p.ATVP.WEB-DL.DDP5.1.Atmos.HEVC-GRP.mkv", TV, "Severance", 1, 1, ""},
      {"show_name_s01e02_title.avi", TV, "Show Name", 1, 2, ""},
      {"Dexter.s1e5.avi", TV, "Dexter", 1, 5, ""},
      {"Dexter S01E005.avi", TV, "Dexter", 1, 5, ""},
      {"Show.Name.S06xE01.mkv", TV, "Show Name", 6, 1, ""},
      {"Show.Name.S01E01v2.mkv", TV, "Show Name", 1, 1, ""},
      // The year of a series that shares its name with an older one.
      {"Doctor.Who.2005.S01E01.Rose.1080p.mkv", TV, "Doctor Who", 1, 1, "2005"},
      {"Castle (2009) - S03E05.avi", TV, "Castle", 3, 5, "2009"},
      // Numbers that are the series' name.
      {"The.100.S01E01.720p.mkv", TV, "The 100", 1, 1, ""},
      {"24.S01E01.12.00.AM-1.00.AM.avi", TV, "24", 1, 1, ""},
      {"1923.S01E01.1080p.WEB.h264.mkv", TV, "1923", 1, 1, ""},
      {"The 4400 S01E01.avi", TV, "The 4400", 1, 1, ""},
      {"Room.104.S01E01.mkv", TV, "Room 104", 1, 1, ""},
      // Marker words.
      {"Game.of.Thrones.S06.Ep05.mkv", TV, "Game Of Thrones", 6, 5, ""},
      {"Lost Season 1 Episode 5.avi", TV, "Lost", 1, 5, ""},
      {"Breaking Bad Season 2 Episode 10 - Over.mkv", TV, "Breaking Bad", 2, 10, ""},
      {"Dark - Saison 1 - Episode 3.mkv", TV, "Dark", 1, 3, ""},
      {"La Casa de Papel Temporada 2 Capitulo 4.mkv", TV, "La Casa De Papel", 2, 4, ""},
      {"Friends - Episode 12.avi", TV, "Friends", 0, 12, ""},
      {"Show.Season01.Ep.3.avi", TV, "Show", 1, 3, ""},
      {"Series Title - Ep. 3.mkv", TV, "Series Title", 0, 3, ""},
      {"Serie Nombre [HDTV][Cap.102][Español Castellano].avi", TV, "Serie Nombre", 1, 2, ""},
      {"Serie Nombre - Temporada 10 [HDTV 720p][Cap.1002].mkv", TV, "Serie Nombre", 10, 2, ""},
      {"Nome Serie Stagione 2 Episodio 7.mkv", TV, "Nome Serie", 2, 7, ""},
      // Season packs.
      {"Bones.S03.720p.HDTV.x264-GRP", TV, "Bones", 3, 0, ""},
      {"The.Wire.S01.1080p.BluRay.x265-GRP.mkv", TV, "The Wire", 1, 0, ""},
      {"Bones Season 3 Complete 720p.mkv", TV, "Bones", 3, 0, ""},
      // Season x episode.
      {"Scrubs - 5x9 - My Way Home.avi", TV, "Scrubs", 5, 9, ""},
      {"show.name.1x01x02.avi", TV, "Show Name", 1, 1, ""},
      {"show.name - [01.02].avi", TV, "Show Name", 1, 2, ""},
      {"Dr._Slump_-_002_DVB-Rip_Catalan_by_kelf.avi", TV, "Dr Slump", 0, 2, ""},
      {"Show 1940x01.avi", TV, "Show", 1940, 1, ""},
      {"the.simpsons.10x22.avi", TV, "The Simpsons", 10, 22, ""},
      {"Seinfeld [3x05] The Pen.avi", TV, "Seinfeld", 3, 5, ""},
      {"Planet.Earth.03of11.From.Pole.to.Pole.avi", TV, "Planet Earth", 0, 3, ""},
      // Three and four digits of the older habit.
      {"lost.102.hdtv-lol.avi", TV, "Lost", 1, 2, ""},
      {"frasier.1104.dvdrip.avi", TV, "Frasier", 11, 4, ""},
      // Anime: group tags, checksums, episodes counted from the first.
      {"[SubsPlease] Frieren - 12 (1080p) [ABCD1234].mkv", TV, "Frieren", 0, 12, ""},
      {"[HorribleSubs] One Piece - 1071 [1080p].mkv", TV, "One Piece", 0, 1071, ""},
      {"[Erai-raws] Spy x Family - 05 [1080p][Multiple Subtitle].mkv", TV, "Spy X Family", 0, 5, ""},
      {"[Judas] Jujutsu Kaisen - S02E05.mkv", TV, "Jujutsu Kaisen", 2, 5, ""},
      {"[Group] Show Name - 03v2 [720p].mkv", TV, "Show Name", 0, 3, ""},
      {"[Group] Show Name - 24 END [1080p].mkv", TV, "Show Name", 0, 24, ""},
      {"[SubsPlease]Oshi no Ko - 01 (1080p) [8A3B7C2D].mkv", TV, "Oshi No Ko", 0, 1, ""},
      {"Show Name - 07 [1080p].mkv", TV, "Show Name", 0, 7, ""},
      {"Planet Earth II - 01 - Islands.mkv", TV, "Planet Earth Ii", 0, 1, ""},
      {"[Coalgirls]_Clannad_After_Story_01_(1280x720_Blu-Ray_FLAC)_[1A2B3C4D].mkv", TV, "Clannad After Story",
       0, 1, ""},
      {"One.Piece.E1071.1080p.mkv", TV, "One Piece", 0, 1071, ""},
      {"One Piece - 1000 [1080p].mkv", TV, "One Piece", 0, 1000, ""},
      {"[Group] Series_Title_-_01_[720p].mkv", TV, "Series Title", 0, 1, ""},
      // The older habit stays: three digits after a dash are season and episode.
      {"Show Name - 102.avi", TV, "Show Name", 1, 2, ""},
      // A site's address in front is no part of the name.
      {"www.Torrenting.com - Show.Name.S01E01.720p.mkv", TV, "Show Name", 1, 1, ""},
      {"[ www.Speed.cd ] -Sons.of.Anarchy.S07E07.720p.HDTV.X264-DIMENSION.mkv", TV, "Sons Of Anarchy", 7, 7,
       ""},
      {"doctor_who_2005.8x12.death_in_heaven.720p_hdtv_x264-fov.mkv", TV, "Doctor Who", 8, 12, "2005"},
      {"The Walking Dead S05E03 720p HDTV x264-ASAP[ettv].mkv", TV, "The Walking Dead", 5, 3, ""},
  };
  for (const Read& c : cases) expectRead(c);
}

TEST(VideoDataFromFilename, DailyShowsWithTheirDateInAnyUsualOrder) {
  const Read cases[] = {
      {"The.Daily.Show.2012.03.29.Guest.720p.HDTV.x264.mkv", TV, "The Daily Show", 0, 0, "", "2012-03-29"},
      {"Jimmy.Kimmel.Live.2019.05.14.Guest.WEB.x264.mkv", TV, "Jimmy Kimmel Live", 0, 0, "", "2019-05-14"},
      {"The Colbert Report 03-29-2012.avi", TV, "The Colbert Report", 0, 0, "", "2012-03-29"},
      {"Conan (14-01-2008).avi", TV, "Conan", 0, 0, "", "2008-01-14"},
      {"Late.Night.2021-11-03.mkv", TV, "Late Night", 0, 0, "", "2021-11-03"},
      {"Real Time 2020 02 07.mkv", TV, "Real Time", 0, 0, "", "2020-02-07"},
      {"Jeopardy.20231105.mkv", TV, "Jeopardy", 0, 0, "", "2023-11-05"},
      {"The Tonight Show 12.31.2015.mkv", TV, "The Tonight Show", 0, 0, "", "2015-12-31"},
      {"Late Show 2015.9.8.avi", TV, "Late Show", 0, 0, "", "2015-09-08"},
      {"Show.1998.10.05.avi", TV, "Show", 0, 0, "", "1998-10-05"},
      {"Series.Title.Oct.30.2013.mkv", TV, "Series Title", 0, 0, "", "2013-10-30"},
      {"WWE Monday Night Raw 3rd Nov 2014 HDTV x264-Sir Paul.mkv", TV, "Wwe Monday Night Raw", 0, 0, "",
       "2014-11-03"},
      {"Series.Title.31.10.2010.mkv", TV, "Series Title", 0, 0, "", "2010-10-31"},
      {"Series Title [2010-10-31] Title.mkv", TV, "Series Title", 0, 0, "", "2010-10-31"},
      {"Series Title - 2013-10-30 - Episode Title (1) [HDTV-720p].mkv", TV, "Series Title", 0, 0, "",
       "2013-10-30"},
  };
  for (const Read& c : cases) expectRead(c);
}

TEST(VideoDataFromFilename, FilmsWithAndWithoutYearsAndTags) {
  const Read cases[] = {
      {"The.Matrix.1999.1080p.BluRay.x264-GRP.mkv", Movie, "The Matrix", 0, 0, "1999"},
      {"The.Matrix.1999.mkv", Movie, "The Matrix", 0, 0, "1999"},
      {"The Matrix (1999).mkv", Movie, "The Matrix", 0, 0, "1999"},
      {"Inception.2010.1080p.BluRay.H.264.AAC-GRP.mp4", Movie, "Inception", 0, 0, "2010"},
      {"Inception.2010.2160p.UHD.BluRay.DDP5.1.H.265-GRP.mkv", Movie, "Inception", 0, 0, "2010"},
      {"Inception.1080p.BluRay.H.264.mkv", Movie, "Inception", 0, 0, ""},
      {"Inception.H.264.mkv", Movie, "Inception", 0, 0, ""},
      {"Dune (2021).mkv", Movie, "Dune", 0, 0, "2021"},
      {"Dune.Part.Two.2024.1080p.WEBRip.x265.10bit.AAC5.1-GRP.mkv", Movie, "Dune Part Two", 0, 0, "2024"},
      {"Toy Story [HDTV 720p English-Spanish].avi", Movie, "Toy Story", 0, 0, ""},
      {"Toy.Story.1995.DVDRip.XviD.avi", Movie, "Toy Story", 0, 0, "1995"},
      {"Casablanca.1942.avi", Movie, "Casablanca", 0, 0, "1942"},
      {"Metropolis 1927.mkv", Movie, "Metropolis", 0, 0, "1927"},
      {"Amelie.2001.FRENCH.1080p.BluRay.mkv", Movie, "Amelie", 0, 0, "2001"},
      {"Parasite.2019.KOREAN.1080p.BluRay.x264.DTS-GRP.mkv", Movie, "Parasite", 0, 0, "2019"},
      {"Gladiator.EXTENDED.REMASTERED.2000.1080p.mkv", Movie, "Gladiator", 0, 0, "2000"},
      {"The.Lord.of.the.Rings.The.Return.of.the.King.2003.EXTENDED.1080p.BluRay.x264.mkv", Movie,
       "The Lord Of The Rings The Return Of The King", 0, 0, "2003"},
      {"Movie.Name.CD1.avi", Movie, "Movie Name", 0, 0, ""},
      {"Movie.Name.2009-GRP.mkv", Movie, "Movie Name", 0, 0, "2009"},
      {"Heat 1995 1080p.mkv", Movie, "Heat", 0, 0, "1995"},
      {"Cars - 2 (2011).mkv", Movie, "Cars 2", 0, 0, "2011"},
      {"2012 (2009) 1080p BrRip x264 - 1.7GB - YIFY.mp4", Movie, "2012", 0, 0, "2009"},
      {"Hercules.2014.Extended.Cut.HDRip.XViD-juggs[ETRG].avi", Movie, "Hercules", 0, 0, "2014"},
      {"Guardians Of The Galaxy 2014 R6 720p HDCAM x264-JYK.mkv", Movie, "Guardians Of The Galaxy", 0, 0,
       "2014"},
      {"Lucy 2014 Dual-Audio WEBRip 1400Mb.mkv", Movie, "Lucy", 0, 0, "2014"},
      {"Teenage Mutant Ninja Turtles (HdRip - 2014).mkv", Movie, "Teenage Mutant Ninja Turtles", 0, 0,
       "2014"},
      {"The Shaukeens 2014 Hindi (1CD) DvDScr x264 AAC...Hon3y.avi", Movie, "The Shaukeens", 0, 0, "2014"},
      {"[720pMkv.Com]_Movie.Name.2010.480p.BluRay.x264-GAnGSteR.mkv", Movie, "Movie Name", 0, 0, "2010"},
      {"Movie.Title.3D.2010.mkv", Movie, "Movie Title", 0, 0, "2010"},
      {"www.TamilRockers.ws - Movie Name (2019) 720p.mkv", Movie, "Movie Name", 0, 0, "2019"},
      {"Alien.1979.Directors.Cut.1080p.BluRay.mkv", Movie, "Alien", 0, 0, "1979"},
      {"Blade.Runner.1982.The.Final.Cut.1080p.mkv", Movie, "Blade Runner", 0, 0, "1982"},
      {"Pulp Fiction (1994) [1080p].mkv", Movie, "Pulp Fiction", 0, 0, "1994"},
      {"Interstellar (2014) 1080p BrRip x264 - YIFY.mp4", Movie, "Interstellar", 0, 0, "2014"},
      // Tag words that are title words where no tag is near.
      {"The.English.Patient.1996.mkv", Movie, "The English Patient", 0, 0, "1996"},
      {"Charlottes.Web.2006.DVDRip.avi", Movie, "Charlottes Web", 0, 0, "2006"},
      {"Spider-Man.mkv", Movie, "Spider Man", 0, 0, ""},
      // Numbers inside the title.
      {"1917.2019.1080p.BluRay.x264.mkv", Movie, "1917", 0, 0, "2019"},
      {"1917 (2019).mkv", Movie, "1917", 0, 0, "2019"},
      {"1917.mkv", Movie, "1917", 0, 0, ""},
      {"2001 A Space Odyssey (1968).mkv", Movie, "2001 A Space Odyssey", 0, 0, "1968"},
      {"2001.A.Space.Odyssey.1968.REMASTERED.1080p.BluRay.x264.mkv", Movie, "2001 A Space Odyssey", 0, 0,
       "1968"},
      {"Blade Runner 2049.mkv", Movie, "Blade Runner 2049", 0, 0, ""},
      {"Fahrenheit 451 (2018).mkv", Movie, "Fahrenheit 451", 0, 0, "2018"},
      {"Apollo.13.1995.720p.BluRay.mkv", Movie, "Apollo 13", 0, 0, "1995"},
      {"12.Angry.Men.1957.mkv", Movie, "12 Angry Men", 0, 0, "1957"},
      {"300.2006.BluRay.mkv", Movie, "300", 0, 0, "2006"},
      {"Se7en.1995.mkv", Movie, "Se7en", 0, 0, "1995"},
      {"District.9.2009.mkv", Movie, "District 9", 0, 0, "2009"},
      {"Star.Wars.Episode.IV.A.New.Hope.1977.mkv", Movie, "Star Wars Episode Iv A New Hope", 0, 0, "1977"},
  };
  for (const Read& c : cases) expectRead(c);
}
