// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Translation.h"

#include "model/Sentences.h"
#include "ModelFixtures.h"
#include "ProgramTexts.h"
#include "shell/MainWindow.h"
#include "StatusLine.h"
#include "TestRunner.h"

#include <optional>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

// One message of a translator's file.
struct Message
{
    QString context;
    QString source;
    QString comment;
    bool numerus = false;
    bool finished = false;
    // The translation, or each of its numerus forms.
    QStringList forms;

    // What tells one message from another, as the tools see it.
    QString key() const { return context + u'\x1f' + source + u'\x1f' + comment; }
};

// The messages of the .ts file at path; none when it is not there or not
// well-formed.
std::optional<QList<Message>> messagesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QXmlStreamReader xml(&file);
    QList<Message> messages;
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == u"name") {
            context = xml.readElementText();
        } else if (name == u"message") {
            messages.append(Message{});
            messages.last().context = context;
            messages.last().numerus = xml.attributes().value(QLatin1String("numerus")) == u"yes";
        } else if (messages.isEmpty()) {
            continue;
        } else if (name == u"source") {
            messages.last().source = xml.readElementText();
        } else if (name == u"comment") {
            messages.last().comment = xml.readElementText();
        } else if (name == u"translation") {
            // "unfinished", "vanished" and "obsolete" are all not done.
            messages.last().finished = !xml.attributes().hasAttribute(QLatin1String("type"));
            if (!messages.last().numerus)
                messages.last().forms << xml.readElementText();
        } else if (name == u"numerusform") {
            messages.last().forms << xml.readElementText();
        }
    }
    if (xml.hasError())
        return std::nullopt;
    return messages;
}

QString translationsFolder()
{
    return QStringLiteral(TRIMLET_TRANSLATIONS_SOURCE_DIR);
}

// One row for each of the program's messages, with its German text as the
// German file holds it.
void addGermanRows()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("numerus");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QStringList>("forms");
    const auto english = messagesOf(translationsFolder() + QStringLiteral("/trimlet_en.ts"));
    const auto german = messagesOf(translationsFolder() + QStringLiteral("/trimlet_de.ts"));
    QVERIFY(english && !english->isEmpty());
    QVERIFY(german);
    QHash<QString, Message> germanByKey;
    for (const Message& message : *german)
        germanByKey.insert(message.key(), message);
    for (const Message& message : *english) {
        const auto found = germanByKey.constFind(message.key());
        const bool present = found != germanByKey.cend();
        QTest::addRow("%s: %s%s", qPrintable(message.context), qPrintable(message.source),
                      qPrintable(message.comment.isEmpty()
                                     ? QString()
                                     : QStringLiteral(" (") + message.comment + u')'))
            << message.source << message.numerus << present << (present && found->finished)
            << (present ? found->forms : QStringList());
    }
}

// %1 to %99 and %n, each once, in order.
QStringList placeholdersOf(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+|n)"));
    QStringList found;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text))
        found << match.captured();
    found.sort();
    found.removeDuplicates();
    return found;
}

// "&&" is an ampersand shown, not a mnemonic.
qsizetype mnemonicsIn(const QString& text)
{
    return text.count(u'&') - 2 * text.count(QStringLiteral("&&"));
}

std::optional<QChar> mnemonicOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'&')
            continue;
        if (text.at(i + 1) != u'&')
            return text.at(i + 1).toLower();
        ++i;
    }
    return std::nullopt;
}

// The text of the first of actions whose mnemonic an earlier one already
// has, or that has none when each must; empty when all is well.
QString mnemonicClash(const QList<QAction*>& actions, bool eachNeedsOne)
{
    QSet<QChar> letters;
    for (const QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const std::optional<QChar> letter = mnemonicOf(action->text());
        if (!letter) {
            if (eachNeedsOne)
                return action->text();
            continue;
        }
        if (letters.contains(*letter))
            return action->text();
        letters.insert(*letter);
    }
    return {};
}

} // namespace

