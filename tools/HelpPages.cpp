// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the manual page and the shell completions from the program's own
// --help at build time:
//   trimlet-help-pages PROGRAM DATE OUTDIR
// writes OUTDIR/trimlet.1, trimlet.bash, _trimlet (zsh) and trimlet.fish.
// The option table lives in one place, the command line's parser; an
// option added there reaches the manual and every shell without a word
// here.
#include <cstdio>
#include <optional>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

namespace {

// One line of a section. A term too long for its column comes with an empty text, which the
// deeper-indented lines after it fill.
struct Item
{
    QString term; // "-h, --help", "--output <DIR>", "PATH", "0"
    QString text;
};

struct Section
{
    QString title; // "Options", "Arguments", "Exit status"
    QList<Item> items;
};

// What parsed() makes of the help. The manual page uses all of it, the completions only the
// options drawn from it. A usage left empty means the first line was not the expected one, and
// main() then stops.
struct Help
{
    QString usage; // what follows "Usage: trimlet "
    // Wrapped lines joined with single spaces. manPage() uses it twice: as the DESCRIPTION and,
    // with a small first letter, as the NAME line.
    QString description;
    QList<Section> sections;
    QStringList paragraphs; // free text after the sections
};

struct Option
{
    // In the order of the help, so "-o, --output <DIR>" gives "-o" and "--output".
    QStringList names; // with their dashes
    QString value;     // the value's name, empty for a switch
    QString text;
};

// The layout of QCommandLineParser's help: a usage line, the description,
// then sections ("Options:") of items indented by two spaces whose text
// starts after a run of spaces and continues on deeper-indented lines.
Help parsed(const QString& text)
{
    Help help;
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QString usagePrefix = QStringLiteral("Usage: trimlet ");
    if (!lines.isEmpty() && lines.first().startsWith(usagePrefix))
        help.usage = lines.first().mid(usagePrefix.size());
    // Points at the last element of help.sections, or is null outside a section. Appending may
    // move the list's elements, so the pointer is taken anew right after each append.
    Section* section = nullptr;
    // Stays true once a heading was met, even after a blank line resets section: it tells the
    // description above the sections from the paragraphs below them.
    bool seenSection = false;
    static const QRegularExpression gap(QStringLiteral("\\s{2,}"));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // A blank line closes the section, so that text after it is not glued to the last item.
        if (line.trimmed().isEmpty()) {
            section = nullptr;
            continue;
        }
        // Any unindented line ending in a colon counts as a heading, wherever it stands; the title
        // is kept without the colon.
        if (!line.startsWith(u' ') && line.endsWith(u':')) {
            help.sections.append({line.chopped(1), {}});
            section = &help.sections.last();
            seenSection = true;
            continue;
        }
        // at(2) stays within the line: it is not blank, so something must follow its two leading
        // spaces. A third space marks a continuation, handled below.
        if (section && line.startsWith(QStringLiteral("  ")) && line.at(2) != u' ') {
            const QString item = line.trimmed();
            // The first run of two or more spaces parts term from text: "-h, --help  Shows help"
            // gives "-h, --help" and "Shows help". The single space inside the term does not split
            // it.
            const QRegularExpressionMatch split = gap.match(item);
            if (split.hasMatch())
                section->items.append(
                    {item.left(split.capturedStart()), item.mid(split.capturedEnd())});
            else
                section->items.append({item, {}});
            continue;
        }
        // Must come after the heading and item tests, since it takes whatever else stands in a
        // section that has an item.
        if (section && !section->items.isEmpty()) {
            Item& last = section->items.last();
            last.text += (last.text.isEmpty() ? QString() : QStringLiteral(" ")) + line.trimmed();
            continue;
        }
        // Each line after the sections becomes a paragraph of its own, while lines before them run
        // together into one description.
        if (!seenSection)
            help.description +=
                (help.description.isEmpty() ? QString() : QStringLiteral(" ")) + line.trimmed();
        else
            help.paragraphs << line.trimmed();
    }
    return help;
}

