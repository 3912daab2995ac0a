#pragma once
// printf-style formatting of the environment's string resources with typed
// arguments: a conversion whose argument is missing or of another kind gives
// an empty text instead of reading what is not there.
#include <QString>
#include <initializer_list>

class FormatArg {
public:
    FormatArg(const QString& text) : kind_(Text), text_(text) {}
    FormatArg(const char* text) : kind_(Text), text_(QString::fromUtf8(text)) {}
    FormatArg(int value) : kind_(Integer), integer_(value) {}
    FormatArg(unsigned value) : kind_(Integer), integer_(value) {}
    FormatArg(long long value) : kind_(Integer), integer_(value) {}
    FormatArg(long value) : kind_(Integer), integer_(value) {}
    FormatArg(double value) : kind_(Real), real_(value) {}

    enum Kind { Text, Integer, Real };
    Kind GetKind() const { return kind_; }
    const QString& GetText() const { return text_; }
    long long GetInteger() const { return integer_; }
    double GetReal() const { return real_; }

private:
    Kind kind_;
    QString text_;
    long long integer_ = 0;
    double real_ = 0;
};

// Supports %s, %c, %d, %i, %u, %x, %X, %f, %e, %g and %% with flags, width,
// precision and length modifiers (which are ignored); anything else after a
// '%' is copied as it stands.
QString FormatText(const QString& format, std::initializer_list<FormatArg> args);