// The program speaks the user's language where it has texts for it, and
// English elsewhere; Qt's own texts follow the same language when the
// system has them. Sentences with a count take their singular and plural
// from the program's texts, in English too.
class TranslationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void countsReadRight_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("skipped");
        QTest::addColumn<QString>("allSaved");
        QTest::newRow("one, English") << "en_US" << 1 << "1 file couldn’t be opened."
                                      << "1 image saved.";
        QTest::newRow("three, English") << "en_US" << 3 << "3 files couldn’t be opened."
                                        << "All 3 images saved.";
        QTest::newRow("one, C locale") << "C" << 1 << "1 file couldn’t be opened."
                                       << "1 image saved.";
        QTest::newRow("one, German") << "de_DE" << 1 << "1 Datei konnte nicht geöffnet werden."
                                     << "1 Bild gespeichert.";
        QTest::newRow("three, German") << "de_DE" << 3 << "3 Dateien konnten nicht geöffnet werden."
                                       << "Alle 3 Bilder gespeichert.";
        QTest::newRow("one, Swiss German")
            << "de_CH" << 1 << "1 Datei konnte nicht geöffnet werden."
            << "1 Bild gespeichert.";
        QTest::newRow("one, a language without texts")
            << "fr_FR" << 1 << "1 file couldn’t be opened."
            << "1 image saved.";
    }

    void countsReadRight()
    {
        QFETCH(QString, locale);
        QFETCH(int, count);
        QFETCH(QString, skipped);
        QFETCH(QString, allSaved);
        QLocale::setDefault(QLocale(locale));
        QTranslator translator;
        const auto restore = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
        QVERIFY(loadTranslation(translator));
        QVERIFY(QCoreApplication::installTranslator(&translator));

        QCOMPARE(Sentences::skipped(count), skipped);
        StatusLine::State state;
        state.itemCount = count;
        state.allSaved = true;
        QCOMPARE(StatusLine::status(state).text, allSaved);
    }

    // Every message the program has is in German, finished, with German's
    // two forms where it counts: a message added later shows up here until
    // it is translated.
    void germanTranslatesEveryMessage_data() { addGermanRows(); }

    void germanTranslatesEveryMessage()
    {
        QFETCH(bool, numerus);
        QFETCH(bool, present);
        QFETCH(bool, finished);
        QFETCH(QStringList, forms);
        QVERIFY2(present, "not in the German texts");
        QVERIFY2(finished, "not finished in the German texts");
        QCOMPARE(forms.size(), numerus ? 2 : 1);
        for (const QString& form : forms)
            QVERIFY2(!form.isEmpty(), "empty in the German texts");
    }

    // What the code fills in or the keyboard reaches stays: the same
    // placeholders, the mnemonic, the ellipsis; quotes are German ones.
    void germanKeepsWhatTheSourceHolds_data() { addGermanRows(); }

    void germanKeepsWhatTheSourceHolds()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, forms);
        if (forms.isEmpty())
            QSKIP("no German text to compare; the table's completeness tells why");
        for (const QString& form : forms) {
            QCOMPARE(placeholdersOf(form), placeholdersOf(source));
            QCOMPARE(mnemonicsIn(form), mnemonicsIn(source));
            QCOMPARE(form.count(u'…'), source.count(u'…'));
            QCOMPARE(form.count(u'„'), source.count(u'“'));
            QCOMPARE(form.count(u'“'), source.count(u'”'));
            QVERIFY2(!form.contains(u'”') && !form.contains(u'"'), qPrintable(form));
        }
    }

    // The German menus, as the window builds them, each reach every item
    // by a letter of its own.
    void germanMenusHaveUniqueMnemonics()
    {
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        QTranslator translator;
        const auto restore = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
        QVERIFY(loadTranslation(translator));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        FakeDialogs dialogs;
        const MainWindow window(&dialogs, Features{});
        QCOMPARE(window.fileMenu()->title(), QStringLiteral("&Datei"));
        QCOMPARE(window.moreAppsMenu()->title(), QStringLiteral("&Weitere Apps"));

        const QString inBar = mnemonicClash(window.menuBar()->actions(), true);
        QVERIFY2(inBar.isEmpty(), qPrintable(inBar));
        const QList<QMenu*> menus = window.findChildren<QMenu*>();
        QVERIFY(menus.size() >= 4);
        for (const QMenu* menu : menus) {
            const QString clash = mnemonicClash(menu->actions(), false);
            QVERIFY2(clash.isEmpty(), qPrintable(menu->title() + QStringLiteral(": ") + clash));
        }
    }

    // The program's texts and Qt's own (the file dialog's, the standard
    // buttons') come in together for the user's language, and go with the
    // object.
    void programAndQtTextsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("fileMenu");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("qtCatalogue");
        QTest::newRow("German") << "de_DE"
                                << "&Datei"
                                << "&Öffnen"
                                << "Abbrechen"
                                << "qtbase_de.qm";
        QTest::newRow("English") << "en_US"
                                 << "&File"
                                 << "&Open"
                                 << "Cancel" << QString();
    }

    void programAndQtTextsFollowTheLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, fileMenu);
        QFETCH(QString, open);
        QFETCH(QString, cancel);
        QFETCH(QString, qtCatalogue);
        if (const QString missing = missingQtTexts(qtCatalogue); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QLocale::setDefault(QLocale(locale));
        {
            const Translations translations;
            QCOMPARE(MainWindow::tr("&File"), fileMenu);
            if (!open.isEmpty())
                QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), open);
            if (!cancel.isEmpty()) {
                const QDialogButtonBox buttons(QDialogButtonBox::Cancel);
                QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), cancel);
            }
        }
        QCOMPARE(MainWindow::tr("&File"), QStringLiteral("&File"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Open"));
    }
};

TRIMLET_TEST(TranslationTest)
#include "TranslationTest.moc"