// Reads names and value out of each term of the "Options" section. The title is matched exactly,
// which is one reason outputOf() asks for English.
QList<Option> optionsOf(const Help& help)
{
    // A dash after a letter, digit, underscore or "<" starts no name, so a hyphen within a value's
    // name is not taken for an option. Digits are allowed first, for names such as "-0".
    static const QRegularExpression name(QStringLiteral("(?<![\\w<])--?[A-Za-z0-9][\\w-]*"));
    static const QRegularExpression value(QStringLiteral("<([^>]+)>"));
    QList<Option> options;
    for (const Section& section : help.sections) {
        if (section.title != QStringLiteral("Options"))
            continue;
        for (const Item& item : section.items) {
            Option option;
            for (const QRegularExpressionMatch& match : name.globalMatch(item.term))
                option.names << match.captured();
            // Without a match the capture is empty, which marks the option as a switch.
            option.value = value.match(item.term).captured(1);
            option.text = item.text;
            if (!option.names.isEmpty())
                options << option;
        }
    }
    return options;
}

// The first name with two dashes, given without them as fish's -l wants it; empty if the option
// has none.
QString longName(const Option& option)
{
    for (const QString& name : option.names)
        if (name.startsWith(QStringLiteral("--")))
            return name.mid(2);
    return {};
}

QString shortName(const Option& option)
{
    for (const QString& name : option.names)
        if (!name.startsWith(QStringLiteral("--")))
            return name.mid(1);
    return {};
}

// What a shell offers for a value: folders for a DIR, files for a FILE or
// PATH, nothing for anything else (a number).
enum class ValueKind { None, Folder, File };

// Compares whole names, case included. The callers ask this first and turn to wordsFor() only for
// None.
ValueKind kindOf(const QString& value)
{
    if (value == QStringLiteral("DIR"))
        return ValueKind::Folder;
    if (value == QStringLiteral("FILE") || value == QStringLiteral("PATH"))
        return ValueKind::File;
    return ValueKind::None;
}

// The words a shell offers for a value of this name, beside what the user
// may type: the named backgrounds, and the common shapes (the window's).
QStringList wordsFor(const QString& value)
{
    if (value == QStringLiteral("COLOUR"))
        return {QStringLiteral("white"), QStringLiteral("auto")};
    if (value == QStringLiteral("W:H"))
        return {QStringLiteral("1:1"), QStringLiteral("4:3"), QStringLiteral("3:2"),
                QStringLiteral("4:5"), QStringLiteral("16:9")};
    // An empty list tells the callers to offer nothing while still expecting a value.
    return {};
}

// The short form the shells show beside an option: its first sentence.
QString firstSentence(const QString& text)
{
    // The mark must be followed by a space or the end, so the point in "1.5" does not cut: "Pads
    // by 1.5 %. More" gives "Pads by 1.5 %". The mark itself is dropped.
    static const QRegularExpression end(QStringLiteral("[.;](\\s|$)"));
    const QRegularExpressionMatch match = end.match(text);
    return match.hasMatch() ? text.left(match.capturedStart()) : text;
}

// ---- roff

QString roffText(QString text)
{
    // Backslashes go first, or those added for the dashes would be escaped in turn: "a-b" must
    // become "a\-b", not "a\e-b".
    text.replace(u'\\', QStringLiteral("\\e"));
    text.replace(u'-', QStringLiteral("\\-"));
    // A point or an apostrophe at the start of a line would make roff read it as a request; "\&"
    // prints nothing but moves it off the start.
    if (text.startsWith(u'.') || text.startsWith(u'\''))
        text.prepend(QStringLiteral("\\&"));
    // Beyond ASCII, a character goes by its code point, which every roff
    // reads whatever the page's encoding ("file’s", "…").
    QString out;
    out.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        // Padded to four capital hex digits, the form roff expects: "é" becomes "\[u00E9]".
        if (c.unicode() < 0x80)
            out += c;
        else
            out += QStringLiteral("\\[u%1]").arg(
                QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
    }
    return out;
}

