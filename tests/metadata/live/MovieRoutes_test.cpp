// The movie routes end to end: a file name parsed as the probe parses it, looked up through
// the real clients, with the old interfaces unset and the live services on loopback.
#include "metadata/live/MovieRoutes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>
#include <atomic>

#include "media/MediaValues.h"
#include "media/VideoDataFromFilename.h"
#include "metadata/BCLookUpShow.h"
#include "metadata/LookUpTestSupport.h"
#include "metadata/ServiceCache.h"
#include "metadata/TagChimp.h"
#include "metadata/TheMovieDB.h"
#include "metadata/live/LiveKeys.h"
#include "metadata/support/LiveServiceSupport.h"
#include "platform/NotificationCenter.h"

using namespace zuvo;
using namespace zuvo::test;

namespace {

const char* const kV3Key = "0123456789abcdef0123456789abcdef";
// A read-access token has the form of a JSON web token.
const char* const kToken = "eyJhbGciOiJIUzI1NiJ9.eyJhdWQiOiJ0ZXN0In0.c2lnbmF0dXJl";

const QByteArray kITunesSearchTarget =
    "/search?term=a%20star%20is%20born&media=movie&entity=movie&country=US&limit=20";
const QByteArray kITunesLookupTarget = "/lookup?id=1437031362&country=US";
const QByteArray kITunesArtwork = "/image/thumb/Video/v4/a1/600x600bb.jpg";

const QByteArray kITunesMovie = R"j({"wrapperType":"track","kind":"feature-movie","trackId":1437031362,
  "trackName":"A Star Is Born (2018)","artistName":"Bradley Cooper","releaseDate":"2018-10-05T07:00:00Z",
  "primaryGenreName":"Romance","contentAdvisoryRating":"R",
  "longDescription":"Seasoned musician Jackson Maine discovers & falls in love with struggling artist Ally.",
  "artworkUrl100":"{base}/image/thumb/Video/v4/a1/100x100bb.jpg"})j";
const QByteArray kITunesRemake = R"j({"wrapperType":"track","kind":"feature-movie","trackId":284936561,
  "trackName":"A Star Is Born (1954)","artistName":"George Cukor","releaseDate":"1954-09-29T07:00:00Z",
  "primaryGenreName":"Drama","artworkUrl100":"{base}/image/thumb/old/100x100bb.jpg"})j";

const QByteArray kTMDBSearchQuery = "query=a%20star%20is%20born&language=en&year=2018&page=1";
const QByteArray kTMDBRecordQuery =
    "language=en&append_to_response=credits,release_dates,images&include_image_language=en,null";
const QByteArray kTMDBSearch = R"j({"page":1,"total_pages":1,"total_results":2,"results":[
  {"id":332562,"title":"A Star Is Born","original_title":"A Star Is Born","release_date":"2018-10-03","poster_path":"/wrFpXMNBRj2PBiN4Z5kix51XaIZ.jpg"},
  {"id":3111,"title":"A Star Is Born","release_date":"1937-04-20"}]})j";
const QByteArray kTMDBRecord = R"j({"id":332562,"title":"A Star Is Born","release_date":"2018-10-03",
  "overview":"Seasoned musician Jackson Maine discovers—and falls in love with—struggling artist Ally.",
  "poster_path":"/wrFpXMNBRj2PBiN4Z5kix51XaIZ.jpg","genres":[{"id":10402,"name":"Music"},{"id":18,"name":"Drama"}],
  "credits":{"cast":[{"name":"Lady Gaga","character":"Ally Campana","order":0},
                     {"name":"Bradley Cooper","character":"Jackson Maine","order":1}],
             "crew":[{"job":"Director","name":"Bradley Cooper"},{"job":"Producer","name":"Bill Gerber"}]},
  "release_dates":{"results":[{"iso_3166_1":"US","release_dates":[{"certification":"R","type":3}]}]},
  "images":{"posters":[{"file_path":"/wrFpXMNBRj2PBiN4Z5kix51XaIZ.jpg","width":2000,"height":3000,"iso_639_1":"en"}]}})j";
const QByteArray kTMDBPoster = "/t/p/original/wrFpXMNBRj2PBiN4Z5kix51XaIZ.jpg";

QByteArray tmdbTarget(const QByteArray& path, const QByteArray& query, const QByteArray& key = kV3Key) {
  return "/3" + path + "?" + query + (key.isEmpty() ? QByteArray() : "&api_key=" + key);
}

