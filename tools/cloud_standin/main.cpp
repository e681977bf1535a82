// The cloud stand-in as a program: serves the maker's API on a loopback port.
//   cloud_standin [--port N] [--demo] [--gate-accounts] [--fail-list] [--delay MS] [--port-file PATH]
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
        else {
            QTextStream(stderr) << "usage: cloud_standin [--port N] [--demo] [--gate-accounts] [--fail-list] [--delay MS]"
                                   " [--port-file PATH]\n";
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
    if (!portFile.isEmpty()) {
        QSaveFile file(portFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(standin.port()) + '\n') < 0
            || !file.commit()) {
            QTextStream(stderr) << "cloud_standin: cannot write " << portFile << "\n";
            return 1;
        }
    }
    QTextStream(stdout) << "cloud_standin: listening on " << standin.baseUrl() << Qt::endl;
    if (demo) {
        QTextStream(stdout) << "cloud_standin: demo account " << CloudStandin::demoEmail << " / "
                            << CloudStandin::demoPassword << " (or SMS code " << CloudStandin::demoOtpCode
                            << " to " << CloudStandin::demoPhone << ")" << Qt::endl;
    }
    return app.exec();
}
