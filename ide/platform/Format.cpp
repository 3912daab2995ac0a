/*
 * Expands a printf-style format in one pass from left to right: plain characters are copied, and
 * each conversion is cut into flags, width and precision and handed with the next argument to
 * FormatOne. Numbers go on to the C library one at a time, while texts and characters are padded
 * here with QString. Arguments are used strictly in order; once they run out, FormatOne gets a
 * null pointer and has to cope with it.
 */
#include "platform/Format.h"

#include <vector>

namespace {

bool IsFlag(QChar c) {
    return c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char(' ') || c == QLatin1Char('#') ||
           c == QLatin1Char('0');
}

bool IsLengthModifier(QChar c) {
    return c == QLatin1Char('l') || c == QLatin1Char('h') || c == QLatin1Char('L') || c == QLatin1Char('z') ||
           c == QLatin1Char('I');
}

// One conversion with its own argument, formatted by the C library with a
// spec rebuilt from parts we have checked, so no argument is ever misread.
QString FormatOne(const QString& flags, const QString& width, const QString& precision, char conversion,
                  const FormatArg* arg) {
    // Length modifiers are left out, because the C library must be told the size of what is really
    // passed. The integer cases add their own "ll" to match long long, so "%-5ld" is formatted as
    // "%-5lld".
    const QByteArray spec = ('%' + flags + width + precision).toLatin1();
    switch (conversion) {
    case 's': {
        // A missing or non-text argument counts as an empty text but is still padded below, so
        // "%5s" then gives five spaces.
        QString text = arg && arg->GetKind() == FormatArg::Text ? arg->GetText() : QString();
        // The precision still carries its dot: ".3" keeps three characters, and a lone "." reads
        // as 0 and keeps none.
        if (!precision.isEmpty())
            text.truncate(precision.mid(1).toInt());
        const int w = width.toInt();
        return flags.contains(QLatin1Char('-')) ? text.leftJustified(w) : text.rightJustified(w);
    }
    case 'c': {
        if (!arg || arg->GetKind() != FormatArg::Integer)
            return QString();
        const QString text(QChar(static_cast<char16_t>(arg->GetInteger())));
        const int w = width.toInt();
        return flags.contains(QLatin1Char('-')) ? text.leftJustified(w) : text.rightJustified(w);
    }
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
        if (!arg || arg->GetKind() != FormatArg::Integer)
            return QString();
        return QString::asprintf((spec + "ll" + conversion).constData(), arg->GetInteger());
    case 'f':
    case 'e':
    case 'g':
    case 'E':
    case 'G':
        if (!arg || arg->GetKind() == FormatArg::Text)
            return QString();
        // The C library reads a double for these conversions, so an integer argument has to be
        // converted first.
        return QString::asprintf((spec + conversion).constData(), arg->GetKind() == FormatArg::Real
                                                                      ? arg->GetReal()
                                                                      : static_cast<double>(arg->GetInteger()));
    default: return QString();
    }
}

}  // namespace

QString FormatText(const QString& format, std::initializer_list<FormatArg> args) {
    const std::vector<FormatArg> list(args);
    size_t next = 0;
    QString out;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (i + 1 < n && format[i + 1] == QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        const qsizetype flagsStart = j;
        while (j < n && IsFlag(format[j]))
            ++j;
        const QString flags = format.mid(flagsStart, j - flagsStart);
        const qsizetype widthStart = j;
        while (j < n && format[j].isDigit())
            ++j;
        const QString width = format.mid(widthStart, j - widthStart);
        const qsizetype precisionStart = j;
        if (j < n && format[j] == QLatin1Char('.')) {
            ++j;
            while (j < n && format[j].isDigit())
                ++j;
        }
        const QString precision = format.mid(precisionStart, j - precisionStart);
        while (j < n && IsLengthModifier(format[j]))
            ++j;
        static const QString conversions = QStringLiteral("scdiuxXfeEgG");
        if (j >= n || !conversions.contains(format[j])) {
            // Since i stays on the '%', the characters after it are copied by the next rounds and
            // no argument is used up: "%5q" comes out as "%5q".
            out += c;  // not a conversion: the '%' stands for itself
            continue;
        }
        const FormatArg* arg = next < list.size() ? &list[next] : nullptr;
        // Moves on even when the argument is of the wrong kind, so one mismatch does not shift the
        // arguments after it.
        ++next;
        out += FormatOne(flags, width, precision, format[j].toLatin1(), arg);
        i = j;
    }
    return out;
}
