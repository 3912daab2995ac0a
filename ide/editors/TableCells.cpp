/*
 * Packs the texts, integers and reals of one column into 64-bit words and reads them back. Encode
 * tries the forms that fit in the word and leaves the rest to EncodePooled, which appends to the
 * pool; DecodeUnits reverses both for the getters. Row n of the words and row n of the marks are
 * the same cell, and pool offsets stand in the words alone. Erase and the setters call Release on
 * an old word and MaybeCompactPool only once that word is gone, since compaction moves every live
 * entry.
 */
#include "editors/TableCells.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

namespace {

// The low byte of a word says what the other seven hold.
enum Kind : uint8_t {
    // 0 to 7: that many characters below 256, one per byte (0: empty).
    KIND_LATIN1_LAST = 7,
    // 8 to 11: 0 to 3 characters of 16 bits each.
    KIND_WIDE_FIRST = 8,
    KIND_WIDE_LAST = 11,
    KIND_INT = 12,     // 4 characters: a 32-bit integer in the first two, zeros after
    KIND_FLOAT = 13,   // 8 characters: a real single precision holds in the first four, zeros after
    KIND_POOL8 = 14,   // pool offset of a length and one byte per character
    KIND_POOL16 = 15,  // pool offset of a length and two bytes per character
};

constexpr int kIntLength = 4;
constexpr int kRealLength = 8;
// The pool is compacted once this much of it is garbage and it is at least half garbage.
constexpr size_t kCompactThreshold = size_t{1} << 20;

uint8_t KindOf(uint64_t word) { return static_cast<uint8_t>(word & 0xFF); }
uint64_t Payload(uint64_t word) { return word >> 8; }
// The payload has 56 bits, and higher bits would be shifted out silently. Hence the limits of 7
// characters of 8 bits (56) and 3 of 16 bits (48).
uint64_t Word(uint8_t kind, uint64_t payload) { return kind | (payload << 8); }

bool AllLatin1(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// An entry can start at an odd offset, after a text of odd length, so the length is copied out and
// not read through a uint32_t pointer.
uint32_t PoolLength(const std::vector<char>& pool, uint64_t offset) {
    uint32_t length = 0;
    std::memcpy(&length, pool.data() + offset, sizeof length);
    return length;
}

// The length field counts too: 10 characters take 14 bytes in the narrow form and 24 in the wide
// one. EncodePooled, Release and CompactPool must agree on this size.
size_t PoolEntryBytes(uint8_t kind, uint32_t length) {
    return sizeof(uint32_t) + size_t{length} * (kind == KIND_POOL16 ? 2 : 1);
}

bool IsPooled(uint8_t kind) { return kind == KIND_POOL8 || kind == KIND_POOL16; }

int WordLength(const std::vector<char>& pool, uint64_t word) {
    const uint8_t kind = KindOf(word);
    if (kind <= KIND_LATIN1_LAST)
        return kind;
    if (kind <= KIND_WIDE_LAST)
        return kind - KIND_WIDE_FIRST;
    if (kind == KIND_INT)
        return kIntLength;
    if (kind == KIND_FLOAT)
        return kRealLength;
    return static_cast<int>(PoolLength(pool, Payload(word)));
}

}  // namespace

void CTableCells::Reserve(size_t rows, size_t poolBytes) {
    words_.reserve(rows);
    marks_.reserve(rows);
    if (poolBytes > pool_.capacity())
        pool_.reserve(poolBytes);
}

void CTableCells::Insert(int row, QStringView value, uint8_t marks) {
    assert(row >= 0 && row <= Size() && "cells are inserted inside the column or at its end");
    // Encoded before the vectors are touched: if the pool cannot grow, the exception leaves words_
    // and marks_ equally long.
    const uint64_t word = Encode(value);
    if (row == Size()) {
        words_.push_back(word);
        marks_.push_back(marks);
        return;
    }
    words_.insert(words_.begin() + row, word);
    marks_.insert(marks_.begin() + row, marks);
}

void CTableCells::Erase(int first, int count) {
    assert(first >= 0 && count >= 0 && first + count <= Size() && "erased cells lie in the column");
    // Released while the words still stand, because their offsets lead to the sizes of the
    // entries.
    for (int row = first; row < first + count; ++row)
        Release(words_[row]);
    words_.erase(words_.begin() + first, words_.begin() + first + count);
    marks_.erase(marks_.begin() + first, marks_.begin() + first + count);
    // Without words the whole pool is garbage, so it is emptied whatever its size.
    if (words_.empty()) {
        pool_.clear();
        garbage_ = 0;
    }
    MaybeCompactPool();
}

void CTableCells::Clear() {
    words_.clear();
    marks_.clear();
    pool_.clear();
    garbage_ = 0;
}

void CTableCells::DecodeUnits(uint64_t word, char16_t* units) const {
    const uint8_t kind = KindOf(word);
    const uint64_t payload = Payload(word);
    if (kind <= KIND_LATIN1_LAST) {
        for (int i = 0; i < kind; ++i)
            units[i] = static_cast<char16_t>((payload >> (8 * i)) & 0xFF);
        return;
    }
    if (kind <= KIND_WIDE_LAST) {
        for (int i = 0; i < kind - KIND_WIDE_FIRST; ++i)
            units[i] = static_cast<char16_t>((payload >> (16 * i)) & 0xFFFF);
        return;
    }
    if (kind == KIND_INT) {
        const auto value = static_cast<int32_t>(payload & 0xFFFFFFFF);
        std::memset(units, 0, kIntLength * sizeof(char16_t));
        std::memcpy(units, &value, sizeof value);
        return;
    }
    if (kind == KIND_FLOAT) {
        float single = 0;
        const auto bits = static_cast<uint32_t>(payload & 0xFFFFFFFF);
        std::memcpy(&single, &bits, sizeof single);
        // Widening restores the stored real bit for bit, since this kind is chosen only after that
        // very comparison.
        const double value = single;
        std::memset(units, 0, kRealLength * sizeof(char16_t));
        std::memcpy(units, &value, sizeof value);
        return;
    }
    const uint32_t length = PoolLength(pool_, payload);
    const char* text = pool_.data() + payload + sizeof(uint32_t);
    if (kind == KIND_POOL16) {
        std::memcpy(units, text, size_t{length} * sizeof(char16_t));
        return;
    }
    // A plain char may be signed: byte 0xE9 must become character 0xE9, not 0xFFE9.
    for (uint32_t i = 0; i < length; ++i)
        units[i] = static_cast<unsigned char>(text[i]);
}

QString CTableCells::GetValue(int row) const {
    const uint64_t word = words_[row];
    if (word == 0)
        return QString();
    QString value(WordLength(pool_, word), Qt::Uninitialized);
    DecodeUnits(word, reinterpret_cast<char16_t*>(value.data()));
    return value;
}

int CTableCells::GetLength(int row) const { return WordLength(pool_, words_[row]); }

bool CTableCells::Equals(int row, QStringView text) const {
    const uint64_t word = words_[row];
    if (WordLength(pool_, word) != text.size())
        return false;
    // Narrow pool entries are compared in place, without building a QString.
    if (KindOf(word) == KIND_POOL8) {
        const char* stored = pool_.data() + Payload(word) + sizeof(uint32_t);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].unicode() != static_cast<unsigned char>(stored[i]))
                return false;
        }
        return true;
    }
    return GetValue(row) == text;
}