QString roffTerm(const QString& term, bool isOption)
{
    if (!isOption)
        return QStringLiteral("\\fB") + roffText(term) + QStringLiteral("\\fR");
    // The alternatives are a value in angle brackets (italic, brackets dropped), a dashed name
    // (bold) and what lies between (plain). "-o, --output <DIR>" thus gives bold "-o", plain ", ",
    // bold "--output", a plain space and italic "DIR".
    static const QRegularExpression part(QStringLiteral("<([^>]+)>|(--?[\\w-]+)|([^<-]+)"));
    QString out;
    for (const QRegularExpressionMatch& match : part.globalMatch(term)) {
        if (!match.captured(1).isEmpty())
            out += QStringLiteral("\\fI") + roffText(match.captured(1)) + QStringLiteral("\\fR");
        else if (!match.captured(2).isEmpty())
            out += QStringLiteral("\\fB") + roffText(match.captured(2)) + QStringLiteral("\\fR");
        else
            out += roffText(match.captured(3));
    }
    return out;
}

// What the page says beyond --help, which stays short: the variables the
// program reads and how its options go together. In the manual's English,
// as the page's other text.
struct Example
{
    const char* text;
    // May hold line breaks; examplesSection() prints each of its lines as one line of the page.
    const char* command;
};

// Written by hand, not drawn from --help: a change to an option used here has to be made here too.
const Example kExamples[] = {
    {"A shop's product photos made square: each trimmed on the colour its corners agree on, "
     "given a pad of 5 % of its longer side, grown to 1:1 and written into the folder squares.",
     "trimlet --trim --pad 5% --pad-to 1:1 --background auto -o squares products"},
    {"The pages of a scanned book cut alike: every page of one size to one rectangle, so "
     "that they line up, dust of up to 3 pixels left out of the artwork, and a page whose "
     "trim would remove more than 60 % of it left as it is.",
     "trimlet --trim --same-rect --max-remove 60 --ignore-specks 3 -o cut scans"},
    {"A folder and the folders inside it trimmed in place, each original kept in the trash "
     "first and given back its modification time.",
     "trimlet --trim --in-place --trash --preserve-times --recursive photos"},
    {"The PNG files changed since the last run, named by find, whatever their names hold, "
     "four at a time.",
     "find . -name '*.png' -newer last-run -print0 |\n    trimlet --trim -0 --files-from - -j 4 "
     "-o trimmed"},
    {"One image through a pipe: read from standard input, written trimmed to standard "
     "output in its own format, the report on standard error.",
     "trimlet --trim - < scan.png > scan-trimmed.png"},
};

QString examplesSection()
{
    QString section = QStringLiteral(".SH EXAMPLES\n");
    for (const Example& example : kExamples) {
        // .nf keeps the command's own line breaks and .RS indents it; both are undone after each
        // example, or the next one's text would be set the same way.
        section += QStringLiteral(".PP\n") + roffText(QString::fromUtf8(example.text)) +
                   QStringLiteral("\n.PP\n.RS 4\n.nf\n");
        for (const QString& line : QString::fromUtf8(example.command).split(u'\n'))
            section += QStringLiteral("\\fB") + roffText(line) + QStringLiteral("\\fR\n");
        section += QStringLiteral(".fi\n.RE\n");
    }
    return section;
}

