// A stand-in for the setup program the updater downloads and runs, and for
// the program it starts again afterwards:
//   test_setup [ARG...]
// Each start appends one line to the file named by BRAX_TEST_SETUP_RECORD
// (when set): its arguments, separated by tabs. Given /LOG=PATH it also writes
// an installer log there: one line per argument. Given --linger it then waits
// a minute (a running instance of the program, for the install to end).
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QThread>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    if (const QString record = qEnvironmentVariable("BRAX_TEST_SETUP_RECORD"); !record.isEmpty()) {
        QFile file(record);
        if (file.open(QIODevice::Append | QIODevice::Text))
            file.write((args.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
    }
    for (const QString &arg : args) {
        if (!arg.startsWith(QLatin1String("/LOG=")))
            continue;
        QFile log(arg.mid(5));
        if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            QTextStream(stderr) << "test_setup: cannot write " << log.fileName() << "\n";
            return 1;
        }
        QTextStream out(&log);
        out << "test_setup: installed\n";
        for (const QString &a : args)
            out << a << "\n";
    }
    if (args.contains(QLatin1String("--linger")))
        QThread::sleep(60);
    return 0;
}