// Only the length is tested, not the kind. The text "1234" also has four characters and reads as
// 0x00320031, made of '1' and '2', so the caller must know that the cell holds a number. The
// length test also keeps DecodeUnits within the 8 characters of the buffer.
template <typename Number>
bool CTableCells::ReadBinary(uint64_t word, int length, Number& value) const {
    if (WordLength(pool_, word) != length)
        return false;
    char16_t units[kRealLength];
    DecodeUnits(word, units);
    std::memcpy(&value, units, sizeof value);
    return true;
}

bool CTableCells::GetInt(int row, int32_t& value) const {
    const uint64_t word = words_[row];
    if (KindOf(word) == KIND_INT) {
        value = static_cast<int32_t>(Payload(word) & 0xFFFFFFFF);
        return true;
    }
    return ReadBinary(word, kIntLength, value);
}

bool CTableCells::GetReal(int row, double& value) const { return ReadBinary(words_[row], kRealLength, value); }

// The new value is encoded while the old word still stands, so a failed allocation leaves the cell
// as it was. Compaction comes last, or it would copy the replaced entry as a live one.
void CTableCells::SetValue(int row, QStringView value) {
    const uint64_t old = words_[row];
    words_[row] = Encode(value);
    Release(old);
    MaybeCompactPool();
}

void CTableCells::SetInt(int row, int32_t value) {
    Release(words_[row]);
    // The unsigned cast keeps the sign out of the upper payload bits: -1 gives 0xFFFFFFFF, not 56
    // set bits.
    words_[row] = Word(KIND_INT, static_cast<uint32_t>(value));
    MaybeCompactPool();
}

// 0.5 survives the trip through single precision and stays in the word. 0.1 comes back with other
// bits, so it is stored as eight characters and takes 20 pool bytes, 4 for the length and 16 for
// the text.
void CTableCells::SetReal(int row, double value) {
    const float single = static_cast<float>(value);
    const double back = single;
    if (std::memcmp(&back, &value, sizeof value) != 0) {
        SetValue(row, RealText(value));
        return;
    }
    uint32_t bits = 0;
    std::memcpy(&bits, &single, sizeof bits);
    Release(words_[row]);
    words_[row] = Word(KIND_FLOAT, bits);
    MaybeCompactPool();
}

QString CTableCells::IntText(int32_t value) {
    QString text(kIntLength, QChar(0));
    std::memcpy(static_cast<void*>(text.data()), &value, sizeof value);
    return text;
}