// What --help says of the environment (the memory budget), then what only
// the manual tells.
QString environmentSection(const Help& help)
{
    const std::pair<const char*, const char*> variables[] = {
        {"LANG, LC_ALL, LC_MESSAGES, LANGUAGE",
         "The language of the messages and of --help (English and German), and whether the "
         "terminal gets curly quotes (a UTF-8 character set) or plain ones."},
        {"XDG_DATA_HOME",
         "Where --trash keeps the originals of files on the same file system: "
         "$XDG_DATA_HOME/Trash, or ~/.local/share/Trash when it is unset; a file on another "
         "file system goes to the trash at the top of its volume."},
    };
    QString section = QStringLiteral(".SH ENVIRONMENT\n");
    // The help's own variables come first. Should it have no such section, the fixed ones below
    // still make a complete one.
    for (const Section& told : help.sections)
        if (told.title == QStringLiteral("Environment"))
            for (const Item& item : told.items)
                section += QStringLiteral(".TP\n\\fB") + roffText(item.term) +
                           QStringLiteral("\\fR\n") + roffText(item.text) + u'\n';
    for (const auto& [name, text] : variables)
        section += QStringLiteral(".TP\n\\fB") + roffText(QString::fromUtf8(name)) +
                   QStringLiteral("\\fR\n") + roffText(QString::fromUtf8(text)) + u'\n';
    return section;
}

// Puts the page together in order: the title line, the sections of the help, the environment, the
// examples, then the closing paragraphs. Text from the help goes through roffText() or roffTerm()
// on its way in.
QString manPage(const Help& help, const QString& version, const QString& date)
{
    QString name = help.description;
    if (name.endsWith(u'.'))
        name.chop(1);
    // The description may be empty or a lone full stop, and then there is no first letter to
    // change.
    if (!name.isEmpty())
        name[0] = name.at(0).toLower();
    QString page;
    page += QStringLiteral(".\\\" Made from \"trimlet --help\" when building; edit the program.\n");
    // Both values go in with one arg() call, so a "%2" inside the date would not be taken for the
    // version's place.
    page += QStringLiteral(".TH TRIMLET 1 \"%1\" \"%2\" \"User Commands\"\n").arg(date, version);
    page += QStringLiteral(".SH NAME\ntrimlet \\- ") + roffText(name) + u'\n';
    page += QStringLiteral(".SH SYNOPSIS\n.B trimlet\n") + roffText(help.usage) + u'\n';
    page += QStringLiteral(".SH DESCRIPTION\n") + roffText(help.description) + u'\n';
    for (const Section& section : help.sections) {
        if (section.title == QStringLiteral("Environment"))
            continue; // with the manual's own, below
        page += QStringLiteral(".SH ") + roffText(section.title.toUpper()) + u'\n';
        // Only option terms are split into bold and italic; terms of other sections are bold as a
        // whole.
        const bool options = section.title == QStringLiteral("Options");
        for (const Item& item : section.items)
            page += QStringLiteral(".TP\n") + roffTerm(item.term, options) + u'\n' +
                    roffText(item.text) + u'\n';
    }
    page += environmentSection(help);
    page += examplesSection();
    for (const QString& paragraph : help.paragraphs) {
        // This paragraph opens a section of its own; any other continues under the heading before
        // it.
        if (paragraph.startsWith(QStringLiteral("Report bugs")))
            page += QStringLiteral(".SH REPORTING BUGS\n");
        else
            page += QStringLiteral(".PP\n");
        page += roffText(paragraph) + u'\n';
    }
    page += QStringLiteral(".SH SEE ALSO\n.BR find (1),\n.BR xargs (1)\n");
    return page;
}

// ---- shells

QString singleQuoted(QString text)
{
    // Nothing can be escaped within single quotes in bash or zsh, so the quote is closed, an
    // escaped one added and a new one opened: "it's" becomes 'it'\''s'.
    text.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + text + u'\'';
}

const QString kGeneratedNote =
    QStringLiteral("# Made from \"trimlet --help\" when building; edit the program.\n");