class MovieRoutes : public LiveServiceTest {
 protected:
  MediaFilePtr probed(const QString& fileName) {
    auto item = std::make_shared<MediaFile>();
    item->setFullpath("/videos/" + fileName);
    item->setType(kSourceTypeFile);
    (void)getVideoDataFromFilename(*item, reporter);
    BCLookUpShow lookup(cache, "en", true, reporter);
    (void)lookup.LookUpShowData(*item);
    return item;
  }
  void routeITunes() {
    routeJSON(kITunesSearchTarget,
              "{\"resultCount\":2,\"results\":[" + kITunesMovie + "," + kITunesRemake + "]}");
    routeJSON(kITunesLookupTarget, "{\"resultCount\":1,\"results\":[" + kITunesMovie + "]}");
    server.route(kITunesArtwork, pictureAnswer(Qt::red));
  }
  void routeTMDB(const QByteArray& key = kV3Key) {
    routeJSON(tmdbTarget("/search/movie", kTMDBSearchQuery, key), kTMDBSearch);
    routeJSON(tmdbTarget("/movie/332562", kTMDBRecordQuery, key), kTMDBRecord);
    server.route(kTMDBPoster, pictureAnswer(Qt::blue));
  }
  QStringList levelThree() const {
    QStringList lines;
    for (const QString& line : log().split('\n'))
      if (line.startsWith("3 ")) lines << line.mid(line.indexOf(' ', 2) + 1);
    return lines;
  }

  ScopedSettings settings{{"MovieSource", 0}, {"TVSource", 0}, {"CountryForRatings", "United States"}};
  ServiceNotices notices;
};

TEST_F(MovieRoutes, WithoutAKeyTheITunesStoreGivesTheMoviesDescriptionGenreAndPoster) {
  routeITunes();
  MediaFilePtr item = probed("A Star Is Born (2018).mkv");

  EXPECT_EQ(requests(), QStringList({kITunesSearchTarget, kITunesLookupTarget, kITunesArtwork}));
  EXPECT_EQ(item->mediatype(), MediaType::Movie);
  EXPECT_EQ(item->seriesname(), "A Star Is Born");
  EXPECT_EQ(item->showid(), 1437031362u);
  EXPECT_EQ(item->description(),
            "Seasoned musician Jackson Maine discovers & falls in love with struggling artist Ally.");
  EXPECT_EQ(item->genre(), "Romance");
  EXPECT_EQ(item->releasedate(), "2018-10-05");
  EXPECT_EQ(item->rating(), "R");
  EXPECT_EQ(item->directors(), "Bradley Cooper");
  EXPECT_EQ(item->alternateimages(), QStringList{server.baseURL() + kITunesArtwork});
  EXPECT_TRUE(looksLike(item->image(), Qt::red));
  EXPECT_TRUE(item->selected());
  EXPECT_EQ(notices.names(), QStringList({"MovieOnline", "MovieOnline"}));
  EXPECT_TRUE(levelThree().filter("answered").isEmpty()) << log().toStdString();
}

TEST_F(MovieRoutes, WithAKeyTMDBAlsoGivesCastCrewAndRatingAndTheKeyIsNeverLogged) {
  struct Case {
    const char* key;
    QByteArray queryKey;       // the api_key parameter's value, none for a token
    QByteArray authorization;  // the header a token goes in
  };
  for (const Case& c : {Case{kV3Key, kV3Key, {}}, Case{kToken, {}, QByteArray("Bearer ") + kToken}}) {
    const ScopedEnv key("ZUVO_TMDB_KEY", c.key);
    QDir(cache).removeRecursively();
    QDir().mkpath(cache);
    routeTMDB(c.queryKey);
    const qsizetype before = server.receivedRequests().size();

    MediaFilePtr item = probed("A Star Is Born (2018).mkv");

    const QList<LoopbackHttpServer::Request> received = server.receivedRequests().mid(before);
    ASSERT_EQ(received.size(), 3) << c.key;
    EXPECT_EQ(received[0].target, tmdbTarget("/search/movie", kTMDBSearchQuery, c.queryKey));
    EXPECT_EQ(received[1].target, tmdbTarget("/movie/332562", kTMDBRecordQuery, c.queryKey));
    EXPECT_EQ(received[2].target, kTMDBPoster);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(received[i].header("authorization"), c.authorization) << c.key;
    EXPECT_EQ(item->showid(), 332562u);
    EXPECT_EQ(item->description(),
              "Seasoned musician Jackson Maine discovers—and falls in love with—struggling artist Ally.");
    EXPECT_EQ(item->actors(), "Lady Gaga, Bradley Cooper");
    EXPECT_EQ(item->directors(), "Bradley Cooper");
    EXPECT_EQ(item->producers(), "Bill Gerber");
    EXPECT_EQ(item->rating(), "R");
    EXPECT_EQ(item->genre(), "Drama") << "the first keyword in table order";
    EXPECT_TRUE(looksLike(item->image(), Qt::blue));
    EXPECT_FALSE(log().contains(QString::fromLatin1(c.key).left(20))) << "a key in the log";
  }
}

