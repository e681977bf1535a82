// Texts shown to the user never put a middle dot beside a figure: in a right
// to left line the dot lands next to the number, and a Persian zero is a dot,
// so "آزاد · ۴" reads as forty. A label takes a colon ("آزاد: ۴"), two items
// the Persian comma ("، "). This scans the program's sources for texts built
// the old way.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The helpers whose result is or ends in a figure.
const QString kFigure = QStringLiteral("(faDigits|formatToman|formatHms|formatHm|formatDuration|formatJalaliDate|"
                                       "jalaliDayTime|QString::number)");

QStringList offendingLines(const QString &text)
{
    const QRegularExpression patterns[] = {
        // "... · " + faDigits(n)
        QRegularExpression(QStringLiteral("·\\s*\"\\)?\\s*\\+\\s*") + kFigure + QStringLiteral("\\b")),
        // formatToman(x) + " · ..."
        QRegularExpression(kFigure + QStringLiteral("\\([^;]*\\)\\)?\\s*\\+\\s*(QStringLiteral\\()?u?\"\\s*·")),
        // a literal with a digit beside the dot
        QRegularExpression(QStringLiteral("[0-9۰-۹]\\s*·|·\\s*[0-9۰-۹]")),
    };
    QStringList out;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(QLatin1String("//")))
            continue;
        for (const QRegularExpression &re : patterns) {
            if (re.match(line).hasMatch()) {
                out << QStringLiteral("%1: %2").arg(i + 1).arg(line);
                break;
            }
        }
    }
    return out;
}

} // namespace

TEST(FigureSeparators, TheCheckFindsTheOldForms)
{
    struct Case
    {
        const char *line;
        bool found;
    };
    const Case cases[] = {
        {R"(label + QStringLiteral(" · ") + faDigits(n);)", true},
        {R"(QStringLiteral("نشست ") + formatToman(a) + QStringLiteral(" · بوفه ") + formatToman(b);)", true},
        {R"(f.facts = QStringLiteral("شروع ") + formatHm(at) + QStringLiteral(" · ") + name;)", true},
        {R"(u("آزاد · ۴"))", true},
        {R"(label + QStringLiteral(": ") + faDigits(n);)", false},
        {R"(QStringLiteral("نصب شد") + QStringLiteral(" · نسخهٔ ") + v;)", false},
        {R"(// "آزاد · ۴" was misread)", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(!offendingLines(QString::fromUtf8(c.line)).isEmpty(), c.found) << c.line;
}

TEST(FigureSeparators, NoTextPutsAMiddleDotBesideAFigure)
{
    QStringList found;
    int files = 0;
    for (const char *folder : {"core", "features", "ui", "tavrin_lan"}) {
        QDirIterator it(QStringLiteral(BRAX_SOURCE_DIR "/") + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            ++files;
            for (const QString &line : offendingLines(QString::fromUtf8(file.readAll())))
                found << path.mid(qsizetype(sizeof(BRAX_SOURCE_DIR))) + QLatin1Char(':') + line;
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}
