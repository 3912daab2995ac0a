/*
 * Holds the attributes of INPUT and OUTPUT as small objects whose values are set by the
 * constructor and only read afterwards. Each class answers HasKind for the kinds it covers, and
 * the base of the one-number attributes answers for all of its subclasses.
 */
#pragma once
// Attributes of INPUT and OUTPUT, children of their operator in the order
// written.
#include <string>

#include "model/VelixObject.h"

class CIndexRef;

// The codes start at 1, so 0 is none of them. CInOutAttributeFormat keeps the code as a plain int.
enum FormatCode {
    kFormatI = 1,
    kFormatF = 2,
    kFormatE = 3,
    kFormatD = 4,
};

// F8.3, in Fortran's notation, is held as kFormatF, width 8 and decimals 3.
class CInOutAttributeFormat : public CVelixObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindAttributeFormat; }

    CInOutAttributeFormat(int code, int width, int decimals)
        : CVelixObject(kKindAttributeFormat), code_(code), width_(width), decimals_(decimals) {}

    int GetCode() const { return code_; }
    int GetWidth() const { return width_; }
    // 0 for "I".
    int GetDecimals() const { return decimals_; }

private:
    int code_;
    int width_;
    int decimals_;
};

// STR n, TAB n and GAP n: one number each.
class COutAttributeNumber : public CVelixObject {
public:
    // A further one-number attribute has to be listed here as well, or its objects would not be
    // recognised as this base.
    static bool HasKind(ObjectKind kind) {
        return kind == kKindAttributeSTR || kind == kKindAttributeTAB || kind == kKindAttributeGAP;
    }

    // The subclass passes its own kind, which must be one that HasKind accepts.
    COutAttributeNumber(ObjectKind kind, int value) : CVelixObject(kind), value_(value) {}
    int GetValue() const { return value_; }

private:
    int value_;
};

class COutAttributeSTR : public COutAttributeNumber {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindAttributeSTR; }

    explicit COutAttributeSTR(int value) : COutAttributeNumber(kKindAttributeSTR, value) {}
};

class COutAttributeTAB : public COutAttributeNumber {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindAttributeTAB; }

    explicit COutAttributeTAB(int value) : COutAttributeNumber(kKindAttributeTAB, value) {}
};

class COutAttributeGAP : public COutAttributeNumber {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindAttributeGAP; }

    explicit COutAttributeGAP(int value) : COutAttributeNumber(kKindAttributeGAP, value) {}
};

class COutAttributeString : public CVelixObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindAttributeString; }

    // The text is taken by value and moved in, so the attribute owns its string.
    explicit COutAttributeString(std::string text) : CVelixObject(kKindAttributeString), text_(std::move(text)) {}
    const std::string& GetText() const { return text_; }

private:
    std::string text_;
};

// One index of ORDER(...); the reference is made in the enclosing part and
// owned there.
class COutAttributeORDER : public CVelixObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindAttributeORDER; }

    // The reference is not added as a child here, so it has to outlive the use of this attribute.
    explicit COutAttributeORDER(CIndexRef* index) : CVelixObject(kKindAttributeORDER), index_(index) {}
    CIndexRef* GetIndex() const { return index_; }

private:
    CIndexRef* index_;
};