TEST_F(MovieRoutes, AMovieFoundWithoutAKeyKeepsItsITunesRecordOnceAKeyIsSet) {
  routeITunes();
  (void)probed("A Star Is Born (2018).mkv");
  // The record and the poster have expired; the search names the iTunes Store's ids.
  ASSERT_TRUE(QFile::remove(cachefile::movieDBRecord(cache, 1437031362)));
  QFile::remove(cachefile::movieImage(cache, 1437031362, 0, 0));
  const ScopedEnv key("ZUVO_TMDB_KEY", kV3Key);
  routeTMDB();
  const qsizetype before = server.receivedRequests().size();

  MediaFilePtr item = probed("A Star Is Born (2018).mkv");

  QStringList asked;
  for (const auto& request : server.receivedRequests().mid(before)) asked << request.target;
  EXPECT_EQ(asked, QStringList({kITunesLookupTarget, kITunesArtwork}));
  EXPECT_EQ(item->showid(), 1437031362u);
  EXPECT_EQ(item->genre(), "Romance");
  EXPECT_TRUE(looksLike(item->image(), Qt::red));
}

TEST_F(MovieRoutes, TMDBsImageBaseComesFromItsConfigurationWhenNoVariableNamesIt) {
  const ScopedEnv key("ZUVO_TMDB_KEY", kV3Key);
  const ScopedEnv images("ZUVO_TMDB_IMAGES_URL", QByteArray());
  live::forgetTMDBConfiguration();
  routeTMDB();
  routeJSON(tmdbTarget("/configuration", {}).replace("?&", "?"),
            R"j({"images":{"secure_base_url":"{base}/cdn/","poster_sizes":["w500","original"]}})j");
  server.route("/cdn/original/wrFpXMNBRj2PBiN4Z5kix51XaIZ.jpg", pictureAnswer(Qt::green));

  MediaFilePtr item = probed("A Star Is Born (2018).mkv");
  auto again = itemNamed("A Star Is Born");
  (void)LookUpMovieDBInfo(*again, 3111, "en", cache, reporter);

  EXPECT_TRUE(looksLike(item->image(), Qt::green));
  EXPECT_EQ(requests().filter("/configuration").size(), 1) << "learnt once";
  live::forgetTMDBConfiguration();
}

TEST_F(MovieRoutes, FailuresWriteNoFileLeaveTheMovieOfflineAndSayWhy) {
  struct Case {
    const char* what;
    const char* key;
    LoopbackHttpServer::Response answer;
    const char* logLine;
  };
  const Case cases[] = {
      {"refused key", kV3Key,
       jsonAnswer(
           R"j({"status_code":7,"status_message":"Invalid API key: You must be granted a valid key.","success":false})j",
           401),
       "TheMovieDB refused the key"},
      {"TMDB unavailable", kV3Key, jsonAnswer("{}", 503), "TheMovieDB answered 503"},
      {"TMDB not found", kV3Key,
       jsonAnswer(R"j({"status_code":34,"status_message":"The resource you requested could not be found."})j",
                  404),
       "TheMovieDB answered 404"},
      {"iTunes unavailable", "", errorAnswer(503), "the iTunes Search API answered 503"},
      {"iTunes not JSON", "", errorAnswer(200, "<html>Maintenance</html>"),
       "the iTunes Search API sent an answer that is not JSON"},
      {"iTunes not in form", "", jsonAnswer(R"j({"errorMessage":"Invalid value(s) for key(s)"})j"),
       "the iTunes Search API sent an answer in a form not expected"},
  };
  for (const Case& c : cases) {
    const ScopedEnv key("ZUVO_TMDB_KEY", c.key);
    server.setFallback([&](const QByteArray&) { return c.answer; });
    const qsizetype linesBefore = levelThree().size();

    MediaFilePtr item = probed("A Star Is Born (2018).mkv");

    EXPECT_TRUE(cacheFiles().isEmpty()) << c.what;
    EXPECT_TRUE(item->AlternativeSuggestions().isEmpty()) << c.what;
    EXPECT_EQ(notices.names().last(), "MovieOffline") << c.what;
    const QStringList said = levelThree().mid(linesBefore);
    EXPECT_TRUE(said.contains(c.logLine)) << c.what << ": " << said.join(" | ").toStdString();
  }
}

