#include "app/controller/HandOverService.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "platform/Paths.h"

namespace zuvo {
namespace {

const QString kInterface = QStringLiteral("org.zuvo.Zuvo");
// The running instance may be in the middle of its start-up waits (the news download,
// the helper): it answers once its events flow again.
constexpr int kCallTimeoutMs = 60000;
// Two launches at once: the one holding the lock listens a moment after taking it. A busy
// instance is asked again within the same time.
constexpr int kConnectTriesMs = 5000;
constexpr char kTaken = '1';
// The first answer to a connection: the message is awaited, or there are too many
// connections and the launch asks again in a moment.
constexpr char kReady = 'r';
constexpr char kBusy = '0';
// A launch's paths fit in its command line, a few megabytes at most; a message larger than
// this is nobody's hand-over.
constexpr quint32 kMostMessageBytes = 16 * 1024 * 1024;
// A hand-over is written at once: a connection that has not delivered its message in this
// time is closed, and no more than this many are served at a time.
constexpr int kConnectionDeadlineMs = 2000;
constexpr int kMostConnections = 8;

uid_t ownUser() { return ::geteuid(); }

// True when `folder` is a real folder (not a link) of this user's that nobody else can
// enter; one of Zuvo's own (`ours`) is closed to others when it is not. `why` says otherwise.
bool isPrivateFolder(const QString& folder, QString* why, bool ours = false) {
  const QByteArray name = QFile::encodeName(folder);
  struct stat status {};
  if (::lstat(name.constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    *why = QStringLiteral("The folder %1 for Zuvo's hand-over is not a folder").arg(folder);
    return false;
  }
  if (status.st_uid != ownUser()) {
    *why = QStringLiteral("The folder %1 belongs to another user: Zuvo does not hand files over through it")
               .arg(folder);
    return false;
  }
  if ((status.st_mode & 077) != 0 && (!ours || ::chmod(name.constData(), 0700) != 0)) {
    *why = QStringLiteral("The folder %1 is open to other users: Zuvo does not hand files over through it")
               .arg(folder);
    return false;
  }
  return true;
}

// A private folder `folder`, made when missing.
bool privateFolder(const QString& folder, QString* why) {
  ::mkdir(QFile::encodeName(folder).constData(), 0700);
  return isPrivateFolder(folder, why, true);
}

// Where the running instance wrote down its socket when the usual folder was refused.
QString socketRecord() { return paths::applicationSupportFolder() + QStringLiteral("/zuvo.handover"); }

// The socket of the profile: one per support folder, in a folder only this user can enter.
// That is the user's runtime folder when there is one, else a folder of the user's own in
// the temporary folder. When another user holds that name, the running instance
// (`listening`) makes a folder of its own under a name nobody can guess, and writes it
// down in the profile for later launches. Empty when there is none; `why` says why.
QString handOverSocket(bool listening, QString* why, QString* made = nullptr) {
  const QString name = handOverSocketName(paths::applicationSupportFolder());
  QString refused;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && isPrivateFolder(runtime, &refused)) return runtime + u'/' + name;
  const QString temporary = QDir::tempPath() + QStringLiteral("/zuvo-") + QString::number(ownUser());
  if (privateFolder(temporary, &refused)) return temporary + u'/' + name;
  *why = refused;
  if (!listening) {
    QFile record(socketRecord());
    if (!record.open(QIODevice::ReadOnly)) return {};
    const QString socket = QFile::decodeName(record.readAll().trimmed());
    QString second;
    return !socket.isEmpty() && isPrivateFolder(QFileInfo(socket).path(), &second) ? socket : QString();
  }
  QByteArray folder = QFile::encodeName(QDir::tempPath() + QStringLiteral("/zuvo-XXXXXX"));
  if (!::mkdtemp(folder.data())) return {};
  if (made) *made = QFile::decodeName(folder);
  const QString socket = QFile::decodeName(folder) + u'/' + name;
  QSaveFile record(socketRecord());
  if (!record.open(QIODevice::WriteOnly) || record.write(QFile::encodeName(socket)) < 0 || !record.commit())
    return {};
  return socket;
}

// The user a connected local socket's other end runs as.
std::optional<uid_t> peerUser(qintptr descriptor) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return std::nullopt;
  return credentials.uid;
}

// The running instance's next one-byte answer, or nothing when it gave none in time.
QByteArray answer(QLocalSocket& socket) {
  QElapsedTimer waiting;
  waiting.start();
  while (socket.bytesAvailable() < 1 && waiting.elapsed() < kCallTimeoutMs)
    if (!socket.waitForReadyRead(int(kCallTimeoutMs - waiting.elapsed())) &&
        socket.state() != QLocalSocket::ConnectedState)
      break;
  return socket.read(1);
}

void tell(const QString& text) { std::fprintf(stderr, "zuvo: %s\n", text.toLocal8Bit().constData()); }

}  // namespace

