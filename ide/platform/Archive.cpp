/*
 * Moves bytes between a device and one buffer, in one direction for the archive's whole life.
 * Loading refills the buffer through Fill or Peek, storing empties it through Flush, and the
 * integers, floats, strings and counts are built on those byte streams. bufferStart_ and readPos_
 * together give the device position, which CheckLength uses to compare a length with the bytes
 * left. Failures are thrown as ArchiveError, except in the destructor, so a storing caller must
 * call Flush itself to learn of a failed last write.
 */
#include "platform/Archive.h"

#include <QIODevice>
#include <cassert>
#include <cstring>

#include "platform/Text.h"

ArchiveError::ArchiveError(Cause cause, const QString& what) : std::runtime_error(what.toStdString()), cause_(cause) {}

Archive::Archive(QIODevice& device, Mode mode, int bufferSize) : device_(device), mode_(mode) {
    assert(bufferSize > 0 && "an archive needs a buffer");
    buffer_.resize(bufferSize);
    if (mode == Load) {
        // Loading may begin in the middle of a device; positions still count from the device's
        // start.
        bufferStart_ = device.pos();
        length_ = device.size();
    }
}

Archive::~Archive() {
    if (mode_ != Store)
        return;
    try {
        Flush();
    } catch (const ArchiveError&) {
        // Nothing to report to from a destructor; callers that care flush first.
    }
}

// Replaces the buffer's contents with the next block, so it may be called only when everything in
// it has been consumed. At the end of the device it leaves an empty buffer and returns false.
bool Archive::Fill() {
    assert(mode_ == Load && "reading from a storing archive");
    // The old block's length is added before readEnd_ is cleared, which keeps GetPosition
    // unchanged across the refill: 0 + 65536 becomes 65536 + 0.
    bufferStart_ += readEnd_;
    readPos_ = readEnd_ = 0;
    const qint64 got = device_.read(buffer_.data(), buffer_.size());
    if (got < 0)
        throw ArchiveError(ArchiveError::ReadFailed, device_.errorString());
    readEnd_ = static_cast<int>(got);
    return got > 0;
}

QByteArray Archive::Peek(int count) {
    assert(mode_ == Load && "peeking into a storing archive");
    count = std::min(count, static_cast<int>(buffer_.size()));
    // With an 8-byte buffer, readPos_ 6 and readEnd_ 8, Peek(4) moves the 2 remaining bytes to the
    // front, adds 6 to bufferStart_ and reads up to 6 more. The position stays the same. The two
    // ranges can overlap, hence memmove.
    if (readEnd_ - readPos_ < count) {
        // Move what is left to the front and top the buffer up.
        std::memmove(buffer_.data(), buffer_.constData() + readPos_, static_cast<size_t>(readEnd_ - readPos_));
        bufferStart_ += readPos_;
        readEnd_ -= readPos_;
        readPos_ = 0;
        // A device may return less than was asked for, so reading goes on until count bytes are
        // there or the device gives none.
        while (readEnd_ < count) {
            const qint64 got = device_.read(buffer_.data() + readEnd_, buffer_.size() - readEnd_);
            if (got < 0)
                throw ArchiveError(ArchiveError::ReadFailed, device_.errorString());
            if (got == 0)
                break;
            readEnd_ += static_cast<int>(got);
        }
    }
    return QByteArray(buffer_.constData() + readPos_, std::min(count, readEnd_ - readPos_));
}

// Copies across as many buffer refills as needed. A result below count means the device ended; a
// device error throws instead.
qint64 Archive::Read(void* data, qint64 count) {
    char* dst = static_cast<char*>(data);
    qint64 done = 0;
    while (done < count) {
        if (readPos_ == readEnd_ && !Fill())
            break;
        const qint64 chunk = std::min<qint64>(count - done, readEnd_ - readPos_);
        std::memcpy(dst + done, buffer_.constData() + readPos_, static_cast<size_t>(chunk));
        readPos_ += static_cast<int>(chunk);
        done += chunk;
    }
    return done;
}

