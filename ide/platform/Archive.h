#pragma once
// A buffered binary archive over a device, in the byte layout of the class
// library whose files the environment keeps (settings, desktop files):
// integers little-endian; strings with a 1, 3 or 7 byte length prefix, 16-bit
// strings marked by FF FE FF before it; counts as 16 bits with FFFF escaping
// to 32 (and FFFFFFFF to 64). Every length read is checked against the bytes
// that are left, so a damaged file gives an ArchiveError, not a huge
// allocation or a read past the end. Text files are read and written through
// the same buffer, a byte at a time.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <stdexcept>

class QIODevice;

class ArchiveError : public std::runtime_error {
public:
    enum Cause {
        EndOfFile,   // fewer bytes left than a value needs
        BadLength,   // a length or count larger than what is left of the file
        BadValue,    // a value outside its range
        ReadFailed,  // the device reported an error
        WriteFailed,
    };
    ArchiveError(Cause cause, const QString& what);
    Cause GetCause() const { return cause_; }

private:
    Cause cause_;
};

class Archive {
public:
    enum Mode { Load, Store };

    // The device must be open for the mode; the archive does not own it.
    Archive(QIODevice& device, Mode mode, int bufferSize = 64 * 1024);
    // A storing archive flushes what is left; call Flush() first to see errors.
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool IsLoading() const { return mode_ == Load; }
    bool IsStoring() const { return mode_ == Store; }
    QIODevice& GetDevice() const { return device_; }

    // Loading: the length of the whole device, the position of the next byte
    // to read (counted from the device's start), and the bytes after it.
    qint64 GetLength() const { return length_; }
    qint64 GetPosition() const { return bufferStart_ + readPos_; }
    qint64 BytesLeft() const { return length_ - GetPosition(); }

    // The next byte, or false at the end of the device.
    bool ReadByte(unsigned char& byte) {
        if (readPos_ == readEnd_ && !Fill())
            return false;
        byte = static_cast<unsigned char>(buffer_[readPos_++]);
        return true;
    }
    // The next byte without consuming it; -1 at the end.
    int PeekByte() {
        if (readPos_ == readEnd_ && !Fill())
            return -1;
        return static_cast<unsigned char>(buffer_[readPos_]);
    }
    // Up to `count` bytes from the position on, without consuming them (at
    // most the buffer's size; fewer only at the end).
    QByteArray Peek(int count);
    // The bytes read ahead and not consumed yet (reading more when there
    // are none): a scanner looks at them in place and consumes what it took
    // with Skip. 0 at the end.
    qint64 Buffered(const char*& data) {
        if (readPos_ == readEnd_ && !Fill())
            return 0;
        data = buffer_.constData() + readPos_;
        return readEnd_ - readPos_;
    }
    // Consumes `count` of the bytes Buffered gave.
    void Skip(qint64 count) { readPos_ += static_cast<int>(count); }
    // Up to `count` bytes; fewer only at the end.
    qint64 Read(void* data, qint64 count);
    // Exactly `count` bytes, or ArchiveError::EndOfFile.
    void ReadExact(void* data, qint64 count);

    void WriteByte(unsigned char byte) {
        if (writePos_ == buffer_.size())
            Flush();
        buffer_[writePos_++] = static_cast<char>(byte);
    }
    void Write(const void* data, qint64 count);
    void Write(const QByteArray& bytes) { Write(bytes.constData(), bytes.size()); }
    // Hands the buffered bytes to the device; ArchiveError::WriteFailed.
    void Flush();

    Archive& operator<<(uint8_t v) {
        WriteByte(v);
        return *this;
    }
    Archive& operator<<(uint16_t v) { return WriteLE(v, 2); }
    Archive& operator<<(int16_t v) { return WriteLE(static_cast<uint16_t>(v), 2); }
    Archive& operator<<(uint32_t v) { return WriteLE(v, 4); }
    Archive& operator<<(int32_t v) { return WriteLE(static_cast<uint32_t>(v), 4); }
    Archive& operator<<(uint64_t v) { return WriteLE(v, 8); }
    Archive& operator<<(int64_t v) { return WriteLE(static_cast<uint64_t>(v), 8); }
    Archive& operator<<(float v);
    Archive& operator<<(double v);

    Archive& operator>>(uint8_t& v);
    Archive& operator>>(uint16_t& v) {
        v = static_cast<uint16_t>(ReadLE(2));
        return *this;
    }
    Archive& operator>>(int16_t& v) {
        v = static_cast<int16_t>(ReadLE(2));
        return *this;
    }
    Archive& operator>>(uint32_t& v) {
        v = static_cast<uint32_t>(ReadLE(4));
        return *this;
    }
    Archive& operator>>(int32_t& v) {
        v = static_cast<int32_t>(ReadLE(4));
        return *this;
    }
    Archive& operator>>(uint64_t& v) {
        v = ReadLE(8);
        return *this;
    }
    Archive& operator>>(int64_t& v) {
        v = static_cast<int64_t>(ReadLE(8));
        return *this;
    }
    Archive& operator>>(float& v);
    Archive& operator>>(double& v);

    // A 16-bit string: the Unicode marker, the length prefix, the characters.
    void WriteString(const QString& text);
    Archive& operator<<(const QString& text) {
        WriteString(text);
        return *this;
    }
    // Either form: a marked 16-bit string, or 8-bit characters in the ANSI page.
    QString ReadString();
    Archive& operator>>(QString& text) {
        text = ReadString();
        return *this;
    }

    // One 32-bit integer, for reads where the value is checked next.
    int32_t ReadInt32() {
        int32_t value = 0;
        *this >> value;
        return value;
    }
    // One 32-bit integer that must lie in [first, last]; ArchiveError::BadValue
    // otherwise.
    int32_t ReadInt32In(int32_t first, int32_t last, const char* what);
    // A 32-bit count of records of at least `minItemBytes` bytes each; a
    // negative count or one whose records cannot fit into what is left gives
    // ArchiveError::BadLength.
    int32_t ReadRecordCount(qint64 minItemBytes, const char* what);

    void WriteCount(uint64_t count);
    // A count of items of at least `minItemBytes` bytes each; a count whose
    // items cannot fit into what is left gives ArchiveError::BadLength.
    uint64_t ReadCount(qint64 minItemBytes = 1);

private:
    bool Fill();
    Archive& WriteLE(uint64_t value, int bytes);
    uint64_t ReadLE(int bytes);
    // The length prefix; `wide` tells whether the Unicode marker came first.
    uint64_t ReadStringLength(bool& wide);
    void WriteStringLength(uint64_t length);
    void CheckLength(uint64_t length, qint64 itemBytes, const char* what);

    QIODevice& device_;
    Mode mode_;
    QByteArray buffer_;
    qint64 length_ = 0;
    qint64 bufferStart_ = 0;  // device position of buffer_[0] while loading
    int readPos_ = 0;
    int readEnd_ = 0;
    int writePos_ = 0;
};