QString handOverSocketName(const QString& supportFolder) {
  const QByteArray hash =
      QCryptographicHash::hash(QFile::encodeName(supportFolder), QCryptographicHash::Sha256).toHex().left(24);
  return QStringLiteral("zuvo-") + QString::fromLatin1(hash);
}

HandOverService::HandOverService(QObject* parent) : QObject(parent) {}

HandOverService::~HandOverService() {
  if (!madeFolder_.isEmpty()) {
    delete server_;
    QDir(madeFolder_).removeRecursively();
  }
  if (lockFd_ >= 0) ::close(lockFd_);
}

void HandOverService::setReceiver(Receiver receive) {
  receive_ = std::move(receive);
  for (const auto& [paths, service] : std::exchange(waiting_, {})) receive_(paths, service);
}

bool HandOverService::lockProfile() {
  const QString folder = paths::applicationSupportFolder();
  QDir().mkpath(folder);
  const QString lock = folder + u'/' + QLatin1String(kProfileLockName);
  // Another user's lock is not ours to take, nor to leave: the profile is not started.
  struct stat status {};
  if (::lstat(QFile::encodeName(lock).constData(), &status) == 0 && status.st_uid != ownUser()) {
    refusal_ =
        QStringLiteral("The lock %1 belongs to another user: Zuvo does not start on this profile").arg(lock);
    return false;
  }
  // The kernel lets go of the lock when the holder ends, however it ends: a lock file
  // left behind by a crash holds nothing.
  const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return true;  // a folder that takes no lock cannot be shared either
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    lockFd_ = fd;
    return true;
  }
  const int error = errno;
  ::close(fd);
  return error != EWOULDBLOCK;
}

void HandOverService::listenLocally() {
  QString why;
  const QString name = handOverSocket(true, &why, &madeFolder_);
  if (!why.isEmpty()) tell(why);
  if (name.isEmpty()) return;
  struct stat status {};
  if (::lstat(QFile::encodeName(name).constData(), &status) == 0 && status.st_uid != ownUser()) {
    tell(QStringLiteral("The socket %1 belongs to another user: later launches cannot hand files over")
             .arg(name));
    return;
  }
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // Holding the lock, whatever socket is there is a dead instance's.
  QLocalServer::removeServer(name);
  if (!server_->listen(name)) {
    tell(QStringLiteral("Zuvo cannot listen at %1 (%2): later launches cannot hand files over")
             .arg(name, server_->errorString()));
    return;
  }
  connect(server_, &QLocalServer::newConnection, this, [this] { serve(); });
}

void HandOverService::serve() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const std::optional<uid_t> peer = peerUser(socket->socketDescriptor());
    if (!peer || *peer != ownUser()) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    if (connections_ >= kMostConnections) {
      // A hand-over of this user's asks again in a moment.
      socket->write(&kBusy, 1);
      socket->flush();
      socket->abort();
      socket->deleteLater();
      continue;
    }
    ++connections_;
    connect(socket, &QObject::destroyed, this, [this] { --connections_; });
    socket->write(&kReady, 1);
    socket->flush();
    QTimer::singleShot(kConnectionDeadlineMs, socket, [socket] { socket->abort(); });
    // The length first, then the message, read as it comes and parsed once whole.
    struct Incoming {
      qint64 size = -1;
      QByteArray bytes;
    };
    auto message = std::make_shared<Incoming>();
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, message] {
      if (message->size < 0) {
        if (socket->bytesAvailable() < qint64(sizeof(quint32))) return;
        quint32 size = 0;
        QDataStream(socket->read(sizeof(quint32))) >> size;
        if (size == 0 || size > kMostMessageBytes) {
          socket->abort();
          return;
        }
        message->size = size;
        message->bytes.reserve(qsizetype(size));
      }
      message->bytes.append(socket->read(message->size - message->bytes.size()));
      if (message->bytes.size() < message->size) return;
      QDataStream in(message->bytes);
      QStringList paths;
      bool service = false;
      in >> paths >> service;
      if (in.status() != QDataStream::Ok) {
        socket->abort();
        return;
      }
      socket->write(&kTaken, 1);
      socket->flush();
      socket->disconnectFromServer();
      // Opened outside the socket's handler: opening may run an event loop (an alert), in
      // which the connection's deadline would otherwise free the socket under this call.
      QMetaObject::invokeMethod(
          this, [this, paths, service] { OpenFiles(paths, service); }, Qt::QueuedConnection);
    });
  }
}