void Archive::ReadExact(void* data, qint64 count) {
    if (Read(data, count) != count)
        throw ArchiveError(ArchiveError::EndOfFile, QStringLiteral("Unexpected end of file"));
}

// A full buffer is flushed only when another byte needs room, so data can still be pending when
// this returns.
void Archive::Write(const void* data, qint64 count) {
    const char* src = static_cast<const char*>(data);
    while (count > 0) {
        if (writePos_ == buffer_.size())
            Flush();
        const qint64 chunk = std::min<qint64>(count, buffer_.size() - writePos_);
        std::memcpy(buffer_.data() + writePos_, src, static_cast<size_t>(chunk));
        writePos_ += static_cast<int>(chunk);
        src += chunk;
        count -= chunk;
    }
}

void Archive::Flush() {
    assert(mode_ == Store && "flushing a loading archive");
    if (writePos_ == 0)
        return;
    const qint64 wanted = writePos_;
    // Cleared before writing, so a block that failed is dropped and the destructor's Flush does
    // not send it a second time.
    writePos_ = 0;
    // A partial write counts as a failure too.
    if (device_.write(buffer_.constData(), wanted) != wanted)
        throw ArchiveError(ArchiveError::WriteFailed, device_.errorString());
}

// The lowest byte goes first: 0x1234 in 2 bytes is written as 34 12, whatever the byte order of
// the machine.
Archive& Archive::WriteLE(uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        WriteByte(static_cast<unsigned char>(value >> (8 * i)));
    return *this;
}

// Takes at most 8 bytes, the size of raw. It starts from the last byte, so 34 12 gives 0x12 and
// then 0x1234.
uint64_t Archive::ReadLE(int bytes) {
    unsigned char raw[8];
    ReadExact(raw, bytes);
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | raw[i];
    return value;
}

Archive& Archive::operator>>(uint8_t& v) {
    unsigned char b;
    if (!ReadByte(b))
        throw ArchiveError(ArchiveError::EndOfFile, QStringLiteral("Unexpected end of file"));
    v = b;
    return *this;
}

// Copies the bit pattern rather than converting the number, so the value comes back bit for bit.
Archive& Archive::operator<<(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return *this << bits;
}

Archive& Archive::operator<<(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return *this << bits;
}