TEST_F(MovieRoutes, ARefusedKeyIsAnnouncedNamingItsPreference) {
  const ScopedEnv key("ZUVO_TMDB_KEY", kV3Key);
  QVariantMap told;
  const auto token = NotificationCenter::defaultCenter().addObserver(
      live::kLiveKeyRefusedNotification, [&](const Notification& n) { told = n.userInfo; });
  server.setFallback(
      [](const QByteArray&) { return jsonAnswer(R"j({"status_code":7,"success":false})j", 401); });

  probed("A Star Is Born (2018).mkv");
  NotificationCenter::defaultCenter().removeObserver(token);

  EXPECT_EQ(told.value("service").toString(), "TheMovieDB");
  EXPECT_EQ(told.value("preference").toString(), "TheMovieDBKey");
}

TEST_F(MovieRoutes, TooManyRequestsIsWaitedOutAsRetryAfterSays) {
  const ScopedEnv key("ZUVO_TMDB_KEY", kV3Key);
  routeJSON(tmdbTarget("/movie/332562", kTMDBRecordQuery), kTMDBRecord);
  server.route(kTMDBPoster, pictureAnswer(Qt::blue));
  const QByteArray search = tmdbTarget("/search/movie", kTMDBSearchQuery);
  // The search has no route: the first one is told to wait a second, the next answered.
  std::atomic<int> searches{0};
  server.setRequestHandler([&](const LoopbackHttpServer::Request&) {
    return searches++ == 0 ? tooManyAnswer(1) : jsonAnswer(withBase(kTMDBSearch));
  });

  MediaFilePtr item = probed("A Star Is Born (2018).mkv");

  QList<qint64> arrivals;
  for (const LoopbackHttpServer::Request& request : server.receivedRequests())
    if (request.target == search) arrivals << request.arrivedMs;
  ASSERT_EQ(arrivals.size(), 2);
  EXPECT_GE(arrivals[1] - arrivals[0], 1000);
  EXPECT_EQ(item->actors(), "Lady Gaga, Bradley Cooper");
}

// tagChimp's TV search, record and cover through the iTunes Search API.
const QByteArray kEpisodeSearchTarget =
    "/search?term=under%20the%20dome&media=tvShow&entity=tvEpisode&attribute=showTerm&country=US&limit=200";
const QByteArray kEpisode = R"j({"wrapperType":"track","kind":"tv-episode","trackId":670412013,
  "artistName":"Under the Dome","collectionName":"Under the Dome, Season 1","trackNumber":1,"trackName":"Pilot",
  "releaseDate":"2013-06-24T07:00:00Z","primaryGenreName":"Drama","contentAdvisoryRating":"TV-14",
  "longDescription":"When the residents of Chester's Mill find themselves trapped under a massive dome…",
  "artworkUrl100":"{base}/image/thumb/Season1/100x100bb.jpg"})j";
const QByteArray kOtherSeason = R"j({"kind":"tv-episode","trackId":690000001,"artistName":"Under the Dome",
  "collectionName":"Under the Dome, Season 2","trackNumber":1,"trackName":"Heads Will Roll"})j";