HandOverService::Claim HandOverService::claim() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The object first, so that whoever finds the name finds the method.
  if (bus.isConnected() && bus.registerObject(QString::fromLatin1(kHandOverObjectPath), this,
                                              QDBusConnection::ExportScriptableSlots)) {
    if (!bus.registerService(QString::fromLatin1(kHandOverServiceName))) {
      bus.unregisterObject(QString::fromLatin1(kHandOverObjectPath));
      overTheBus_ = true;
      return Claim::Taken;
    }
    // An instance without the bus may hold this profile.
    if (lockProfile()) {
      listenLocally();
      return Claim::Claimed;
    }
    bus.unregisterService(QString::fromLatin1(kHandOverServiceName));
    bus.unregisterObject(QString::fromLatin1(kHandOverObjectPath));
    return Claim::Taken;
  }
  if (!lockProfile()) return Claim::Taken;
  listenLocally();
  return Claim::NoBus;
}

void HandOverService::OpenFiles(const QStringList& paths, bool service) {
  if (receive_)
    receive_(paths, service);
  else
    waiting_.append({paths, service});
}

bool HandOverService::handOverToRunningInstance(const QStringList& paths, bool service) {
  if (overTheBus_) {
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kHandOverServiceName),
                                                       QString::fromLatin1(kHandOverObjectPath), kInterface,
                                                       QStringLiteral("OpenFiles"));
    call << paths << service;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
  }
  QString why;
  const QString name = handOverSocket(false, &why);
  if (!why.isEmpty()) tell(why);
  if (name.isEmpty()) return false;
  QByteArray message;
  QDataStream out(&message, QIODevice::WriteOnly);
  out << paths << service;
  if (message.size() > qsizetype(kMostMessageBytes)) {
    tell(QStringLiteral("Too many paths to hand over at once"));
    return false;
  }
  QByteArray framed;
  QDataStream(&framed, QIODevice::WriteOnly) << quint32(message.size());
  framed += message;
  QElapsedTimer trying;
  trying.start();
  for (;;) {
    QLocalSocket socket;
    struct stat status {};
    if (::lstat(QFile::encodeName(name).constData(), &status) == 0 && status.st_uid != ownUser()) {
      tell(QStringLiteral("The socket %1 belongs to another user: nothing is handed over through it")
               .arg(name));
      return false;
    }
    socket.connectToServer(name);
    if (!socket.waitForConnected(1000)) {
      // A full queue of connections is an instance there, only busy: it is waited for as
      // long as an answer.
      const bool there = socket.error() == QLocalSocket::SocketTimeoutError;
      if (trying.elapsed() > (there ? kCallTimeoutMs : kConnectTriesMs)) return false;
      QThread::msleep(100);
      continue;
    }
    // Only this user's own instance is told the paths.
    const std::optional<uid_t> peer = peerUser(socket.socketDescriptor());
    if (!peer || *peer != ownUser()) {
      tell(QStringLiteral("The socket %1 is held by another user: nothing is handed over through it")
               .arg(name));
      return false;
    }
    // Told first whether it has room; a busy instance is asked again in a moment.
    const QByteArray greeting = answer(socket);
    if (greeting == QByteArray(1, kBusy) && trying.elapsed() < kCallTimeoutMs) {
      QThread::msleep(100);
      continue;
    }
    if (greeting != QByteArray(1, kReady)) return false;
    socket.write(framed);
    if (!socket.waitForBytesWritten(kCallTimeoutMs)) return false;
    return answer(socket) == QByteArray(1, kTaken);
  }
}

}  // namespace zuvo
