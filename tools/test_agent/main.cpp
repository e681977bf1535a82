// The test agent as a program: N agents in one process, each acting as a PC
// of its own (a source address of 127.0.0.0/8 each), identities kept in a file.
//
//   test_agent [--hall ADDR] [--port N] [--discover [UDP_PORT]] [--count N]
//              [--source-base ADDR] [--ids FILE] [--pair CODE] [--ping MS]
//              [--telemetry MS] [--cloud URL --ticket-uid UID] [--login TICKET]
//              [--logout-after S] [--flood N] [--quiet]
//
// Prints one line per happening: "online N", "paired MACHINE AGENT",
// "pairFail MACHINE TEXT", "fatal MACHINE REASON", "loginResult JSON",
// "state JSON" (first agent only) and "hall ADDR PORT NAME" after discovery.
#include "tavrin_lan/canonical_json.h"
#include "tavrin_lan/json_read.h"
#include "tools/test_agent/test_agent.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkDatagram>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTextStream>
#include <QTimer>
#include <QUdpSocket>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// The defaults apply to options that are not given; parse overwrites the others.
struct Args
{
    QHostAddress hall = QHostAddress::LocalHost;
    quint16 port = 47321;
    // 0 means no discovery; a positive value is the UDP port to ask on.
    int discover = 0;
    int count = 1;
    // While this is null, the agents' source option is left untouched.
    QHostAddress sourceBase;
    QString idsFile;
    QString pairCode;
    int pingMs = 15000;
    int telemetryMs = 10000;
    QString cloud;
    QString ticketUid;
    QString ticket;
    // In seconds, counted from the login request; 0 never signs out.
    int logoutAfter = 0;
    // Pairing attempts per agent, so --count 2 --flood 50 makes 100.
    int flood = 0;
    bool quiet = false;
};

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

void say(const QString &line)
{
    // Qt::endl also flushes, so a program reading through a pipe gets each line at once.
    out() << line << Qt::endl;
}

// Goes to stderr to keep stdout for the event lines; the 2 becomes the exit code.
int usage()
{
    QTextStream(stderr) << "usage: test_agent [--hall ADDR] [--port N] [--discover [UDP_PORT]] [--count N]\n"
                           "                  [--source-base ADDR] [--ids FILE] [--pair CODE] [--ping MS]\n"
                           "                  [--telemetry MS] [--cloud URL --ticket-uid UID] [--login TICKET]\n"
                           "                  [--logout-after S] [--flood N] [--quiet]\n";
    return 2;
}

// Stops with false at an unknown option or one whose value is missing, and args may then be partly
// filled. Numbers that cannot be read become 0, which --count raises to 1.
bool parse(const QStringList &a, Args &args)
{
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QString &k = a[i];
        // Moves the loop's own index, so a value is not read again as an option: for "--port 5000
        // --quiet" it goes from 0 to 1, and the loop then continues at 2.
        const auto next = [&](QString &v) {
            if (i + 1 >= a.size())
                return false;
            v = a[++i];
            return true;
        };
        // Each test calls next after its name has matched, so the other options consume nothing.
        // If next fails, the chain runs on to the final else and parsing ends.
        QString v;
        if (k == QLatin1String("--hall") && next(v))
            args.hall = QHostAddress(v);
        else if (k == QLatin1String("--port") && next(v))
            args.port = v.toUShort();
        else if (k == QLatin1String("--discover")) {
            args.discover = 47322;
            // The port is optional: "--discover 5000" takes 5000, while "--discover --quiet" keeps
            // the default and leaves --quiet for the next round.
            if (i + 1 < a.size() && !a[i + 1].startsWith(QLatin1String("--")))
                args.discover = a[++i].toInt();
        } else if (k == QLatin1String("--count") && next(v))
            args.count = std::max(1, v.toInt());
        else if (k == QLatin1String("--source-base") && next(v))
            args.sourceBase = QHostAddress(v);
        else if (k == QLatin1String("--ids") && next(v))
            args.idsFile = v;
        else if (k == QLatin1String("--pair") && next(v))
            args.pairCode = v;
        else if (k == QLatin1String("--ping") && next(v))
            args.pingMs = v.toInt();
        else if (k == QLatin1String("--telemetry") && next(v))
            args.telemetryMs = v.toInt();
        else if (k == QLatin1String("--cloud") && next(v))
            args.cloud = v;
        else if (k == QLatin1String("--ticket-uid") && next(v))
            args.ticketUid = v;
        else if (k == QLatin1String("--login") && next(v))
            args.ticket = v;
        else if (k == QLatin1String("--logout-after") && next(v))
            args.logoutAfter = v.toInt();
        else if (k == QLatin1String("--flood") && next(v))
            args.flood = v.toInt();
        else if (k == QLatin1String("--quiet"))
            args.quiet = true;
        else
            return false;
    }
    return true;
}

