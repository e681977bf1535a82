// The cloud stand-in as a program: serves the maker's API on a loopback port.
//   cloud_standin [--port N] [--demo] [--gate-accounts] [--fail-list] [--delay MS] [--port-file PATH]
//                 [--ticket-key-file PATH] [--update-key-file PATH]
//                 [--offer-update VERSION [--installer PATH]]
// The ticket key file, written before the port file, holds the public key of
// the customer tickets this stand-in signs (for BRAX_TICKET_PUBLIC_KEY); the
// update key file that of its update manifests (for BRAX_UPDATE_PUBLIC_KEY).
// --offer-update offers that version with the installer file's bytes; without
// it the demo offers this build's own version (nothing newer).
#include "tools/cloud_standin/cloud_standin.h"

#include "core/app_version.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

// Reads the options, prepares the data, listens, writes the files and then enters the event loop.
// The exit code is 2 for a bad command line and 1 when the installer cannot be read, the port
// cannot be opened or a file cannot be written.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    quint16 port = 0;
    bool demo = false;
    bool gateAccounts = false;
    bool failList = false;
    int delayMs = 0;
    QString portFile;
    QString ticketKeyFile;
    QString updateKeyFile;
    QString offerVersion;
    QString installerFile;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // An option with a value matches only if another argument follows, so a trailing "--port"
        // ends in the usage text. A value that is not a number from 0 to 65535 becomes 0, the same
        // as leaving the option out.
        if (args[i] == QLatin1String("--port") && i + 1 < args.size())
            port = args[++i].toUShort();
        else if (args[i] == QLatin1String("--demo"))
            demo = true;
        else if (args[i] == QLatin1String("--port-file") && i + 1 < args.size())
            portFile = args[++i];
        else if (args[i] == QLatin1String("--gate-accounts"))
            gateAccounts = true;
        else if (args[i] == QLatin1String("--fail-list"))
            failList = true;
        else if (args[i] == QLatin1String("--delay") && i + 1 < args.size())
            delayMs = args[++i].toInt();
        else if (args[i] == QLatin1String("--ticket-key-file") && i + 1 < args.size())
            ticketKeyFile = args[++i];
        else if (args[i] == QLatin1String("--update-key-file") && i + 1 < args.size())
            updateKeyFile = args[++i];
        else if (args[i] == QLatin1String("--offer-update") && i + 1 < args.size())
            offerVersion = args[++i];
        else if (args[i] == QLatin1String("--installer") && i + 1 < args.size())
            installerFile = args[++i];
        else {
            QTextStream(stderr) << "usage: cloud_standin [--port N] [--demo] [--gate-accounts] [--fail-list] [--delay MS]"
                                   " [--port-file PATH] [--ticket-key-file PATH] [--update-key-file PATH]"
                                   " [--offer-update VERSION [--installer PATH]]\n";
            return 2;
        }
    }

    CloudStandin standin;
    if (demo)
        standin.seedDemo();
    if (gateAccounts)
        standin.seedGateAccounts();
    if (failList)
        standin.failGamenetList();
    // With the default of 0 nothing is held back; a route with a delay of its own keeps that one.
    standin.http().setDelayAll(delayMs);
    // The installer is read before the port is opened, so an unreadable file ends the program
    // without it ever having listened. Without --offer-update the --installer path is not used.
    if (!offerVersion.isEmpty()) {
        QByteArray installer("placeholder installer");
        if (!installerFile.isEmpty()) {
            QFile file(installerFile);
            if (!file.open(QIODevice::ReadOnly)) {
                QTextStream(stderr) << "cloud_standin: cannot read " << installerFile << "\n";
                return 1;
            }
            installer = file.readAll();
        }
        standin.offerUpdate(offerVersion, installer,
                            {QStringLiteral("نقشهٔ سالن روانتر شد"), QStringLiteral("چند اشکال کوچک رفع شد")});
    } else if (demo) {
        standin.offerUpdate(QString::fromLatin1(kAppVersion), QByteArray("placeholder installer"));
    }
    // Listening comes before the files are written, because the port file takes its number from
    // standin.port(), and with port 0 that is known only once the port is open.
    if (!standin.listen(port)) {
        QTextStream(stderr) << "cloud_standin: cannot listen on port " << port << "\n";
        return 1;
    }
    const auto writeFile = [](const QString &path, const QByteArray &line) {
        // QSaveFile writes to a temporary file and puts it in place on commit(), so a program
        // polling for the path does not read half a line. A failed open, write or commit is
        // reported alike and returns false.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(line + '\n') < 0 || !file.commit()) {
            QTextStream(stderr) << "cloud_standin: cannot write " << path << "\n";
            return false;
        }
        return true;
    };
    // Both key files precede the port file, so a launcher that waits for the port file can read
    // the keys as soon as it appears. If one cannot be written, the program ends and no port file
    // is written.
    if (!ticketKeyFile.isEmpty() && !writeFile(ticketKeyFile, standin.ticketPublicKey().toLatin1()))
        return 1;
    if (!updateKeyFile.isEmpty() && !writeFile(updateKeyFile, standin.updatePublicKey().toLatin1()))
        return 1;
    if (!portFile.isEmpty()) {
        if (!writeFile(portFile, QByteArray::number(standin.port())))
            return 1;
    }
    // Qt::endl flushes, so a parent process reading through a pipe sees the line at once.
    QTextStream(stdout) << "cloud_standin: listening on " << standin.baseUrl() << Qt::endl;
    if (demo) {
        QTextStream(stdout) << "cloud_standin: demo account " << CloudStandin::demoEmail << " / "
                            << CloudStandin::demoPassword << " (or SMS code " << CloudStandin::demoOtpCode
                            << " to " << CloudStandin::demoPhone << ")" << Qt::endl;
        QTextStream(stdout) << "cloud_standin: demo site user " << CloudStandin::demoSiteUser
                            << " (customer tickets: POST /brax/customer-ticket)" << Qt::endl;
    }
    QTextStream(stdout) << "cloud_standin: ticket public key " << standin.ticketPublicKey() << Qt::endl;
    QTextStream(stdout) << "cloud_standin: update public key " << standin.updatePublicKey() << " (tag "
                        << CloudStandin::defaultUpdateTag << ")" << Qt::endl;
    // Clients that connected since listen() are served from here on, as the sockets need the event
    // loop.
    return app.exec();
}
