// A year in a file's name picks, among shows and films of the same name, the one of that
// year: through the real parse, the real clients and the live services on loopback.
#include "metadata/NamedYear.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "media/MediaValues.h"
#include "metadata/LookUpTestSupport.h"
#include "metadata/TheTVDB.h"
#include "metadata/live/LiveKeys.h"
#include "metadata/live/MovieRoutes.h"
#include "metadata/live/TheTVDB4.h"
#include "metadata/support/LiveServiceSupport.h"

using namespace zuvo;
using namespace zuvo::test;

namespace {

const char* const kTMDBKey = "0123456789abcdef0123456789abcdef";

class SameNames : public LiveServiceTest {
 protected:
  MediaFilePtr probed(const QString& fileName) { return probedItem(fileName, cache, reporter); }

  // TVmaze lists the newer "Doctor Who" first, as it does.
  void routeTVmaze() {
    routeJSON("/search/shows?q=doctor%20who", R"([
      {"score":0.9,"show":{"id":210,"name":"Doctor Who","premiered":"2005-03-26","externals":{"thetvdb":78804}}},
      {"score":0.8,"show":{"id":766,"name":"Doctor Who","premiered":"1963-11-23","externals":{"thetvdb":76107}}}])");
    routeShow(78804, 210, "Rose", "2005-03-26", "Rose Tyler meets the Doctor.");
    routeShow(76107, 766, "An Unearthly Child", "1963-11-23", "Two teachers follow a pupil home.");
  }
  void routeShow(int tvdb, int id, const char* episode, const char* aired, const char* summary) {
    const QByteArray show = "/shows/" + QByteArray::number(id);
    server.route("/lookup/shows?thetvdb=" + QByteArray::number(tvdb),
                 redirectAnswer(server.baseURL() + show));
    routeJSON(show, R"({"id":)" + QByteArray::number(id) + R"(,"name":"Doctor Who","genres":["Drama"]})");
    routeJSON(show + "/episodes", QByteArray(R"([{"season":1,"number":1,"name":")") + episode +
                                      R"(","airdate":")" + aired + R"(","summary":"<p>)" + summary +
                                      R"(</p>"}])");
    routeJSON(show + "/cast", "[]");
    routeJSON(show + "/seasons", "[]");
    routeJSON(show + "/images", "[]");
  }

  // "Dune" twice: the 1984 film first, as both services list it.
  void routeFilms() {
    routeJSON("/search?term=dune&media=movie&entity=movie&country=US&limit=20",
              R"j({"resultCount":2,"results":[
      {"kind":"feature-movie","trackId":284915123,"trackName":"Dune (1984)","artistName":"David Lynch","releaseDate":"1984-12-14T08:00:00Z"},
      {"kind":"feature-movie","trackId":1581394720,"trackName":"Dune (2021)","artistName":"Denis Villeneuve","releaseDate":"2021-10-22T07:00:00Z"}]})j");
    routeITunesRecord(284915123, "Dune (1984)", "David Lynch", "1984-12-14T08:00:00Z");
    routeITunesRecord(1581394720, "Dune (2021)", "Denis Villeneuve", "2021-10-22T07:00:00Z");
    const QByteArray results = R"({"page":1,"total_pages":1,"results":[
      {"id":841,"title":"Dune","release_date":"1984-12-14"},
      {"id":438631,"title":"Dune","release_date":"2021-09-15"}]})";
    const QByteArray query = "/3/search/movie?query=dune&language=en";
    const QByteArray key = QByteArray("&api_key=") + kTMDBKey;
    routeJSON(query + "&page=1" + key, results);
    // The year filter knows the 2021 film by its September festival date; a year no release
    // falls in finds nothing.
    routeJSON(query + "&year=2021&page=1" + key, results);
    routeJSON(query + "&year=1985&page=1" + key, R"({"page":1,"total_pages":0,"results":[]})");
    routeTMDBRecord(841, "1984-12-14", "David Lynch");
    routeTMDBRecord(438631, "2021-09-15", "Denis Villeneuve");
  }
  void routeITunesRecord(qint64 id, const char* title, const char* director, const char* released) {
    routeJSON("/lookup?id=" + QByteArray::number(id) + "&country=US",
              QByteArray(R"({"resultCount":1,"results":[{"kind":"feature-movie","trackId":)") +
                  QByteArray::number(id) + R"(,"trackName":")" + title + R"(","artistName":")" + director +
                  R"(","releaseDate":")" + released + R"("}]})");
  }
  void routeTMDBRecord(int id, const char* released, const char* director) {
    routeJSON(
        "/3/movie/" + QByteArray::number(id) +
            "?language=en&append_to_response=credits,release_dates,images&include_image_language=en,null" +
            "&api_key=" + kTMDBKey,
        R"({"id":)" + QByteArray::number(id) + R"(,"title":"Dune","release_date":")" + released +
            R"(","overview":"Spice.","credits":{"cast":[],"crew":[{"job":"Director","name":")" + director +
            R"("}]}})");
  }

  ScopedSettings settings{{"MovieSource", 0}, {"TVSource", 0}};
};