// Gathers two things in one pass: every spelling of every option, offered after a dash, and a case
// branch for each option that takes a value.
QString bashCompletion(const QList<Option>& options)
{
    QStringList words;
    QString values;
    for (const Option& option : options) {
        words << option.names;
        if (option.value.isEmpty())
            continue;
        const ValueKind kind = kindOf(option.value);
        const QStringList offered = wordsFor(option.value);
        // mapfile takes one candidate per line, so a file name with spaces stays whole.
        const QString reply =
            kind == ValueKind::Folder
                ? QStringLiteral("mapfile -t COMPREPLY < <(compgen -d -- \"$cur\")")
            : kind == ValueKind::File
                ? QStringLiteral("mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")")
            : !offered.isEmpty()
                ? QStringLiteral("mapfile -t COMPREPLY < <(compgen -W %1 -- \"$cur\")")
                      .arg(singleQuoted(offered.join(u' ')))
                : QStringLiteral("COMPREPLY=()");
        // The names form one pattern, "-o|--output". The return keeps the general completion below
        // from replacing the reply, an empty one included.
        values +=
            QStringLiteral("        %1)\n            %2\n            return\n            ;;\n")
                .arg(option.names.join(u'|'), reply);
    }
    QString out = QStringLiteral("# bash completion for trimlet\n") + kGeneratedNote;
    // The word before the cursor is looked at first: after an option that takes a value, the
    // current word is that value even if it starts with a dash.
    out += QStringLiteral("_trimlet()\n{\n"
                          "    local cur=${COMP_WORDS[COMP_CWORD]}\n"
                          "    local prev=${COMP_WORDS[COMP_CWORD-1]}\n");
    if (!values.isEmpty())
        out += QStringLiteral("    case $prev in\n") + values + QStringLiteral("    esac\n");
    // "-o filenames" has bash treat the replies as file names, quoting spaces and adding a slash
    // to folders.
    out += QStringLiteral("    if [[ $cur == -* ]]; then\n"
                          "        mapfile -t COMPREPLY < <(compgen -W %1 -- \"$cur\")\n"
                          "        return\n"
                          "    fi\n"
                          "    mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
                          "}\n"
                          "complete -o filenames -F _trimlet trimlet\n")
               .arg(singleQuoted(words.join(u' ')));
    return out;
}

// A colon ends a field of a zsh argument's description ("W:H" too).
QString zshEscaped(QString text)
{
    return text.replace(u':', QStringLiteral("\\:"));
}

QString zshCompletion(const QList<Option>& options)
{
    // zsh looks for #compdef on the very first line, so the note has to come second.
    QString out = QStringLiteral("#compdef trimlet\n") + kGeneratedNote;
    // -s lets one-letter options be stacked behind one dash; -S ends the options at "--".
    out += QStringLiteral("_arguments -s -S \\\n");
    for (const Option& option : options) {
        QString text = firstSentence(option.text);
        // The text stands between brackets in the argument, so its own are escaped, and
        // backslashes before them, lest the added ones be doubled.
        text.replace(u'\\', QStringLiteral("\\\\"));
        text.replace(u'[', QStringLiteral("\\["));
        text.replace(u']', QStringLiteral("\\]"));
        for (const QString& name : option.names) {
            QString argument = name;
            if (!option.value.isEmpty()) {
                const ValueKind kind = kindOf(option.value);
                const QStringList offered = wordsFor(option.value);
                // The lone space is zsh's way to say that a value is needed but none can be
                // offered.
                const QString action = kind == ValueKind::Folder ? QStringLiteral("_files -/")
                                       : kind == ValueKind::File ? QStringLiteral("_files")
                                       : !offered.isEmpty()
                                           ? u'(' + zshEscaped(offered.join(u' ')) + u')'
                                           : QStringLiteral(" ");
                // For a DIR this gives "--output=[text]:DIR:_files -/" and "-o[text]:DIR:_files
                // -/". The "=" lets the value follow an equals sign or stand as the next word.
                argument +=
                    (name.startsWith(QStringLiteral("--")) ? QStringLiteral("=") : QString()) +
                    u'[' + text + QStringLiteral("]:") + zshEscaped(option.value) + u':' + action;
            } else {
                argument += u'[' + text + u']';
            }
            out += QStringLiteral("    ") + singleQuoted(argument) + QStringLiteral(" \\\n");
        }
    }
    // The last argument, for all words that are not options; it has no backslash after it, which
    // ends the command.
    out += QStringLiteral("    '*:PATH:_files'\n");
    return out;
}

