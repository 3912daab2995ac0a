#pragma once
// The cells of one table column, kept compact so that a table of millions of
// cells takes little more memory than its file: each cell is one 64-bit word
// and one byte of marks. Short texts, whole numbers in binary form and reals
// that single precision holds stand in the word itself; longer texts lie in
// a pool beside the words, in one byte per character when every character
// fits, in two otherwise. Every value reads back exactly as it was stored.
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <vector>

class CTableCells {
public:
    // The mark byte of a cell.
    enum : uint8_t {
        MARK_CHECK = 0x03,         // check state 0 to 3
        MARK_COLUMN_FLAGS = 0x04,  // the cell took its column's flags when its row was inserted
        MARK_UNION_LEFT = 0x10,
        MARK_UNION_RIGHT = 0x20,
        MARK_UNION_UP = 0x40,
        MARK_UNION_DOWN = 0x80,
    };

    int Size() const { return static_cast<int>(words_.size()); }
    // Room for `rows` cells and `poolBytes` bytes of long texts.
    void Reserve(size_t rows, size_t poolBytes = 0);
    // A cell at `row` (Size() appends).
    void Insert(int row, QStringView value, uint8_t marks);
    void Erase(int first, int count);
    void Clear();

    QString GetValue(int row) const;
    int GetLength(int row) const;
    bool IsEmpty(int row) const { return words_[row] == 0; }
    bool Equals(int row, QStringView text) const;
    // The value's first 4 (8) bytes as a 32-bit integer (64-bit real) when
    // it has exactly 4 (8) characters; false otherwise.
    bool GetInt(int row, int32_t& value) const;
    bool GetReal(int row, double& value) const;

    void SetValue(int row, QStringView value);
    // The binary forms: 4 characters whose first 4 bytes hold the integer,
    // 8 characters whose first 8 bytes hold the real; the rest are zero.
    void SetInt(int row, int32_t value);
    void SetReal(int row, double value);

    uint8_t GetMarks(int row) const { return marks_[row]; }
    void SetMarks(int row, uint8_t marks) { marks_[row] = marks; }

    // The bytes of long texts the pool holds.
    size_t GetPoolSize() const { return pool_.size(); }
    // The bytes the cells take (for the memory figures).
    size_t GetMemoryBytes() const;

    // The binary forms as texts.
    static QString IntText(int32_t value);
    static QString RealText(double value);

private:
    uint64_t Encode(QStringView value);
    uint64_t EncodePooled(QStringView value, bool wide);
    // Counts a word's pool entry as garbage; the pool is compacted later,
    // once no word of the column refers to released entries.
    void Release(uint64_t word);
    void MaybeCompactPool();
    void CompactPool();
    void DecodeUnits(uint64_t word, char16_t* units) const;
    // The first bytes of a value of `length` characters as a number.
    template <typename Number>
    bool ReadBinary(uint64_t word, int length, Number& value) const;

    std::vector<uint64_t> words_;
    std::vector<uint8_t> marks_;
    std::vector<char> pool_;
    size_t garbage_ = 0;  // pool bytes no word refers to any more
};