// The identities file: {"machine id": {"agentId": ..., "secret": ...}}.
Json readIds(const QString &path)
{
    QFile file(path);
    // An empty path or a file that cannot be opened, as on a first run, counts as no stored
    // identities.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return Json::object();
    const QByteArray bytes = file.readAll();
    // With exceptions turned off, broken JSON gives a discarded value. That is not an object, so
    // it ends up as an empty map too.
    Json j = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    return j.is_object() ? j : Json::object();
}

void writeIds(const QString &path, const Json &ids)
{
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the real one on commit, so a failed write
    // keeps the earlier identities.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray::fromStdString(ids.dump(2)));
        file.commit();
    }
}

// Asks for the hall on the discovery port; answers (address, port, name) or nothing.
void discover(int udpPort, std::function<void(QHostAddress, quint16, QString)> found)
{
    // Belongs to the application because it must live on after this function returns, until an
    // answer comes.
    auto *socket = new QUdpSocket(qApp);
    // Port 0 lets the system choose a free port; answers come back to it.
    socket->bind(QHostAddress::AnyIPv4, 0);
    QObject::connect(socket, &QUdpSocket::readyRead, socket, [socket, found] {
        while (socket->hasPendingDatagrams()) {
            const QNetworkDatagram d = socket->receiveDatagram();
            const QStringList parts = QString::fromUtf8(d.data()).split(QLatin1Char('|'));
            // Expects the marker, a port and a name. The name may itself contain the separator, so
            // the rest is joined again: "TAVRIN-BRAX|47321|Hall|A" gives port 47321 and the name
            // "Hall|A".
            if (parts.size() >= 3 && parts[0] == QLatin1String("TAVRIN-BRAX")) {
                // Deletion is deferred because this runs inside the socket's own signal. The
                // repeat timer is its child and goes with it, and the return leaves further queued
                // answers unread.
                socket->deleteLater();
                found(d.senderAddress(), parts[1].toUShort(), parts.mid(2).join(QLatin1Char('|')));
                return;
            }
        }
    });
    // Asks the local machine as well as the network, so a hall that listens on loopback can answer
    // too.
    const auto ask = [socket, udpPort] {
        socket->writeDatagram("TAVRIN-BRAX-DISCOVER", QHostAddress::Broadcast, quint16(udpPort));
        socket->writeDatagram("TAVRIN-BRAX-DISCOVER", QHostAddress::LocalHost, quint16(udpPort));
    };
    ask();
    auto *again = new QTimer(socket);
    QObject::connect(again, &QTimer::timeout, socket, ask);
    // Datagrams can get lost and the hall may start later, so the question is repeated every
    // second, without a limit, until an answer comes.
    again->start(1000);
}

// A ticket from the cloud stand-in for a site user of the given id.
void fetchTicket(const Args &args, const QString &gamenetId, std::function<void(QString)> done)
{
    // One manager serves all requests and is owned by the application, so it outlives this call
    // while replies are pending.
    static QNetworkAccessManager *net = new QNetworkAccessManager(qApp);
    QNetworkRequest request(QUrl(args.cloud + QStringLiteral("/brax/customer-ticket")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const Json body{{"gamenetId", JsonRead::str(gamenetId)}, {"uid", JsonRead::str(args.ticketUid)}};
    QNetworkReply *reply = net->post(request, QByteArray::fromStdString(body.dump()));
    // done is called in the failure case too: a reply without a ticket text passes an empty
    // string, which signIn in afterHello reports as "no ticket".
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done] {
        reply->deleteLater();
        const QByteArray bytes = reply->readAll();
        const Json j = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
        done(JsonRead::text(JsonRead::member(j, "ticket")).value_or(QString()));
    });
}

// Creates the agents, owns them as their QObject parent, and turns their signals into output
// lines. It also holds the identity map and the online count that they share. The hall address
// must be settled before start, because each agent gets its own options there.
class Fleet : public QObject
{
public:
    explicit Fleet(const Args &args) : m_args(args), m_ids(readIds(args.idsFile)) {}

    // Reaches agents created afterwards; those already started keep their old options.
    void setHall(const QHostAddress &hall, quint16 port)
    {
        m_args.hall = hall;
        m_args.port = port;
    }