TEST_F(MovieRoutes, TagChimpsEpisodeAndChapterLookUpsComeFromTheITunesStore) {
  ScopedSettings tagChimp{{"TVSource", 1}};
  routeJSON(kEpisodeSearchTarget, "{\"resultCount\":2,\"results\":[" + kOtherSeason + "," + kEpisode + "]}");
  routeJSON("/lookup?id=670412013&country=US", "{\"resultCount\":1,\"results\":[" + kEpisode + "]}");
  server.route("/image/thumb/Season1/600x600bb.jpg", pictureAnswer(Qt::yellow));

  MediaFilePtr item = probed("Under the Dome S01E01.mkv");

  EXPECT_EQ(item->seriesname(), "Under the Dome");
  EXPECT_EQ(item->episodename(), "Pilot");
  EXPECT_EQ(item->description(),
            "When the residents of Chester's Mill find themselves trapped under a massive dome…");
  EXPECT_EQ(item->rating(), "TV-14");
  EXPECT_TRUE(looksLike(item->image(), Qt::yellow));

  // Chapter titles: the record has none, and the log says why once.
  for (int i = 0; i < 2; ++i) {
    QDir(cache).remove("670412013.tagchimpbftcinfo");
    const BCError titles = TagChimpLookupChapterTitles(*item, 670412013, "en", cache, reporter);
    EXPECT_FALSE(titles.Error());
    EXPECT_TRUE(titles.NoErrorResult().toStringList().isEmpty());
  }
  EXPECT_EQ(levelThree().filter("chapter titles have no live source").size(), 1) << log().toStdString();
}

TEST_F(MovieRoutes, TagChimpsMovieSearchComesFromTheITunesStore) {
  ScopedSettings tagChimp{{"MovieSource", 1}};
  routeJSON(kITunesSearchTarget,
            "{\"resultCount\":2,\"results\":[" + kITunesMovie + "," + kITunesRemake + "]}");
  routeJSON("/lookup?id=1437031362&country=US", "{\"resultCount\":1,\"results\":[" + kITunesMovie + "]}");
  server.route(kITunesArtwork, pictureAnswer(Qt::red));

  MediaFilePtr item = probed("A Star Is Born (2018).mkv");

  EXPECT_EQ(item->AlternativeSuggestions().size(), 2);
  EXPECT_EQ(item->seriesname(), "A Star Is Born");
  EXPECT_EQ(item->genre(), "Romance");
  EXPECT_TRUE(looksLike(item->image(), Qt::red));
}

}  // namespace

TEST_F(MovieRoutes, AnHTMLPageFromTMDBIsAnAnswerZuvoCannotRead) {
  const ScopedEnv key("ZUVO_TMDB_KEY", kV3Key);
  LoopbackHttpServer::Response page;
  page.body = "<!DOCTYPE html><html><body>Sign in to continue</body></html>";
  page.contentType = "text/html; charset=utf-8";
  server.route(tmdbTarget("/search/movie", kTMDBSearchQuery), page);
  QStringList reasons;
  const NotificationCenter::Token token = NotificationCenter::defaultCenter().addObserver(
      "MovieOffline", [&](const Notification& n) { reasons << n.userInfo.value("reason").toString(); });
  MediaFilePtr item = probed("A Star Is Born (2018).mkv");
  NotificationCenter::defaultCenter().removeObserver(token);

  EXPECT_EQ(reasons, QStringList{"sent an answer Zuvo cannot read"});
  EXPECT_TRUE(item->AlternativeSuggestions().isEmpty());
  EXPECT_TRUE(cacheFiles().filter("search").isEmpty()) << cacheFiles().join(' ').toStdString();
}

TEST_F(MovieRoutes, ANameWithoutAnASCIIFormIsSearchedAsWritten) {
  const QByteArray term = QUrl::toPercentEncoding(QStringLiteral("東京物語"));
  routeJSON("/search?term=" + term + "&media=movie&entity=movie&country=US&limit=20",
            R"j({"resultCount":1,"results":[{"kind":"feature-movie","trackId":1538232212,
              "trackName":"東京物語","artistName":"小津安二郎","releaseDate":"1953-11-03T08:00:00Z"}]})j");
  routeJSON("/lookup?id=1538232212&country=US",
            R"j({"resultCount":1,"results":[{"kind":"feature-movie","trackId":1538232212,
              "trackName":"東京物語","artistName":"小津安二郎","releaseDate":"1953-11-03T08:00:00Z"}]})j");
  MediaFilePtr item = probed("東京物語 (1953).mkv");

  ASSERT_FALSE(requests().isEmpty());
  EXPECT_EQ(requests().first(),
            QString::fromUtf8("/search?term=" + term + "&media=movie&entity=movie&country=US&limit=20"));
  EXPECT_EQ(candidateNames(item->AlternativeSuggestions()),
            QStringList{"Video Alternate - Name:東京物語 ID:1538232212"});
  EXPECT_EQ(item->seriesname(), "東京物語");
  EXPECT_EQ(item->directors(), "小津安二郎");
  EXPECT_EQ(item->releasedate(), "1953-11-03");
}
