#pragma once

#include <initializer_list>

// A set of the values of a small enumeration (at most 32 values): bit n stands
// for the value of ordinal n, as the design's sets are stored.
template <class E> class TSmallSet {
public:
    constexpr TSmallSet() = default;
    constexpr TSmallSet(std::initializer_list<E> AValues)
    {
        for (E v : AValues)
            FBits |= Bit(v);
    }
    static constexpr TSmallSet FromBits(unsigned ABits)
    {
        TSmallSet s;
        s.FBits = ABits;
        return s;
    }
    constexpr bool Contains(E AValue) const { return (FBits & Bit(AValue)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr TSmallSet& Include(E AValue)
    {
        FBits |= Bit(AValue);
        return *this;
    }
    constexpr TSmallSet& Exclude(E AValue)
    {
        FBits &= ~Bit(AValue);
        return *this;
    }
    constexpr unsigned Bits() const { return FBits; }
    constexpr bool operator==(const TSmallSet&) const = default;
    constexpr TSmallSet operator+(const TSmallSet& AOther) const { return FromBits(FBits | AOther.FBits); }
    constexpr TSmallSet operator-(const TSmallSet& AOther) const { return FromBits(FBits & ~AOther.FBits); }

private:
    static constexpr unsigned Bit(E AValue) { return 1u << static_cast<unsigned>(AValue); }
    unsigned FBits = 0;
};
