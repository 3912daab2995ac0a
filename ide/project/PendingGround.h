/*
 * Splits paths at the last slash or backslash, takes quoted fields out of a text, looks up fixed
 * lines of text and reads UTF-8 bytes line by line. The functions keep no state, while the reader
 * remembers its position and the break character that ended the last line.
 */
#pragma once
// Stand-ins for the shared helpers until the platform layer lands.
#include <QString>

inline QString GetFileName(const QString& path) {
    const int cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    // Without a separator cut is -1, so mid(0) returns the whole path.
    return path.mid(cut + 1);
}

inline QString GetFileDirectory(const QString& path) {
    const int cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? QString() : path.left(cut);
}

inline QString GetQuotedField(const QString& text, int n) {
    if (n <= 0)
        return QString();
    int after = -1;
    int open = -1;
    for (int found = 0; found < n; ++found) {
        // Each search starts behind the last closing quote, so for "a.f" "b.f" and n = 2 the first
        // pair is passed over and b.f is returned. A missing field and an empty one both give an
        // empty string.
        open = text.indexOf(QLatin1Char('"'), after + 1);
        if (open < 0 || open == text.size() - 1)
            return QString();
        after = text.indexOf(QLatin1Char('"'), open + 1);
        if (after < 0)
            return QString();
    }
    return text.mid(open + 1, after - open - 1);
}

inline QString LoadStringLine(int id, int n) {
    if (id == 161) {
        static const char* lines[] = {"'%s' files", "Velix files", "Fortran files", "C files", "Header files"};
        return n >= 0 && n < 5 ? QString::fromLatin1(lines[n]) : QString();
    }
    return QString();
}

#include <QByteArray>

// Lines of UTF-8 bytes ending at LF or CR (a pair counts as one end).
class Utf8LineReader {
public:
    explicit Utf8LineReader(const QByteArray& bytes, int start = 0) : bytes_(bytes), pos_(start) {}
    bool ReadLine(QString& line) {
        line.clear();
        if (pos_ >= bytes_.size())
            return false;
        char b = bytes_[pos_++];
        // The same break character again means an empty line, as in the second LF of a LF LF b.
        if (lineEnd_ != 0 && b == lineEnd_)
            return true;
        // A different break character is the second half of a pair: after the CR of CR LF, the LF
        // is dropped and reading goes on behind it. If nothing follows, there is no further line.
        if (b == '\r' || b == '\n') {
            if (pos_ >= bytes_.size()) {
                return false;
            }
            b = bytes_[pos_++];
            if (b == lineEnd_)
                return true;
        }
        const int start = pos_ - 1;
        int end = start;
        if (b != '\r' && b != '\n') {
            while (end < bytes_.size() && bytes_[end] != '\r' && bytes_[end] != '\n')
                ++end;
        }
        line = QString::fromUtf8(bytes_.constData() + start, end - start);
        if (end < bytes_.size()) {
            lineEnd_ = bytes_[end];
            pos_ = end + 1;
        } else {
            lineEnd_ = 0;
            pos_ = end;
        }
        return true;
    }

private:
    QByteArray bytes_;
    int pos_;
    char lineEnd_ = 0;
};
