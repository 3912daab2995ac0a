// The binary archive's byte layout and its checks on damaged input.
#include <gtest/gtest.h>

#include <QBuffer>
#include <functional>

#include "CaseNames.h"
#include "platform/Archive.h"

namespace {

// Gives back the exact bytes that `write` produces, so tests can compare the layout in hex or feed
// the bytes to LoadCause.
QByteArray Store(const std::function<void(Archive&)>& write) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        Archive archive(buffer, Archive::Store, 16);  // a small buffer: refills get tested
        write(archive);
        // Pushes out what is still held in the 16-byte buffer. The ten bytes of the counts test,
        // for example, never fill it.
        archive.Flush();
    }
    return buffer.data();
}

// Runs `read` on an archive over `bytes`; returns the error cause, or -1.
int LoadCause(const QByteArray& bytes, const std::function<void(Archive&)>& read) {
    QBuffer buffer;
    // QBuffer ignores setData once it is open, so the bytes go in first.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Archive archive(buffer, Archive::Load, 16);
    // Only archive errors become a return value. A result of -1 means that `read` ran to its end,
    // so the expectations inside it were all reached.
    try {
        read(archive);
    } catch (const ArchiveError& error) {
        return error.GetCause();
    }
    return -1;
}

TEST(ArchiveTest, IntegersAreLittleEndian) {
    const QByteArray bytes = Store([](Archive& a) {
        // The first four values take 1 + 2 + 4 + 8 = 15 bytes, so the double starts on the last
        // byte of the 16-byte buffer and is split across a refill. The negative -2 is stored as
        // FFFFFFFE, low byte first.
        a << uint8_t(0x12) << uint16_t(0x3456) << int32_t(-2) << uint64_t(0x0102030405060708ull) << 1.5;
    });
    EXPECT_EQ(bytes.toHex(),
              "12"
              "5634"
              "feffffff"
              "0807060504030201"
              "000000000000f83f");
    EXPECT_EQ(LoadCause(bytes,
                        [](Archive& a) {
                            uint8_t b;
                            uint16_t w;
                            int32_t i;
                            uint64_t q;
                            double d;
                            // The bytes carry no type marks, so values must be read in the order
                            // and widths they were written with.
                            a >> b >> w >> i >> q >> d;
                            EXPECT_EQ(b, 0x12);
                            EXPECT_EQ(w, 0x3456);
                            EXPECT_EQ(i, -2);
                            EXPECT_EQ(q, 0x0102030405060708ull);
                            EXPECT_EQ(d, 1.5);
                            EXPECT_EQ(a.BytesLeft(), 0);
                        }),
              -1);
}

struct StringCase {
    int length;
    const char* prefixHex;  // marker and length prefix
};

// GoogleTest finds this by its name and prints the length in place of the struct's raw bytes.
void PrintTo(const StringCase& c, std::ostream* os) { *os << c.length << " characters"; }

class StringLayoutTest : public ::testing::TestWithParam<StringCase> {};