QString fishQuoted(QString text)
{
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + text + u'\'';
}

// One command holds both spellings of an option, where zsh needs an argument for each.
QString fishCompletion(const QList<Option>& options)
{
    QString out = QStringLiteral("# fish completion for trimlet\n") + kGeneratedNote;
    for (const Option& option : options) {
        QString line = QStringLiteral("complete -c trimlet");
        if (const QString name = shortName(option); !name.isEmpty())
            line += QStringLiteral(" -s ") + name;
        if (const QString name = longName(option); !name.isEmpty())
            line += QStringLiteral(" -l ") + name;
        if (!option.value.isEmpty()) {
            const ValueKind kind = kindOf(option.value);
            const QStringList offered = wordsFor(option.value);
            // -x asks for a value and keeps files out of the offer, -r -F asks for one and offers
            // files. A switch gets neither.
            line +=
                kind == ValueKind::Folder ? QStringLiteral(" -x -a '(__fish_complete_directories)'")
                : kind == ValueKind::File ? QStringLiteral(" -r -F")
                : !offered.isEmpty() ? QStringLiteral(" -x -a ") + fishQuoted(offered.join(u' '))
                                     : QStringLiteral(" -x");
        }
        line += QStringLiteral(" -d ") + fishQuoted(firstSentence(option.text));
        out += line + u'\n';
    }
    return out;
}

// ---- running the program

std::optional<QString> outputOf(const QString& program, const QString& argument)
{
    // Leaving the function destroys the process object, which kills a program still running after
    // the wait.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The texts as written; and a sanitized build's leak report is no help.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // parsed() and its users look for English words such as "Usage: trimlet" and "Options", so the
    // language of whoever builds must not reach the program.
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    if (!environment.contains(QStringLiteral("ASAN_OPTIONS")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(environment);
    process.start(program, {argument});
    // Waits a minute at most. A program that cannot start, hangs, crashes or exits with anything
    // but 0 gives no text at all, not a partial one.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool write(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Compared in bytes, since the text's own length counts UTF-16 units: "’" is one of those but
    // three bytes.
    const QByteArray bytes = text.toUtf8();
    // QFile buffers, so a full disk may show only at the flush.
    return file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: trimlet-help-pages PROGRAM DATE OUTDIR\n", stderr);
        return 2;
    }
    const QString program = QString::fromLocal8Bit(argv[1]);
    const std::optional<QString> helpText = outputOf(program, QStringLiteral("--help"));
    const std::optional<QString> version = outputOf(program, QStringLiteral("--version"));
    if (!helpText || !version) {
        std::fprintf(stderr, "trimlet-help-pages: %s --help or --version failed\n", argv[1]);
        return 1;
    }
    const Help help = parsed(*helpText);
    const QList<Option> options = optionsOf(help);
    // Checked before any file is opened: a help whose layout was not recognised stops the build
    // with nothing written.
    if (help.usage.isEmpty() || options.isEmpty()) {
        std::fputs("trimlet-help-pages: the help has no usage line or no options\n", stderr);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[3]));
    const QString date = QString::fromLocal8Bit(argv[2]);
    // Stops at the first failure, leaving the files already written. OUTDIR must exist, as opening
    // a file does not create its folder. The version is trimmed because its line break would split
    // the .TH line.
    const bool written =
        write(out.filePath(QStringLiteral("trimlet.1")), manPage(help, version->trimmed(), date)) &&
        write(out.filePath(QStringLiteral("trimlet.bash")), bashCompletion(options)) &&
        write(out.filePath(QStringLiteral("_trimlet")), zshCompletion(options)) &&
        write(out.filePath(QStringLiteral("trimlet.fish")), fishCompletion(options));
    if (!written) {
        std::fprintf(stderr, "trimlet-help-pages: cannot write into %s\n", argv[3]);
        return 1;
    }
    return 0;
}