TEST_F(SameNames, TheYearPicksTheSeriesFromTVmaze) {
  routeTVmaze();
  struct Case {
    const char* file;
    const char* episode;
    const char* aired;
    quint32 id;
  } cases[] = {
      {"Doctor.Who.2005.S01E01.Rose.1080p.mkv", "Rose", "2005-03-26", 78804},
      {"Doctor Who (1963) - 1x01.avi", "An Unearthly Child", "1963-11-23", 76107},
      // Without a year the last show of the name stays the choice.
      {"Doctor.Who.S01E01.mkv", "An Unearthly Child", "1963-11-23", 76107},
  };
  for (const Case& c : cases) {
    MediaFilePtr item = probed(c.file);
    EXPECT_EQ(item->seriesname(), "Doctor Who") << c.file;
    EXPECT_EQ(item->episodename(), c.episode) << c.file;
    EXPECT_EQ(item->releasedate(), c.aired) << c.file;
    EXPECT_EQ(item->showid(), c.id) << c.file;
    EXPECT_TRUE(item->selected()) << c.file;
  }
}

TEST_F(SameNames, TheYearPicksTheSeriesFromTheTVDBWithAKey) {
  const ScopedEnv key("ZUVO_TVDB_KEY", "SECRET-KEY-0451");
  live::forgetTheTVDBToken();
  server.setRequestHandler([](const LoopbackHttpServer::Request& request) {
    if (request.target == "/login") return jsonAnswer(R"({"status":"success","data":{"token":"T1"}})");
    if (request.target == "/search?query=doctor%20who&type=series" &&
        request.header("authorization") == "Bearer T1")
      return jsonAnswer(R"j({"status":"success","data":[
          {"tvdb_id":"76107","name":"Doctor Who","year":"1963","first_air_time":"1963-11-23"},
          {"tvdb_id":"78804","name":"Doctor Who (2005)","year":"2005","first_air_time":"2005-03-26"}]})j");
    return jsonAnswer(R"({"status":"failure","message":"NotFoundException","data":null})", 404);
  });
  struct Case {
    const char* file;
    int chosen;
  } cases[] = {
      {"Doctor.Who.2005.S01E01.mkv", 1},
      {"Doctor.Who.1963.S01E01.mkv", 0},
      {"Doctor.Who.S01E01.mkv", 0},
  };
  for (const Case& c : cases) {
    MediaFile item;
    item.setFullpath(QStringLiteral("/videos/") + c.file);
    (void)getVideoDataFromFilename(item, reporter);
    ASSERT_FALSE(TVDBLookUpShow(item, "Unknown", cache, reporter).Error()) << c.file;
    ASSERT_EQ(item.AlternativeSuggestions().size(), 2) << c.file;
    EXPECT_EQ(item.selectedAlernativeSuggestion(), c.chosen) << c.file;
    // The names stay as the service writes them, for the user's choice among them.
    EXPECT_EQ(item.AlternativeSuggestions().value(1).Name(), "Doctor Who (2005)") << c.file;
  }
}

TEST_F(SameNames, TheYearPicksTheFilmWithAndWithoutATMDBKey) {
  routeFilms();
  struct Case {
    const char* key;
    const char* file;
    const char* director;
    const char* released;
  } cases[] = {
      {"", "Dune (2021).mkv", "Denis Villeneuve", "2021-10-22"},
      {"", "Dune.1984.1080p.BluRay.x264-GRP.mkv", "David Lynch", "1984-12-14"},
      {"", "Dune.mkv", "David Lynch", "1984-12-14"},
      {kTMDBKey, "Dune (2021).mkv", "Denis Villeneuve", "2021-09-15"},
      // Within a year: release dates differ by country; TMDB's filter found nothing for 1985.
      {kTMDBKey, "Dune (1985).mkv", "David Lynch", "1984-12-14"},
      {kTMDBKey, "Dune.mkv", "David Lynch", "1984-12-14"},
  };
  for (const Case& c : cases) {
    const ScopedEnv key("ZUVO_TMDB_KEY", c.key);
    QDir(cache).removeRecursively();
    QDir().mkpath(cache);
    MediaFilePtr item = probed(c.file);
    EXPECT_EQ(item->mediatype(), MediaType::Movie) << c.file;
    EXPECT_EQ(item->seriesname(), "Dune") << c.file << " " << c.key;
    EXPECT_EQ(item->directors(), c.director) << c.file << " " << c.key;
    EXPECT_EQ(item->releasedate(), c.released) << c.file << " " << c.key;
  }
}

TEST(NamedYear, OnlyANameYearCountsNotAnAirDate) {
  MediaFile film;
  film.setShowyear("2021");
  EXPECT_EQ(NamedYear(film), 2021);
  MediaFile daily;
  daily.setShowyear("2012");
  daily.setShowmonth("03");
  daily.setShowday("29");
  EXPECT_EQ(NamedYear(daily), std::nullopt);
  EXPECT_TRUE(YearMatches(2021, "2021-09-15", 0));
  EXPECT_TRUE(YearMatches(1985, "1984-12-14", 1));
  EXPECT_FALSE(YearMatches(1985, "1984-12-14", 0));
  EXPECT_FALSE(YearMatches(std::nullopt, "1984-12-14", 1));
  EXPECT_FALSE(YearMatches(1984, "", 1));
}

}  // namespace