QString CTableCells::RealText(double value) {
    QString text(kRealLength, QChar(0));
    std::memcpy(static_cast<void*>(text.data()), &value, sizeof value);
    return text;
}

// The binary forms are tested before the Latin-1 one, which would otherwise take a small integer
// for a text of four characters. Word 0 belongs to the empty value alone, as IsEmpty requires; the
// integer 0 gives 12.
uint64_t CTableCells::Encode(QStringView value) {
    const qsizetype length = value.size();
    if (length == 0)
        return 0;
    if (length == kIntLength && value[2].unicode() == 0 && value[3].unicode() == 0)
        return Word(KIND_INT, uint64_t{value[0].unicode()} | uint64_t{value[1].unicode()} << 16);
    if (length == kRealLength && value[4].unicode() == 0 && value[5].unicode() == 0 && value[6].unicode() == 0 &&
        value[7].unicode() == 0) {
        double real = 0;
        std::memcpy(&real, value.utf16(), sizeof real);
        const float single = static_cast<float>(real);
        const double back = single;
        // Bit for bit, so that a NaN's payload or a double's lost digits
        // never pass for the single-precision value.
        if (std::memcmp(&back, &real, sizeof real) == 0) {
            uint32_t bits = 0;
            std::memcpy(&bits, &single, sizeof bits);
            return Word(KIND_FLOAT, bits);
        }
    }
    const bool latin1 = AllLatin1(value);
    if (latin1 && length <= KIND_LATIN1_LAST) {
        uint64_t payload = 0;
        for (qsizetype i = 0; i < length; ++i)
            payload |= uint64_t{value[i].unicode()} << (8 * i);
        // "AB" has the payload 0x4241 and becomes the word 0x424102.
        return Word(static_cast<uint8_t>(length), payload);
    }
    if (length <= KIND_WIDE_LAST - KIND_WIDE_FIRST) {
        uint64_t payload = 0;
        for (qsizetype i = 0; i < length; ++i)
            payload |= uint64_t{value[i].unicode()} << (16 * i);
        return Word(static_cast<uint8_t>(KIND_WIDE_FIRST + length), payload);
    }
    return EncodePooled(value, !latin1);
}

uint64_t CTableCells::EncodePooled(QStringView value, bool wide) {
    if (value.size() > 0xFFFFFFFE)
        throw std::bad_alloc();
    const auto length = static_cast<uint32_t>(value.size());
    const uint8_t kind = wide ? KIND_POOL16 : KIND_POOL8;
    const size_t offset = pool_.size();
    // Growing may move the pool, so the entry's address is taken afterwards and the word keeps an
    // offset.
    pool_.resize(offset + PoolEntryBytes(kind, length));
    char* entry = pool_.data() + offset;
    std::memcpy(entry, &length, sizeof length);
    entry += sizeof length;
    if (wide) {
        std::memcpy(entry, value.utf16(), size_t{length} * sizeof(char16_t));
    } else {
        for (uint32_t i = 0; i < length; ++i)
            entry[i] = static_cast<char>(value[i].unicode());
    }
    return Word(kind, offset);
}

// The entry stays in place and is only counted. Counting one twice would spoil the size
// CompactPool reserves.
void CTableCells::Release(uint64_t word) {
    const uint8_t kind = KindOf(word);
    if (!IsPooled(kind))
        return;
    garbage_ += PoolEntryBytes(kind, PoolLength(pool_, Payload(word)));
}

// With 1.5 MiB of garbage a pool of 3 MiB is compacted, one of 4 MiB is not. A compaction
// therefore never copies more than it frees.
void CTableCells::MaybeCompactPool() {
    if (garbage_ >= kCompactThreshold && garbage_ * 2 >= pool_.size())
        CompactPool();
}

void CTableCells::CompactPool() {
    std::vector<char> pool;
    // This is the exact live size, so the inserts below allocate nothing and memory can run out
    // only before the first word is rewritten.
    pool.reserve(pool_.size() - garbage_);
    for (uint64_t& word : words_) {
        const uint8_t kind = KindOf(word);
        if (!IsPooled(kind))
            continue;
        const uint64_t offset = Payload(word);
        const size_t bytes = PoolEntryBytes(kind, PoolLength(pool_, offset));
        const size_t moved = pool.size();
        pool.insert(pool.end(), pool_.begin() + static_cast<std::ptrdiff_t>(offset),
                    pool_.begin() + static_cast<std::ptrdiff_t>(offset + bytes));
        word = Word(kind, moved);
    }
    pool_.swap(pool);
    garbage_ = 0;
}

// Capacities are counted, not sizes, so the figure includes reserved room and need not fall when
// rows are erased.
size_t CTableCells::GetMemoryBytes() const {
    return words_.capacity() * sizeof(uint64_t) + marks_.capacity() + pool_.capacity();
}