Archive& Archive::operator>>(float& v) {
    uint32_t bits;
    *this >> bits;
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

Archive& Archive::operator>>(double& v) {
    uint64_t bits;
    *this >> bits;
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

void Archive::CheckLength(uint64_t length, qint64 itemBytes, const char* what) {
    const qint64 left = BytesLeft();
    // Dividing avoids the overflow that length * itemBytes could have: with 10 bytes left and
    // 4-byte items the limit is 2, and 3 is refused. A negative rest is tested first because the
    // cast would turn it into a huge number. itemBytes must not be 0.
    if (left < 0 || length > static_cast<uint64_t>(left) / static_cast<uint64_t>(itemBytes))
        throw ArchiveError(ArchiveError::BadLength, QStringLiteral("%1 %2 exceeds the %3 bytes left in the file")
                                                        .arg(QLatin1String(what))
                                                        .arg(length)
                                                        .arg(left));
}

// Widens the prefix step by step, each all-ones value meaning that a larger field follows. FF FE
// FF 05 reads as FF, the marker 0xFFFE, then length 5 with wide set; a plain 05 is length 5 with
// wide false.
uint64_t Archive::ReadStringLength(bool& wide) {
    wide = false;
    uint8_t b;
    *this >> b;
    if (b < 0xFF)
        return b;
    uint16_t w;
    *this >> w;
    if (w == 0xFFFE) {
        // The Unicode marker: the real prefix follows, from its first byte.
        wide = true;
        *this >> b;
        if (b < 0xFF)
            return b;
        *this >> w;
    }
    // The marker is looked for only once, so 0xFFFE read after it is an ordinary length of 65534.
    if (w < 0xFFFF)
        return w;
    uint32_t d;
    *this >> d;
    if (d < 0xFFFFFFFFu)
        return d;
    uint64_t q;
    *this >> q;
    return q;
}

// Picks the shortest form that cannot be taken for an escape: 254 is the byte FE, 255 becomes FF
// FF 00. The 16-bit form stops below 0xFFFE because ReadStringLength would take that value for the
// Unicode marker, so 65534 uses the 32-bit form.
void Archive::WriteStringLength(uint64_t length) {
    if (length < 0xFF) {
        *this << static_cast<uint8_t>(length);
    } else if (length < 0xFFFE) {
        *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(length);
    } else if (length < 0xFFFFFFFFu) {
        *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(0xFFFF) << static_cast<uint32_t>(length);
    } else {
        *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(0xFFFF) << static_cast<uint32_t>(0xFFFFFFFFu)
              << length;
    }
}

void Archive::WriteString(const QString& text) {
    *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(0xFFFE);
    // The length counts 16-bit units, not bytes or characters; a character stored as a surrogate
    // pair counts as two. An empty string is still written, as FF FE FF 00.
    WriteStringLength(static_cast<uint64_t>(text.size()));
    QByteArray bytes;
    EncodeText(CP_UTF16, text, bytes);
    Write(bytes);
}

QString Archive::ReadString() {
    bool wide = false;
    const uint64_t length = ReadStringLength(wide);
    const qint64 charBytes = wide ? 2 : 1;
    // Must come before the allocation below. Once it passes, length * charBytes is no more than
    // the bytes left and cannot overflow.
    CheckLength(length, charBytes, "String length");
    QByteArray bytes(static_cast<qsizetype>(length * charBytes), Qt::Uninitialized);
    ReadExact(bytes.data(), bytes.size());
    return DecodeText(wide ? CP_UTF16 : CP_ACP, bytes);
}

// Both bounds are allowed values. The four bytes are consumed even when the value is refused.
int32_t Archive::ReadInt32In(int32_t first, int32_t last, const char* what) {
    const int32_t value = ReadInt32();
    if (value < first || value > last)
        throw ArchiveError(
            ArchiveError::BadValue,
            QStringLiteral("%1 %2 lies outside %3 to %4").arg(QLatin1String(what)).arg(value).arg(first).arg(last));
    return value;
}

int32_t Archive::ReadRecordCount(qint64 minItemBytes, const char* what) {
    assert(minItemBytes > 0 && "every record takes at least one byte");
    const int32_t count = ReadInt32();
    if (count < 0)
        throw ArchiveError(ArchiveError::BadLength,
                           QStringLiteral("%1 count %2 is negative").arg(QLatin1String(what)).arg(count));
    // minItemBytes is only a lower bound, so a count that passes can still run out of data later
    // if the records are longer.
    CheckLength(static_cast<uint64_t>(count), minItemBytes, what);
    return count;
}

// A value equal to an escape moves to the next larger form: 65534 is written as FE FF, 65535 as FF
// FF FF FF 00 00.
void Archive::WriteCount(uint64_t count) {
    if (count < 0xFFFF) {
        *this << static_cast<uint16_t>(count);
    } else if (count < 0xFFFFFFFFu) {
        *this << static_cast<uint16_t>(0xFFFF) << static_cast<uint32_t>(count);
    } else {
        *this << static_cast<uint16_t>(0xFFFF) << static_cast<uint32_t>(0xFFFFFFFFu) << count;
    }
}

uint64_t Archive::ReadCount(qint64 minItemBytes) {
    assert(minItemBytes > 0 && "every item takes at least one byte");
    uint16_t w;
    *this >> w;
    uint64_t count = w;
    // 0xFFFF is never a count itself; it announces 32 bits, and all ones there announce 64.
    if (w == 0xFFFF) {
        uint32_t d;
        *this >> d;
        count = d;
        if (d == 0xFFFFFFFFu)
            *this >> count;
    }
    // Checked after the whole prefix has been read, so the bytes left are those that really follow
    // for the items.
    CheckLength(count, minItemBytes, "Count");
    return count;
}