// The marker fffeff is followed by a one-byte length up to 254. From 255 on, ff announces a 16-bit
// length, and from 0xFFFE on a further ffff announces a 32-bit one. So 255 gives ff ff00, and
// 0xFFFE gives ff ffff feff0000. The cases sit on both sides of each switch.
TEST_P(StringLayoutTest, PrefixAndRoundTrip) {
    const QString text(GetParam().length, QChar(u'Ж'));
    const QByteArray bytes = Store([&](Archive& a) { a << text; });
    const QByteArray prefix = QByteArray::fromHex(GetParam().prefixHex);
    EXPECT_EQ(bytes.left(prefix.size()).toHex(), prefix.toHex());
    // Two bytes for each UTF-16 unit and no terminator: 254 characters take 4 + 508 bytes.
    EXPECT_EQ(bytes.size(), prefix.size() + 2 * text.size());
    EXPECT_EQ(LoadCause(bytes, [&](Archive& a) { EXPECT_EQ(a.ReadString(), text); }), -1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lengths, StringLayoutTest,
                         ::testing::Values(StringCase{0, "fffeff00"}, StringCase{254, "fffefffe"},
                                           StringCase{255, "fffeffffff00"},
                                           StringCase{0xFFFD, "fffefffffdff"},
                                           StringCase{0xFFFE, "fffeff" "ff" "ffff" "feff0000"}), NumberedCaseName());

TEST(ArchiveTest, EightBitStringIsReadInTheAnsiPage)
{
    // Without the wide marker, the first byte is the length, 3, and one byte per character
    // follows; c0, e1 and e2 are the Windows-1251 codes of the expected letters.
    const QByteArray bytes = QByteArray::fromHex("03c0e1e2");
    EXPECT_EQ(LoadCause(bytes, [](Archive& a) { EXPECT_EQ(a.ReadString(), u"Абв"); }), -1);
}
// clang-format on

TEST(ArchiveTest, CountsEscapeAtFFFF) {
    // Counts up to 0xFFFE take two bytes; 0xFFFF is written as the escape ffff and then the value
    // in 32 bits. A string's length already escapes at 0xFFFE, so the two rules must not be
    // merged.
    const QByteArray bytes = Store([](Archive& a) {
        a.WriteCount(3);
        a.WriteCount(0xFFFE);
        a.WriteCount(0xFFFF);
    });
    EXPECT_EQ(bytes.toHex(),
              "0300"
              "feff"
              "ffffffff0000");
}

TEST(ArchiveTest, LengthsBeyondTheFileAreRefused) {
    // A string claiming 300 characters with 4 bytes left; a wide one claiming
    // 3 characters (6 bytes) with 5 left; a count of 1,000 items of 8 bytes.
    EXPECT_EQ(LoadCause(QByteArray::fromHex("ff2c0141424344"), [](Archive& a) { a.ReadString(); }),
              ArchiveError::BadLength);
    EXPECT_EQ(LoadCause(QByteArray::fromHex("fffeff034100420043"), [](Archive& a) { a.ReadString(); }),
              ArchiveError::BadLength);
    // The argument is the size of one item, so 1,000 items need 8,000 bytes and only 100 follow.
    // The last check of this test has the limit that still passes: 2 items of 8 in exactly 16
    // bytes.
    EXPECT_EQ(LoadCause(QByteArray::fromHex("e803") + QByteArray(100, 0), [](Archive& a) { a.ReadCount(8); }),
              ArchiveError::BadLength);
    EXPECT_EQ(LoadCause(QByteArray::fromHex("ffffffffffffffffffffff7f"), [](Archive& a) { a.ReadCount(); }),
              ArchiveError::EndOfFile);
    // The escape takes two bytes and leaves one of the four that the wider count needs. Missing
    // bytes of the number itself are EndOfFile, whereas a complete number that is too large is
    // BadLength.
    EXPECT_EQ(LoadCause(QByteArray::fromHex("ffffff"), [](Archive& a) { a.ReadCount(); }), ArchiveError::EndOfFile);
    EXPECT_EQ(LoadCause(QByteArray::fromHex("0100"),
                        [](Archive& a) {
                            int32_t v;
                            a >> v;
                        }),
              ArchiveError::EndOfFile);
    // Within bounds all is well.
    EXPECT_EQ(
        LoadCause(QByteArray::fromHex("0200") + QByteArray(16, 0), [](Archive& a) { EXPECT_EQ(a.ReadCount(8), 2u); }),
        -1);
}

TEST(ArchiveTest, PeekDoesNotConsume) {
    QByteArray bytes;
    // Each byte's value is its own offset, so a value read back tells where the archive stands.
    for (int i = 0; i < 40; ++i)
        bytes.append(static_cast<char>(i));
    EXPECT_EQ(LoadCause(bytes,
                        [&](Archive& a) {
                            unsigned char b = 0;
                            // Leaves two unread bytes in the buffer, so the peek of five has to
                            // fetch more without losing them.
                            for (int i = 0; i < 14; ++i)
                                a.ReadByte(b);
                            EXPECT_EQ(a.Peek(5), bytes.mid(14, 5));  // across the 16-byte buffer's end
                            // The position counts bytes handed out, not those already fetched for
                            // the peek.
                            EXPECT_EQ(a.GetPosition(), 14);
                            EXPECT_TRUE(a.ReadByte(b));
                            EXPECT_EQ(b, 14);
                            EXPECT_EQ(a.PeekByte(), 15);
                            char rest[64];
                            // 15 of the 40 bytes are consumed, so 25 remain. Read returns this
                            // smaller count where `>>` would throw EndOfFile.
                            EXPECT_EQ(a.Read(rest, sizeof rest), 25);
                            EXPECT_EQ(a.PeekByte(), -1);
                            EXPECT_EQ(a.Peek(3), QByteArray());
                        }),
              -1);
}

}  // namespace