    void start()
    {
        for (int i = 0; i < m_args.count; ++i) {
            TestAgent::Options o;
            o.hall = m_args.hall;
            o.port = m_args.port;
            // Each agent gets the next address after the base: with a base ending in .10, three
            // agents use .10, .11 and .12.
            if (!m_args.sourceBase.isNull())
                o.source = QHostAddress(m_args.sourceBase.toIPv4Address() + quint32(i));
            o.machineId = QStringLiteral("test-pc-%1").arg(i + 1);
            o.name = QStringLiteral("PC %1").arg(i + 1);
            const std::string key = o.machineId.toStdString();
            // A known machine brings its id and secret and can say hello right away. Otherwise
            // both stay empty, and the agent pairs if it has a code.
            if (m_ids.contains(key) && m_ids[key].is_object()) {
                o.agentId = JsonRead::text(JsonRead::member(m_ids[key], "agentId")).value_or(QString());
                o.secretHex = JsonRead::text(JsonRead::member(m_ids[key], "secret")).value_or(QString());
            }
            o.pairCode = m_args.pairCode;
            o.pingMs = m_args.pingMs;
            o.telemetryMs = m_args.telemetryMs;
            auto *agent = new TestAgent(o, this);
            m_agents.push_back(agent);
            // Connected before the agent opens its socket, so no early signal is missed.
            wire(agent, i);
            // In flood mode the agent does not connect itself. It starts child agents and passes
            // on their pairing results, which are therefore printed under this machine's name.
            if (m_args.flood > 0)
                agent->floodPairing(m_args.flood, m_args.pairCode.isEmpty() ? QStringLiteral("000000")
                                                                            : m_args.pairCode);
            else
                agent->connectToHall();
        }
    }

private:
    void wire(TestAgent *agent, int index)
    {
        // The lambdas run long after this call, so they take their own copy of the name.
        const QString machine = agent->options().machineId;
        // The file is written before the line is printed, so a script that waits for "paired"
        // finds the file already updated.
        connect(agent, &TestAgent::paired, this, [this, machine](const QString &id, const QString &secret) {
            m_ids[machine.toStdString()] = Json{{"agentId", JsonRead::str(id)}, {"secret", JsonRead::str(secret)}};
            writeIds(m_args.idsFile, m_ids);
            say(QStringLiteral("paired %1 %2").arg(machine, id));
        });
        connect(agent, &TestAgent::pairFailed, this,
                [machine](const QString &m) { say(QStringLiteral("pairFail %1 %2").arg(machine, m)); });
        connect(agent, &TestAgent::fatal, this,
                [machine](const QString &r) { say(QStringLiteral("fatal %1 %2").arg(machine, r)); });
        connect(agent, &TestAgent::authenticated, this, [this, agent, index] {
            ++m_online;
            say(QStringLiteral("online %1").arg(m_online));
            if (index == 0)
                afterHello(agent);
        });
        // A connection may close before it was authenticated, as after pairing. remove returns
        // true just for agents in the set, so such a close does not lower the count.
        connect(agent, &TestAgent::closed, this, [this, agent] {
            if (m_wasOnline.remove(agent))
                say(QStringLiteral("online %1").arg(--m_online));
        });
        // Runs after the authenticated handler above, as Qt calls slots in the order they were
        // connected.
        connect(agent, &TestAgent::authenticated, this, [this, agent] { m_wasOnline.insert(agent); });
        // Login results are printed for all agents, even with --quiet. Other frames come from the
        // first agent, without the frequent pongs.
        connect(agent, &TestAgent::frameReceived, this, [this, index](const Frame &f) {
            if (f.y == QLatin1String("loginResult") || (index == 0 && !m_args.quiet && f.y != QLatin1String("pong")))
                say(f.y + QLatin1Char(' ') + QString::fromStdString(compactJson(f.d)));
        });
    }

    // Signs the first agent in once it is authenticated. A ticket from the command line wins over
    // asking the cloud, and with neither nothing happens.
    void afterHello(TestAgent *agent)
    {
        const auto signIn = [this, agent](const QString &ticket) {
            if (ticket.isEmpty()) {
                say(QStringLiteral("no ticket"));
                return;
            }
            agent->login(ticket);
            // The agent is the timer's context, so the call is dropped if the agent is gone by
            // then.
            if (m_args.logoutAfter > 0)
                QTimer::singleShot(m_args.logoutAfter * 1000, agent, [agent] { agent->logout(); });
        };
        if (!m_args.ticket.isEmpty()) {
            signIn(m_args.ticket);
        } else if (!m_args.cloud.isEmpty() && !m_args.ticketUid.isEmpty()) {
            // The config frame is what made the agent authenticated, and onText stores a frame
            // before it emits, so it can be found here.
            const auto config = agent->last(QStringLiteral("config"));
            const QString gid = config ? JsonRead::text(JsonRead::member(config->d, "gid")).value_or(QString())
                                       : QString();
            fetchTicket(m_args, gid, signIn);
        }
    }

    Args m_args;
    Json m_ids;
    std::vector<TestAgent *> m_agents;
    // Agents authenticated and not closed since; it keeps m_online from being lowered twice for
    // one agent.
    QSet<TestAgent *> m_wasOnline;
    int m_online = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Args args;
    if (!parse(app.arguments().mid(1), args))
        return usage();

    // Declared after app, so the agents and their sockets are destroyed while the application
    // object still exists.
    Fleet fleet(args);
    if (args.discover > 0) {
        // Capturing by reference works because fleet lives until app.exec returns. No agent exists
        // before the answer, so setHall comes in time for all.
        discover(args.discover, [&fleet](QHostAddress address, quint16 port, QString name) {
            say(QStringLiteral("hall %1 %2 %3").arg(address.toString()).arg(port).arg(name));
            fleet.setHall(QHostAddress(address.toIPv4Address()), port);
            fleet.start();
        });
    } else {
        fleet.start();
    }
    return app.exec();
}
