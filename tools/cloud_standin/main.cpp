// The cloud stand-in as a program: serves the maker's API on a loopback port.
//   cloud_standin [--port N] [--demo] [--gate-accounts] [--fail-list] [--delay MS] [--port-file PATH]
//                 [--ticket-key-file PATH]
// The ticket key file, written before the port file, holds the public key of
// the customer tickets this stand-in signs (for BRAX_TICKET_PUBLIC_KEY).
#include "tools/cloud_standin/cloud_standin.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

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
    for (qsizetype i = 0; i < args.size(); ++i) {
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
        else {
            QTextStream(stderr) << "usage: cloud_standin [--port N] [--demo] [--gate-accounts] [--fail-list] [--delay MS]"
                                   " [--port-file PATH] [--ticket-key-file PATH]\n";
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
    standin.http().setDelayAll(delayMs);
    if (!standin.listen(port)) {
        QTextStream(stderr) << "cloud_standin: cannot listen on port " << port << "\n";
        return 1;
    }
    const auto writeFile = [](const QString &path, const QByteArray &line) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(line + '\n') < 0 || !file.commit()) {
            QTextStream(stderr) << "cloud_standin: cannot write " << path << "\n";
            return false;
        }
        return true;
    };
    if (!ticketKeyFile.isEmpty() && !writeFile(ticketKeyFile, standin.ticketPublicKey().toLatin1()))
        return 1;
    if (!portFile.isEmpty()) {
        if (!writeFile(portFile, QByteArray::number(standin.port())))
            return 1;
    }
    QTextStream(stdout) << "cloud_standin: listening on " << standin.baseUrl() << Qt::endl;
    if (demo) {
        QTextStream(stdout) << "cloud_standin: demo account " << CloudStandin::demoEmail << " / "
                            << CloudStandin::demoPassword << " (or SMS code " << CloudStandin::demoOtpCode
                            << " to " << CloudStandin::demoPhone << ")" << Qt::endl;
        QTextStream(stdout) << "cloud_standin: demo site user " << CloudStandin::demoSiteUser
                            << " (customer tickets: POST /brax/customer-ticket)" << Qt::endl;
    }
    QTextStream(stdout) << "cloud_standin: ticket public key " << standin.ticketPublicKey() << Qt::endl;
    return app.exec();
}
